package com.gamecore.shell;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.zip.ZipFile;

/**
 * The headless game shell: loads libgamecore, tells it where the APK and the files
 * directory are, and drives it from a render thread the way the Android activity does
 * (init with the surface size, then one render call per frame, paced at --fps frames a
 * second as the display's refresh would pace them), replaying a scripted list
 * of touches and keys. At the end the last frame is saved as frame.png; the event
 * "save NAME" saves the last frame as NAME.png on the way, so each screen leaves its own.
 * An APK that is missing or no zip file ends the shell before anything runs, with one
 * line on standard error and status 1; a bad option likewise, with status 2.
 *
 * <pre>
 *   java -Djava.library.path=DIR com.gamecore.shell.Shell --apk APP.apk --files DIR
 *        [--size 960x640] [--frames 60] [--fps 60] [--events FILE] [--out DIR]
 * </pre>
 */
public final class Shell {
    private String apk;
    private String files;
    private int width = 960;
    private int height = 640;
    private int frames = 60;
    private int fps = 60;
    private Path events;
    private Path out = Paths.get("out");
    private volatile Throwable failure;

    public static void main(String[] argv) throws Exception {
        Shell shell = new Shell();
        try {
            shell.parse(argv);
        } catch (IllegalArgumentException e) {
            System.err.println("shell: " + e.getMessage());
            System.exit(2);
        }
        System.exit(shell.run());
    }

    private void parse(String[] argv) {
        for (int i = 0; i < argv.length; i++) {
            String option = argv[i];
            if (i + 1 >= argv.length) throw new IllegalArgumentException("missing value for " + option);
            String value = argv[++i];
            switch (option) {
                case "--apk": apk = value; break;
                case "--files": files = value; break;
                case "--frames": frames = Integer.parseInt(value); break;
                case "--fps": fps = Integer.parseInt(value); break;
                case "--events": events = Paths.get(value); break;
                case "--out": out = Paths.get(value); break;
                case "--size": {
                    String[] wh = value.split("x");
                    if (wh.length != 2) throw new IllegalArgumentException("--size wants WIDTHxHEIGHT");
                    width = Integer.parseInt(wh[0]);
                    height = Integer.parseInt(wh[1]);
                    break;
                }
                default: throw new IllegalArgumentException("unknown option " + option);
            }
        }
        if (apk == null || files == null) throw new IllegalArgumentException("--apk and --files are required");
    }

    private int run() throws Exception {
        // Checked before anything runs: on an empty package the scripts would fail one by
        // one and the frames would be black, with nothing saying why.
        String problem = apkProblem(apk);
        if (problem != null) {
            System.err.println("shell: " + problem);
            return 1;
        }
        Files.createDirectories(out);
        Files.createDirectories(Paths.get(files));
        TouchScript script = TouchScript.read(events);
        System.loadLibrary("gamecore");  // the VM calls the library's load hook
        GameHelper.nativeSetApkPath(apk);
        GameHelper.nativeSetFilesDir(files);

        Thread glThread = new Thread(() -> {
            try {
                renderLoop(script);
            } catch (Throwable t) {
                failure = t;
            }
        }, "GLThread");
        glThread.start();
        glThread.join();
        if (failure != null) {
            failure.printStackTrace();
            return 1;
        }
        return 0;
    }

    /** Why the APK cannot be used (it is missing, not a file, or no zip), or null. */
    private static String apkProblem(String apk) {
        Path path = Paths.get(apk);
        if (!Files.exists(path)) return "no APK at " + apk;
        if (!Files.isRegularFile(path)) return "the APK " + apk + " is not a file";
        try (ZipFile zip = new ZipFile(path.toFile())) {
            return null;
        } catch (IOException e) {
            return "the APK " + apk + " is not a zip file (" + e.getMessage() + ")";
        }
    }

    private void renderLoop(TouchScript script) throws IOException, InterruptedException {
        GameRenderer.nativeInit(width, height);
        boolean exited = false;
        long frameNanos = fps > 0 ? 1_000_000_000L / fps : 0;
        long next = System.nanoTime();
        for (int frame = 0; frame < frames && !exited; frame++) {
            for (TouchScript.Event e : script.eventsAt(frame)) {
                exited |= deliver(e);
            }
            if (!exited) GameRenderer.nativeRender();
            // A late frame does not make the next ones run back to back to catch up: like a
            // display, the next frame comes a whole period later, so frame times never shrink.
            next += frameNanos;
            long now = System.nanoTime();
            long wait = next - now;
            if (wait > 0) Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
            else next = now;
        }
        saveFrame("frame");
    }

    /** Writes the last frame to NAME.png in the output folder. */
    private void saveFrame(String name) throws IOException {
        Path png = out.resolve(name + ".png").toAbsolutePath();
        if (!GameRenderer.nativeSaveFrame(png.toString())) {
            throw new IOException("could not save " + png);
        }
        System.out.println("shell: wrote " + png);
    }

    /** Returns true when the event ends the run. */
    private boolean deliver(TouchScript.Event e) throws IOException {
        switch (e.kind) {
            case "down": GameRenderer.nativeTouchesBegin(intArg(e, 0), floatArg(e, 1), floatArg(e, 2)); break;
            case "up": GameRenderer.nativeTouchesEnd(intArg(e, 0), floatArg(e, 1), floatArg(e, 2)); break;
            case "move":
                GameRenderer.nativeTouchesMove(new int[] {intArg(e, 0)}, new float[] {floatArg(e, 1)},
                        new float[] {floatArg(e, 2)});
                break;
            case "cancel":
                GameRenderer.nativeTouchesCancel(new int[] {intArg(e, 0)}, new float[] {floatArg(e, 1)},
                        new float[] {floatArg(e, 2)});
                break;
            case "key": GameRenderer.nativeKeyDown(intArg(e, 0)); break;
            case "text": GameRenderer.nativeInsertText(e.rest); break;
            case "delete": GameRenderer.nativeDeleteBackward(); break;
            case "pause": GameRenderer.nativeOnPause(); break;
            case "resume": GameRenderer.nativeOnResume(); break;
            case "lua": GameRenderer.nativeRunLuaString(e.rest); break;
            case "save": saveFrame(pictureName(e)); break;
            case "exit":
                GameRenderer.nativeExit();
                GameRenderer.nativeRender();  // the frame that purges the director
                return true;
            default: throw new IllegalArgumentException("frame " + e.frame + ": unknown event " + e.kind);
        }
        return false;
    }

    /** A save event's name: letters, digits, "_" and "-" only, so it stays in the output folder. */
    private static String pictureName(TouchScript.Event e) {
        String name = arg(e, 0);
        if (e.args.length != 1 || !name.matches("[A-Za-z0-9_-]+")) {
            throw new IllegalArgumentException("frame " + e.frame + ": save needs one plain name, not " + e.rest);
        }
        return name;
    }

    private static int intArg(TouchScript.Event e, int i) {
        return Integer.parseInt(arg(e, i));
    }

    private static float floatArg(TouchScript.Event e, int i) {
        return Float.parseFloat(arg(e, i));
    }

    private static String arg(TouchScript.Event e, int i) {
        if (i >= e.args.length) throw new IllegalArgumentException("frame " + e.frame + ": " + e.kind + " needs more arguments");
        return e.args[i];
    }
}
