package com.example;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Collections;
import javax.imageio.ImageIO;

/** Exports through the Java layer: the frames on disk and the result document the host receives. */
final class ExportCases {
    private ExportCases() {}

    private static String request(Session session, Path out, int duration) {
        return "{\"path\":" + Json.quote(session.resources.toString())
                + ",\"exportPath\":" + Json.quote(out.toString())
                + ",\"reflection\":\"com.example.Host\",\"duration\":" + duration
                + ",\"face\":" + Json.quote(session.resources.resolve("faces/smile.png").toString())
                + ",\"skin\":\"3\",\"accessory\":[\"hair_short\",\"shirt_tee\"],\"properties\":["
                + "{\"animation\":\"idle\",\"width\":64,\"height\":48,\"fileName\":\"idle_\"},"
                + "{\"animation\":\"wave\",\"width\":48,\"height\":64,\"fileName\":\"wave_\"}]}";
    }

    private static void checkFrames(Path out, String fileName, int frames, int width, int height) throws IOException {
        for (int frame = 1; frame <= frames; ++frame) {
            Path file = out.resolve(String.format("%s%03d.png", fileName, frame));
            BufferedImage picture = ImageIO.read(file.toFile());
            Check.isTrue(picture != null, file + " is a picture");
            Check.equal(width + "x" + height, picture.getWidth() + "x" + picture.getHeight(), "the size of " + file);
        }
        Path after = out.resolve(String.format("%s%03d.png", fileName, frames + 1));
        Check.isTrue(!Files.exists(after), after + " is not written");
    }

    /**
     * An export writes every frame of both animations before the result arrives; a paused
     * application's export answers with no entries; a start that fails answers the error, then an
     * empty result.
     */
    static void export(Path resources, Path scratch) throws IOException {
        Path out = Files.createDirectories(scratch.resolve("frames"));
        try (Session session = new Session(resources)) {
            Check.equal(Collections.<HostCall>emptyList(), session.send("ExportAvatar", request(session, out, 100)),
                    "the answer before the run");
            String result = "{\"exportPath\":" + Json.quote(out.toString()) + ",\"properties\":["
                    + "{\"fileName\":\"idle_\",\"frames\":20},{\"fileName\":\"wave_\",\"frames\":10}]}";
            Check.equal(Collections.singletonList(new HostCall("onAvatarExported", result)),
                    session.awaitCall("onAvatarExported"), "the answer of the run");
            checkFrames(out, "idle_", 20, 64, 48);
            // The run steps both scenes through the longer one's 20 frames; the 1 s clip gets
            // one more file, the frame at exactly its end.
            checkFrames(out, "wave_", 11, 48, 64);

            Path pausedOut = Files.createDirectories(scratch.resolve("paused"));
            session.player.setApplicationPaused(true);
            session.send("ExportAvatar", request(session, pausedOut, 100));
            Check.equal(Collections.singletonList(new HostCall("onAvatarExported",
                            "{\"exportPath\":" + Json.quote(pausedOut.toString()) + ",\"properties\":[]}")),
                    session.awaitCall("onAvatarExported"), "the answer of a paused run");
            session.player.setApplicationPaused(false);

            Check.equal(Arrays.asList(
                            new HostCall("onErrorMessage", "ExportAvatar: The frame interval must be 1 to 1000 milliseconds, not 0."),
                            new HostCall("onAvatarExported", "{\"exportPath\":\"\",\"properties\":[]}")),
                    session.send("ExportAvatar", request(session, out, 0)), "the answers of a failed start");
        }
    }
}
