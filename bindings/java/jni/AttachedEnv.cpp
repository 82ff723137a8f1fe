/*
 * Borrows the calling thread's JNIEnv, attaching the thread as a daemon if the VM reports it
 * detached; the destructor undoes only an attachment made here.
 */
#include "AttachedEnv.h"

namespace LumekJni {

AttachedEnv::AttachedEnv(JavaVM* vm) : _vm(vm) {
    if (!_vm) return;
    void* env = nullptr;
    const jint state = _vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) {
        _env = static_cast<JNIEnv*>(env);
    } else if (state == JNI_EDETACHED && _vm->AttachCurrentThreadAsDaemon(&env, nullptr) == JNI_OK) {
        _env = static_cast<JNIEnv*>(env);
        _attached = true;
    }
}

AttachedEnv::~AttachedEnv() {
    if (_attached) _vm->DetachCurrentThread();
}

}  // namespace LumekJni
