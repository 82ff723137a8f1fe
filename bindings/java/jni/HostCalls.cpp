/*
 * Calls static void methods of Java classes by name, with one string or no argument. Call obtains
 * the thread's JNIEnv and a local frame, then Invoke resolves the class through FindHostClass,
 * which caches it. Failures stay pending as Java exceptions until Call clears and logs them.
 */
#include "HostCalls.h"

#include "AttachedEnv.h"
#include "JavaLog.h"
#include "JavaText.h"
#include "Jdk.h"
#include "lumek_avatar.h"

namespace LumekJni {
namespace {

// Room for the class name, the argument and a failure's text.
constexpr jint LocalReferences = 8;

}  // namespace

HostCalls::HostCalls(JNIEnv* env, jobject classLoader) : _classLoader(env->NewGlobalRef(classLoader)) {}

HostCalls::~HostCalls() {
    AttachedEnv env(Jdk::Get().vm);
    if (!env) return;
    for (const auto& [name, hostClass] : _classes) env->DeleteGlobalRef(hostClass);
    env->DeleteGlobalRef(_classLoader);
}

jclass HostCalls::FindHostClass(JNIEnv* env, const std::string& className) {
    if (const auto found = _classes.find(className); found != _classes.end()) return found->second;
    const Jdk& jdk = Jdk::Get();
    jstring name = NewJavaString(env, className);
    if (env->ExceptionCheck()) return nullptr;
    // Uses the stored loader because FindClass on a natively attached thread would search only the
    // system class loader.
    auto local = static_cast<jclass>(env->CallStaticObjectMethod(jdk.classClass, jdk.forName, name, JNI_TRUE, _classLoader));
    if (env->ExceptionCheck()) return nullptr;
    // The local reference dies with Call's frame, so the cache needs a global one, which the
    // destructor releases.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    _classes.emplace(className, global);
    return global;
}

bool HostCalls::Invoke(JNIEnv* env, const char* className, const char* method, const char* argument) {
    jclass hostClass = FindHostClass(env, className);
    if (!hostClass) return false;
    // Method names are the module's fixed ASCII names, which modified UTF-8
    // carries unchanged.
    jmethodID target = env->GetStaticMethodID(hostClass, method, argument ? "(Ljava/lang/String;)V" : "()V");
    if (env->ExceptionCheck()) return false;
    jstring text = argument ? NewJavaString(env, argument) : nullptr;
    if (env->ExceptionCheck()) return false;
    // The result is true even if the method throws, which lets Call log "threw" rather than
    // "failed".
    env->CallStaticVoidMethod(hostClass, target, text);
    return true;
}

void HostCalls::Call(const char* className, const char* method, const char* argument) {
    AttachedEnv env(Jdk::Get().vm);
    if (!env || env->PushLocalFrame(LocalReferences) != JNI_OK) return;
    const bool invoked = Invoke(env.get(), className, method, argument);
    if (jthrowable failure = env->ExceptionOccurred()) {
        // Cleared first, since most JNI functions must not be called while an exception is
        // pending.
        env->ExceptionClear();
        const std::string call = std::string(className) + "." + method + (argument ? "(String)" : "()");
        JavaLog::Write(LUMEK_LOG_EXCEPTION,
                       "Host call " + call + (invoked ? " threw " : " failed: ") + DescribeThrowable(env.get(), failure));
    }
    env->PopLocalFrame(nullptr);
}

}  // namespace LumekJni
