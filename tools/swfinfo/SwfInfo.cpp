/*
 * Reads a SWF header and walks the list of tags, noting code, length and offset without
 * interpreting the bodies. The path overload opens the file and passes it to the other one, which
 * checks the first 8 bytes raw, sets a stream over the file or over an inflater, and lets readTags
 * do the walk. Whatever does not fit becomes a line in the summary's problems, and the summary is
 * returned with what was read up to that point. While this runs, ProblemLog sends the player's own
 * error lines to the same list.
 */
#include "tools/swfinfo/SwfInfo.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "swf/runtime/BufferedFile.h"
#include "swf/runtime/File.h"
#include "swf/core/Log.h"
#include "swf/core/Stream.h"
#include "swf/core/ZlibAdapter.h"
#include "tools/swfinfo/LocalPath.h"
#include "tools/swfinfo/Text.h"

namespace swfinfo {

namespace {

constexpr int kHeaderLength = 8;

// Collects the player log's error lines as problems while a file is read.
class ProblemLog {
public:
    explicit ProblemLog(Summary* summary) : m_summary(summary) { swf::setLogSink(&ProblemLog::sink, this); }
    // Clears the sink instead of restoring an earlier one, so two of these must not overlap: the
    // end of one would silence the other.
    ~ProblemLog() { swf::setLogSink(nullptr, nullptr); }

private:
    static void sink(bool error, const char* text, void* user) {
        if (!error) return;
        static_cast<ProblemLog*>(user)->m_summary->problems.push_back(withoutLineEnd(text));
    }

