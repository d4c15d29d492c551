/*
 * Turns a container stream into the tables of a NativeContainer in one pass. The header gives the
 * bounds, the whole chunk area is read into one buffer, and each chunk goes by its tag to code
 * that decodes it through Record. Checks within a record happen as it is added, while indices into
 * tables that may come later wait for CheckTables; the cue lists are completed last. The methods
 * share the container and the m_have flags, which are set during the walk and not cleared, so use
 * a parser object for one parse. A failed check or a bad_alloc ends in an empty container.
 */
#include "zun/src/NativeContainerParser.h"

#include <climits>
#include <cstring>
#include <new>

#include "zun/src/FileIOHooks.h"
#include "zun/src/LittleEndian.h"
#include "zun/src/NativeContainer.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

namespace {

constexpr uint32_t kMinHeaderSize = 16;
constexpr int kChunkHeader = 8;
// Tag and size, then the record count (or, for "Msae", samples per block and pair count).
constexpr int kCountedHeader = 12;
// Includes the terminator: AddState refuses a name that fills all 28 bytes without a zero.
constexpr int kStateNameBytes = 28;

// The fields of one record: those the record is too short for read as their defaults.
class Record {
public:
    // Borrows the bytes, so a Record must not outlive the chunk buffer that Parse frees.
    Record(const unsigned char* bytes, int size) : m_bytes(bytes), m_size(size) {}

    // A field counts as present when all four of its bytes lie in the record: with 10 bytes,
    // offset 4 is read, but offset 8 gives the fallback because 8 + 4 > 10.
    int32_t I32(int offset, int32_t fallback = 0) const {
        return offset + 4 <= m_size ? static_cast<int32_t>(LittleEndianU32(m_bytes + offset)) : fallback;
    }
    int16_t I16(int offset) const {
        return offset + 2 <= m_size ? LittleEndianS16(m_bytes + offset) : 0;
    }
    // Copies the bits with memcpy because reading them through a cast pointer would break the
    // aliasing rules. An absent field has bits 0 and so reads as 0.0.
    float F32(int offset) const {
        uint32_t bits = static_cast<uint32_t>(I32(offset));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Copies the bytes at offset into a zeroed field of the given length.
    void Bytes(int offset, char* field, int length) const {
        // Zeroing first leaves zeros behind whatever a short record supplies, so a cut-off name
        // still ends in a zero.
        std::memset(field, 0, static_cast<size_t>(length));
        int present = m_size - offset;
        if (present <= 0) return;
        std::memcpy(field, m_bytes + offset, static_cast<size_t>(present < length ? present : length));
    }

private:
    const unsigned char* m_bytes;
    int m_size;
};

}  // namespace

// Clears the container before looking at the stream, so even a null stream leaves no old tables
// behind. The steps are chained with &&, so each one runs only after the previous one has
// succeeded.
bool NativeContainerParser::Parse() {
    m_container.Clear();
    if (!m_stream) return false;
    unsigned char* area = nullptr;
    bool parsed = false;
    try {
        if (ReadHeader()) {
            const NativeChunks& chunks = m_container.m_chunks;
            // With H = 48 and D = 1024 the area runs from 56 to 1016, which is 1024 - 48 - 16 =
            // 960 bytes. ReadHeader has already ensured that the result is not negative.
            int64_t areaSize = static_cast<int64_t>(chunks.m_dataOffset) - chunks.m_headerSize - kMinHeaderSize;
            // An empty area still asks for one byte, so that a null pointer can only mean a failed
            // allocation.
            area = static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(areaSize > 0 ? areaSize : 1)));
            parsed = area && m_stream->Read(area, static_cast<int>(areaSize)) == areaSize &&
                     WalkChunks(area, areaSize) && CheckTables();
        }
        // Stays inside the try block because adding cues can run out of memory too.
        if (parsed) SetImplicitSegmentCues();
    } catch (const std::bad_alloc&) {
        parsed = false;
    }
    // Sits after the try block so that the buffer is released on success, on a failed check and
    // after an exception alike.
    ZunFree(area);
    if (!parsed) {
        m_container.Clear();
        return false;
    }
    m_container.m_needsParsing = false;
    return true;
}

