/*
 * Fills one process-wide table of JNI classes and method IDs, which the rest of the glue then
 * reads through Get(). Load must succeed before Get() is of use, since until then the table holds
 * nulls. Classes are kept as global references, which are valid on every thread and keep their
 * method IDs valid.
 */
#include "Jdk.h"

namespace LumekJni {
namespace {

Jdk& Instance() {
    static Jdk jdk;
    return jdk;
}

// A local reference dies when the native call returns, so only the global one may be stored.
jclass GlobalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

}  // namespace

// Stops at the first failure, because further lookups may not be made while an exception is
// pending.
bool Jdk::Load(JavaVM* vm, JNIEnv* env) {
    Jdk& jdk = Instance();
    jdk.vm = vm;
    jdk.classClass = GlobalClass(env, "java/lang/Class");
    if (!jdk.classClass) return false;
    jdk.forName = env->GetStaticMethodID(jdk.classClass, "forName",
                                         "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
    if (!jdk.forName) return false;
    jclass object = env->FindClass("java/lang/Object");
    if (!object) return false;
    jdk.toString = env->GetMethodID(object, "toString", "()Ljava/lang/String;");
    // Object is never unloaded, so its method ID stays valid without a kept class reference.
    env->DeleteLocalRef(object);
    if (!jdk.toString) return false;
    jdk.illegalStateException = GlobalClass(env, "java/lang/IllegalStateException");
    if (!jdk.illegalStateException) return false;
    jdk.illegalStateInit = env->GetMethodID(jdk.illegalStateException, "<init>", "(Ljava/lang/String;)V");
    if (!jdk.illegalStateInit) return false;
    // Loaded from LumekPlayer's static initialiser, so FindClass uses the
    // class loader of the jar.
    jdk.logListener = GlobalClass(env, "com/lumek/avatar/LogListener");
    if (!jdk.logListener) return false;
    jdk.onLog = env->GetMethodID(jdk.logListener, "onLog", "(ILjava/lang/String;)V");
    return jdk.onLog != nullptr;
}

const Jdk& Jdk::Get() { return Instance(); }

}  // namespace LumekJni
