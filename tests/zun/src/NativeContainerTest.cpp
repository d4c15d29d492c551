// The interactive-music container parser: the header and the chunk area, the strides of
// counted chunks and of "Msae", the cue lists after parsing, and every malformed layout
// refused (ASan-clean) with nothing of it kept.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderNative.h"
#include "zun/src/NativeContainer.h"
#include "zun/src/NativeContainerParser.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"

using zuntest::NativeWriter;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds small containers in memory, parses them through a memory stream cursor and checks the
// resulting tables. Tests mostly start from the two-state container of TwoStates; many take its
// chunks apart as byte lists, alter one and assemble them again under a header. Edits with Set32
// depend on the layout, in which a chunk starts with a 4-byte tag and a 4-byte size. Malformed
// containers also go through a decoder cursor, to show that a refusal reaches the caller as 0
// channels and no data.
bool Parse(const Bytes& bytes, zun::NativeContainer& container) {
    zun::StreamMemoryBufferParams params;
    params.m_buffer = const_cast<uint8_t*>(bytes.data());
    params.m_size = static_cast<int>(bytes.size());
    zun::StreamMemoryBuffer stream(&params);
    zun::StreamCursorInterface* cursor = stream.CreateNewCursor();
    bool parsed = zun::NativeContainerParser(cursor, container).Parse();
    stream.DestroyCursor(cursor);
    return parsed;
}

// Mono 16-bit samples at 8000 Hz, the format TwoStates declares, so each frame is 2 bytes.
Bytes Pcm(int frames) { return zuntest::ToBytes(zuntest::Tone(440, frames, 1, 8000)); }

// Writes chunk records as runs of 32-bit values. The cast keeps the bit pattern of negative
// numbers, so -1 is stored as four 0xFF bytes.
Bytes I32s(std::initializer_list<int32_t> values) {
    Bytes out;
    for (int32_t value : values) zuntest::Put32(out, static_cast<uint32_t>(value));
    return out;
}

// Two states of one segment each, allowed to change into each other.
NativeWriter TwoStates() {
    NativeWriter writer;
    writer.Format(1, 1, 8000, 2);
    // These 1000 frames take 2000 bytes, so the second segment starts at offset 2000 and the data
    // area is 3000 bytes long. The malformed segment cases are built around these numbers.
    int calm = writer.Segment(Pcm(1000), 1000, {100, 900});
    int battle = writer.Segment(Pcm(500), 500);
    // Segment, playlist and state share one index: state 0 plays playlist 0 with segment 0, and
    // state 1 the second of each.
    for (int segment : {calm, battle}) {
        int playlist = writer.Playlist();
        int group = writer.Group(playlist);
        writer.Element(playlist, group, segment);
    }
    writer.State("calm", 0);
    writer.State("battle", 1);
    NativeWriter::Rule rule;
    rule.syncMode = 6;
    rule.fadeOutLength = 0.25f;
    int index = writer.AddRule(rule);
    // Only the two crossings are defined. State 0's row therefore reaches column 1 and state 1's
    // row stops at column 0.
    writer.Transition(0, 1, index).Transition(1, 0, index, 1);
    return writer;
}

// The position of the chunk with the given tag in a list.
size_t Find(const std::vector<Bytes>& chunks, const char* tag) {
    // The comparison reads 4 bytes, so each list entry must hold at least its tag.
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (std::memcmp(chunks[i].data(), tag, 4) == 0) return i;
    }
    ADD_FAILURE() << "no chunk " << tag;
    // A missing tag has already failed the test at this point. Index 0 only lets the caller go on
    // with a valid element of a list that is not empty.
    return 0;
}

// Overwrites 4 bytes in place, lowest byte first, without growing the vector. The value is shifted
// as unsigned so that a negative one gives its plain bit pattern.
void Set32(Bytes& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

}  // namespace

