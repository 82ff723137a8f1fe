// The native methods of com.lumek.avatar.LumekPlayer: thin glue over the
// player's C interface.
#include <jni.h>

#include <string>
#include <vector>

#include "HostCalls.h"
#include "JavaLog.h"
#include "JavaText.h"
#include "Jdk.h"
#include "lumek_avatar.h"

using namespace LumekJni;

namespace {

// What a Java handle points at. It lives on the heap at a fixed address, because the player keeps
// that address as the user pointer of its host callback.
struct JavaPlayer {
    LumekPlayer* player;
    HostCalls hostCalls;
};

// The handle must come from nativeCreate and not yet have gone through nativeDestroy; nothing here
// checks it.
JavaPlayer* FromHandle(jlong handle) { return reinterpret_cast<JavaPlayer*>(handle); }

void OnHostCall(void* user, const char* className, const char* method, const char* argument) {
    static_cast<JavaPlayer*>(user)->hostCalls.Call(className, method, argument);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    void* env = nullptr;
    // The thread loading the library is already attached, so GetEnv is enough and no attach is
    // needed.
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // The table is filled before the log is routed, since JavaLog::Write takes the JVM from it.
    if (!Jdk::Load(vm, static_cast<JNIEnv*>(env))) return JNI_ERR;
    JavaLog::Install();
    return JNI_VERSION_1_6;
}

// The library goes when the class loader that loaded it is collected; the
// player's log must not call into it after that.
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) { lumek_set_log_callback(nullptr, nullptr); }

JNIEXPORT jlong JNICALL Java_com_lumek_avatar_LumekPlayer_nativeCreate(JNIEnv* env, jclass, jint screenWidth,
                                                                       jint screenHeight, jobject hostLoader) {
    // Declared before lumek_create so that error lines written on this thread during creation are
    // kept for the exception message below.
    JavaLog::Capture capture;
    LumekPlayer* player = lumek_create(screenWidth, screenHeight);
    if (!player) {
        // The player says why in an exception report.
        ThrowIllegalState(env, capture.Reason().empty() ? "No player could be made (see the log)" : capture.Reason());
        return 0;
    }
    // HostCalls can be neither copied nor moved; the temporary in the braces is constructed
    // directly in the member.
    auto* javaPlayer = new JavaPlayer{player, HostCalls(env, hostLoader)};
    // Registered only now, because the user pointer does not exist until the JavaPlayer is made.
    lumek_set_callback(player, &OnHostCall, javaPlayer);
    return reinterpret_cast<jlong>(javaPlayer);
}

JNIEXPORT void JNICALL Java_com_lumek_avatar_LumekPlayer_nativeSendCommand(JNIEnv* env, jclass, jlong handle,
                                                                           jstring command, jstring argument) {
    // The UTF-8 temporaries live until the end of this statement, so the pointers hold for the
    // length of the call and no longer.
    lumek_send_command(FromHandle(handle)->player, ToUtf8(env, command).c_str(), ToUtf8(env, argument).c_str());
}

JNIEXPORT void JNICALL Java_com_lumek_avatar_LumekPlayer_nativeFrame(JNIEnv*, jclass, jlong handle,
                                                                     jfloat deltaSeconds) {
    lumek_frame(FromHandle(handle)->player, deltaSeconds);
}

JNIEXPORT void JNICALL Java_com_lumek_avatar_LumekPlayer_nativeSetApplicationPaused(JNIEnv*, jclass, jlong handle,
                                                                                    jboolean paused) {
    lumek_set_application_paused(FromHandle(handle)->player, paused ? 1 : 0);
}

JNIEXPORT jboolean JNICALL Java_com_lumek_avatar_LumekPlayer_nativeUnloadRequested(JNIEnv*, jclass, jlong handle) {
    return lumek_unload_requested(FromHandle(handle)->player) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_lumek_avatar_LumekPlayer_nativeReadScreen(JNIEnv* env, jclass, jlong handle,
                                                                          jbyteArray rgba, jint width, jint height) {
    // Four bytes a pixel, widened before multiplying so the product is not formed in 32-bit int:
    // 640 by 480 gives 1,228,800 bytes.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Any result but 0 is a failure, and the Java array is then left untouched.
    if (lumek_read_screen(FromHandle(handle)->player, pixels.data(), width, height) != 0) {
        ThrowIllegalState(env, "The screen could not be read (see the log)");
        return;
    }
    // The JVM checks the range: an array shorter than the pixels gets nothing copied and an
    // ArrayIndexOutOfBoundsException is left pending.
    env->SetByteArrayRegion(rgba, 0, static_cast<jsize>(pixels.size()), reinterpret_cast<const jbyte*>(pixels.data()));
}

JNIEXPORT void JNICALL Java_com_lumek_avatar_LumekPlayer_nativeDestroy(JNIEnv*, jclass, jlong handle) {
    JavaPlayer* javaPlayer = FromHandle(handle);
    // The player goes first, as it still holds javaPlayer as its callback's user pointer; deleting
    // that first would leave the pointer dangling while the player shuts down.
    lumek_destroy(javaPlayer->player);
    delete javaPlayer;
}

JNIEXPORT void JNICALL Java_com_lumek_avatar_LumekPlayer_nativeSetLogListener(JNIEnv* env, jclass, jobject listener) {
    JavaLog::SetListener(env, listener);
}

}  // extern "C"
