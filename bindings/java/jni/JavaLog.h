#pragma once
#include <jni.h>

#include <string>
#include <string_view>

namespace LumekJni {

// The Java side of the player's log: lines go to the LogListener set with
// LumekPlayer.setLogListener, or to standard error while there is none. The
// glue's own reports (host calls that failed) take the same way.
class JavaLog {
public:
    // Routes the player's log here; once, when the library is loaded.
    static void Install();
    static void SetListener(JNIEnv* env, jobject listener);
    // A line at one of the LUMEK_LOG_* levels.
    static void Write(int level, std::string_view message);

    // Keeps the last error or exception line this thread writes while the
    // capture lives: the reason a player could not be made.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::string& Reason() const { return _reason; }

    private:
        friend class JavaLog;
        std::string _reason;
    };
};

}  // namespace LumekJni
