package android.media;

import java.io.IOException;
import java.io.RandomAccessFile;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Stand-in of the Android audio track: the PCM written to it is stored in a WAV file
 * named by the system property "gamecore.audiotrack.wav", read by each new track (nothing
 * is stored when the property is unset). The header's sizes follow every write, so the file
 * is a whole WAV even when the process ends without stopping the track; it is synced to disk
 * whenever the track stops or is released.
 *
 * Tests steer it through two more properties, read at every call: "gamecore.audiotrack.rate"
 * is the native output rate (44100 when unset), and "gamecore.audiotrack.failConstructor"
 * set to "true" makes the constructor throw. Static counters tell what was called.
 */
public class AudioTrack {
    public static final int PLAYSTATE_STOPPED = 1;
    public static final int PLAYSTATE_PAUSED = 2;
    public static final int PLAYSTATE_PLAYING = 3;
    public static final int STATE_INITIALIZED = 1;
    public static final int MODE_STREAM = 1;
    public static final int ERROR_BAD_VALUE = -2;
    public static final int ERROR_INVALID_OPERATION = -3;

    private static final int CHANNEL_OUT_MONO = 4;
    private static final int CHANNEL_OUT_STEREO = 12;
    private static final int ENCODING_PCM_16BIT = 2;
    private static final int ENCODING_PCM_8BIT = 3;
    private static final int DEFAULT_NATIVE_RATE = 44100;

    private static final AtomicInteger tracksMade = new AtomicInteger();
    private static final AtomicInteger tracksReleased = new AtomicInteger();
    private static final AtomicInteger plays = new AtomicInteger();
    private static final AtomicInteger pauses = new AtomicInteger();
    private static final AtomicInteger stops = new AtomicInteger();
    private static final AtomicInteger writes = new AtomicInteger();

    private final int sampleRate;
    private final int channels;
    private final int bitsPerSample;
    private int playState = PLAYSTATE_STOPPED;
    private RandomAccessFile out;
    private long dataBytes;
    private long writtenBytes;

    public AudioTrack(int streamType, int sampleRateInHz, int channelConfig, int audioFormat,
                      int bufferSizeInBytes, int mode) {
        if (Boolean.getBoolean("gamecore.audiotrack.failConstructor")) {
            throw new IllegalStateException("gamecore.audiotrack.failConstructor is set");
        }
        if (sampleRateInHz < 4000 || sampleRateInHz > 192000) {
            throw new IllegalArgumentException("bad sample rate " + sampleRateInHz);
        }
        if (channelConfig != CHANNEL_OUT_MONO && channelConfig != CHANNEL_OUT_STEREO) {
            throw new IllegalArgumentException("bad channel configuration " + channelConfig);
        }
        if (audioFormat != ENCODING_PCM_16BIT && audioFormat != ENCODING_PCM_8BIT) {
            throw new IllegalArgumentException("bad audio format " + audioFormat);
        }
        if (bufferSizeInBytes <= 0) {
            throw new IllegalArgumentException("bad buffer size " + bufferSizeInBytes);
        }
        this.sampleRate = sampleRateInHz;
        this.channels = channelConfig == CHANNEL_OUT_STEREO ? 2 : 1;
        this.bitsPerSample = audioFormat == ENCODING_PCM_16BIT ? 16 : 8;
        String path = System.getProperty("gamecore.audiotrack.wav");
        if (path != null && !path.isEmpty()) {
            try {
                out = new RandomAccessFile(path, "rw");
                out.setLength(0);
                writeHeader();
            } catch (IOException e) {
                out = null;
            }
        }
        tracksMade.incrementAndGet();
    }

    public static int getMinBufferSize(int sampleRateInHz, int channelConfig, int audioFormat) {
        if (sampleRateInHz < 4000 || sampleRateInHz > 192000) return ERROR_BAD_VALUE;
        int channels;
        if (channelConfig == CHANNEL_OUT_MONO) channels = 1;
        else if (channelConfig == CHANNEL_OUT_STEREO) channels = 2;
        else return ERROR_BAD_VALUE;
        int bytes;
        if (audioFormat == ENCODING_PCM_16BIT) bytes = 2;
        else if (audioFormat == ENCODING_PCM_8BIT) bytes = 1;
        else return ERROR_BAD_VALUE;
        // About 20 ms of audio, rounded up to whole frames.
        int frames = (sampleRateInHz + 49) / 50;
        return frames * channels * bytes;
    }

