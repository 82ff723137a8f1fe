package com.example;

import java.util.Objects;

/** The checks of the session tests: each failure names what was checked and what came. */
final class Check {
    private Check() {}

    static void equal(Object expected, Object actual, String what) {
        if (!Objects.equals(expected, actual))
            throw new AssertionError(what + ": expected " + expected + ", got " + actual);
    }

    static void isTrue(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    static <T extends Throwable> T throwsOf(Class<T> kind, Runnable work, String what) {
        try {
            work.run();
        } catch (Throwable thrown) {
            if (kind.isInstance(thrown)) return kind.cast(thrown);
            throw new AssertionError(what + ": expected " + kind.getName() + ", got " + thrown, thrown);
        }
        throw new AssertionError(what + ": expected " + kind.getName() + ", nothing was thrown");
    }

    /** The text with its line breaks and non-ASCII characters visible, for failure messages. */
    static String quote(String text) {
        StringBuilder quoted = new StringBuilder("\"");
        for (int at = 0; at < text.length(); ++at) {
            char unit = text.charAt(at);
            if (unit == '\n') quoted.append("\\n");
            else if (unit < 0x20 || unit > 0x7E) quoted.append(String.format("\\u%04x", (int) unit));
            else quoted.append(unit);
        }
        return quoted.append('"').toString();
    }
}
