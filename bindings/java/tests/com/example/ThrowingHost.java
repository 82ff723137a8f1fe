package com.example;

/** A host whose onInitiated throws. */
public final class ThrowingHost {
    private ThrowingHost() {}

    public static void onInitiated() {
        throw new IllegalStateException("the host refuses onInitiated");
    }
}
