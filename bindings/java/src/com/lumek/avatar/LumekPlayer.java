package com.lumek.avatar;

/**
 * The avatar player with the module's scene, embedded in a Java host.
 *
 * <p>A player belongs to the thread that created it: every call from another thread throws
 * {@link IllegalStateException}. Host calls arrive on that thread during {@link #sendCommand} and
 * {@link #frame}: each is a call of the public static method of that name ({@code onInitiated()},
 * {@code onSetAvatarAccessory(String)}, ...) on the host class the module bound by its binary
 * name, found through the context class loader of the creating thread. A missing class or method,
 * or an exception the host's method throws, is reported in the log and the session goes on.
 *
 * <p>Inside a host call the host may send commands (they run at once, nested), read the screen and
 * pause or resume; {@link #frame} and {@link #close} throw there. Inside a {@link LogListener} no
 * player may be called or made.
 *
 * <p>An export renders all its frames inside one {@link #frame}, which then takes seconds: run the
 * player on a thread of its own, not on a UI thread. One player lives at a time per process: the
 * module's state is per process.
 */
public final class LumekPlayer implements AutoCloseable {
    static {
        System.loadLibrary("lumek_avatar_jni");
    }

    private interface NativeCall<T> {
        T run(long player);
    }

    private final Thread _owner;
    private final int _screenWidth;
    private final int _screenHeight;
    private long _native;
    // Calls of this player under way on the stack: above 0 inside a host call.
    private int _depth;
    private static final ThreadLocal<Boolean> _inLogListener = new ThreadLocal<>();

    /**
     * Creates a player with the module's scene and a screen of that size in pixels.
     *
     * @throws IllegalArgumentException when a side is not positive
     * @throws IllegalStateException with the reason when no player can be made
     */
    public LumekPlayer(int screenWidth, int screenHeight) {
        if (screenWidth <= 0 || screenHeight <= 0)
            throw new IllegalArgumentException("The screen size " + screenWidth + "x" + screenHeight + " is not positive");
        checkNotInLogListener();
        ClassLoader loader = Thread.currentThread().getContextClassLoader();
        if (loader == null) loader = ClassLoader.getSystemClassLoader();
        _owner = Thread.currentThread();
        _screenWidth = screenWidth;
        _screenHeight = screenHeight;
        _native = nativeCreate(screenWidth, screenHeight, loader);
    }

    /**
     * Delivers a host command (such as {@code Initiate} with its document) to the module; it runs to
     * completion, host calls included, before this returns. A null argument is an empty one.
     *
     * @throws IllegalArgumentException when the command or argument holds a NUL character, which
     *     the player's C interface cannot carry
     */
    public void sendCommand(String command, String argument) {
        final String text = argument == null ? "" : argument;
        checkText(command, "command");
        checkText(text, "argument");
        call(player -> {
            nativeSendCommand(player, command, text);
            return null;
        });
    }

    /** Steps one frame of that many seconds: routines, animations, rendering, exports. */
    public void frame(float deltaSeconds) {
        checkCaller();
        checkNotNested("frame");
        call(player -> {
            nativeFrame(player, deltaSeconds);
            return null;
        });
    }

    /** The application's pause notification. */
    public void setApplicationPaused(boolean paused) {
        call(player -> {
            nativeSetApplicationPaused(player, paused);
            return null;
        });
    }

    /** True once the module has asked the host to unload the player ({@code UnloadUnity}). */
    public boolean unloadRequested() {
        return call(LumekPlayer::nativeUnloadRequested);
    }

    /** What the screen shows: RGBA bytes, rows top first, of the size given at creation. */
    public byte[] readScreen() {
        return call(player -> {
            byte[] rgba = new byte[Math.multiplyExact(Math.multiplyExact(_screenWidth, _screenHeight), 4)];
            nativeReadScreen(player, rgba, _screenWidth, _screenHeight);
            return rgba;
        });
    }

    /** Destroys the player; later calls throw, a second close does nothing. */
    @Override
    public void close() {
        checkCaller();
        if (_native == 0) return;
        checkNotNested("close");
        nativeDestroy(_native);
        _native = 0;
    }

    /**
     * Sets the receiver of the log lines of every player for the whole process, also before the
     * first player (a failed creation says why through it); null writes them to standard error.
     */
    public static void setLogListener(final LogListener listener) {
        nativeSetLogListener(listener == null ? null : new LogListener() {
            @Override
            public void onLog(int level, String message) {
                _inLogListener.set(Boolean.TRUE);
                try {
                    listener.onLog(level, message);
                } finally {
                    _inLogListener.remove();
                }
            }
        });
    }

    private <T> T call(NativeCall<T> work) {
        checkCaller();
        if (_native == 0) throw new IllegalStateException("The LumekPlayer is closed");
        ++_depth;
        try {
            return work.run(_native);
        } finally {
            --_depth;
        }
    }

    private void checkCaller() {
        Thread caller = Thread.currentThread();
        if (caller != _owner)
            throw new IllegalStateException(
                    "The LumekPlayer of thread \"" + _owner.getName() + "\" was called on thread \"" + caller.getName() + "\"");
        checkNotInLogListener();
    }

    // A log line is written under the player's log lock: a call that logs would wait on itself.
    private static void checkNotInLogListener() {
        if (_inLogListener.get() != null) throw new IllegalStateException("A LumekPlayer was called from inside a LogListener");
    }

    // Stepping or destroying the player in the middle of its own command or frame would pull the
    // scene out from under the call that is still running.
    private void checkNotNested(String method) {
        if (_depth > 0)
            throw new IllegalStateException("LumekPlayer." + method + " was called from inside one of the player's own host calls");
    }

    private static void checkText(String text, String what) {
        if (text == null) throw new NullPointerException("The " + what + " is null");
        if (text.indexOf('\0') >= 0) throw new IllegalArgumentException("The " + what + " holds a NUL character");
    }

    private static native long nativeCreate(int screenWidth, int screenHeight, ClassLoader hostLoader);

    private static native void nativeSendCommand(long player, String command, String argument);

    private static native void nativeFrame(long player, float deltaSeconds);

    private static native void nativeSetApplicationPaused(long player, boolean paused);

    private static native boolean nativeUnloadRequested(long player);

    private static native void nativeReadScreen(long player, byte[] rgba, int width, int height);

    private static native void nativeDestroy(long player);

    private static native void nativeSetLogListener(LogListener listener);
}
