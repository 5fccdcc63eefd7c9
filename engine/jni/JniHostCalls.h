#pragma once
// Host calls over JNI: static methods of the host's Java classes, looked up by class name,
// method name and signature each time, called, and every local reference released.
// A missing class or method clears the pending Java exception, logs, and is skipped; a
// method that throws has its exception cleared and logged, and the call returns false.
// Works from any thread: a thread the JVM does not know is attached (and stays attached,
// as the engine's render thread would be on a phone).

#include "engine/Services.h"

#include <jni.h>

#include <functional>
#include <string>

namespace eng::jni {

class JniHostCalls : public HostCalls {
  public:
    using LogFn = std::function<void(const std::string&)>;
    JniHostCalls(JavaVM* vm, LogFn log);
    bool callStatic(const std::string& className, const std::string& method,
                    const std::string& signature, const std::vector<HostArg>& args) override;

  private:
    JNIEnv* env();
    JavaVM* vm_;
    LogFn log_;
};

// The JNIEnv of the calling thread, attaching it if needed; null if the VM refuses.
JNIEnv* envForThread(JavaVM* vm);
// A host's string is cut to this many characters: what the game reads from one (a
// number) is far shorter.
constexpr size_t kMaxHostStringChars = 1024;
// Converts a Java string to UTF-8 (empty for null), its first `maxChars` characters only.
std::string toStdString(JNIEnv* env, jstring s, size_t maxChars = kMaxHostStringChars);

} // namespace eng::jni
