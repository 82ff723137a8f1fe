#pragma once
#include <jni.h>

namespace LumekJni {

// The JVM and the few JDK classes and methods the glue calls, looked up once
// when the library is loaded (a native thread's FindClass sees only the
// system classes, and a lookup per call costs for nothing).
struct Jdk {
    JavaVM* vm = nullptr;
    jclass classClass = nullptr;             // java.lang.Class
    jmethodID forName = nullptr;             // Class.forName(String, boolean, ClassLoader)
    jmethodID toString = nullptr;            // Object.toString()
    jclass illegalStateException = nullptr;  // java.lang.IllegalStateException
    jmethodID illegalStateInit = nullptr;    // IllegalStateException(String)
    jclass logListener = nullptr;            // com.lumek.avatar.LogListener
    jmethodID onLog = nullptr;               // LogListener.onLog(int, String)

    // False with a Java exception pending when a lookup failed.
    static bool Load(JavaVM* vm, JNIEnv* env);
    static const Jdk& Get();
};

}  // namespace LumekJni
