package com.example;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Collections;
import java.util.List;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

/** Whole sessions of the avatar commands, answered through com.example.Host. */
final class AvatarCases {
    private AvatarCases() {}

    private static List<HostCall> answer(String method, String argument) {
        return Collections.singletonList(new HostCall(method, argument));
    }

    private static List<HostCall> ids(String json) {
        return answer("onSetAvatarAccessory", "{\"array\":" + json + "}");
    }

    private static String missingFile(Path resources, String name) {
        return "target file " + resources.resolve(name) + " doesn't exist.";
    }

    /** Initiation answers onInitiated and shows the avatar upright on the screen. */
    static void initiate(Path resources, Path scratch) throws IOException {
        try (Session session = new Session(resources)) {
            session.initiate();
            byte[] rgba = session.player.readScreen();
            Check.equal(Session.ScreenWidth * Session.ScreenHeight * 4, rgba.length, "bytes of the screen");
            BufferedImage screen = new BufferedImage(Session.ScreenWidth, Session.ScreenHeight, BufferedImage.TYPE_INT_ARGB);
            // The figure's rows: those whose middle third differs from the row's left edge (the
            // background is a vertical gradient).
            int top = -1, bottom = -1;
            for (int y = 0; y < Session.ScreenHeight; ++y) {
                int background = pixel(rgba, 0, y);
                for (int x = 0; x < Session.ScreenWidth; ++x) {
                    int argb = pixel(rgba, x, y);
                    screen.setRGB(x, y, argb);
                    if (x > Session.ScreenWidth / 3 && x < Session.ScreenWidth * 2 / 3 && argb != background) {
                        if (top < 0) top = y;
                        bottom = y;
                    }
                }
            }
            ImageIO.write(screen, "png", scratch.resolve("screen.png").toFile());
            Check.isTrue(top > 0 && bottom - top > Session.ScreenHeight / 3 && bottom < Session.ScreenHeight - 1,
                    "the figure stands inside the screen: rows " + top + " to " + bottom);
            // Rows come top first: the hair is at the top of the figure.
            int hair = pixel(rgba, Session.ScreenWidth / 2, top + 2);
            Check.isTrue(isBrownish(hair), String.format("the top of the figure is hair, not #%08x", hair));
        }
    }

    private static int pixel(byte[] rgba, int x, int y) {
        int at = (y * Session.ScreenWidth + x) * 4;
        return (rgba[at + 3] & 0xFF) << 24 | (rgba[at] & 0xFF) << 16 | (rgba[at + 1] & 0xFF) << 8 | (rgba[at + 2] & 0xFF);
    }

    private static boolean isBrownish(int argb) {
        int red = argb >> 16 & 0xFF, green = argb >> 8 & 0xFF, blue = argb & 0xFF;
        return red > green && green > blue && red < 200;
    }

    private static final class Step {
        final String command;
        final String argument;
        final List<HostCall> answer;

        Step(String command, String argument, List<HostCall> answer) {
            this.command = command;
            this.argument = argument;
            this.answer = answer;
        }
    }

    private static void run(Session session, Step... steps) {
        session.initiate();
        for (Step step : steps) {
            Check.equal(step.answer, session.send(step.command, step.argument),
                    "the answer to " + step.command + " " + Check.quote(step.argument));
        }
    }

    /** Accessories obey the exclusivity rules and answer the worn ids; an unknown one answers an error. */
    static void accessories(Path resources, Path scratch) {
        try (Session session = new Session(resources)) {
            run(session,
                    new Step("SetAvatarAccessory", "hoodie", ids("[\"hair_short\",\"hoodie\",\"glasses_round\"]")),
                    new Step("SetAvatarAccessory", "helmet", ids("[\"hoodie\",\"helmet\"]")),
                    new Step("UnsetAvatarAccessory", "hoodie", ids("[\"shirt_tee\",\"helmet\"]")),
                    new Step("SetAvatarAccessory", "no_such_accessory", answer("onErrorMessage",
                            "SetAvatarAccessory(no_such_accessory): " + missingFile(resources, "no_such_accessory.json"))),
                    new Step("UnsetAvatarAccessory", "helmet", ids("[\"shirt_tee\",\"hair_short\"]")));
        }
    }

    /** A valid skin id is not answered; ids outside the palette or not numbers answer their error. */
    static void skin(Path resources, Path scratch) {
        try (Session session = new Session(resources)) {
            run(session,
                    new Step("SetSkinColor", "12", Collections.<HostCall>emptyList()),
                    new Step("SetSkinColor", "21", answer("onErrorMessage",
                            "SetSkinColor: 21\nThe skin palette id 21 is outside the palette (0 to 20).")),
                    new Step("SetSkinColor", "skin", answer("onErrorMessage",
                            "SetSkinColor: skin\nThe skin palette id \"skin\" is not a whole number.")));
        }
    }

    /** Switching the animation answers onSetAvatarAnimation; an unknown animation answers an error. */
    static void animation(Path resources, Path scratch) {
        try (Session session = new Session(resources)) {
            run(session,
                    new Step("SetAvatarAnimation", "jump", answer("onSetAvatarAnimation", null)),
                    new Step("SetAvatarAnimation", "moonwalk", answer("onErrorMessage",
                            "SetAvatarAnimation(moonwalk): " + missingFile(resources, "moonwalk.assetbundle"))),
                    new Step("SetFaceTexture", resources.resolve("faces/wink.jpg").toString(),
                            answer("onSetFaceTexture", null)));
        }
    }

    /**
     * Ids outside ASCII and outside the BMP cross both ways intact: an accessory whose id holds a
     * Latin letter with a ring and an emoji, in a resource folder with such a name, and a missing one.
     */
    static void unicodeIds(Path resources, Path scratch) throws IOException {
        Path copy = scratch.resolve("resources \u00e5 \uD83C\uDFA9");
        copyTree(resources, copy);
        String hat = "h\u00e5r_\uD83C\uDFA9";
        String descriptor = new String(Files.readAllBytes(copy.resolve("hair_short.json")), "UTF-8")
                .replaceFirst("\"id\"\\s*:\\s*\"hair_short\"", "\"id\":" + Json.quote(hat));
        Check.isTrue(descriptor.contains(hat), "the copied descriptor names " + Check.quote(hat));
        Files.write(copy.resolve(hat + ".json"), descriptor.getBytes("UTF-8"));
        Files.copy(copy.resolve("hair_short.png"), copy.resolve(hat + ".png"));
        String missing = "n\u00f6_\uD83D\uDE00";
        try (Session session = new Session(copy)) {
            run(session,
                    new Step("SetAvatarAccessory", hat, ids("[" + Json.quote(hat) + ",\"shirt_tee\",\"glasses_round\"]")),
                    new Step("SetAvatarAccessory", missing, answer("onErrorMessage",
                            "SetAvatarAccessory(" + missing + "): " + missingFile(copy, missing + ".json"))));
        }
    }

    private static void copyTree(Path from, Path to) throws IOException {
        try (Stream<Path> files = Files.walk(from)) {
            for (Path file : (Iterable<Path>) files::iterator) {
                Path target = to.resolve(from.relativize(file).toString());
                if (Files.isDirectory(file)) Files.createDirectories(target);
                else Files.copy(file, target, StandardCopyOption.REPLACE_EXISTING);
            }
        }
    }
}
