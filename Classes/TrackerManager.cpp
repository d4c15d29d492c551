#include "Classes/TrackerManager.h"

#include <jni.h>

#include <climits>

#include "platform/jni/JniHelper.h"

const char* const TrackerManager::kJavaClass = "com/gamecore/plugin/AppsFlyerTracking";
TrackerManager* TrackerManager::m_pInstance = nullptr;

namespace {

// Calls the static void method with its one argument (none for "()V").
template <class... Args>
void callStatic(const char* method, const char* signature, Args... args) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, TrackerManager::kJavaClass, method, signature)) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, args...);
    engine::JniHelper::checkAndClearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace

TrackerManager* TrackerManager::getInstance() {
    if (!m_pInstance) m_pInstance = new TrackerManager;
    return m_pInstance;
}

void TrackerManager::TrackNewbieguide() { callStatic("TrackNewbieguide", "()V"); }

void TrackerManager::TrackRevenue(float amount) {
    // A float argument travels through the C variadic call as a double.
    callStatic("TrackRevenue", "(F)V", static_cast<jdouble>(amount));
}

void TrackerManager::TrackPurchaseTimes(unsigned count) {
    jint value = count > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<jint>(count);
    callStatic("TrackPurchaseTimes", "(I)V", value);
}
