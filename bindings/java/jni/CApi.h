#pragma once
// The player's C interface, the only part of the player the glue uses.
#include "lumek_avatar.h"

// Calls of the C interface that the shared library is gaining alongside this
// glue; declared here until the header carries them.
extern "C" {
typedef void (*lumek_log_callback)(void* user, int level, const char* message);
void lumek_set_log_callback(lumek_log_callback callback, void* user);
const char* lumek_version(void);
int lumek_read_screen(LumekPlayer* player, unsigned char* rgba, int width, int height);
}
