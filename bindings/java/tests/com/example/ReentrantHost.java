package com.example;

import com.lumek.avatar.LumekPlayer;

/**
 * A host that calls the player back from inside the player's own host call: a nested command,
 * which runs, then a close, which cannot.
 */
public final class ReentrantHost {
    static LumekPlayer player;

    private ReentrantHost() {}

    public static void onInitiated() {
        player.sendCommand("SetAvatarAnimation", "wave");
        player.close();
    }

    public static void onSetAvatarAnimation() {
        Host.onSetAvatarAnimation();
    }
}
