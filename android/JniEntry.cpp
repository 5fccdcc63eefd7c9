// The library's JNI entry points. The Java class names follow from the host package,
// a build setting: HABITS_JNI_SYMBOL_PREFIX is "Java_" plus the package in JNI's
// mangled form (for example Java_com_littlehabits_game).

#include "android/NativeSession.h"
#include "engine/jni/JniHostCalls.h"
#include "platform/demoClass.h"

#include <jni.h>

#include <atomic>
#include <cstdio>

#ifndef HABITS_JNI_SYMBOL_PREFIX
#error "HABITS_JNI_SYMBOL_PREFIX must name the Java package in JNI form"
#endif

#define HABITS_CAT3_(a, b, c) a##_##b##_##c
// The extra level lets HABITS_JNI_SYMBOL_PREFIX expand before ## pastes it; pasted directly, the
// macro's own name would end up in the symbol. With the prefix Java_com_littlehabits_game,
// JNI_FN(EngineRenderer, nativeInit) gives Java_com_littlehabits_game_EngineRenderer_nativeInit,
// the name the JVM looks up.
#define HABITS_CAT3(a, b, c) HABITS_CAT3_(a, b, c)
#define JNI_FN(cls, method) HABITS_CAT3(HABITS_JNI_SYMBOL_PREFIX, cls, method)

namespace {
// Set when the library loads and read later by the host-call factory; atomic because that may
// happen on another thread.
std::atomic<JavaVM*> g_vm{nullptr};
}

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    // Only stores the factory. It runs when the first native_session::init creates the engine, so
    // it has to be set before then.
    native_session::setHostCallsFactory([] {
        return std::make_unique<eng::jni::JniHostCalls>(g_vm.load(), [](const std::string& line) {
            std::fprintf(stderr, "[game] %s\n", line.c_str());
        });
    });
    return JNI_VERSION_1_4;
}

// The renderer side: surface created (first time, or again after a lost context).
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeInit)(JNIEnv*, jclass, jint w, jint h) {
    native_session::init(w, h);
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeRender)(JNIEnv*, jclass) {
    // Advances the game by the director's fixed frame interval, not by measured time, so the rate
    // of these calls sets the game's speed.
    native_session::step();
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeTouchesBegin)(JNIEnv*, jclass, jint id,
                                                                  jfloat x, jfloat y) {
    // Each call carries one finger, told apart by id. Before the engine exists the touch is
    // dropped.
    native_session::touchBegin(id, x, y);
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeTouchesMove)(JNIEnv*, jclass, jint id, jfloat x,
                                                                 jfloat y) {
    native_session::touchMove(id, x, y);
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeTouchesEnd)(JNIEnv*, jclass, jint id, jfloat x,
                                                                jfloat y) {
    native_session::touchEnd(id, x, y);
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeTouchesCancel)(JNIEnv*, jclass, jint id,
                                                                   jfloat x, jfloat y) {
    native_session::touchCancel(id, x, y);
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeKeyBack)(JNIEnv*, jclass) {
    native_session::keyBack();
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeOnPause)(JNIEnv*, jclass) {
    native_session::pause();
}
JNIEXPORT void JNICALL JNI_FN(EngineRenderer, nativeOnResume)(JNIEnv*, jclass) {
    native_session::resume();
}

// The host's bridge class.
JNIEXPORT void JNICALL JNI_FN(AndroidJNI, ScaleMyView)(JNIEnv* env, jclass, jstring text) {
    host_callbacks::ScaleMyView(eng::jni::toStdString(env, text));
}
JNIEXPORT void JNICALL JNI_FN(AndroidJNI, isAdColonyAdAvailable)(JNIEnv*, jclass) {
    host_callbacks::isAdColonyAdAvailable();
}
JNIEXPORT void JNICALL JNI_FN(AndroidJNI, AdColonyVideoShown)(JNIEnv*, jclass) {
    host_callbacks::AdColonyVideoShown();
}

} // extern "C"
