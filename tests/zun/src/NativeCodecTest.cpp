// The codecs of interactive music: PCM frames per pass, IMA and MS ADPCM data from sox
// decoded as sox decodes it (whole blocks, cut blocks, segments split at block
// boundaries), the decoding buffers, snapshots that resume inside a block, emulated
// decoding that ends where real decoding would, and refused formats.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/NativeMusic.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/AdpcmBlock.h"
#include "zun/src/NativeContainer.h"
#include "zun/src/NativeContainerParser.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunNativeSubDecoderIMAADPCM.h"

using zuntest::NativeMusic;
using zuntest::NativePlayer;
using zuntest::NativeWriter;
using zuntest::Slice;
using Rule = zuntest::NativeWriter::Rule;
using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

namespace {

// Checks the interactive-music codecs against reference samples. The fixture has sox encode a
// signal, splits the WAV file into format fields and whole blocks, and keeps sox's own decode
// beside them. NativeWriter wraps such blocks into containers whose states play playlists of
// segments, and NativePlayer decodes those for comparison with slices of the reference. Slices
// count single values, so a frame position is multiplied by the channel count first. The remaining
// tests work on block arithmetic, PCM passes, decoding buffer slots and refused formats without
// comparing against sox.
int Get16(const Bytes& bytes, size_t at) { return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)); }

// ADPCM data made by sox, with what sox decodes it to.
struct SoxAdpcm {
    int tag = 0;
    int channels = 0;
    int blockAlign = 0;
    int samplesPerBlock = 0;
    // Coefficients of MS ADPCM laid flat, two values to a pair. Stays empty for other tags.
    std::vector<int16_t> pairs;
    // Whole blocks only.
    Bytes data;
    int frames = 0;
    // Interleaved, and possibly longer than frames * channels, because sox may also decode a cut
    // last block that data leaves out. Tests therefore slice it to length.
    Samples reference;

    // Gives a writer with the format set and no segments yet, so one encoding can be packed in
    // several ways. The rate is fixed at 22050, the rate at which Make generates its signal.
    NativeWriter Writer() const {
        NativeWriter writer;
        writer.Format(static_cast<uint16_t>(tag), static_cast<uint16_t>(channels), 22050,
                      static_cast<uint16_t>(blockAlign), 4);
        // MS ADPCM is refused without this extension, which carries the samples per block and the
        // coefficients.
        if (tag == 2) writer.Extension(static_cast<uint16_t>(samplesPerBlock), pairs);
        return writer;
    }
    // Both arguments count blocks, not bytes. The range is not checked, so first + count must stay
    // within the whole blocks in data.
    Bytes Blocks(int first, int count) const {
        return Bytes(data.begin() + first * blockAlign, data.begin() + (first + count) * blockAlign);
    }
};

class NativeAdpcm : public ::testing::Test {
protected:
    SoxAdpcm Make(const std::string& encoding, int channels) {
        std::string source = m_dir.file("source.wav");
        std::string path = m_dir.file(encoding + std::to_string(channels) + ".wav");
        EXPECT_TRUE(zuntest::MakeSignal(source, channels, 22050, 0.8));
        EXPECT_TRUE(zuntest::Run("sox " + zuntest::Quote(source) + " -e " + encoding + " " + zuntest::Quote(path)));
        zuntest::WavChunks chunks = zuntest::SplitWavChunks(testsupport::readFile(path));
        SoxAdpcm adpcm;
        // The offsets follow the WAV format chunk: tag at 0, block align at 12, samples per block
        // at 18 after the extension's size field, and for MS ADPCM the pair count at 20 with the
        // pairs from 22.
        adpcm.tag = Get16(chunks.fmt, 0);
        adpcm.channels = channels;
        adpcm.blockAlign = Get16(chunks.fmt, 12);
        adpcm.samplesPerBlock = Get16(chunks.fmt, 18);
        if (adpcm.tag == 2) {
            int count = Get16(chunks.fmt, 20);
            // Each coefficient takes 2 bytes and a pair takes 4, so pair 1 starts at offset 26.
            for (int i = 0; i < 2 * count; ++i) adpcm.pairs.push_back(static_cast<int16_t>(Get16(chunks.fmt, 22 + 2 * i)));
        }
        // The integer division drops a cut last block, which keeps frames an exact multiple of
        // samplesPerBlock.
        int blocks = static_cast<int>(chunks.data.size()) / adpcm.blockAlign;
        adpcm.data = Bytes(chunks.data.begin(), chunks.data.begin() + blocks * adpcm.blockAlign);
        adpcm.frames = blocks * adpcm.samplesPerBlock;
        adpcm.reference = zuntest::SoxDecode(path);
        EXPECT_GE(adpcm.reference.size(), static_cast<size_t>(adpcm.frames) * channels);
        return adpcm;
    }