    Summary* m_summary;
};

struct FileDeleter {
    void operator()(swf::File* file) const { delete file; }
};
using FilePtr = std::unique_ptr<swf::File, FileDeleter>;

std::string printableSignature(const uint8_t* bytes, int count) {
    std::string text;
    // Looks at no more than the three signature bytes, fewer when the file is shorter. Bytes 46 57
    // 53 (hex) give "FWS"; a zero byte is shown as "\x00".
    for (int i = 0; i < count && i < 3; ++i) {
        const char c = static_cast<char>(bytes[i]);
        text += (c >= 0x20 && c < 0x7F) ? std::string(1, c) : format("\\x%02x", bytes[i]);
    }
    return text;
}

// Stops at the End tag, at end, when the data runs out, or when a tag makes no progress. end is a
// stream position, while the offsets put in the summary have offsetBias added.
void readTags(swf::Stream& stream, int end, int offsetBias, Summary& summary) {
    bool sawEnd = false;
    while (stream.getPosition() < end) {
        const int start = stream.getPosition();
        const int code = stream.openTag();
        const int bodyStart = stream.getPosition();
        TagEntry tag;
        tag.code = code;
        tag.length = stream.getTagLength();
        tag.offset = start + offsetBias;
        tag.headerLength = bodyStart - start;
        // Added before the checks below, so a tag that is cut short still appears in the list.
        summary.tags.push_back(tag);
        stream.closeTag();

        if (stream.readPastEnd()) {
            summary.problems.push_back(format("the data ends inside the tag at offset %d", tag.offset));
            return;
        }
        if (code == 0) {
            sawEnd = true;
            const int position = stream.getPosition();
            if (position != end)
                summary.problems.push_back(format("End tag at offset %d, but the body ends at offset %d",
                                                  tag.offset, end + offsetBias));
            break;
        }
        // Without this check a tag that leaves the position where it was, or moves it back, would
        // keep the loop running for ever.
        if (stream.getPosition() <= start) {
            summary.problems.push_back(format("the tag at offset %d does not move forward", tag.offset));
            return;
        }
    }
    if (!sawEnd) summary.problems.push_back("no End tag before the end of the body");
}

}  // namespace

Summary readSummary(swf::File* file) {
    Summary summary;
    // Declared after summary, because the sink writes into it until the log object is destroyed.
    ProblemLog log(&summary);

    // The movie need not begin at position 0 of the file, so this start is taken into account for
    // uncompressed movies below.
    const int start = file->tell();
    uint8_t header[kHeaderLength];
    const int got = file->read(header, kHeaderLength);
    summary.signature = printableSignature(header, got > 0 ? got : 0);
    if (got < kHeaderLength) {
        summary.problems.push_back(format("the file has %d bytes, too short for a SWF header", got > 0 ? got : 0));
        return summary;
    }
    summary.version = header[3];
    // Little-endian: bytes 10 27 00 00 (hex) make 0x2710, a length of 10000.
    summary.fileLength = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                         uint32_t(header[7]) << 24;

    const bool compressed = std::memcmp(header, "CWS", 3) == 0;
    if (std::memcmp(header, "ZWS", 3) == 0) {
        summary.problems.push_back("LZMA-compressed movies (\"ZWS\") are not supported");
        return summary;
    }
    if (!compressed && std::memcmp(header, "FWS", 3) != 0) {
        summary.problems.push_back("not a SWF file: it does not start with \"FWS\" or \"CWS\"");
        return summary;
    }
    // The declared length includes the 8 header bytes. A smaller value would make the end of a
    // compressed body negative.
    if (summary.fileLength < unsigned(kHeaderLength)) {
        summary.problems.push_back(format("the header's file length %u is shorter than the header itself",
                                          summary.fileLength));
        return summary;
    }
    // Positions are kept as int from here on, so the length has to fit in one.
    if (summary.fileLength > 0x7FFFFFFFu) {
        summary.problems.push_back(format("the header's file length %u is out of range", summary.fileLength));
        return summary;
    }

    // Stream positions: absolute file positions for "FWS", inflated-body positions (8
    // bytes into the file) for "CWS". Offsets are reported in the uncompressed file.
    int end;
    // Added to a stream position to get the reported offset. For "FWS" starting at 100 it is -100,
    // so position 121 becomes 21; for "CWS" starting at 0 it is 8, so position 13 also becomes 21.
    int offsetBias;
    int dataEnd;
    FilePtr inflater;
    if (compressed) {
        // The file stands just behind the 8 header bytes here, where the compressed data begins.
        inflater.reset(swf::zlib_adapter::make_inflater(file));
        end = static_cast<int>(summary.fileLength) - kHeaderLength;
        offsetBias = kHeaderLength - start;
        dataEnd = end;
    } else {
        file->seekToEnd();
        const int fileEnd = file->tell();
        // Finding the file size moved the position to the end; the stream has to start right after
        // the header.
        file->seek(start + kHeaderLength);
        end = start + static_cast<int>(summary.fileLength);
        offsetBias = -start;
        dataEnd = end;
        if (fileEnd < end) {
            summary.problems.push_back(format("the header says %u bytes, but the file holds %d",
                                              summary.fileLength, fileEnd - start));
            // The walk ends where the data does: with 1000 bytes declared and 900 present,
            // starting at 0, dataEnd is 900.
            dataEnd = fileEnd;
        } else if (fileEnd > end) {
            summary.problems.push_back(format("the file holds %d bytes past the %u the header declares",
                                              fileEnd - end, summary.fileLength));
        }
    }
    // Declared after inflater and so destroyed before it, which keeps the file it reads from alive
    // for as long as it exists.
    FilePtr body(swf::getBufferedFile(compressed ? inflater.get() : file));

    swf::Stream stream(body.get(), compressed);
    stream.setDataEnd(dataEnd);
    summary.frameRect.read(&stream);
    // The rate is 8.8 fixed point: 0x0C80 is 3200, and 3200 / 256 gives 12.5 frames per second.
    summary.frameRate = static_cast<float>(stream.readU16()) / 256.0f;
    summary.frameCount = stream.readU16();
    summary.firstTagOffset = stream.getPosition() + offsetBias;
    if (stream.readPastEnd()) {
        summary.problems.push_back("the data ends inside the movie header");
        return summary;
    }
    summary.headerRead = true;

    readTags(stream, dataEnd, offsetBias, summary);

    // The real length of a compressed body is known only once it is inflated to its end, so it is
    // compared after the walk. This is left out when the stream already ran past its data, as
    // readTags has reported that.
    if (compressed && !stream.readPastEnd()) {
        const int inflated = inflater->seekToEnd();
        // Both numbers leave out the header, and the message adds it back: with 1000 declared, end
        // is 992, and a body of 900 bytes is reported as 908.
        if (inflated < end)
            summary.problems.push_back(format("the compressed body holds %d bytes, but the header says %u",
                                              inflated + kHeaderLength, summary.fileLength));
        else if (inflated > end)
            summary.problems.push_back(format("the compressed body holds %d bytes past the %u the header declares",
                                              inflated - end, summary.fileLength));
    }
    return summary;
}

Summary readSummary(const char* path) {
    swf::File file(fromCurrentFolder(path).c_str(), "rb");
    // A file that cannot be opened gives a summary with one problem and default values elsewhere,
    // so callers can print it like any other.
    if (file.getError()) {
        Summary summary;
        summary.problems.push_back(format("cannot open '%s'", path));
        return summary;
    }
    return readSummary(&file);
}

void printSummary(const Summary& s, std::FILE* out) {
    std::fprintf(out, "signature    %s%s\n", s.signature.c_str(),
                 s.signature == "CWS" ? " (zlib-compressed)" : s.signature == "FWS" ? " (uncompressed)" : "");
    std::fprintf(out, "version      %d\n", s.version);
    std::fprintf(out, "file length  %u\n", s.fileLength);
    // Without a complete movie header these fields would be defaults or partial values, so they
    // are left out; the problems are printed either way.
    if (s.headerRead) {
        const swf::Rect& r = s.frameRect;
        std::fprintf(out, "frame rect   x %g .. %g, y %g .. %g px (%g x %g)\n", double(r.m_x_min), double(r.m_x_max),
                     double(r.m_y_min), double(r.m_y_max), double(r.width()), double(r.height()));
        std::fprintf(out, "frame rate   %g\n", double(s.frameRate));
        std::fprintf(out, "frame count  %d\n", s.frameCount);
        std::fprintf(out, "tags         %zu\n", s.tags.size());
        std::fprintf(out, "%10s %6s %10s\n", "offset", "code", "length");
        for (const TagEntry& tag : s.tags) std::fprintf(out, "%10d %6d %10d\n", tag.offset, tag.code, tag.length);
    }
    if (s.problems.empty()) {
        std::fprintf(out, "problems     none\n");
        return;
    }
    std::fprintf(out, "problems     %zu\n", s.problems.size());
    for (const std::string& problem : s.problems) std::fprintf(out, "  %s\n", problem.c_str());
}

}  // namespace swfinfo
