#pragma once
// Game events for the outside analytics service: each method calls a static method of
// the Java class AppsFlyerTracking in the plug-in framework's Java package. A method
// whose Java side cannot be found does nothing (the JNI helper logs the lookup).

class TrackerManager {
public:
    // The one instance, made on first request and never freed.
    static TrackerManager* getInstance();

    // Nothing is reported for a registration.
    void TrackRegistration() {}
    void TrackNewbieguide();
    void TrackRevenue(float amount);
    // The count as the Java int: counts beyond its range become its largest value.
    void TrackPurchaseTimes(unsigned count);

    static const char* const kJavaClass;

private:
    TrackerManager() = default;
    static TrackerManager* m_pInstance;
};
