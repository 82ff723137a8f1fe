package com.example.loader;

import com.example.Host;

/**
 * A host class in a jar of its own, visible only through the context class loader that a test
 * installs, as an application's classes are to a native thread on Android.
 */
public final class LoaderHost {
    private LoaderHost() {}

    public static void onInitiated() {
        Host.onInitiated();
    }

    public static void onSetAvatarAnimation() {
        Host.onSetAvatarAnimation();
    }
}
