package com.example;

import com.lumek.avatar.LogListener;
import com.lumek.avatar.LumekPlayer;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** A player with the module's scene on a resource directory, its log lines and the host's calls. */
final class Session implements AutoCloseable {
    static final int ScreenWidth = 360;
    static final int ScreenHeight = 640;
    private static final float FrameSeconds = 1f / 60f;
    // Twenty seconds of player time: an initiation takes 0.1 s, the sessions' exports a few frames.
    private static final int MaxFrames = 1200;

    final LumekPlayer player;
    final Path resources;
    private final List<String> _reports = Collections.synchronizedList(new ArrayList<String>());

    Session(Path resources) {
        this.resources = resources;
        Host.take();
        LumekPlayer.setLogListener(
                (level, message) -> {
                    if (level == LogListener.EXCEPTION) _reports.add(message);
                });
        player = new LumekPlayer(ScreenWidth, ScreenHeight);
    }

    /** The Initiate document of the sessions: the sample's defaults, glasses worn, skin 3, the smile, idle. */
    String configuration(String reflection) {
        return "{\"path\":" + Json.quote(resources.toString())
                + ",\"reflection\":" + Json.quote(reflection)
                + ",\"face\":" + Json.quote(resources.resolve("faces/smile.png").toString())
                + ",\"animation\":\"idle\""
                + ",\"defaultAccessories\":[\"hair_short\",\"shirt_tee\"]"
                + ",\"currentAccessories\":[\"hair_short\",\"shirt_tee\",\"glasses_round\"]"
                + ",\"skin\":\"3\"}";
    }

    /** Initiates with com.example.Host and waits for onInitiated; the host has heard nothing else. */
    void initiate() {
        player.sendCommand("Initiate", configuration("com.example.Host"));
        Check.equal(Collections.singletonList(new HostCall("onInitiated", null)), awaitCall("onInitiated"),
                "the callbacks of Initiate");
    }

    /** Sends a command and returns the host calls it made before returning. */
    List<HostCall> send(String command, String argument) {
        player.sendCommand(command, argument);
        return Host.take();
    }

    /** Steps frames until the host has received that callback; the calls received until then. */
    List<HostCall> awaitCall(String method) {
        stepUntil(() -> Host.received(method), "no " + method);
        return Host.take();
    }

    /** Steps frames until an exception report holds that text; the report. */
    String awaitReport(String fragment) {
        stepUntil(() -> findReport(fragment) != null, "no exception report with \"" + fragment + "\" in " + _reports);
        return findReport(fragment);
    }

    List<String> reports() {
        synchronized (_reports) {
            return new ArrayList<>(_reports);
        }
    }

    void clearReports() {
        _reports.clear();
    }

    @Override
    public void close() {
        player.close();
        LumekPlayer.setLogListener(null);
    }

    private interface Condition {
        boolean holds();
    }

    private void stepUntil(Condition condition, String failure) {
        for (int frame = 0; frame < MaxFrames; ++frame) {
            if (condition.holds()) return;
            player.frame(FrameSeconds);
        }
        if (!condition.holds()) throw new AssertionError(failure + " within " + MaxFrames + " frames");
    }

    private String findReport(String fragment) {
        for (String report : reports()) {
            if (report.contains(fragment)) return report;
        }
        return null;
    }
}