// Fills m_chunks and m_dataBytes and leaves the stream at the first byte of the chunk area, where
// Parse reads on. The tag is compared before the other 16 bytes are requested, so a foreign file
// is turned away early.
bool NativeContainerParser::ReadHeader() {
    if (m_stream->Tell() != 0 && m_stream->Seek(0, ZUN_SEEK_BEGIN) != 0) return false;
    unsigned char header[24];
    if (m_stream->Read(header, 8) != 8 || std::memcmp(header, "ZunN", 4) != 0) return false;
    if (m_stream->Read(header + 8, 16) != 16) return false;
    NativeChunks& chunks = m_container.m_chunks;
    std::memcpy(chunks.m_magic, header, 4);
    chunks.m_headerSize = LittleEndianU32(header + 4);
    for (int i = 0; i < 3; ++i) chunks.m_headerWords[i] = LittleEndianU32(header + 8 + 4 * i);
    chunks.m_dataOffset = LittleEndianU32(header + 20);

    // The chunk area runs from 8 + H to D - 8 and must lie within the file.
    int64_t fileSize = m_stream->Size();
    // Widened to 64 bits because both values are full 32-bit numbers from the file: adding 16 to a
    // size near the 32-bit limit would wrap and pass the test below.
    int64_t headerSize = chunks.m_headerSize;
    int64_t dataOffset = chunks.m_dataOffset;
    if (headerSize < kMinHeaderSize || dataOffset < headerSize + kMinHeaderSize || dataOffset > fileSize) {
        return false;
    }
    // AddSegment measures each segment against this, so it has to be set before the chunks are
    // walked.
    m_dataBytes = fileSize - dataOffset;
    // The 24 bytes read so far end exactly at 8 + 16, so the smallest header needs no seek. With H
    // = 48 the seek goes to 56.
    if (headerSize == kMinHeaderSize) return true;
    return m_stream->Seek(static_cast<int>(8 + headerSize), ZUN_SEEK_BEGIN) == 0;
}

// Ends when fewer than 8 bytes are left; such a tail cannot hold a chunk header and is ignored.
// ReadChunk returns at least 8 for a valid chunk and never more than what is left, so the loop
// moves forward and stays inside the area.
bool NativeContainerParser::WalkChunks(const unsigned char* area, int64_t size) {
    int64_t position = 0;
    while (size - position >= kChunkHeader) {
        int64_t length = ReadChunk(area + position, size - position);
        if (length < 0) return false;
        position += length;
    }
    return true;
}

// Relies on WalkChunks for at least 8 readable bytes. The payload size is held in 64 bits, so a
// size of 2^31 or more stays positive and fails the comparison with what is left.
int64_t NativeContainerParser::ReadChunk(const unsigned char* chunk, int64_t left) {
    const char* tag = reinterpret_cast<const char*>(chunk);
    int64_t payload = LittleEndianU32(chunk + 4);
    if (std::memcmp(tag, "Msae", 4) == 0) return ReadExtension(chunk, left);
    // Every other chunk must fit in what is left of the area.
    if (payload > left - kChunkHeader) return -1;
    const unsigned char* body = chunk + kChunkHeader;

    if (std::memcmp(tag, "Afmt", 4) == 0) {
        // A short format chunk is accepted here with zeros for its absent fields; CheckTables then
        // refuses it if the channel count or block size is among them.
        Record record(body, static_cast<int>(payload));
        NativeAudioFormat& format = m_container.m_chunks.m_format;
        format.m_formatTag = record.I16(0);
        format.m_channels = record.I16(2);
        format.m_sampleRate = record.I32(4);
        format.m_blockAlign = record.I16(8);
        // Every codec outputs 16-bit samples, whatever the file says.
        format.m_bitsPerSample = 16;
        return kChunkHeader + payload;
    }
    RecordKind kind = KindOf(tag);
    if (kind == RECORD_NONE) return kChunkHeader + payload;

    // The record count itself takes four bytes, which must be inside the payload before it is
    // read.
    if (payload < 4) return -1;
    int32_t count = static_cast<int32_t>(LittleEndianU32(body));
    // A negative count is treated as an empty table, not as an error. The table is still created,
    // and the chunk is 12 bytes long.
    if (count < 0) count = 0;
    int64_t recordsBytes = payload - 4;
    int recordSize = 0;
    if (count > 0) {
        // Records of at least one byte each.
        if (count > recordsBytes) return -1;
        recordSize = static_cast<int>(recordsBytes / count);
    }
    if (!ReadRecords(kind, body + 4, count, recordSize)) return -1;
    // Division leftovers are not part of the chunk. With S = 54 and N = 3, the 50 record bytes
    // give records of 16, the chunk is 12 + 48 = 60 bytes long, and the next tag is expected
    // there, not at 8 + 54 = 62.
    return kCountedHeader + static_cast<int64_t>(count) * recordSize;
}

