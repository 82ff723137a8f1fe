package com.example;

import com.lumek.avatar.LumekPlayer;
import java.io.File;

/**
 * A whole session of a Java host: initiate, change the avatar, export one animation, read the
 * screen. {@code java -Djava.library.path=LIBDIR -cp lumek-avatar.jar:. com.example.HostSession
 * RESOURCES FRAMES}, with RESOURCES written by {@code lumek-avatar sample}.
 */
public final class HostSession {
    private HostSession() {}

    public static void main(String[] args) {
        String resources = new File(args[0]).getAbsolutePath();
        String frames = new File(args[1]).getAbsolutePath();
        LumekPlayer.setLogListener((level, message) -> System.out.println("log " + level + ": " + message));
        try (LumekPlayer player = new LumekPlayer(360, 640)) {
            player.sendCommand("Initiate", "{\"path\":\"" + resources + "\",\"reflection\":\"com.example.AvatarHost\","
                    + "\"face\":\"" + resources + "/faces/smile.png\",\"animation\":\"idle\",\"skin\":\"3\","
                    + "\"defaultAccessories\":[\"hair_short\",\"shirt_tee\"],"
                    + "\"currentAccessories\":[\"hair_short\",\"shirt_tee\",\"glasses_round\"]}");
            stepUntil(player, "onInitiated");
            player.sendCommand("SetAvatarAccessory", "helmet");
            player.sendCommand("SetAvatarAnimation", "wave");
            player.sendCommand("ExportAvatar", "{\"exportPath\":\"" + frames + "\",\"duration\":100,"
                    + "\"face\":\"" + resources + "/faces/smile.png\",\"skin\":\"3\",\"accessory\":[\"helmet\"],"
                    + "\"properties\":[{\"animation\":\"wave\",\"width\":128,\"height\":128,\"fileName\":\"wave_\"}]}");
            stepUntil(player, "onAvatarExported");
            byte[] screen = player.readScreen();
            System.out.println("screen " + screen.length + " bytes");
        }
        System.out.println("session complete");
    }

    // Frames of 1/60 s until the callback came, at most ten seconds of player time.
    private static void stepUntil(LumekPlayer player, String callback) {
        for (int frame = 0; frame < 600 && !AvatarHost.received(callback); ++frame) player.frame(1f / 60f);
        if (!AvatarHost.received(callback)) throw new IllegalStateException("no " + callback);
    }
}
