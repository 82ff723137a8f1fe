/* A C host of the avatar player: initiates the preview on a resource folder,
 * changes an accessory, reads the screen, exports a short animation and
 * prints every callback and log line it hears.
 *
 *   lumek-host-c RESOURCE_DIR OUTPUT_DIR
 *
 * RESOURCE_DIR holds the module's resources (`lumek-avatar sample DIR` writes
 * a sample set); the exported frames go to OUTPUT_DIR, which must exist. Exit
 * status 0 when every step was answered, 1 when one was not, 2 when no
 * player could be made. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <lumek_avatar.h>

#define WIDTH 360
#define HEIGHT 640

/* What the host has heard so far. */
typedef struct {
    int initiated;
    int accessory_set;
    int exported;
    int errors;
} Session;

static void on_log(void* user, int level, const char* message) {
    static const char* const names[] = {"error", "assert", "warning", "info", "exception"};
    (void)user;
    printf("log %s: %s\n", level >= 0 && level <= 4 ? names[level] : "?", message);
}

static void on_call(void* user, const char* class_name, const char* method, const char* argument) {
    Session* session = (Session*)user;
    printf("callback %s.%s(%s)\n", class_name, method, argument ? argument : "");
    if (strcmp(method, "onInitiated") == 0) session->initiated = 1;
    if (strcmp(method, "onSetAvatarAccessory") == 0) session->accessory_set = 1;
    if (strcmp(method, "onAvatarExported") == 0) session->exported = 1;
    if (strcmp(method, "onErrorMessage") == 0) session->errors++;
}

static void on_progress(void* user, int entry, int done, int total) {
    (void)user;
    printf("progress entry %d: %d/%d\n", entry, done, total);
}

/* Steps frames of 1/60 s until *flag is set; gives up after ten seconds. */
static int frames_until(LumekPlayer* player, const int* flag) {
    for (int frame = 0; frame < 600 && !*flag; ++frame) lumek_frame(player, 1.0f / 60.0f);
    return *flag;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s RESOURCE_DIR OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const char* resources = argv[1];
    const char* output = argv[2];

    printf("lumek-avatar %s\n", lumek_version());
    lumek_set_log_callback(on_log, NULL);
    LumekPlayer* player = lumek_create(WIDTH, HEIGHT);
    if (!player) {
        printf("no player\n");
        return 2;
    }
    Session session = {0, 0, 0, 0};
    lumek_set_callback(player, on_call, &session);
    lumek_set_progress_callback(player, on_progress, NULL);

    /* The paths go into JSON documents as they are: keep them free of quotes
     * and backslashes. */
    char document[4096];
    snprintf(document, sizeof document,
             "{\"path\":\"%s\",\"reflection\":\"com.example.CHost\",\"face\":\"%s/faces/smile.png\","
             "\"animation\":\"idle\",\"defaultAccessories\":[\"hair_short\",\"shirt_tee\"],"
             "\"currentAccessories\":[\"hair_short\",\"shirt_tee\"],\"skin\":\"3\"}",
             resources, resources);
    lumek_send_command(player, "Initiate", document);
    const int initiated = frames_until(player, &session.initiated);

    lumek_send_command(player, "SetAvatarAccessory", "glasses_round");
    lumek_frame(player, 1.0f / 60.0f);

    unsigned char* screen = malloc((size_t)WIDTH * HEIGHT * 4);
    const int read = screen && lumek_read_screen(player, screen, WIDTH, HEIGHT) == 0;
    if (read) {
        const unsigned char* centre = screen + ((size_t)(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
        printf("screen %dx%d, centre pixel %d,%d,%d,%d\n", WIDTH, HEIGHT, centre[0], centre[1], centre[2], centre[3]);
    }
    free(screen);

    snprintf(document, sizeof document,
             "{\"exportPath\":\"%s\",\"duration\":100,\"face\":\"%s/faces/smile.png\",\"skin\":\"3\","
             "\"accessory\":[\"hair_short\",\"shirt_tee\",\"glasses_round\"],"
             "\"properties\":[{\"animation\":\"wave\",\"width\":128,\"height\":128,\"fileName\":\"wave_\"}]}",
             output, resources);
    lumek_send_command(player, "ExportAvatar", document);
    const int exported = frames_until(player, &session.exported);

    lumek_destroy(player);
    const int ok = initiated && session.accessory_set && read && exported && session.errors == 0;
    printf("%s\n", ok ? "session complete" : "session incomplete");
    return ok ? 0 : 1;
}
