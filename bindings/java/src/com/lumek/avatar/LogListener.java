package com.lumek.avatar;

/**
 * Receives the lines of the player's log that pass its filter (with the module's scene in place,
 * exception reports only). It may be called on any thread, also one the JVM did not start, so it
 * must not block and must not touch a player.
 */
public interface LogListener {
    int ERROR = 0;
    int ASSERT = 1;
    int WARNING = 2;
    int INFO = 3;
    int EXCEPTION = 4;

    /** One log line: its level (one of the constants above) and its text. */
    void onLog(int level, String message);
}