    testsupport::TempDir m_dir;
};

// Everything a cursor gives, in calls of the given size.
Samples DecodeAll(NativePlayer& player, int frames) {
    Samples heard;
    // The limit on calls ends the test even when a playlist loops without end and HasData stays
    // true.
    for (int call = 0; call < 10000 && player->HasData(); ++call) {
        Samples got = player.Take(frames);
        if (got.empty()) break;
        heard.insert(heard.end(), got.begin(), got.end());
    }
    return heard;
}

// Builds a container with a single state, "calm", whose one group holds the segments in the given
// order. The writer is taken by value, so the caller's copy can be used again without these
// tables.
NativeWriter OneState(NativeWriter writer, const std::vector<int>& segments) {
    int playlist = writer.Playlist();
    int group = writer.Group(playlist);
    for (int segment : segments) writer.Element(playlist, group, segment);
    writer.State("calm", playlist);
    return writer;
}

}  // namespace

TEST(NativeCodec, BlockFrameCounts) {
    struct Case {
        const char* name;
        int frames;
        int expected;
    };
    // An IMA block has a 4-byte header per channel that gives one frame, then groups of 4 bytes
    // per channel that give 8: 256 mono bytes make 1 + 63 * 8 = 505. The 13 stereo bytes leave 5
    // after the headers, and that begun group still counts, giving 9. An MS block has 7 header
    // bytes per channel worth 2 frames, then half a byte per sample: 512 stereo bytes make 2 + 498
    // = 500. A block shorter than its headers gives 0.
    const Case cases[] = {
        {"IMA mono block of 256", zun::ImaBlockFrames(256, 1), 505},
        {"IMA mono cut block of 100", zun::ImaBlockFrames(100, 1), 1 + 8 * 24},
        {"IMA stereo block of 512", zun::ImaBlockFrames(512, 2), 505},
        {"IMA stereo cut mid-group", zun::ImaBlockFrames(13, 2), 9},
        {"IMA headers incomplete", zun::ImaBlockFrames(7, 2), 0},
        {"MS stereo block of 512", zun::MsBlockFrames(512, 2), 500},
        {"MS mono block of 256", zun::MsBlockFrames(256, 1), 500},
        {"MS headers incomplete", zun::MsBlockFrames(13, 2), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frames, c.expected) << c.name;
}

// A PCM segment of 1000 frames (end position 999) gives exactly 1000 frames per pass.
TEST(NativeCodec, PcmPassesAreWhole) {
    NativeMusic music(2, 22050);
    int a = music.Tone(700, 1000);
    int playlist = music.writer.Playlist();
    int group = music.writer.Group(playlist);
    // The last argument asks for two passes, so the expected output is the segment twice in a row.
    music.writer.Element(playlist, group, a, 0, 0, 2);
    music.writer.State("calm", playlist);
    NativePlayer player(music);
    EXPECT_EQ(player->GetTrackParams().m_channels, 2);
    EXPECT_EQ(player->GetTrackParams().m_sampleRate, 22050);
    Samples whole = music.segments[a];
    Samples twice = whole;
    twice.insert(twice.end(), whole.begin(), whole.end());
    // 333 does not divide 1000, so the fourth call takes the last frame of the first pass and then
    // starts the second. A frame lost or repeated at the seam would shift everything after it.
    EXPECT_EQ(DecodeAll(player, 333), twice);
}

TEST_F(NativeAdpcm, DecodesAsSoxDoes) {
    struct Case {
        const char* encoding;
        int channels;
    };
    for (Case c : {Case{"ima-adpcm", 1}, Case{"ima-adpcm", 2}, Case{"ms-adpcm", 1}, Case{"ms-adpcm", 2}}) {
        SoxAdpcm sox = Make(c.encoding, c.channels);
        // More than four blocks means at least five, so the split after block 3 below leaves at
        // least two blocks for the second segment.
        ASSERT_GT(sox.frames, 4 * sox.samplesPerBlock) << c.encoding;
        size_t channels = static_cast<size_t>(c.channels);
        // The whole data as one segment, in calls that end inside blocks.
        NativeWriter whole = sox.Writer();
        whole.Segment(sox.data, sox.frames);
        NativePlayer one(OneState(whole, {0}).Bytes());
        ASSERT_EQ(one->GetTrackParams().m_channels, c.channels) << c.encoding;
        EXPECT_EQ(DecodeAll(one, 777), Slice(sox.reference, 0, sox.frames * channels)) << c.encoding;

        // Split at a block boundary into two segments played in turn.
        int blocks = static_cast<int>(sox.data.size()) / sox.blockAlign;
        NativeWriter split = sox.Writer();
        // The cut can only fall between blocks, because every ADPCM block starts from the
        // predictor state in its own header.
        split.Segment(sox.Blocks(0, 3), 3 * sox.samplesPerBlock);
        split.Segment(sox.Blocks(3, blocks - 3), (blocks - 3) * sox.samplesPerBlock);
        NativePlayer two(OneState(split, {0, 1}).Bytes());
        EXPECT_EQ(DecodeAll(two, 1000), Slice(sox.reference, 0, sox.frames * channels)) << c.encoding;
    }
}

// A cut last block decodes what it holds, or less when the segment's sample count ends
// earlier.
TEST_F(NativeAdpcm, CutLastBlock) {
    SoxAdpcm sox = Make("ima-adpcm", 1);
    ASSERT_EQ(sox.blockAlign, 256);
    ASSERT_EQ(sox.samplesPerBlock, 505);
    Bytes cut = sox.Blocks(0, 2);
    // Keeps block 0 whole and 100 bytes of block 1, which hold 1 + 8 * 24 = 193 frames.
    cut.resize(256 + 100);
    // The first count uses all the cut block holds. The second stops at frame 605, 93 frames
    // before the data runs out, so the sample count must win over the bytes.
    for (int frames : {505 + 193, 505 + 100}) {
        NativeWriter writer = sox.Writer();
        writer.Segment(cut, frames);
        NativePlayer player(OneState(writer, {0}).Bytes());
        EXPECT_EQ(DecodeAll(player, 4096), Slice(sox.reference, 0, static_cast<size_t>(frames))) << frames;
    }
}

// Restoring a snapshot resumes an ADPCM segment at exactly its saved frame inside a block.
TEST_F(NativeAdpcm, SnapshotResumesInsideABlock) {
    for (const char* encoding : {"ima-adpcm", "ms-adpcm"}) {
        SoxAdpcm sox = Make(encoding, 2);
        NativeWriter writer = sox.Writer();
        writer.Segment(sox.data, sox.frames);
        NativePlayer player(OneState(writer, {0}).Bytes());
        player.Take(300);
        // CreateSnapshot gives an object that the caller owns, and GetState then fills it with the
        // current position.
        std::unique_ptr<zun::NativeSubDecoderState> snapshot(player.Sequencer()->CreateSnapshot());
        ASSERT_NE(snapshot, nullptr);
        player.Sequencer()->GetState(snapshot.get());
        Samples first = player.Take(700);
        player.Sequencer()->SetState(snapshot.get());
        Samples again = player.Take(700);
        EXPECT_EQ(first, again) << encoding;
        // Compared with the reference too, since two takes that were wrong in the same way would
        // still equal each other. 300 stereo frames are 600 values, which is where the slice
        // starts, and 700 frames are its 1400 values.
        EXPECT_EQ(first, Slice(sox.reference, 600, 1400)) << encoding;
    }
}

// A change at once to a segment that starts at its first frame: the segment keeps the
// decoding buffer of the one before, and decodes its own first block into it.
TEST_F(NativeAdpcm, ChangeAtOnceDecodesTheNewBlock) {
    for (const char* encoding : {"ima-adpcm", "ms-adpcm"}) {
        SoxAdpcm sox = Make(encoding, 1);
        NativeWriter writer = sox.Writer();
        int a = writer.Segment(sox.Blocks(0, 3), 3 * sox.samplesPerBlock);
        // The cue at 100 would be this segment's entry point. The expected output below starts at
        // the segment's frame 0 instead, so an entry at the cue would show up as a shift of 100
        // frames.
        int b = writer.Segment(sox.Blocks(3, 3), 3 * sox.samplesPerBlock, {100});
        for (int segment : {a, b}) {
            int playlist = writer.Playlist();
            writer.Element(playlist, writer.Group(playlist), segment);
            // Playlists and states are created in the same order, so state 0 plays segment a and
            // state 1 plays segment b, which the transition below relies on.
            writer.State(segment == a ? "calm" : "battle", playlist);
        }
        Rule rule;
        rule.entryFlag = 1;
        writer.Transition(0, 1, writer.AddRule(rule));
        NativePlayer player(writer.Bytes());
        EXPECT_EQ(player.Take(150), Slice(sox.reference, 0, 150)) << encoding;
        player.Request("battle");
        // Must start with b's first frame right after frame 150 of a. Samples of a's first block
        // still held in the shared buffer would appear here if b did not decode its own block.
        EXPECT_EQ(player.Take(400), Slice(sox.reference, 3 * sox.samplesPerBlock, 400)) << encoding;
        // Nothing of a lingers: with no fade asked for, only b is left active.
        EXPECT_EQ(player.Sequencer()->GetActiveCount(), 1);
    }
}

// The decoding buffers: three, one per sounding segment.
TEST_F(NativeAdpcm, ThreeDecodingBuffers) {
    // The using declarations make the buffer methods callable from the test, and the inherited
    // constructor keeps the codec's own way of being built.
    struct Exposed : zun::ZunNativeSubDecoderIMAADPCM {
        using ZunNativeSubDecoderIMAADPCM::ZunNativeSubDecoderIMAADPCM;
        using ZunNativeBlockSubDecoder::GetDecodingBuffer;
        using ZunNativeBlockSubDecoder::ReleaseDecodingBuffer;
    };
    SoxAdpcm sox = Make("ima-adpcm", 1);
    NativeWriter writer = sox.Writer();
    writer.Segment(sox.data, sox.frames);
    // Kept in a named variable because the stream parameters point into it.
    Bytes bytes = OneState(writer, {0}).Bytes();
    zun::StreamMemoryBufferParams params;
    params.m_buffer = bytes.data();
    params.m_size = static_cast<int>(bytes.size());
    zun::StreamMemoryBuffer stream(&params);
    zun::StreamCursorInterface* cursor = stream.CreateNewCursor();
    zun::NativeContainer container;
    // Parsing has to come first, as the playlists manager and the codec are both built from the
    // filled container.
    ASSERT_TRUE(zun::NativeContainerParser(cursor, container).Parse());
    zun::NativePlaylistsManager playlists(container.m_playlists);
    {
        // The inner scope destroys the codec before the stream takes back the cursor it was given.
        Exposed codec(cursor, container, &playlists);
        EXPECT_EQ(codec.GetSamplesPerBlock(), 505);
        EXPECT_EQ(codec.GetDecodingBuffer(), 0);
        EXPECT_EQ(codec.GetDecodingBuffer(), 1);
        EXPECT_EQ(codec.GetDecodingBuffer(), 2);
        // With all three slots taken the answer is -1, not a slot already in use.
        EXPECT_EQ(codec.GetDecodingBuffer(), -1);
        codec.ReleaseDecodingBuffer(1);
        // Releasing -1, the value of a failed request, or an index past the last slot must change
        // nothing. The next request still finds only slot 1 free.
        codec.ReleaseDecodingBuffer(-1);
        codec.ReleaseDecodingBuffer(7);
        EXPECT_EQ(codec.GetDecodingBuffer(), 1);
        // A reset returns them all.
        codec.Reset();
        // All three slots were taken again before the reset, so without it this request would give
        // -1.
        EXPECT_EQ(codec.GetDecodingBuffer(), 0);
    }
    stream.DestroyCursor(cursor);
}

// Emulating N bytes and then decoding M gives the last M bytes of decoding N + M, also
// across segment ends, loops, a change of state with fades, and a segment playing out.
TEST_F(NativeAdpcm, EmulationEndsWhereDecodingWould) {
    SoxAdpcm ima = Make("ima-adpcm", 2);
    SoxAdpcm ms = Make("ms-adpcm", 2);
    NativeMusic pcm(2, 22050);
    pcm.Tone(500, 9000);

    // Passes 0 and 1 use the ADPCM data, pass 2 plain PCM.
    for (int codec = 0; codec < 3; ++codec) {
        const SoxAdpcm* adpcm = codec == 0 ? &ima : codec == 1 ? &ms : nullptr;
        NativeWriter writer = adpcm ? adpcm->Writer() : pcm.writer;
        // PCM has no blocks of this kind, so 1000 frames stand in for one, and the 9000-frame tone
        // counts as 9.
        int spb = adpcm ? adpcm->samplesPerBlock : 1000;
        int blocks = adpcm ? static_cast<int>(adpcm->data.size()) / adpcm->blockAlign : 9;
        // Cuts a run of blocks out of the source as a new segment and returns its index, so that
        // the three codecs share one playlist layout. The PCM branch slices values and therefore
        // multiplies frames by 2 channels.
        auto segment = [&](int first, int count, const std::vector<int32_t>& cues) {
            if (!adpcm) {
                Bytes bytes = zuntest::ToBytes(Slice(pcm.segments[0], static_cast<size_t>(first) * spb * 2,
                                                     static_cast<size_t>(count) * spb * 2));
                return writer.Segment(bytes, count * spb, cues);
            }
            return writer.Segment(adpcm->Blocks(first, count), count * spb, cues);
        };
        // The three segments below use blocks 0 to 7.
        ASSERT_GE(blocks, 8);
        // Cues are placed off the block boundaries: with 1000 frames per block they are 333 and
        // 2993 of 4000.
        int a = segment(0, 4, {spb / 3, 3 * spb - 7});
        int b = segment(4, 2, {spb + 11});
        int c = segment(6, 2, {});
        int calm = writer.Playlist();
        int group = writer.Group(calm, 0, -1);
        writer.Element(calm, group, a, 1, 1, 2);
        writer.Element(calm, group, b, 1);
        writer.State("calm", calm);
        int battle = writer.Playlist();
        group = writer.Group(battle, 0, -1);
        writer.Element(battle, group, c, 0, 0, 3);
        writer.State("battle", battle);
        Rule rule;
        rule.syncMode = 4;
        rule.endMode = 1;
        rule.fadeOutLength = 0.05f;
        rule.fadeInLength = 0.02f;
        rule.fadeInEnd = 0.03f;
        int index = writer.AddRule(rule);
        writer.Transition(0, 1, index).Transition(1, 0, index);
        Bytes bytes = writer.Bytes();

        // The lengths cover a single frame, whole blocks and points inside a block, so the
        // emulated part can end at either kind of place.
        for (int skipFrames : {1, 400, spb, 2 * spb + 100, 2 * spb + 300, 3 * spb + 5, 5 * spb, 9 * spb / 2}) {
            // Both players get the same bytes and the same calls up to the skip, so any later
            // difference comes from emulating instead of decoding.
            NativePlayer real(bytes);
            NativePlayer emulated(bytes);
            ASSERT_EQ(real->GetTrackParams().m_channels, 2) << codec;
            real.Take(spb + 3);
            emulated.Take(spb + 3);
            // Requested before the skip, so that the change of state can fall within the frames
            // one player only emulates.
            real.Sequencer()->SetState(1);
            emulated.Sequencer()->SetState(1);
            Samples skipped = real.Take(skipFrames);
            // A stereo frame is 4 bytes, so 400 frames ask for 1600. The result must equal the
            // bytes the real player delivered, which are fewer than asked if the music ends early.
            EXPECT_EQ(emulated.Sequencer()->EmulateDecode(skipFrames * 4), static_cast<int>(skipped.size() * 2)) << codec;
            // Going on for 6600 frames shows differences in fades, loop counts or the choice of
            // the next segment that the first samples after the skip could hide.
            for (int call = 0; call < 6; ++call) {
                ASSERT_EQ(real.Take(1100), emulated.Take(1100)) << "codec " << codec << ", skip " << skipFrames
                                                              << ", call " << call;
            }
        }
    }
}

// Formats a codec cannot play leave the cursor with 0 channels.
TEST(NativeCodec, RefusedFormats) {
    struct Case {
        const char* name;
        uint16_t tag;
        uint16_t channels;
        uint16_t blockAlign;
        bool extension;
        uint16_t samplesPerBlock;
    };
    // Each format breaks one condition. PCM needs 2 bytes per channel in a frame, so 2 bytes for
    // two channels and 4 bytes for one both fail. The header cases are one byte short: 7 of the 8
    // bytes for stereo IMA, 13 of the 14 for stereo MS.
    const Case cases[] = {
        {"PCM frames of 8-bit samples", 1, 2, 2, false, 0},
        {"PCM frames wider than the channels", 1, 1, 4, false, 0},
        {"unknown format tag", 3, 1, 2, false, 0},
        {"IMA with 9 channels", 17, 9, 512, false, 0},
        {"IMA block below its headers", 17, 2, 7, false, 0},
        {"MS with 3 channels", 2, 3, 512, true, 500},
        {"MS without the extension", 2, 1, 256, false, 0},
        {"MS with 0 samples per block", 2, 1, 256, true, 0},
        {"MS block below its headers", 2, 2, 13, true, 500},
    };
    for (const Case& c : cases) {
        NativeWriter writer;
        writer.Format(c.tag, c.channels, 22050, c.blockAlign);
        if (c.extension) writer.Extension(c.samplesPerBlock, {256, 0, 512, -256});
        // Data and frame count are the same in all cases, so only the format fields vary.
        writer.Segment(Bytes(2048, 0x11), 100);
        NativePlayer player(OneState(writer, {0}).Bytes());
        EXPECT_EQ(player->GetTrackParams().m_channels, 0) << c.name;
        EXPECT_FALSE(player->HasData()) << c.name;
        EXPECT_TRUE(player.Take(10).empty()) << c.name;
        EXPECT_EQ(player->Seek(0), -1) << c.name;
    }
}
