#pragma once
#include <jni.h>

#include <string>
#include <string_view>

namespace LumekJni {

// A Java string of UTF-8 text (see Utf16Text.h); null with an
// OutOfMemoryError pending when it cannot be made.
jstring NewJavaString(JNIEnv* env, std::string_view utf8);
// The UTF-8 form of a Java string.
std::string ToUtf8(JNIEnv* env, jstring text);
// The throwable's toString(), for a report; the exception must be cleared.
std::string DescribeThrowable(JNIEnv* env, jthrowable failure);
// Throws an IllegalStateException with that message into the calling Java code.
void ThrowIllegalState(JNIEnv* env, std::string_view message);

}  // namespace LumekJni
