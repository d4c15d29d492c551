// The library's own JNI entries: the load hook, the renderer's init, pause, resume, exit
// and the script-string entry. All but the load hook come on the GL thread, and none lets
// an exception through to the Java VM.

#include <jni.h>

#include <string>

#include "Classes/GameApplication.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLProgram.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/engine/TextureCache.h"
#include "platform/engine/Utf.h"
#include "platform/engine/Log.h"
#include "platform/jni/JniEntry.h"
#include "platform/jni/JniHelper.h"
#include "platform/plugin/PluginJniHelper.h"
#include "zun/src/ZunExports.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    ZunSetJavaVM(vm);
    plugin::PluginJniHelper::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    engine::jniEntry("nativeInit", [&] {
        if (!GameApplication::instance()) new GameApplication;  // never deleted
        engine::Director* director = engine::Director::getInstance();
        if (!director->getOpenGLView()) {
            engine::GLView* view = engine::GLView::sharedView();
            view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
            GameApplication::instance()->run();
            return;
        }
        // The GL context was lost and made again: everything GL is rebuilt, no script runs.
        engine::gl::invalidateStateCache();
        engine::ShaderCache::getInstance()->reloadDefaultShaders();
        engine::TextureCache::getInstance()->reloadAllTextures();
        engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground", nullptr);
        director->setGLDefaultValues();
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeOnPause(JNIEnv*, jclass) {
    engine::jniEntry("nativeOnPause", [&] {
        if (engine::Director::getInstance()->getOpenGLView() && GameApplication::instance())
            GameApplication::instance()->applicationDidEnterBackground();
        engine::NotificationCenter::getInstance()->postNotification("event_come_to_background", nullptr);
        // The system may end a process in the background without a word.
        engine::flushLogBuffer();
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeOnResume(JNIEnv*, jclass) {
    engine::jniEntry("nativeOnResume", [&] {
        if (engine::Director::getInstance()->getOpenGLView() && GameApplication::instance())
            GameApplication::instance()->applicationWillEnterForeground();
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeExit(JNIEnv*, jclass) {
    engine::jniEntry("nativeExit", [&] {
        engine::Director::getInstance()->end();
        engine::flushLogBuffer();  // the process ends before the ring fills again
    });
}

JNIEXPORT jint JNICALL Java_com_gamecore_shell_GameRenderer_nativeRunLuaString(JNIEnv* env, jclass, jstring code) {
    return engine::jniEntry("nativeRunLuaString", static_cast<jint>(0), [&]() -> jint {
        engine::ScriptEngineProtocol* script = engine::ScriptEngineManager::getInstance()->getScriptEngine();
        if (!script) return 0;
        std::string text = engine::JniHelper::jstring2string(env, code);
        return script->executeString(text.c_str());
    });
}

}  // extern "C"
