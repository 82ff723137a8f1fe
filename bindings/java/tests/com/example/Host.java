package com.example;

import java.util.ArrayList;
import java.util.List;

/** The host class of the sessions: every callback of the module, recorded in order. */
public final class Host {
    private static final List<HostCall> _calls = new ArrayList<>();

    private Host() {}

    public static void onUnityStarted() {
        record("onUnityStarted", null);
    }

    public static void onInitiated() {
        record("onInitiated", null);
    }

    public static void onSetFaceTexture() {
        record("onSetFaceTexture", null);
    }

    public static void onSetAvatarAccessory(String ids) {
        record("onSetAvatarAccessory", ids);
    }

    public static void onSetAvatarAnimation() {
        record("onSetAvatarAnimation", null);
    }

    public static void onAvatarExported(String result) {
        record("onAvatarExported", result);
    }

    public static void onErrorMessage(String message) {
        record("onErrorMessage", message);
    }

    static synchronized void record(String method, String argument) {
        _calls.add(new HostCall(method, argument));
    }

    /** The calls since the last take. */
    static synchronized List<HostCall> take() {
        List<HostCall> calls = new ArrayList<>(_calls);
        _calls.clear();
        return calls;
    }

    static synchronized boolean received(String method) {
        for (HostCall call : _calls) {
            if (call.method.equals(method)) return true;
        }
        return false;
    }
}
