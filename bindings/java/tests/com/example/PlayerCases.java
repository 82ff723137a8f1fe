package com.example;

import com.lumek.avatar.LumekPlayer;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;

/** The contract of LumekPlayer itself: sizes, one player, threads, NUL characters, closing, unloading. */
final class PlayerCases {
    private PlayerCases() {}

    static void player(Path resources, Path scratch) throws InterruptedException {
        Check.throwsOf(IllegalArgumentException.class, () -> new LumekPlayer(0, 640), "a screen without width");
        IllegalStateException refused = Check.throwsOf(IllegalStateException.class,
                () -> new LumekPlayer(1 << 20, 16), "a screen wider than any picture");
        Check.isTrue(refused.getMessage().contains("1048576x16"), "the refusal gives the reason: " + refused.getMessage());

        try (Session session = new Session(resources)) {
            session.initiate();
            LumekPlayer player = session.player;
            IllegalStateException second = Check.throwsOf(IllegalStateException.class,
                    () -> new LumekPlayer(64, 64), "a second player while one lives");
            Check.isTrue(second.getMessage().contains("already"), "the refusal gives the reason: " + second.getMessage());

            AtomicReference<Throwable> elsewhere = new AtomicReference<>();
            Thread other = new Thread(() -> {
                try {
                    player.frame(0.1f);
                } catch (Throwable thrown) {
                    elsewhere.set(thrown);
                }
            }, "other");
            other.start();
            other.join();
            Check.isTrue(elsewhere.get() instanceof IllegalStateException,
                    "a call from another thread throws IllegalStateException, not " + elsewhere.get());

            Check.throwsOf(IllegalArgumentException.class, () -> player.sendCommand("SetAvatarAccessory", "helmet\0hoodie"),
                    "an argument with a NUL");
            Check.equal(Collections.<HostCall>emptyList(), Host.take(), "what the host heard of the refused command");

            // A listener that calls the player while a failure is reported.
            List<Throwable> fromListener = new ArrayList<>();
            LumekPlayer.setLogListener((level, message) -> {
                try {
                    player.unloadRequested();
                } catch (Throwable thrown) {
                    fromListener.add(thrown);
                }
                try {
                    new LumekPlayer(64, 64).close();
                } catch (Throwable thrown) {
                    fromListener.add(thrown);
                }
            });
            session.send("SetSkinColor", "skin");
            Check.isTrue(fromListener.size() == 2 && fromListener.stream().allMatch(t -> t instanceof IllegalStateException),
                    "a call or creation from inside the log listener throws IllegalStateException: " + fromListener);

            Check.isTrue(!player.unloadRequested(), "no unload before UnloadUnity");
            player.sendCommand("UnloadUnity", null);
            Check.isTrue(player.unloadRequested(), "unload requested after UnloadUnity");

            player.close();
            Check.throwsOf(IllegalStateException.class, () -> player.frame(0.1f), "a frame after close");
        }
    }

    /** A player made after one that bound the host class announces its start to that class. */
    static void secondPlayer(Path resources, Path scratch) {
        try (Session first = new Session(resources)) {
            first.initiate();
        }
        try (Session second = new Session(resources)) {
            Check.equal(Collections.singletonList(new HostCall("onUnityStarted", null)), second.awaitCall("onUnityStarted"),
                    "the start-up announcement of the second player");
        }
    }
}
