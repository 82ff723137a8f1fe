package com.example;

/** A host that lacks onInitiated: it has only a method of that name with another signature. */
public final class PartialHost {
    private PartialHost() {}

    public static void onInitiated(String unexpected) {
        Host.record("onInitiated", unexpected);
    }
}
