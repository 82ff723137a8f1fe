/* lumek-avatar: embed the avatar player in a host application.
 *
 * All calls are made on one thread, the host's main thread for the player.
 * Host commands and callbacks are described in docs/cli.md and docs/scene.md.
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

#ifdef __cplusplus
}
#endif

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#endif
