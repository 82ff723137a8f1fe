/*
 * Converts between Java strings and UTF-8 through UTF-16 code units, and builds the two exception
 * helpers on top of that. A failure in making a string or exception object is left pending for the
 * caller, whereas an exception out of toString() is swallowed and replaced by a fixed text. The
 * cached IDs come from Jdk::Get(), so Jdk::Load must have run first.
 */
#include "JavaText.h"

#include <type_traits>
#include <vector>

#include "Jdk.h"
#include "Utf16Text.h"

namespace LumekJni {

static_assert(std::is_same_v<jchar, std::uint16_t>, "jchar is a UTF-16 code unit");

jstring NewJavaString(JNIEnv* env, std::string_view utf8) {
    const std::vector<std::uint16_t> units = Utf8ToUtf16(utf8);
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

std::string ToUtf8(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    return Utf16ToUtf8(units.data(), units.size());
}

std::string DescribeThrowable(JNIEnv* env, jthrowable failure) {
    auto text = static_cast<jstring>(env->CallObjectMethod(failure, Jdk::Get().toString));
    if (env->ExceptionCheck()) {
        // toString itself threw: the report names no more than that.
        env->ExceptionClear();
        return "an exception whose toString() threw";
    }
    // toString() may legally return null, which has no length to ask for.
    if (!text) return "null";
    std::string described = ToUtf8(env, text);
    env->DeleteLocalRef(text);
    return described;
}

void ThrowIllegalState(JNIEnv* env, std::string_view message) {
    const Jdk& jdk = Jdk::Get();
    jstring text = NewJavaString(env, message);
    // The OutOfMemoryError already pending then reaches Java in place of the
    // IllegalStateException.
    if (env->ExceptionCheck()) return;
    auto failure = static_cast<jthrowable>(env->NewObject(jdk.illegalStateException, jdk.illegalStateInit, text));
    env->DeleteLocalRef(text);
    if (env->ExceptionCheck()) return;
    // Throw only marks the exception as pending; native code runs on, and Java sees it once the
    // native method returns.
    env->Throw(failure);
    env->DeleteLocalRef(failure);
}

}  // namespace LumekJni
