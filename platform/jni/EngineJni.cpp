// The engine's JNI entries on the shell's Java classes: the per-frame render, touches,
// keys, text input, the platform paths and the frame grab of the headless shell. All of
// them are called on the GL thread; none lets an exception through to the Java VM.

#include <jni.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/KeypadDispatcher.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Utf.h"
#include "platform/jni/JniEntry.h"
#include "platform/jni/JniHelper.h"

using namespace engine;

namespace {

// Key codes as Android's KeyEvent numbers them; nativeKeyDown compares the raw code from Java with
// these.
constexpr int kKeyCodeBack = 4;
constexpr int kKeyCodeMenu = 82;

// Copies the three touch arrays; false when they do not match.
bool touchArrays(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys, std::vector<jint>& outIds,
                 std::vector<jfloat>& outXs, std::vector<jfloat>& outYs) {
    // Checked before any JNI call, since GetArrayLength must not be given a null array.
    if (!ids || !xs || !ys) return false;
    jsize n = env->GetArrayLength(ids);
    // One length serves all three copies below, so arrays of unequal length are refused as a whole
    // and the outputs stay untouched.
    if (env->GetArrayLength(xs) != n || env->GetArrayLength(ys) != n) return false;
    outIds.resize(n);
    outXs.resize(n);
    outYs.resize(n);
    // The region calls copy into the vectors, so no Java array stays pinned and nothing has to be
    // released afterwards.
    env->GetIntArrayRegion(ids, 0, n, outIds.data());
    env->GetFloatArrayRegion(xs, 0, n, outXs.data());
    env->GetFloatArrayRegion(ys, 0, n, outYs.data());
    return true;
}

// May be null, so the touch and frame entries test the result before they use it.
GLView* view() { return Director::getInstance()->getOpenGLView(); }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameHelper_nativeSetApkPath(JNIEnv* env, jclass, jstring path) {
    jniEntry("nativeSetApkPath", [&] {
        // The env passed in already belongs to this thread, so the conversion needs no lookup. A
        // null path arrives as an empty string.
        Platform::setApkPath(JniHelper::jstring2string(env, path));
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameHelper_nativeSetFilesDir(JNIEnv* env, jclass, jstring path) {
    jniEntry("nativeSetFilesDir", [&] {
        Platform::setFilesDir(JniHelper::jstring2string(env, path));
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeRender(JNIEnv*, jclass) {
    jniEntry("nativeRender", [&] {
        Director::getInstance()->mainLoop();
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x,
                                                                               jfloat y) {
    jniEntry("nativeTouchesBegin", [&] {
        // A single touch goes in as arrays of length one, made from the addresses of the
        // parameters. The lambda captures by reference, which holds because jniEntry runs it
        // before returning.
        if (GLView* v = view()) v->handleTouchesBegin(1, &id, &x, &y);
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                             jfloat y) {
    jniEntry("nativeTouchesEnd", [&] {
        if (GLView* v = view()) v->handleTouchesEnd(1, &id, &x, &y);
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                              jfloatArray xs, jfloatArray ys) {
    jniEntry("nativeTouchesMove", [&] {
        std::vector<jint> i;
        std::vector<jfloat> x, y;
        GLView* v = view();
        // The view is tested first, so without one the arrays are not even copied. Mismatched
        // arrays drop the whole batch of moves.
        if (v && touchArrays(env, ids, xs, ys, i, x, y)) v->handleTouchesMove(static_cast<int>(i.size()), i.data(), x.data(), y.data());
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                                jfloatArray xs, jfloatArray ys) {
    jniEntry("nativeTouchesCancel", [&] {
        std::vector<jint> i;
        std::vector<jfloat> x, y;
        GLView* v = view();
        // All cancelled touches go to the view in one call, with the same index in the three
        // arrays describing one touch.
        if (v && touchArrays(env, ids, xs, ys, i, x, y))
            v->handleTouchesCancel(static_cast<int>(i.size()), i.data(), x.data(), y.data());
    });
}

JNIEXPORT jboolean JNICALL Java_com_gamecore_shell_GameRenderer_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
    // The cast fixes jniEntry's result type, which is deduced from the fallback; a bare JNI_FALSE
    // would make it int. An exception in a handler therefore reports the key as not handled.
    return jniEntry("nativeKeyDown", static_cast<jboolean>(JNI_FALSE), [&]() -> jboolean {
        KeypadDispatcher* keypad = Director::getInstance()->getKeypadDispatcher();
        switch (keyCode) {
            case kKeyCodeBack: return keypad->dispatchKeypadMSG(KeypadKey::Back) ? JNI_TRUE : JNI_FALSE;
            case kKeyCodeMenu: return keypad->dispatchKeypadMSG(KeypadKey::Menu) ? JNI_TRUE : JNI_FALSE;
            // Other keys never reach the dispatcher and are reported as not handled.
            default: return JNI_FALSE;
        }
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeInsertText(JNIEnv* env, jclass, jstring text) {
    jniEntry("nativeInsertText", [&] {
        std::string utf8 = JniHelper::jstring2string(env, text);
        // The length is in bytes, not characters: a single "é" is passed with length 2.
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8.c_str(), static_cast<int>(utf8.size()));
    });
}

JNIEXPORT void JNICALL Java_com_gamecore_shell_GameRenderer_nativeDeleteBackward(JNIEnv*, jclass) {
    jniEntry("nativeDeleteBackward", [&] {
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    });
}

JNIEXPORT jstring JNICALL Java_com_gamecore_shell_GameRenderer_nativeGetContentText(JNIEnv* env, jclass) {
    // A bare nullptr would not compile here, because the result type would become nullptr_t, to
    // which a jstring cannot convert.
    return jniEntry("nativeGetContentText", static_cast<jstring>(nullptr), [&]() -> jstring {
        std::u16string units;
        // The result is not tested: content that is not valid UTF-8 leaves units empty, and Java
        // gets an empty string rather than null.
        utf8ToUtf16(IMEDispatcher::sharedDispatcher()->getContentText(), units);
        // NewString takes UTF-16 units, whereas NewStringUTF expects Java's modified UTF-8 and
        // would misread characters beyond 16 bits.
        return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    });
}

JNIEXPORT jboolean JNICALL Java_com_gamecore_shell_GameRenderer_nativeSaveFrame(JNIEnv* env, jclass, jstring path) {
    return jniEntry("nativeSaveFrame", static_cast<jboolean>(JNI_FALSE), [&]() -> jboolean {
        GLView* v = view();
        // Without a view the path is not converted and the answer is false, the same as for a
        // failed save.
        return v && v->saveToPng(JniHelper::jstring2string(env, path)) ? JNI_TRUE : JNI_FALSE;
    });
}

}  // extern "C"