TEST(NativeContainer, ParsesTheTables) {
    zun::NativeContainer container;
    ASSERT_TRUE(Parse(TwoStates().Bytes(), container));
    EXPECT_FALSE(container.m_needsParsing);
    EXPECT_EQ(std::memcmp(container.m_chunks.m_magic, "ZunN", 4), 0);
    EXPECT_EQ(container.m_chunks.m_format.m_formatTag, 1);
    EXPECT_EQ(container.m_chunks.m_format.m_sampleRate, 8000);
    ASSERT_EQ(container.m_segments.size(), 2u);
    EXPECT_EQ(container.m_segments[1].m_offset, 2000);
    EXPECT_EQ(container.m_segments[1].m_byteSize, 1000);
    EXPECT_EQ(container.m_segments[1].m_sampleCount, 500);
    EXPECT_EQ(container.FindState("calm"), 0);
    EXPECT_EQ(container.FindState("battle"), 1);
    // Names are compared with regard to case, and a null name is answered with -1 like an unknown
    // one.
    EXPECT_EQ(container.FindState("Battle"), -1);
    EXPECT_EQ(container.FindState(nullptr), -1);
    ASSERT_EQ(container.m_rules.size(), 1u);
    EXPECT_EQ(container.m_rules[0].m_syncMode, 6);
    EXPECT_FLOAT_EQ(container.m_rules[0].m_fadeOutLength, 0.25f);
    // Rows are as long as the file makes them; missing entries are absent.
    ASSERT_NE(container.GetTransition(0, 1), nullptr);
    EXPECT_EQ(container.GetTransition(0, 1)->m_rule, 0);
    // Row 0 was stretched to reach column 1, so column 0 exists as a filler whose rule is -1. In
    // row 1 column 1 lies past the end, and the lookup gives null instead.
    EXPECT_EQ(container.GetTransition(0, 0)->m_rule, -1);
    EXPECT_EQ(container.GetTransition(1, 0)->m_reset, 1);
    EXPECT_EQ(container.GetTransition(1, 1), nullptr);
    EXPECT_EQ(container.m_playlists.GetNbPlaylists(), 2);
    EXPECT_EQ(container.GetExtension(), nullptr);
}

// Every segment's cue list: start, entry, exit, ..., last sample.
TEST(NativeContainer, ImplicitCues) {
    struct Case {
        std::vector<int32_t> cues;
        std::vector<int32_t> expected;
    };
    // The first frame and the last, 999, frame the list, and the given cues go between them. With
    // no cues the entry is 0 and the exit 999; a single cue of 250 is the entry and leaves the
    // exit at 999. Two or more are kept as they are, and a cue equal to a boundary stays as a
    // duplicate, as in 0, 0, 999, 999.
    const Case cases[] = {
        {{}, {0, 0, 999, 999}},
        {{250}, {0, 250, 999, 999}},
        {{100, 900}, {0, 100, 900, 999}},
        {{100, 200, 300, 400}, {0, 100, 200, 300, 400, 999}},
        {{0, 999}, {0, 0, 999, 999}},
    };
    for (const Case& c : cases) {
        NativeWriter writer = TwoStates();
        // Becomes segment 2, after the two from TwoStates. No playlist has to use it to get its
        // cue list.
        writer.Segment(Pcm(1000), 1000, c.cues);
        zun::NativeContainer container;
        ASSERT_TRUE(Parse(writer.Bytes(), container));
        std::vector<int32_t> got(container.m_cues[2].begin(), container.m_cues[2].end());
        EXPECT_EQ(got, c.expected) << c.cues.size() << " cues";
    }
}

// A header of 24 bytes: the chunk area starts at 32 and ends 8 bytes before the data.
TEST(NativeContainer, LongerHeaderIsSkipped) {
    NativeWriter writer = TwoStates();
    // The header size leaves out the first 8 bytes, so a size of 24 puts the first chunk at 8 + 24
    // = 32.
    Bytes bytes = writer.Assemble(writer.Chunks(), 24);
    ASSERT_EQ(std::memcmp(&bytes[32], "Afmt", 4), 0);
    zun::NativeContainer container;
    ASSERT_TRUE(Parse(bytes, container));
    EXPECT_EQ(container.m_chunks.m_headerSize, 24u);
    EXPECT_EQ(container.m_segments.size(), 2u);
}

