/*
 * Invokes static Java methods from C++ and copies Java strings into std::string. A call passes
 * through four stages: get the calling thread's JNIEnv, resolve the class and method, pack the
 * arguments into jvalues, then pick the JNI function by the signature's return letter. The Java
 * return value is dropped, so the bool result says only how the call went. The VM pointer and the
 * log function are the only state kept between calls.
 */
#include "engine/jni/JniHostCalls.h"

#include <algorithm>
#include <cstring>
#include <variant>

namespace eng::jni {

JNIEnv* envForThread(JavaVM* vm) {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    // A thread the VM already knows gets its env here; only JNI_EDETACHED leads to attaching, and
    // other errors, such as an unsupported version, give null.
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (rc == JNI_OK) return env;
    if (rc == JNI_EDETACHED &&
        vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK)
        return env;
    return nullptr;
}

std::string toStdString(JNIEnv* env, jstring s, size_t maxChars) {
    if (!env || !s) return {};
    // Only the first maxChars characters are converted: a host's 10 MB string costs no
    // more than a short one (GetStringUTFChars would copy all of it).
    const jsize length = env->GetStringLength(s);
    // The minimum is taken as size_t, so a maxChars beyond jsize's range is harmless: the result
    // never exceeds length. With 5000 characters and a limit of 1024, take is 1024 and the buffer
    // 3073 bytes.
    const jsize take = static_cast<jsize>(std::min(static_cast<size_t>(length), maxChars));
    // Modified UTF-8 takes at most three bytes a UTF-16 unit.
    std::string out(static_cast<size_t>(take) * 3 + 1, '\0');
    env->GetStringUTFRegion(s, 0, take, out.data());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    // The buffer was zero-filled with a spare byte, so strlen finds an end. A U+0000 inside the
    // string does not cut it short, since modified UTF-8 writes it as two non-zero bytes.
    out.resize(std::strlen(out.c_str()));
    return out;
}

JniHostCalls::JniHostCalls(JavaVM* vm, LogFn log) : vm_(vm), log_(std::move(log)) {}

JNIEnv* JniHostCalls::env() {
    return envForThread(vm_);
}

namespace {

// The return type letter of a JNI method signature ('V', 'Z', 'I', 'L', '[' ...).
char returnKind(const std::string& signature) {
    // "(I)V" has its bracket at index 2 and yields 'V'; "(I)" has nothing after it and yields 0,
    // which callStatic rejects.
    auto close = signature.find(')');
    if (close == std::string::npos || close + 1 >= signature.size()) return 0;
    return signature[close + 1];
}

} // namespace

bool JniHostCalls::callStatic(const std::string& className, const std::string& method,
                              const std::string& signature, const std::vector<HostArg>& args) {
    JNIEnv* e = env();
    if (!e) {
        if (log_) log_("Host call skipped, no JNI environment: " + className + "." + method);
        return false;
    }
    char kind = returnKind(signature);
    if (!kind) {
        if (log_) log_("Host call skipped, bad signature " + signature + " for " + method);
        return false;
    }
    jclass cls = e->FindClass(className.c_str());
    if (!cls || e->ExceptionCheck()) {
        e->ExceptionClear();
        if (log_) log_("Host class not found: " + className + " (" + method + " skipped)");
        return false;
    }
    jmethodID mid = e->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (!mid || e->ExceptionCheck()) {
        // A failed lookup leaves a Java exception pending, and most JNI functions must not be
        // called until it is cleared.
        e->ExceptionClear();
        e->DeleteLocalRef(cls);
        if (log_) log_("Host method not found: " + className + "." + method + signature);
        return false;
    }

    std::vector<jvalue> values(args.size());
    // A jvalue does not record which member was set, so the string references are also kept here
    // for release after the call.
    std::vector<jstring> strings;
    for (size_t i = 0; i < args.size(); ++i) {
        if (auto* b = std::get_if<bool>(&args[i])) {
            values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        } else if (auto* n = std::get_if<int>(&args[i])) {
            values[i].i = *n;
        } else {
            jstring s = e->NewStringUTF(std::get<std::string>(args[i]).c_str());
            strings.push_back(s);
            values[i].l = s;
        }
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    switch (kind) {
    case 'V':
        e->CallStaticVoidMethodA(cls, mid, argv);
        break;
    case 'Z':
        e->CallStaticBooleanMethodA(cls, mid, argv);
        break;
    case 'I':
        e->CallStaticIntMethodA(cls, mid, argv);
        break;
    case 'J':
        e->CallStaticLongMethodA(cls, mid, argv);
        break;
    case 'F':
        e->CallStaticFloatMethodA(cls, mid, argv);
        break;
    case 'D':
        e->CallStaticDoubleMethodA(cls, mid, argv);
        break;
    case 'L':
    case '[': {
        jobject result = e->CallStaticObjectMethodA(cls, mid, argv);
        if (result) e->DeleteLocalRef(result);
        break;
    }
    default:
        break;
    }
    // The host's method threw: cleared (the JVM must not see it pending), logged once
    // here, and reported to the caller as a call that did not happen.
    const bool threw = e->ExceptionCheck();
    if (threw) {
        e->ExceptionClear();
        if (log_) log_("Host method threw: " + className + "." + method);
    }
    // Released by hand because a natively attached thread has no return to Java that would free
    // its local references; they would pile up until it detached.
    for (jstring s : strings)
        e->DeleteLocalRef(s);
    e->DeleteLocalRef(cls);
    return !threw;
}

} // namespace eng::jni
