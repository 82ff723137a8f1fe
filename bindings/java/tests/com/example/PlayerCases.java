package com.example;

import com.lumek.avatar.LumekPlayer;
import java.nio.file.Path;
import java.util.Collections;
import java.util.concurrent.atomic.AtomicReference;

/** The contract of LumekPlayer itself: sizes, threads, NUL characters, closing, unloading. */
final class PlayerCases {
    private PlayerCases() {}

    static void player(Path resources, Path scratch) throws InterruptedException {
        Check.throwsOf(IllegalArgumentException.class, () -> new LumekPlayer(0, 640), "a screen without width");
        IllegalStateException refused = Check.throwsOf(IllegalStateException.class,
                () -> new LumekPlayer(1 << 20, 16), "a screen wider than any picture");
        Check.isTrue(refused.getMessage().startsWith("No player could be made: ")
                        && refused.getMessage().contains("1048576"),
                "the refusal gives the reason: " + refused.getMessage());

        try (Session session = new Session(resources)) {
            session.initiate();
            LumekPlayer player = session.player;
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

            Check.isTrue(!player.unloadRequested(), "no unload before UnloadUnity");
            player.sendCommand("UnloadUnity", null);
            Check.isTrue(player.unloadRequested(), "unload requested after UnloadUnity");

            player.close();
            Check.throwsOf(IllegalStateException.class, () -> player.frame(0.1f), "a frame after close");
        }
    }
}