// A counted chunk ends after its last record (start + 12 + N x R), not after its size.
TEST(NativeContainer, CountedChunkStride) {
    NativeWriter writer = TwoStates();
    std::vector<Bytes> chunks = writer.Chunks();
    Bytes& segments = chunks[Find(chunks, "Segm")];
    // 12 bytes of tag, size and count, then two records of six 32-bit values: 12 + 2 * 24 = 60.
    // The matching size field is 52, the count and the records.
    ASSERT_EQ(segments.size(), 60u);
    // S = 53: records of (53 - 4) / 2 = 24 bytes, so the 53rd payload byte is already the
    // next chunk's first.
    Set32(segments, 4, 53);
    zun::NativeContainer container;
    ASSERT_TRUE(Parse(writer.Assemble(chunks), container));
    ASSERT_EQ(container.m_segments.size(), 2u);
    // The right sample count shows that the record length was still taken as 24 bytes. The states
    // checked next show that the parser did not move on by the stated size, which would have
    // landed one byte inside the following chunk.
    EXPECT_EQ(container.m_segments[1].m_sampleCount, 500);
    EXPECT_EQ(container.m_states.size(), 2u);

    // Records longer than the slot are cut, shorter ones keep the defaults.
    struct RuleCase {
        Bytes chunk;
        int32_t endMode;
    };
    // The first record is 11 values long and ends in two that must not reach the rule. The second
    // stops after two values, so its end mode is never read and stays 0.
    const RuleCase rules[] = {
        {NativeWriter::Counted("Rule", 1, I32s({1, 6, 1, 1, 0, 0, 0, 0, 0, 77, 77})), 1},
        {NativeWriter::Counted("Rule", 1, I32s({1, 4})), 0},
    };
    for (const RuleCase& rule : rules) {
        // Taken from the writer afresh, so the altered segment chunk from above is not carried
        // along.
        std::vector<Bytes> edited = writer.Chunks();
        edited[Find(edited, "Rule")] = rule.chunk;
        zun::NativeContainer parsed;
        ASSERT_TRUE(Parse(writer.Assemble(edited), parsed));
        EXPECT_EQ(parsed.m_rules[0].m_type, 1);
        EXPECT_EQ(parsed.m_rules[0].m_endMode, rule.endMode);
    }
}

// "Msae" ends after its K pairs, whatever its size field says; more than 256 pairs are
// read as 256.
TEST(NativeContainer, ExtensionStride) {
    // 7 pairs fit within the limit, and 300 exceed it by 44.
    for (int count : {7, 300}) {
        NativeWriter writer = TwoStates();
        std::vector<int16_t> pairs;
        for (int i = 0; i < count; ++i) {
            // Each pair encodes its own index, so checking the last one kept also proves that none
            // before it was skipped. With 300 pairs that is index 255, holding 511 and -255; with
            // 7 it is index 6, holding 262 and -6.
            pairs.push_back(static_cast<int16_t>(256 + i));
            pairs.push_back(static_cast<int16_t>(-i));
        }
        writer.Extension(500, pairs);
        std::vector<Bytes> chunks = writer.Chunks();
        Bytes& extension = chunks[Find(chunks, "Msae")];
        // Tag and size take 8 bytes, the samples per block and the pair count 2 each, and every
        // pair 4: 300 pairs make 1212 bytes.
        ASSERT_EQ(extension.size(), 12u + 4u * count);
        // Adding this size to a chunk's position would pass the range of a 32-bit int, so the
        // parse succeeds only if the pair count alone gives the chunk's end.
        Set32(extension, 4, 0x7FFFFFF0);
        zun::NativeContainer container;
        ASSERT_TRUE(Parse(writer.Assemble(chunks), container)) << count;
        const zun::FmtExtendedInfos* parsed = container.GetExtension();
        ASSERT_NE(parsed, nullptr);
        EXPECT_EQ(parsed->m_samplesPerBlock, 500);
        int kept = count < 256 ? count : 256;
        EXPECT_EQ(parsed->m_coefficientCount, kept);
        EXPECT_EQ(parsed->m_coefficients[kept - 1][0], 256 + kept - 1);
        EXPECT_EQ(parsed->m_coefficients[kept - 1][1], -(kept - 1));
        EXPECT_EQ(container.m_segments.size(), 2u);
    }
}

TEST(NativeContainer, UnknownChunksAreSkippedAndBitsAre16) {
    NativeWriter writer = TwoStates();
    // The last argument is the bits field. The cursor must report 16 whatever it says, because its
    // output is 16-bit samples.
    writer.Format(1, 1, 8000, 2, 4);
    std::vector<Bytes> chunks = writer.Chunks();
    // Inserted among the known chunks, so those after it are found only if its 13 bytes are
    // stepped over exactly. The empty chunk added next puts one without payload at the end of the
    // area.
    chunks.insert(chunks.begin() + 1, NativeWriter::Chunk("JUNK", Bytes(13, 'S')));
    chunks.push_back(NativeWriter::Chunk("Xtra", {}));
    zuntest::MemoryCursor cursor(writer.Assemble(chunks), zun::DecoderNativeFactory);
    EXPECT_EQ(cursor->GetTrackParams().m_channels, 1);
    EXPECT_EQ(cursor->GetTrackParams().m_sampleRate, 8000);
    EXPECT_EQ(cursor->GetTrackParams().m_bitsPerSample, 16);
    // The music has no fixed length, since the states requested decide how long it plays, and the
    // count is reported as 0.
    EXPECT_EQ(cursor->GetTrackParams().m_sampleCount, 0);
}