// Accepts one such chunk per container; a second one fails the parse. The whole length, for
// example 12 + 4 * 7 = 40 bytes for 7 pairs, is checked before the extension is created.
int64_t NativeContainerParser::ReadExtension(const unsigned char* chunk, int64_t left) {
    // The payload size is not used: the chunk ends after its pairs.
    if (m_container.m_hasExtension || left < kCountedHeader) return -1;
    Record head(chunk + kChunkHeader, 4);
    int count = head.I16(2);
    if (count < 0) return -1;
    int64_t length = kCountedHeader + 4 * static_cast<int64_t>(count);
    if (length > left) return -1;
    FmtExtendedInfos* extension = m_container.CreateFmtExtendedInfosContainer();
    extension->m_size = static_cast<uint16_t>(LittleEndianU32(chunk + 4));
    extension->m_samplesPerBlock = static_cast<uint16_t>(head.I16(0));
    // Pairs beyond the table's capacity are dropped, but the returned length still covers them, so
    // the walk resumes behind the last pair in the file.
    int kept = count < FmtExtendedInfos::kMaxCoefficients ? count : FmtExtendedInfos::kMaxCoefficients;
    extension->m_coefficientCount = static_cast<int16_t>(kept);
    Record pairs(chunk + kCountedHeader, 4 * kept);
    for (int i = 0; i < kept; ++i) {
        extension->m_coefficients[i][0] = pairs.I16(4 * i);
        extension->m_coefficients[i][1] = pairs.I16(4 * i + 2);
    }
    return length;
}

// The order of kTags must match RecordKind from RECORD_SEGMENT on, because the position in the
// array is turned straight into the enum value. Four bytes are compared since a tag in the file
// has no terminator.
NativeContainerParser::RecordKind NativeContainerParser::KindOf(const char* tag) {
    static const char* const kTags[] = {"Segm", "Cues", "Stat", "Trsn", "Rule", "Plst", "Grps", "Grpe"};
    for (int kind = RECORD_SEGMENT; kind <= RECORD_GROUP_ELEMENT; ++kind) {
        if (std::memcmp(tag, kTags[kind - RECORD_SEGMENT], 4) == 0) return static_cast<RecordKind>(kind);
    }
    return RECORD_NONE;
}

// Fixes the chunk order: cues need segments, transitions need states, and groups and their
// elements need playlists. A repeated table is refused even if the first was empty, because the
// flag records the chunk and not its records. Rules have no such dependency, as CheckTables
// compares them with the transitions later.
bool NativeContainerParser::CreateTable(RecordKind kind, int count) {
    NativeContainer& c = m_container;
    // Tables that records index into are made once, before the chunks that use them.
    switch (kind) {
        case RECORD_SEGMENT:
            if (m_haveSegments) return false;
            m_haveSegments = true;
            c.CreateSegmentsInfoContainers(count);
            return true;
        case RECORD_CUE: return m_haveSegments;
        case RECORD_STATE:
            if (m_haveStates) return false;
            m_haveStates = true;
            c.CreateStatesContainer(count);
            c.CreateTransitionsContainer(count);
            return true;
        case RECORD_TRANSITION: return m_haveStates;
        case RECORD_RULE:
            if (m_haveRules) return false;
            m_haveRules = true;
            c.CreateTransitionRulesContainer(count);
            return true;
        case RECORD_PLAYLIST:
            if (m_havePlaylists) return false;
            m_havePlaylists = true;
            return c.CreatePlaylistsContainer(count);
        default: return m_havePlaylists;
    }
}

