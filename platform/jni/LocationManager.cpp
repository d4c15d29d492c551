/*
 * Passes location fixes from Java to one native delegate, and start and stop requests the other
 * way through static Java methods. A fix enters through the exported JNI function, is packed into
 * a Location and reaches deliver, which keeps a copy before it calls the delegate. The delegate is
 * borrowed and not freed here, so its owner must call stop or setDelegate(nullptr) before deleting
 * it.
 */
#include "platform/jni/LocationManager.h"

#include "platform/jni/JniEntry.h"
#include "platform/jni/JniHelper.h"

namespace engine {

const char* const LocationManager::kJavaClass = "com/gamecore/platform/LocationHelper";

namespace {

LocationDelegate* s_active = nullptr;

void callJavaStatic(const char* method) {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, LocationManager::kJavaClass, method, "()V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    JniHelper::checkAndClearException(info.env, method);
    // A native thread that stays attached has no Java frame to release local references on return,
    // so this one is released by hand.
    info.env->DeleteLocalRef(info.classID);
}

}  // namespace

LocationManager* LocationManager::sharedManager() {
    static LocationManager* manager = new LocationManager;
    return manager;
}

LocationDelegate* LocationManager::activeDelegate() { return s_active; }

void LocationManager::setDelegate(LocationDelegate* delegate) {
    m_delegate = delegate;
    s_active = delegate;
}

void LocationManager::start() { callJavaStatic("startLocationManager"); }

void LocationManager::stop() {
    // Cleared before the Java call, so an update delivered during the call is stored but reaches
    // no delegate.
    m_delegate = nullptr;
    s_active = nullptr;
    callJavaStatic("stopLocationManager");
}

void LocationManager::deliver(const Location& location) {
    m_location = location;
    // The copy is made first, so lastLocation is already current inside the delegate's callback.
    if (s_active) s_active->didUpdateToLocation(location);
}

}  // namespace engine

extern "C" JNIEXPORT void JNICALL Java_com_gamecore_platform_LocationHelper_nativeUpdateLocation(
    JNIEnv*, jclass, jdouble longitude, jdouble latitude, jdouble horizontalAccuracy, jdouble timestamp) {
    engine::jniEntry("nativeUpdateLocation", [&] {
        engine::Location location;
        location.longitude = longitude;
        location.latitude = latitude;
        location.horizontalAccuracy = horizontalAccuracy;
        location.timestamp = timestamp;
        engine::LocationManager::sharedManager()->deliver(location);
    });
}
