#pragma once
// The engine's location manager: one delegate receives the device's location updates,
// which the Java side delivers through nativeUpdateLocation on the GL thread. Starting
// and stopping call the static Java methods startLocationManager and stopLocationManager
// "()V" of the engine's Java location helper.

namespace engine {

struct Location {
    double longitude = 0;
    double latitude = 0;
    double horizontalAccuracy = 0;
    double timestamp = 0;
};

class LocationDelegate {
public:
    virtual ~LocationDelegate() = default;
    virtual void didUpdateToLocation(const Location& location) { (void)location; }
};

class LocationManager {
public:
    // The director's location manager.
    static LocationManager* sharedManager();
    // The delegate that updates go to (null: updates are dropped).
    static LocationDelegate* activeDelegate();

    void setDelegate(LocationDelegate* delegate);
    LocationDelegate* getDelegate() const { return m_delegate; }
    void start();
    // Clears the delegate, then stops the Java side.
    void stop();
    const Location& lastLocation() const { return m_location; }

    // An update from the Java side: handed to the active delegate.
    void deliver(const Location& location);

    static const char* const kJavaClass;

private:
    LocationManager() = default;
    LocationDelegate* m_delegate = nullptr;
    Location m_location;
};

}  // namespace engine