// Every case must fail to parse, leave nothing behind and make the cursor report 0
// channels; under ASan none may read or write out of bounds.
TEST(NativeContainer, MalformedFilesAreRefused) {
    using Edit = std::function<Bytes(NativeWriter&)>;
    // Turns a change to the chunk list into an edit of a whole file. The returned lambda holds the
    // change by value because it runs only in the loop at the end, long after this call has
    // returned.
    auto chunks = [](std::function<void(std::vector<Bytes>&)> change) {
        return [change](NativeWriter& writer) {
            std::vector<Bytes> list = writer.Chunks();
            change(list);
            return writer.Assemble(list);
        };
    };
    auto replace = [&](const char* tag, Bytes chunk) {
        // Tag and chunk are copied into the lambda for the same reason. Capturing them by
        // reference would leave it with parameters that no longer exist.
        return chunks([tag, chunk](std::vector<Bytes>& list) { list[Find(list, tag)] = chunk; });
    };
    // Patches the assembled bytes, since Assemble would write a consistent header again. Position
    // 4 is the header size, and 20 is the data offset.
    auto header = [](size_t at, int32_t value) {
        return [at, value](NativeWriter& writer) {
            Bytes bytes = writer.Bytes();
            Set32(bytes, at, value);
            return bytes;
        };
    };
    // A state record is 32 bytes: a 4-byte playlist index and 28 bytes for the name. The zero
    // padding ends the name.
    Bytes calm = I32s({0});
    calm.resize(32, 0);
    std::memcpy(&calm[4], "calm", 4);
    Bytes unterminated = calm;
    // Fills all 28 name bytes, leaving no terminating zero within the record.
    std::memset(&unterminated[4], 'x', 28);
    // Two records, the second of which is the one given.
    auto states = [&](Bytes first) {
        // The record passed in comes first, padded with zeros to 32 bytes, and the valid "calm"
        // record follows it. Two records keep the state count at 2, so the transitions still refer
        // to states that exist.
        first.resize(32, 0);
        first.insert(first.end(), calm.begin(), calm.end());
        return NativeWriter::Counted("Stat", 2, first);
    };
    auto segments = [](std::initializer_list<int32_t> second) {
        // The first record repeats the valid segment 0, so only the second can cause the refusal.
        Bytes records = I32s({0, 2000, 1000, 0, 0, 0});
        Bytes more = I32s(second);
        records.insert(records.end(), more.begin(), more.end());
        return NativeWriter::Counted("Segm", 2, records);
    };

    struct Case {
        const char* name;
        Edit edit;
    };
    // Each edit breaks one rule, often by the smallest step. The smallest header is 16 bytes after
    // the first 8, and the chunk area ends 8 bytes before the data, so the data offset must be at
    // least 32 and 31 is refused. A segment of 1001 bytes at offset 2000 ends at 3001, one byte
    // past the data.
    const Case cases[] = {
        {"bad magic", [](NativeWriter& w) { Bytes b = w.Bytes(); b[3] = 'n'; return b; }},
        {"empty file", [](NativeWriter&) { return Bytes(); }},
        {"short header", [](NativeWriter& w) { Bytes b = w.Bytes(); b.resize(20); return b; }},
        {"header size below 16", header(4, 15)},
        {"header size past the data offset", header(4, 0x7FFFFFF0)},
        {"data offset below the header", [](NativeWriter& w) { Bytes b = w.Bytes(); Set32(b, 20, 31); return b; }},
        {"data offset past the file", [](NativeWriter& w) { Bytes b = w.Bytes(); Set32(b, 20, int32_t(b.size() + 1)); return b; }},
        {"chunk past the area", chunks([](std::vector<Bytes>& l) { Set32(l[Find(l, "Afmt")], 4, 0x10000); })},
        {"counted chunk without a count", replace("Rule", NativeWriter::Chunk("Rule", {1, 0}))},
        {"more records than bytes", replace("Rule", NativeWriter::Counted("Rule", 5, Bytes(4, 0)))},
        {"negative pair count", chunks([](std::vector<Bytes>& l) {
             // The first two bytes are the samples per block. The next two, read as a signed
             // 16-bit count, are -1.
             l.push_back(NativeWriter::Chunk("Msae", {0, 2, 0xFF, 0xFF}));
         })},
        {"pairs past the area", chunks([](std::vector<Bytes>& l) {
             // Announces 100 pairs, which need 400 bytes, at the very end of the chunk area where
             // none follow.
             l.push_back(NativeWriter::Chunk("Msae", {0, 2, 100, 0}));
         })},
        {"two extensions", [](NativeWriter& w) {
             // The first extension is valid, so it is the second appearance that is refused.
             w.Extension(10, {1, 2});
             std::vector<Bytes> l = w.Chunks();
             l.push_back(l[Find(l, "Msae")]);
             return w.Assemble(l);
         }},
        {"no format", chunks([](std::vector<Bytes>& l) { l.erase(l.begin() + Find(l, "Afmt")); })},
        {"no channels", [](NativeWriter& w) { w.Format(1, 0, 8000, 2); return w.Bytes(); }},
        {"negative channels", [](NativeWriter& w) { w.Format(1, 0xFFFF, 8000, 2); return w.Bytes(); }},
        {"block align 0", [](NativeWriter& w) { w.Format(1, 1, 8000, 0); return w.Bytes(); }},
        {"segment past the data", replace("Segm", segments({2000, 1001, 500, 0, 0, 0}))},
        {"segment of 0 frames", replace("Segm", segments({2000, 1000, 0, 0, 0, 0}))},
        {"negative segment offset", replace("Segm", segments({-2, 1000, 500, 0, 0, 0}))},
        {"negative segment size", replace("Segm", segments({2000, -2, 500, 0, 0, 0}))},
        {"two segment chunks", chunks([](std::vector<Bytes>& l) { l.insert(l.begin() + 1, l[Find(l, "Segm")]); })},
        {"cues before segments", chunks([](std::vector<Bytes>& l) {
             // Inserts a copy ahead of the segments and leaves the original in place. Passing an
             // element of the same vector to insert is allowed by the standard library, here and
             // in the cases below.
             l.insert(l.begin() + Find(l, "Segm"), l[Find(l, "Cues")]);
         })},
        {"cue of a missing segment", replace("Cues", NativeWriter::Counted("Cues", 1, I32s({0, 2, 10})))},
        {"cue of a negative segment", replace("Cues", NativeWriter::Counted("Cues", 1, I32s({0, -1, 10})))},
        {"cue past the segment", replace("Cues", NativeWriter::Counted("Cues", 1, I32s({0, 0, 1000})))},
        {"negative cue", replace("Cues", NativeWriter::Counted("Cues", 1, I32s({0, 0, -1})))},
        {"cues out of order", replace("Cues", NativeWriter::Counted("Cues", 2, I32s({0, 0, 900, 0, 0, 100})))},
        {"state name unterminated", replace("Stat", states(unterminated))},
        {"no states", chunks([](std::vector<Bytes>& l) {
             l[Find(l, "Stat")] = NativeWriter::Counted("Stat", 0, {});
             // The transitions go as well, since they would refer to states that no longer exist
             // and could be what fails the parse.
             l.erase(l.begin() + Find(l, "Trsn"));
         })},
        {"state of a missing playlist", replace("Stat", states(I32s({2})))},
        {"state of a negative playlist", replace("Stat", states(I32s({-1})))},
        {"two state chunks", chunks([](std::vector<Bytes>& l) { l.insert(l.begin() + 1, l[Find(l, "Stat")]); })},
        {"transitions before states", chunks([](std::vector<Bytes>& l) {
             // This chunk is moved, not duplicated. It is copied out before the erase, and the
             // place of the states is looked up afterwards because the erase can shift it.
             Bytes transitions = l[Find(l, "Trsn")];
             l.erase(l.begin() + Find(l, "Trsn"));
             l.insert(l.begin() + Find(l, "Stat"), transitions);
         })},
        {"transition from a missing state", replace("Trsn", NativeWriter::Counted("Trsn", 1, I32s({2, 0, 0, 0})))},
        {"transition from a negative state", replace("Trsn", NativeWriter::Counted("Trsn", 1, I32s({-1, 0, 0, 0})))},
        {"transition to a missing rule", replace("Trsn", NativeWriter::Counted("Trsn", 1, I32s({0, 0, 1, 0})))},
        {"two rule chunks", chunks([](std::vector<Bytes>& l) { l.push_back(l[Find(l, "Rule")]); })},
        {"no playlists", chunks([](std::vector<Bytes>& l) {
             l[Find(l, "Plst")] = NativeWriter::Counted("Plst", 0, {});
             // Without their playlist, groups and elements would be invalid too. Removing both
             // leaves the empty playlist table as the only defect.
             l.erase(l.begin() + Find(l, "Grps"));
             l.erase(l.begin() + Find(l, "Grpe"));
         })},
        {"two playlist chunks", chunks([](std::vector<Bytes>& l) { l.push_back(l[Find(l, "Plst")]); })},
        {"groups before playlists", chunks([](std::vector<Bytes>& l) {
             l.insert(l.begin() + Find(l, "Plst"), l[Find(l, "Grps")]);
         })},
        {"elements before playlists", chunks([](std::vector<Bytes>& l) {
             l.insert(l.begin() + Find(l, "Plst"), l[Find(l, "Grpe")]);
         })},
        {"group of a missing playlist", replace("Grps", NativeWriter::Counted("Grps", 1, I32s({5, 0, 0, 0, 1, 1})))},
        {"element of a missing playlist", replace("Grpe", NativeWriter::Counted("Grpe", 1, I32s({9, 0, 0, 0, 0, 0, 1, 1})))},
        {"element of a missing group", replace("Grpe", NativeWriter::Counted("Grpe", 1, I32s({0, 0, 3, 0, 0, 0, 1, 1})))},
        {"element index out of range", replace("Grpe", NativeWriter::Counted("Grpe", 1, I32s({0, 1, 0, 0, 0, 0, 1, 1})))},
        {"negative element index", replace("Grpe", NativeWriter::Counted("Grpe", 1, I32s({0, -1, 0, 0, 0, 0, 1, 1})))},
        {"element of a missing segment", replace("Grpe", NativeWriter::Counted("Grpe", 1, I32s({0, 0, 0, 7, 0, 0, 1, 1})))},
        {"element of a negative segment", replace("Grpe", NativeWriter::Counted("Grpe", 1, I32s({0, 0, 0, -1, 0, 0, 1, 1})))},
        {"negative weight", [](NativeWriter& w) {
             int group = w.Group(0, 1);
             // The last argument is the weight. The group and the other fields are valid.
             w.Element(0, group, 0, 0, 0, 1, -1);
             return w.Bytes();
         }},
        {"weights past the int range", [](NativeWriter& w) {
             int group = w.Group(0, 1);
             // Each weight fits an int on its own, but the sum INT_MAX + 1 does not, so the total
             // has to be checked as well as the single values.
             w.Element(0, group, 0, 0, 0, 1, INT_MAX);
             w.Element(0, group, 1, 0, 0, 1, 1);
             return w.Bytes();
         }},
    };
    for (const Case& c : cases) {
        // A new writer for every case, because some edits change the writer itself and would
        // otherwise add up.
        NativeWriter writer = TwoStates();
        Bytes bytes = c.edit(writer);
        zun::NativeContainer container;
        EXPECT_FALSE(Parse(bytes, container)) << c.name;
        EXPECT_TRUE(container.m_needsParsing) << c.name;
        // Tables read before the defect was met must be emptied again. With the cues out of order,
        // for example, the segments have already been parsed.
        EXPECT_TRUE(container.m_segments.empty() && container.m_states.empty() && container.m_rules.empty() &&
                    container.m_stateNames.empty() && container.m_playlists.GetNbPlaylists() == 0)
            << c.name;
        // The same bytes through the decoder, where no error is returned: the caller learns of the
        // refusal from 0 channels, no data and empty reads.
        zuntest::MemoryCursor cursor(bytes, zun::DecoderNativeFactory);
        EXPECT_EQ(cursor->GetTrackParams().m_channels, 0) << c.name;
        EXPECT_FALSE(cursor->HasData()) << c.name;
        EXPECT_TRUE(cursor.Take(100).empty()) << c.name;
    }
}

// A failed parse leaves the decoder needing one; the next cursor tries again.
TEST(NativeContainer, FailedParseIsRetriedByTheNextCursor) {
    Bytes bytes = TwoStates().Bytes();
    // Breaks the first magic byte, so the parse fails at the header.
    bytes[0] = 'X';
    zuntest::MemoryCursor cursor(bytes, zun::DecoderNativeFactory);
    EXPECT_EQ(cursor->GetTrackParams().m_channels, 0);
    // The second cursor comes from the decoder that has already failed once. It must report 0
    // channels again and not take the empty container for a parsed one.
    EXPECT_EQ(cursor.NewCursor()->GetTrackParams().m_channels, 0);
}
