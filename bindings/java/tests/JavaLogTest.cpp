// The glue's log on a JVM made in this process: lines from threads the JVM
// does not know, a listener that throws, the capture of a failed creation.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "JavaLog.h"
#include "JavaText.h"
#include "Jdk.h"
#include "lumek_avatar.h"

namespace {

using LumekJni::JavaLog;

// Null until the first test's set-up; shared by the fixture and the worker threads the tests
// start.
JavaVM* g_vm = nullptr;

class JavaLogTest : public testing::Test {
protected:
    // One JVM per process, made for the first test and kept.
    static void SetUpTestSuite() {
        if (g_vm) return;
        // Must outlive JNI_CreateJavaVM, since the option below points into its buffer.
        std::string classPath = std::string("-Djava.class.path=") + LUMEK_JAVA_TEST_CLASS_PATH;
        // With -Xcheck:jni the JVM checks the glue's JNI calls as the tests run, such as calls
        // made with an exception pending.
        std::vector<JavaVMOption> options = {{const_cast<char*>(classPath.c_str()), nullptr},
                                             {const_cast<char*>("-Xcheck:jni"), nullptr}};
        // The closing JNI_FALSE makes creation fail on an option the JVM does not recognise.
        JavaVMInitArgs args{JNI_VERSION_1_6, static_cast<jint>(options.size()), options.data(), JNI_FALSE};
        void* env = nullptr;
        ASSERT_EQ(JNI_OK, JNI_CreateJavaVM(&g_vm, &env, &args));
        // No Java code is on the stack here, so FindClass uses the system class loader;
        // LogListener must therefore be on the class path given above.
        ASSERT_TRUE(LumekJni::Jdk::Load(g_vm, static_cast<JNIEnv*>(env)));
    }

    // The thread that created the JVM stays attached to it, so GetEnv succeeds for every test run
    // on that thread.
    void SetUp() override {
        void* env = nullptr;
        ASSERT_EQ(JNI_OK, g_vm->GetEnv(&env, JNI_VERSION_1_6));
        _env = static_cast<JNIEnv*>(env);
    }

    // Drops the global reference the log holds, so no test hears through the listener of the one
    // before.
    void TearDown() override { JavaLog::SetListener(_env, nullptr); }

    // Makes a listener that throws on demand and installs it. The returned local reference stays
    // usable for the whole test because this thread never returns to Java, which is when the JVM
    // would free it.
    jobject Listen(bool throws) {
        jclass type = _env->FindClass("com/example/RecordingListener");
        EXPECT_NE(nullptr, type);
        jobject listener = _env->NewObject(type, _env->GetMethodID(type, "<init>", "(Z)V"), throws ? JNI_TRUE : JNI_FALSE);
        JavaLog::SetListener(_env, listener);
        return listener;
    }

    // What the listener has recorded so far, in the order of the array it returns.
    std::vector<std::string> Lines(jobject listener) {
        jclass type = _env->GetObjectClass(listener);
        auto lines = static_cast<jobjectArray>(
            _env->CallObjectMethod(listener, _env->GetMethodID(type, "lines", "()[Ljava/lang/String;")));
        EXPECT_FALSE(_env->ExceptionCheck());
        std::vector<std::string> result;
        for (jsize i = 0; i < _env->GetArrayLength(lines); ++i)
            result.push_back(LumekJni::ToUtf8(_env, static_cast<jstring>(_env->GetObjectArrayElement(lines, i))));
        return result;
    }

    JNIEnv* _env = nullptr;
};

TEST_F(JavaLogTest, ALineFromAThreadTheJvmDoesNotKnowReachesTheListenerAndTheThreadIsLeftDetached) {
    jobject listener = Listen(false);
    // Starts as the opposite of the expected result, so the check fails if the worker never sets
    // it.
    jint stateAfter = JNI_OK;
    std::thread worker([&stateAfter] {
        JavaLog::Write(LUMEK_LOG_EXCEPTION, "written on a worker: h\xC3\xA5r_\xF0\x9F\x8E\xA9");
        void* env = nullptr;
        // Asked on the worker itself, after Write has returned: an attachment left behind would
        // show as JNI_OK.
        stateAfter = g_vm->GetEnv(&env, JNI_VERSION_1_6);
    });
    // The join comes before any check, as the worker writes stateAfter through a reference.
    worker.join();
    EXPECT_EQ(JNI_EDETACHED, stateAfter);
    const auto lines = Lines(listener);
    ASSERT_EQ(1u, lines.size());
    // The expected line is the level, the message and the thread's name after "@"; only the start
    // is compared because the worker's name is not fixed. The hat, U+1F3A9, covers a surrogate
    // pair.
    EXPECT_EQ(0u, lines[0].rfind("4 written on a worker: h\xC3\xA5r_\xF0\x9F\x8E\xA9 @", 0)) << lines[0];
    EXPECT_EQ(std::string::npos, lines[0].find("@main")) << lines[0];
}

TEST_F(JavaLogTest, AListenerThatThrowsLeavesNoExceptionPendingAndHearsTheNextLine) {
    jobject listener = Listen(true);
    JavaLog::Write(LUMEK_LOG_EXCEPTION, "first");
    EXPECT_FALSE(_env->ExceptionCheck());
    JavaLog::Write(LUMEK_LOG_ERROR, "second");
    EXPECT_FALSE(_env->ExceptionCheck());
    // Both lines are there although the listener threw on the first, so a throw does not unset it.
    EXPECT_EQ((std::vector<std::string>{"4 first @main", "0 second @main"}), Lines(listener));
}

TEST_F(JavaLogTest, TheCaptureKeepsTheLastFailureOfItsOwnThreadOnly) {
    Listen(false);
    JavaLog::Capture capture;
    JavaLog::Write(LUMEK_LOG_EXCEPTION, "the reason");
    // Only error and exception lines replace the reason, so this one must leave it alone.
    JavaLog::Write(LUMEK_LOG_INFO, "an information line after it");
    // The capture pointer is thread-local and null on this thread, so its line reaches the
    // listener but not the capture.
    std::thread other([] { JavaLog::Write(LUMEK_LOG_EXCEPTION, "another thread's failure"); });
    other.join();
    EXPECT_EQ("the reason", capture.Reason());
}

}  // namespace