// Stops at the first record that is refused. Records added before it stay in the container until
// Parse clears it.
bool NativeContainerParser::ReadRecords(RecordKind kind, const unsigned char* records, int count, int recordSize) {
    if (!CreateTable(kind, count)) return false;
    for (int i = 0; i < count; ++i) {
        const unsigned char* record = records + static_cast<size_t>(i) * static_cast<size_t>(recordSize);
        bool added = false;
        switch (kind) {
            case RECORD_SEGMENT: added = AddSegment(record, recordSize); break;
            case RECORD_CUE: added = AddCue(record, recordSize); break;
            case RECORD_STATE: added = AddState(i, record, recordSize); break;
            case RECORD_TRANSITION: added = AddTransition(record, recordSize); break;
            case RECORD_RULE: added = AddRule(record, recordSize); break;
            case RECORD_PLAYLIST: added = AddPlaylist(i, record, recordSize); break;
            case RECORD_GROUP: added = AddGroup(record, recordSize); break;
            case RECORD_GROUP_ELEMENT: added = AddGroupElement(record, recordSize); break;
            case RECORD_NONE: break;
        }
        if (!added) return false;
    }
    return true;
}

bool NativeContainerParser::AddSegment(const unsigned char* bytes, int size) {
    Record record(bytes, size);
    AudioSegment segment;
    segment.m_offset = record.I32(0);
    segment.m_byteSize = record.I32(4);
    segment.m_sampleCount = record.I32(8);
    // Within the audio data, and at least one frame long.
    if (segment.m_offset < 0 || segment.m_byteSize < 0 || segment.m_sampleCount < 1 ||
        static_cast<int64_t>(segment.m_offset) + segment.m_byteSize > m_dataBytes) {
        return false;
    }
    m_container.m_segments.push_back(segment);
    // This leading 0 keeps each cue list non-empty, which AddCue needs for back() and
    // SetImplicitSegmentCues for size() - 1.
    m_container.m_cues[m_container.m_segments.size() - 1].push_back(0);
    return true;
}

bool NativeContainerParser::AddCue(const unsigned char* bytes, int size) {
    Record record(bytes, size);
    int32_t index = record.I32(4);
    int32_t position = record.I32(8);
    if (index < 0 || index >= static_cast<int32_t>(m_container.m_segments.size())) return false;
    CueList& cues = m_container.m_cues[static_cast<size_t>(index)];
    // Inside the segment, in ascending order.
    const AudioSegment& segment = m_container.m_segments[static_cast<size_t>(index)];
    // Equal positions are allowed. Because the list starts at 0, comparing with the last cue also
    // refuses negative positions.
    if (position < cues.back() || position > segment.m_sampleCount - 1) return false;
    cues.push_back(position);
    return true;
}

bool NativeContainerParser::AddState(int index, const unsigned char* bytes, int size) {
    Record record(bytes, size);
    char name[kStateNameBytes];
    record.Bytes(4, name, kStateNameBytes);
    // ZunString(name) reads up to the first zero, so without one it would run past the array.
    if (std::memchr(name, 0, sizeof name) == nullptr) return false;
    // This is a playlist index; it is checked in CheckTables because the playlists may follow
    // later.
    m_container.m_states[static_cast<size_t>(index)] = record.I32(0);
    m_container.m_stateNames[ZunString(name)] = index;
    return true;
}

bool NativeContainerParser::AddTransition(const unsigned char* bytes, int size) {
    Record record(bytes, size);
    int32_t from = record.I32(0);
    if (from < 0 || from >= static_cast<int32_t>(m_container.m_transitions.size())) return false;
    TransitionParams params;
    // A record too short to name a rule gets -1, and CheckTables lets negative values pass as no
    // rule.
    params.m_rule = record.I32(8, -1);
    params.m_reset = record.I32(12, 0);
    m_container.m_transitions[static_cast<size_t>(from)].push_back(params);
    return true;
}

