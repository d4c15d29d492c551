package com.gamecore.shell;

/** What the shell tells the library about the device before the first frame. */
public final class GameHelper {
    private GameHelper() {}

    public static native void nativeSetApkPath(String path);

    public static native void nativeSetFilesDir(String path);
}
