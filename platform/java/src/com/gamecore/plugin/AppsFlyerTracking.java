package com.gamecore.plugin;

/**
 * Stand-in of the plug-in framework's analytics tracking class: the library reports game
 * events through its three static methods. Here each method counts its calls and keeps
 * its last argument, for whoever drives the library to read.
 */
public final class AppsFlyerTracking {
    private static int newbieguideCalls;
    private static int revenueCalls;
    private static float lastRevenue;
    private static int purchaseTimesCalls;
    private static int lastPurchaseTimes;

    private AppsFlyerTracking() {}

    public static synchronized void TrackNewbieguide() {
        newbieguideCalls++;
    }

    public static synchronized void TrackRevenue(float amount) {
        revenueCalls++;
        lastRevenue = amount;
    }

    public static synchronized void TrackPurchaseTimes(int times) {
        purchaseTimesCalls++;
        lastPurchaseTimes = times;
    }

    public static synchronized int getNewbieguideCalls() {
        return newbieguideCalls;
    }

    public static synchronized int getRevenueCalls() {
        return revenueCalls;
    }

    public static synchronized float getLastRevenue() {
        return lastRevenue;
    }

    public static synchronized int getPurchaseTimesCalls() {
        return purchaseTimesCalls;
    }

    public static synchronized int getLastPurchaseTimes() {
        return lastPurchaseTimes;
    }
}
