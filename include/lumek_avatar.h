/* lumek-avatar: embed the avatar player in a host application.
 *
 * The host commands, the callbacks, their documents and error texts are
 * described for host developers in docs/host-protocol.md; building against
 * the installed package (CMake find_package(LumekAvatar) or pkg-config
 * lumek-avatar) in docs/embedding.md.
 *
 * Threads. One thread owns a player and its GL context: create, command,
 * frame, read and destroy it on that thread only; no call is thread safe. An
 * export runs inside one lumek_frame and takes seconds, so run the player on
 * a thread of its own, never on a UI thread. Host callbacks and progress
 * callbacks come on the player's thread, inside lumek_send_command or
 * lumek_frame. The log callback may also come from the player's worker
 * threads (one line at a time, never two at once).
 *
 * Callbacks. Inside a host or progress callback a host may send a command
 * (it runs at once, nested) and read the screen. lumek_frame, lumek_destroy,
 * lumek_set_callback, lumek_set_progress_callback, lumek_attach_window and
 * lumek_detach_window are refused there (the log says so) and the player
 * goes on. Inside the log callback no lumek_*
 * call is allowed.
 *
 * GL. lumek_create makes the player's own GL ES 3 context. The player makes
 * it current for its work; a host context current on the thread before any
 * call is current again after it.
 *
 * Strings are UTF-8 and NUL-terminated. Strings passed in are read during the
 * call only; strings passed to a callback are valid only during that call.
 * The user pointers are handed back unchanged and never dereferenced.
 */
#ifndef LUMEK_AVATAR_H
#define LUMEK_AVATAR_H

/* Everything declared here is the library's exported interface. */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LumekPlayer LumekPlayer;

/* The library's version, "MAJOR.MINOR.PATCH"; a static string. */
const char* lumek_version(void);

/* Log levels, from most to least severe, and exception reports. The module
 * sets the filter to exception reports only when its bridge starts, so in
 * normal operation a host hears failures only. */
#define LUMEK_LOG_ERROR 0
#define LUMEK_LOG_ASSERT 1
#define LUMEK_LOG_WARNING 2
#define LUMEK_LOG_INFO 3
#define LUMEK_LOG_EXCEPTION 4

/* Receives an engine log line with its level; decryption keys are already cut
 * out of it. The message is valid only during the call. */
typedef void (*lumek_log_callback)(void* user, int level, const char* message);

/* Process-wide, for every player, and may be set before lumek_create (which
 * says through it why it failed). NULL restores the default: lines on
 * standard error. */
void lumek_set_log_callback(lumek_log_callback callback, void* user);

/* Receives a host call of the module: a static method `method` of the bound
 * host class `class_name`, with one string argument or none (NULL). */
typedef void (*lumek_callback)(void* user, const char* class_name, const char* method, const char* argument);

/* Receives the progress of an export run: request entry `entry` (0-based, in
 * the order of the request's properties) has rendered `done` of its `total`
 * frames. Called on the player's thread, during the lumek_frame that runs
 * the export, for each entry whose count moved. */
typedef void (*lumek_progress_callback)(void* user, int entry, int done, int total);

/* Creates a player with the module's scene and its GL context; a screen of
 * that size in pixels (0 for the default 720x1280). NULL when no player can
 * be made (no GL display or context, a bad size, or another player alive in
 * this process: the module's state is per process), after saying why
 * through the log callback. After lumek_destroy a new one can be made. */
LumekPlayer* lumek_create(int screen_width, int screen_height);

/* Host calls made while no callback is set are dropped, except those made
 * before the first frame (the start-up announcement to a class bound by an
 * earlier player), which wait for a callback set before that frame. */
void lumek_set_callback(LumekPlayer* player, lumek_callback callback, void* user);

void lumek_set_progress_callback(LumekPlayer* player, lumek_progress_callback callback, void* user);

/* Delivers a host command (e.g. "Initiate" with its document; argument NULL
 * for none) to the bridge; it runs to completion before the call returns.
 * Failures without an answer are reported through the log. */
void lumek_send_command(LumekPlayer* player, const char* method, const char* argument);

/* Steps one frame of `delta_seconds`: routines, animation, drawing, and an
 * export run when one was requested in the frame before. */
void lumek_frame(LumekPlayer* player, float delta_seconds);

/* Copies what the screen showed at the last frame into `rgba`
 * (width * height * 4 bytes, rows top first, straight alpha). 0 on success;
 * non-zero, with nothing written, when the size is not the screen's. */
int lumek_read_screen(LumekPlayer* player, unsigned char* rgba, int width, int height);

/* The application pause notification (1 paused, 0 resumed). */
void lumek_set_application_paused(LumekPlayer* player, int paused);

/* 1 once the module has asked to unload the player (UnloadUnity). */
int lumek_unload_requested(const LumekPlayer* player);

/* Destroys the player and its GL context; NULL is ignored. */
void lumek_destroy(LumekPlayer* player);

/* Presents the player's screen into a native window at the end of every
 * frame: on Linux an X11 `Window` id cast to a pointer, `(void*)(uintptr_t)w`,
 * of a window on the X server that $DISPLAY names (the player connects to it
 * itself); on Android an `ANativeWindow*`. The screen takes the window's size
 * before each frame and the preview is fitted to it anew when it changes.
 * A window attached before is let go. Returns 1 when the window is attached,
 * 0 when it cannot be (no window system, a bad window; see the log); the
 * player then draws off screen. The window stays the host's: detach it
 * before destroying it. */
int lumek_attach_window(LumekPlayer* player, void* native_window);
/* Back to off-screen drawing; what the window shows is left as it is. */
void lumek_detach_window(LumekPlayer* player);

#ifdef __cplusplus
}
#endif

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#endif