bool NativeContainerParser::AddRule(const unsigned char* bytes, int size) {
    Record record(bytes, size);
    TransitionRule rule;
    rule.m_type = record.I32(0);
    rule.m_syncMode = record.I32(4);
    rule.m_entryFlag = record.I32(8);
    rule.m_endMode = record.I32(12);
    rule.m_fadeInLength = record.F32(16);
    rule.m_fadeInEnd = record.F32(20);
    rule.m_fadeOutLength = record.F32(24);
    rule.m_fadeOutDelay = record.F32(28);
    m_container.m_rules.push_back(rule);
    return true;
}

bool NativeContainerParser::AddPlaylist(int index, const unsigned char* bytes, int size) {
    Record record(bytes, size);
    PlaylistInfos infos;
    infos.m_mode = record.I32(0, 0);
    // A record without a loop count plays once, whereas a stored 0 is kept and makes
    // NativePlaylist yield nothing.
    infos.m_loopCount = record.I32(4, 1);
    return m_container.m_playlists.AddPlaylist(index, infos);
}

bool NativeContainerParser::AddGroup(const unsigned char* bytes, int size) {
    Record record(bytes, size);
    GroupInfos infos;
    infos.m_playlist = record.I32(0);
    infos.m_selectMode = record.I32(8);
    infos.m_noRepeatCount = record.I32(12);
    infos.m_loopCount = record.I32(16);
    infos.m_playCount = record.I32(20);
    return m_container.m_playlists.AddGroup(infos);
}

// The segment index is left for CheckTables, since segments may come later. The group index is
// different: NativePlaylist::AddPlaylistElement refuses a group that has not been added yet.
bool NativeContainerParser::AddGroupElement(const unsigned char* bytes, int size) {
    Record record(bytes, size);
    PlaylistElementInfos infos;
    infos.m_playlist = record.I32(0);
    infos.m_element = record.I32(4);
    infos.m_group = record.I32(8);
    infos.m_segment = record.I32(12);
    infos.m_entryFlag = record.I32(16);
    infos.m_playToEnd = record.I32(20);
    infos.m_loopCount = record.I32(24);
    infos.m_weight = record.I32(28);
    return m_container.m_playlists.AddPlaylistElement(infos);
}

bool NativeContainerParser::CheckTables() const {
    const NativeContainer& c = m_container;
    const NativeAudioFormat& format = c.m_chunks.m_format;
    if (format.m_channels < 1 || format.m_blockAlign < 1) return false;
    // Playback starts with state 0.
    if (c.m_states.empty()) return false;
    int playlists = c.m_playlists.GetNbPlaylists();
    for (int32_t playlist : c.m_states) {
        // A playlist slot may be empty, but no state may point to one; the element check below
        // just skips such slots.
        if (playlist < 0 || playlist >= playlists || !c.m_playlists.GetPlaylist(playlist)) return false;
    }
    int rules = static_cast<int>(c.m_rules.size());
    for (const TransitionRow& row : c.m_transitions) {
        for (const TransitionParams& params : row) {
            if (params.m_rule >= rules) return false;
        }
    }
    int segments = static_cast<int>(c.m_segments.size());
    for (int p = 0; p < playlists; ++p) {
        const NativePlaylist* playlist = c.m_playlists.GetPlaylist(p);
        if (!playlist) continue;
        for (const PlaylistElement& element : playlist->GetElements()) {
            if (element.m_segment < 0 || element.m_segment >= segments) return false;
        }
    }
    return true;
}

// Brings each list to at least four entries: the leading 0, two cues and the last sample. For 1000
// samples, no explicit cue gives 0, 0, 999, 999; a cue at 100 gives 0, 100, 999, 999; cues at 100
// and 800 give 0, 100, 800, 999.
void NativeContainerParser::SetImplicitSegmentCues() {
    for (size_t i = 0; i < m_container.m_segments.size(); ++i) {
        CueList& cues = m_container.m_cues[i];
        int32_t last = m_container.m_segments[i].m_sampleCount - 1;
        // Counted before anything is appended, because both tests below refer to the cues from the
        // file.
        size_t explicitCues = cues.size() - 1;
        if (explicitCues == 0) cues.push_back(0);
        if (explicitCues <= 1) cues.push_back(last);
        cues.push_back(last);
    }
}

}  // namespace zun