    public static int getNativeOutputSampleRate(int streamType) {
        return Integer.getInteger("gamecore.audiotrack.rate", DEFAULT_NATIVE_RATE);
    }

    public synchronized void play() {
        plays.incrementAndGet();
        playState = PLAYSTATE_PLAYING;
    }

    public synchronized void pause() {
        pauses.incrementAndGet();
        if (playState == PLAYSTATE_PLAYING) playState = PLAYSTATE_PAUSED;
    }

    public synchronized void stop() {
        stops.incrementAndGet();
        playState = PLAYSTATE_STOPPED;
        finishHeader();
    }

    public synchronized void release() {
        tracksReleased.incrementAndGet();
        playState = PLAYSTATE_STOPPED;
        finishHeader();
        if (out != null) {
            try {
                out.close();
            } catch (IOException e) {
                // nothing more to do
            }
            out = null;
        }
    }

    public synchronized int write(byte[] audioData, int offsetInBytes, int sizeInBytes) {
        if (audioData == null || offsetInBytes < 0 || sizeInBytes < 0
                || offsetInBytes + sizeInBytes > audioData.length) {
            return ERROR_BAD_VALUE;
        }
        writes.incrementAndGet();
        writtenBytes += sizeInBytes;
        if (out == null) return sizeInBytes;
        try {
            out.seek(44 + dataBytes);
            out.write(audioData, offsetInBytes, sizeInBytes);
            dataBytes += sizeInBytes;
            writeSizes();
        } catch (IOException e) {
            return ERROR_INVALID_OPERATION;
        }
        return sizeInBytes;
    }

    public synchronized int getPlayState() {
        return playState;
    }

    /** Tracks constructed without an exception. */
    public static int getTracksMade() {
        return tracksMade.get();
    }

    /** Calls of release(). */
    public static int getTracksReleased() {
        return tracksReleased.get();
    }

    public static int getPlayCount() {
        return plays.get();
    }

    public static int getPauseCount() {
        return pauses.get();
    }

    public static int getStopCount() {
        return stops.get();
    }

    /** Calls of write() with valid arguments. */
    public static int getWriteCount() {
        return writes.get();
    }

    /** Bytes handed to write() so far (for tests). */
    public synchronized long getWrittenBytes() {
        return writtenBytes;
    }

    private void writeHeader() throws IOException {
        int blockAlign = channels * bitsPerSample / 8;
        out.seek(0);
        out.writeBytes("RIFF");
        out.write(le32((int) (36 + dataBytes)));
        out.writeBytes("WAVE");
        out.writeBytes("fmt ");
        out.write(le32(16));
        out.write(le16(1));
        out.write(le16(channels));
        out.write(le32(sampleRate));
        out.write(le32(sampleRate * blockAlign));
        out.write(le16(blockAlign));
        out.write(le16(bitsPerSample));
        out.writeBytes("data");
        out.write(le32((int) dataBytes));
    }

    /** The RIFF and data chunk sizes of the bytes stored so far. */
    private void writeSizes() throws IOException {
        out.seek(4);
        out.write(le32((int) (36 + dataBytes)));
        out.seek(40);
        out.write(le32((int) dataBytes));
    }

    private void finishHeader() {
        if (out == null) return;
        try {
            writeHeader();
            out.getFD().sync();
        } catch (IOException e) {
            // the data stays; only the header sizes may be stale
        }
    }

    private static byte[] le32(int v) {
        return new byte[] {(byte) v, (byte) (v >> 8), (byte) (v >> 16), (byte) (v >> 24)};
    }

    private static byte[] le16(int v) {
        return new byte[] {(byte) v, (byte) (v >> 8)};
    }
}
