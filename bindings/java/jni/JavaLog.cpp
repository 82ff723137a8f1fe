#include "JavaLog.h"

#include <cstdio>
#include <mutex>

#include "AttachedEnv.h"
#include "lumek_avatar.h"
#include "JavaText.h"
#include "Jdk.h"

namespace LumekJni {
namespace {

std::mutex& ListenerMutex() {
    static std::mutex mutex;
    return mutex;
}

// A global reference, replaced under the mutex; a writer takes a local
// reference of its own under the mutex, then calls without holding it.
jobject& Listener() {
    static jobject listener = nullptr;
    return listener;
}

thread_local JavaLog::Capture* t_capture = nullptr;

const char* LevelName(int level) {
    switch (level) {
        case LUMEK_LOG_ERROR: return "Error";
        case LUMEK_LOG_ASSERT: return "Assert";
        case LUMEK_LOG_WARNING: return "Warning";
        case LUMEK_LOG_INFO: return "Info";
        case LUMEK_LOG_EXCEPTION: return "Exception";
        default: return "?";
    }
}

void WriteToStandardError(int level, std::string_view message) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

void OnPlayerLog(void*, int level, const char* message) { JavaLog::Write(level, message ? message : ""); }

}  // namespace

JavaLog::Capture::Capture() { t_capture = this; }
JavaLog::Capture::~Capture() { t_capture = nullptr; }

void JavaLog::Install() { lumek_set_log_callback(&OnPlayerLog, nullptr); }

void JavaLog::SetListener(JNIEnv* env, jobject listener) {
    jobject replacement = listener ? env->NewGlobalRef(listener) : nullptr;
    std::lock_guard lock(ListenerMutex());
    if (Listener()) env->DeleteGlobalRef(Listener());
    Listener() = replacement;
}

void JavaLog::Write(int level, std::string_view message) {
    if (t_capture && (level == LUMEK_LOG_ERROR || level == LUMEK_LOG_EXCEPTION)) t_capture->_reason = message;
    AttachedEnv env(Jdk::Get().vm);
    if (!env) {
        WriteToStandardError(level, message);
        return;
    }
    jobject listener = nullptr;
    {
        std::lock_guard lock(ListenerMutex());
        if (Listener()) listener = env->NewLocalRef(Listener());
    }
    if (!listener) {
        WriteToStandardError(level, message);
        return;
    }
    jstring text = NewJavaString(env.get(), message);
    if (!env->ExceptionCheck()) {
        env->CallVoidMethod(listener, Jdk::Get().onLog, static_cast<jint>(level), text);
        env->DeleteLocalRef(text);
    }
    // A listener that throws cannot be told through itself; the JVM prints
    // the exception on standard error and clears it, and the player goes on.
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    env->DeleteLocalRef(listener);
}

}  // namespace LumekJni
