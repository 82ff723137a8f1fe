package com.example;

import java.io.IOException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/** How host classes are found, and how the failures of their calls are reported while the session goes on. */
final class HostClassCases {
    private HostClassCases() {}

    private static final class Fault {
        final String reflection;
        final String report;
        final List<HostCall> heard;

        Fault(String reflection, String report, HostCall... heard) {
            this.reflection = reflection;
            this.report = report;
            this.heard = Arrays.asList(heard);
        }
    }

    private static final Fault[] Faults = {
        new Fault("com.example.ThrowingHost",
                "Host call com.example.ThrowingHost.onInitiated() threw java.lang.IllegalStateException: the host refuses onInitiated"),
        new Fault("com.example.ReentrantHost",
                "Host call com.example.ReentrantHost.onInitiated() threw java.lang.IllegalStateException:"
                        + " LumekPlayer.close was called from inside one of the player's own host calls",
                new HostCall("onSetAvatarAnimation", null)),
        new Fault("com.example.PartialHost",
                "Host call com.example.PartialHost.onInitiated() failed: java.lang.NoSuchMethodError"),
        new Fault("com.example.NoSuchHost",
                "Host call com.example.NoSuchHost.onInitiated() failed: java.lang.ClassNotFoundException: com.example.NoSuchHost"),
    };

    /**
     * A host method that throws, one that calls the player back, a missing method, a missing class:
     * each is reported once and the next host class bound answers.
     */
    static void hostFaults(Path resources, Path scratch) {
        try (Session session = new Session(resources)) {
            ReentrantHost.player = session.player;
            for (Fault fault : Faults) {
                session.player.sendCommand("Initiate", session.configuration(fault.reflection));
                String reported = session.awaitReport(fault.report);
                Check.equal(Collections.singletonList(reported), session.reports(), "the reports of " + fault.reflection);
                Check.equal(fault.heard, Host.take(), "what com.example.Host heard through " + fault.reflection);
                session.initiate();
                Check.equal(Collections.singletonList(reported), session.reports(), "the reports after " + fault.reflection);
                session.clearReports();
            }
        }
    }

    /**
     * The host class is found through the context class loader of the thread that made the
     * player: a class in a jar that only that loader sees answers.
     */
    static void contextClassLoader(Path resources, Path scratch) throws IOException {
        URL jar = Paths.get(System.getProperty("lumek.test.loaderHostJar")).toUri().toURL();
        Thread thread = Thread.currentThread();
        ClassLoader before = thread.getContextClassLoader();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {jar}, SessionTests.class.getClassLoader())) {
            thread.setContextClassLoader(loader);
            try (Session session = new Session(resources)) {
                thread.setContextClassLoader(before);
                session.player.sendCommand("Initiate", session.configuration("com.example.loader.LoaderHost"));
                Check.equal(Collections.singletonList(new HostCall("onInitiated", null)), session.awaitCall("onInitiated"),
                        "the callbacks of Initiate through com.example.loader.LoaderHost");
                Check.equal(Collections.singletonList(new HostCall("onSetAvatarAnimation", null)),
                        session.send("SetAvatarAnimation", "wave"), "the answer to SetAvatarAnimation");
                Check.equal(Collections.<String>emptyList(), session.reports(), "the reports");
            }
        } finally {
            thread.setContextClassLoader(before);
        }
    }
}
