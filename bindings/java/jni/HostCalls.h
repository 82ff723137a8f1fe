#pragma once
#include <jni.h>

#include <string>
#include <unordered_map>

namespace LumekJni {

// The host calls of one player: each becomes a call of the public static
// method of that name on the host class, which is found by its binary name
// through the class loader of the thread that created the player (a native
// thread's FindClass would see only the system classes) and kept. A missing
// class or method, or an exception the method throws, is reported in the log
// and cleared, so the player goes on.
class HostCalls {
public:
    HostCalls(JNIEnv* env, jobject classLoader);
    ~HostCalls();
    HostCalls(const HostCalls&) = delete;
    HostCalls& operator=(const HostCalls&) = delete;

    // The player's host call: no argument when `argument` is null.
    void Call(const char* className, const char* method, const char* argument);

private:
    // Null with the lookup's exception pending when there is no such class.
    jclass FindHostClass(JNIEnv* env, const std::string& className);
    // False with an exception pending when the class or method is missing;
    // true once the method ran, with whatever it threw pending.
    bool Invoke(JNIEnv* env, const char* className, const char* method, const char* argument);

    jobject _classLoader;
    std::unordered_map<std::string, jclass> _classes;
};

}  // namespace LumekJni
