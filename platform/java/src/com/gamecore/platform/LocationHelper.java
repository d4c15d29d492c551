package com.gamecore.platform;

/**
 * Stand-in of the engine's Java location helper: the library starts and stops location
 * updates through its two static methods; updates come back through nativeUpdateLocation.
 * Here the calls are only counted, and updates are injected by whoever drives the shell.
 */
public final class LocationHelper {
    private static int starts;
    private static int stops;
    private static volatile boolean running;

    private LocationHelper() {}

    public static synchronized void startLocationManager() {
        starts++;
        running = true;
    }

    public static synchronized void stopLocationManager() {
        stops++;
        running = false;
    }

    public static synchronized int getStartCount() {
        return starts;
    }

    public static synchronized int getStopCount() {
        return stops;
    }

    public static boolean isRunning() {
        return running;
    }

    /** Delivers one update to the library (longitude, latitude, accuracy, time). */
    public static native void nativeUpdateLocation(double longitude, double latitude, double horizontalAccuracy,
            double timestamp);
}
