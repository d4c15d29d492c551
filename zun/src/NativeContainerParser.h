#pragma once
// Reads an interactive-music container into its tables. The file is outside input: every
// size, count, offset and index is checked, and a file that fails any check leaves the
// container empty (it still needs parsing).
//
// Layout: "ZunN", header size H (at least 16), 12 bytes, data offset D, the rest of the
// header; then the chunk area from 8 + H to D - 8, and the audio data from D on. Each chunk
// is a tag, a payload size S and S bytes. Counted chunks hold a record count N and N
// records of (S - 4) / N bytes and end after the last record; "Afmt" and unknown tags are
// skipped by their size, and "Msae" ends after its coefficient pairs.

#include <cstdint>

namespace zun {

class NativeContainer;
class StreamCursorInterface;

class NativeContainerParser {
public:
    NativeContainerParser(StreamCursorInterface* stream, NativeContainer& container)
        : m_stream(stream), m_container(container) {}

    // True when the whole file was valid; the container is then filled and parsed.
    bool Parse();

private:
    // The counted chunks.
    enum RecordKind {
        RECORD_NONE,
        RECORD_SEGMENT,
        RECORD_CUE,
        RECORD_STATE,
        RECORD_TRANSITION,
        RECORD_RULE,
        RECORD_PLAYLIST,
        RECORD_GROUP,
        RECORD_GROUP_ELEMENT,
    };

    static RecordKind KindOf(const char* tag);
    bool ReadHeader();
    bool WalkChunks(const unsigned char* area, int64_t size);
    // The chunk at area[0], with `left` bytes to the end of the area: its length
    // (header included), or -1 when it is invalid.
    int64_t ReadChunk(const unsigned char* area, int64_t left);
    int64_t ReadExtension(const unsigned char* chunk, int64_t left);
    // Makes the table a chunk fills, or checks the one it indexes into is there.
    bool CreateTable(RecordKind kind, int count);
    bool ReadRecords(RecordKind kind, const unsigned char* records, int count, int recordSize);
    // One record of each counted kind; false when it is invalid.
    bool AddSegment(const unsigned char* record, int size);
    bool AddCue(const unsigned char* record, int size);
    bool AddState(int index, const unsigned char* record, int size);
    bool AddTransition(const unsigned char* record, int size);
    bool AddRule(const unsigned char* record, int size);
    bool AddPlaylist(int index, const unsigned char* record, int size);
    bool AddGroup(const unsigned char* record, int size);
    bool AddGroupElement(const unsigned char* record, int size);
    // Checks that span chunks: the format, and the indices records give into tables that
    // may come later in the file.
    bool CheckTables() const;
    void SetImplicitSegmentCues();

    StreamCursorInterface* m_stream;
    NativeContainer& m_container;
    // Bytes of audio data behind the data offset.
    int64_t m_dataBytes = 0;
    bool m_haveSegments = false;
    bool m_haveStates = false;
    bool m_haveRules = false;
    bool m_havePlaylists = false;
};

}  // namespace zun
