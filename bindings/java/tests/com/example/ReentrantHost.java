package com.example;

import com.lumek.avatar.LumekPlayer;

/** A host that closes the player from inside the player's own host call. */
public final class ReentrantHost {
    static LumekPlayer player;

    private ReentrantHost() {}

    public static void onInitiated() {
        player.close();
    }
}
