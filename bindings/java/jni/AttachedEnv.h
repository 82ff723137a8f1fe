#pragma once
#include <jni.h>

namespace LumekJni {

// The calling thread's JNIEnv. Log lines may come from the player's worker
// threads, which the JVM does not know: such a thread is attached for the
// scope and detached again, so no thread stays attached after it ends.
class AttachedEnv {
public:
    explicit AttachedEnv(JavaVM* vm);
    ~AttachedEnv();
    AttachedEnv(const AttachedEnv&) = delete;
    AttachedEnv& operator=(const AttachedEnv&) = delete;

    // Null when the thread could not be attached.
    JNIEnv* get() const { return _env; }
    JNIEnv* operator->() const { return _env; }
    explicit operator bool() const { return _env != nullptr; }

private:
    JavaVM* _vm;
    JNIEnv* _env = nullptr;
    bool _attached = false;
};

}  // namespace LumekJni
