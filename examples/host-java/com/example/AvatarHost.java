package com.example;

import java.util.HashSet;
import java.util.Set;

/** The host class the module calls by name: each callback is printed and remembered. */
public final class AvatarHost {
    private static final Set<String> _received = new HashSet<>();

    private AvatarHost() {}

    public static void onUnityStarted() {
        heard("onUnityStarted", null);
    }

    public static void onInitiated() {
        heard("onInitiated", null);
    }

    public static void onSetFaceTexture() {
        heard("onSetFaceTexture", null);
    }

    public static void onSetAvatarAccessory(String ids) {
        heard("onSetAvatarAccessory", ids);
    }

    public static void onSetAvatarAnimation() {
        heard("onSetAvatarAnimation", null);
    }

    public static void onAvatarExported(String result) {
        heard("onAvatarExported", result);
    }

    public static void onErrorMessage(String message) {
        heard("onErrorMessage", message);
    }

    static boolean received(String method) {
        return _received.contains(method);
    }

    private static void heard(String method, String argument) {
        _received.add(method);
        System.out.println("callback " + method + "(" + (argument == null ? "" : argument) + ")");
    }
}
