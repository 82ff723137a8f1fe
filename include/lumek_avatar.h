/* lumek-avatar: embed the avatar player in a host application.
 *
 * All calls are made on one thread, the host's main thread for the player.
 * Host commands and callbacks are described in docs/cli.md and docs/scene.md.
 */
#ifndef LUMEK_AVATAR_H
#define LUMEK_AVATAR_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LumekPlayer LumekPlayer;

/* Receives a host call of the module: a static method `method` of the bound
 * host class `class_name`, with one string argument or none (NULL). The
 * strings are valid only during the call. */
typedef void (*lumek_callback)(void* user, const char* class_name, const char* method, const char* argument);

/* Creates a player with the module's scene; a screen of that size in pixels
 * (0 for the default 720x1280). NULL when no player can be made (see the log). */
LumekPlayer* lumek_create(int screen_width, int screen_height);
void lumek_set_callback(LumekPlayer* player, lumek_callback callback, void* user);
/* Delivers a host command (e.g. "Initiate" with its document) to the bridge;
 * it runs to completion before the call returns. */
void lumek_send_command(LumekPlayer* player, const char* method, const char* argument);
/* Steps one frame of `delta_seconds`. */
void lumek_frame(LumekPlayer* player, float delta_seconds);
/* The application pause notification (1 paused, 0 resumed). */
void lumek_set_application_paused(LumekPlayer* player, int paused);
/* 1 once the module has asked to unload the player (UnloadUnity). */
int lumek_unload_requested(const LumekPlayer* player);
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

#endif
