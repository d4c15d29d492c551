package com.gamecore.shell;

/** The library's entries called on the GL thread, as the Android renderer calls them. */
public final class GameRenderer {
    private GameRenderer() {}

    public static native void nativeInit(int width, int height);

    public static native void nativeRender();

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    public static native boolean nativeKeyDown(int keyCode);

    public static native void nativeInsertText(String text);

    public static native void nativeDeleteBackward();

    public static native String nativeGetContentText();

    public static native void nativeExit();

    public static native int nativeRunLuaString(String code);

    /** Headless shell only: writes the last frame to a PNG file. */
    public static native boolean nativeSaveFrame(String path);
}
