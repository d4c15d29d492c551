package android.media;

import java.io.IOException;
import java.io.RandomAccessFile;

/**
 * Stand-in of the Android audio track: the PCM written to it is stored in a WAV file
 * named by the system property "gamecore.audiotrack.wav" (nothing is stored when the
 * property is unset). The header is completed whenever the track stops or is released.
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
    private static final int NATIVE_RATE = 44100;

    private final int sampleRate;
    private final int channels;
    private final int bitsPerSample;
    private int playState = PLAYSTATE_STOPPED;
    private RandomAccessFile out;
    private long dataBytes;
    private long writtenBytes;

    public AudioTrack(int streamType, int sampleRateInHz, int channelConfig, int audioFormat,
                      int bufferSizeInBytes, int mode) {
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
        return NATIVE_RATE;
    }

    public synchronized void play() {
        playState = PLAYSTATE_PLAYING;
    }

    public synchronized void pause() {
        if (playState == PLAYSTATE_PLAYING) playState = PLAYSTATE_PAUSED;
    }

    public synchronized void stop() {
        playState = PLAYSTATE_STOPPED;
        finishHeader();
    }

    public synchronized void release() {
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
        writtenBytes += sizeInBytes;
        if (out == null) return sizeInBytes;
        try {
            out.seek(44 + dataBytes);
            out.write(audioData, offsetInBytes, sizeInBytes);
            dataBytes += sizeInBytes;
        } catch (IOException e) {
            return ERROR_INVALID_OPERATION;
        }
        return sizeInBytes;
    }

    public synchronized int getPlayState() {
        return playState;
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
