// The patch half of the binary patches: rebuild the new file from the old one and the
// three blocks of a patch.

#include "Classes/BinaryPatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "Classes/Bzip2Stream.h"
#include "Classes/PatchFiles.h"
#include "Classes/PatchFormat.h"

namespace {

const char kCorrupt[] = "Corrupt patch";
// The new file grows as its bytes arrive, by at least this much at a time.
constexpr size_t kGrowthStep = 1 << 20;
// What is reserved up front, however large the header says the new file is.
constexpr size_t kInitialReserve = 16 << 20;

class PatchApplier {
public:
    PatchApplier(const uint8_t* old, size_t oldSize, int64_t newSize, std::vector<uint8_t>& out)
        : m_old(old), m_oldSize(static_cast<int64_t>(oldSize)), m_newSize(newSize), m_out(out) {}

    bool openStreams(const uint8_t* patch, size_t patchSize, const binarypatch::PatchHeader& header,
                     std::string& failure) {
        const uint8_t* control = patch + patchformat::kHeaderSize;
        const uint8_t* diff = control + header.controlLength;
        const uint8_t* extra = diff + header.diffLength;
        const uint8_t* end = patch + patchSize;
        int rc = m_control.open(control, static_cast<size_t>(header.controlLength));
        if (rc == BZ_OK) rc = m_diff.open(diff, static_cast<size_t>(header.diffLength));
        if (rc == BZ_OK) rc = m_extra.open(extra, static_cast<size_t>(end - extra));
        if (rc != BZ_OK) failure = "BZ2_bzReadOpen, bz2err = " + std::to_string(rc);
        return rc == BZ_OK;
    }

    // False when the patch is corrupt.
    bool run() {
        m_out.clear();
        m_out.reserve(static_cast<size_t>(std::min<int64_t>(m_newSize, kInitialReserve)));
        int64_t newPos = 0, oldPos = 0;
        // bsdiff writes a triple that adds and copies nothing only to jump to a new match
        // (the first triple of a file that starts with a match, for one), and the triples
        // around it write bytes. A control block of nothing but such triples would keep
        // this loop going without end, so they may not outnumber the others.
        int64_t writingTriples = 0, emptyTriples = 0;
        while (newPos < m_newSize) {
            int64_t triple[3];
            for (int64_t& value : triple) {
                uint8_t bytes[patchformat::kNumberSize];
                if (m_control.read(bytes, sizeof bytes) != sizeof bytes) return false;
                value = patchformat::readNumber(bytes);
            }
            int64_t add = triple[0], copy = triple[1], seek = triple[2];
            if (add < 0 || copy < 0 || add > m_newSize - newPos) return false;
            if (add == 0 && copy == 0) {
                if (++emptyTriples > writingTriples + 1) return false;
            } else {
                ++writingTriples;
            }
            if (!readBytes(m_diff, add)) return false;
            addOld(newPos, oldPos, add);
            newPos += add;
            if (__builtin_add_overflow(oldPos, add, &oldPos)) return false;
            if (copy > m_newSize - newPos) return false;
            if (!readBytes(m_extra, copy)) return false;
            newPos += copy;
            if (__builtin_add_overflow(oldPos, seek, &oldPos)) return false;
        }
        return true;
    }

private:
    // Appends count bytes of the stream to the new file.
    bool readBytes(bzip2::Reader& stream, int64_t count) {
        size_t left = static_cast<size_t>(count);
        while (left > 0) {
            size_t done = m_out.size();
            size_t part = std::min(left, std::max(kGrowthStep, done));
            m_out.resize(done + part);
            size_t got = stream.read(m_out.data() + done, part);
            if (got != part) return false;
            left -= part;
        }
        return true;
    }

    // Adds the old bytes at oldPos to the count new bytes at newPos, where they lie in
    // the old file; the others keep the difference byte unchanged. oldPos may lie far
    // outside the old file, so the overlap is worked out without overflowing.
    void addOld(int64_t newPos, int64_t oldPos, int64_t count) {
        if (oldPos >= m_oldSize) return;
        int64_t end;
        if (__builtin_add_overflow(oldPos, count, &end)) end = INT64_MAX;
        if (end <= 0) return;
        int64_t first = oldPos < 0 ? -oldPos : 0;
        int64_t last = std::min(end, m_oldSize) - oldPos;
        uint8_t* target = m_out.data() + newPos;
        for (int64_t i = first; i < last; ++i) target[i] = static_cast<uint8_t>(target[i] + m_old[oldPos + i]);
    }

    const uint8_t* m_old;
    int64_t m_oldSize;
    int64_t m_newSize;
    std::vector<uint8_t>& m_out;
    bzip2::Reader m_control, m_diff, m_extra;
};

bool runPatch(int argc, const char* argv[], std::string& message) {
    if (argc != 4) {
        message = "usage: bspatch oldfile newfile patchfile";
        return false;
    }
    std::vector<uint8_t> patch, oldData, newData;
    int error = 0;
    bool opened = false;
    if (!patchfiles::readAll(argv[3], patch, error, &opened)) {
        message = patchfiles::systemMessage((opened ? "fread(" : "fopen(") + std::string(argv[3]) + ")", error);
        return false;
    }
    binarypatch::PatchHeader header;
    if (!binarypatch::readPatchHeader(patch.data(), patch.size(), header)) {
        message = kCorrupt;
        return false;
    }
    if (!patchfiles::readAll(argv[1], oldData, error)) {
        message = patchfiles::systemMessage(argv[1], error);
        return false;
    }
    if (!binarypatch::applyPatch(patch.data(), patch.size(), header, oldData.data(), oldData.size(), newData,
                                 message))
        return false;
    patchfiles::WriteStep step;
    if (!patchfiles::writeReplacing(argv[2], newData.data(), newData.size(), step, error)) {
        message = patchfiles::systemMessage(argv[2], error);
        return false;
    }
    return true;
}

}  // namespace

namespace binarypatch {

bool readPatchHeader(const uint8_t* patch, size_t size, PatchHeader& header) {
    if (size < patchformat::kHeaderSize || std::memcmp(patch, patchformat::kMagic, 8) != 0) return false;
    header.controlLength = patchformat::readNumber(patch + 8);
    header.diffLength = patchformat::readNumber(patch + 16);
    header.newSize = patchformat::readNumber(patch + 24);
    if (header.controlLength < 0 || header.diffLength < 0 || header.newSize < 0) return false;
    if (header.newSize > patchformat::kMaxSize) return false;
    int64_t blocks = static_cast<int64_t>(size - patchformat::kHeaderSize);
    return header.controlLength <= blocks && header.diffLength <= blocks - header.controlLength;
}

bool applyPatch(const uint8_t* patch, size_t patchSize, const PatchHeader& header, const uint8_t* oldData,
                size_t oldSize, std::vector<uint8_t>& newData, std::string& failure) {
    static const uint8_t kNoBytes[1] = {0};
    PatchApplier applier(oldData ? oldData : kNoBytes, oldSize, header.newSize, newData);
    if (!applier.openStreams(patch, patchSize, header, failure)) return false;
    bool ok = false;
    try {
        ok = applier.run();
    } catch (const std::bad_alloc&) {
        // A header that declares more than the process can hold.
    }
    if (!ok) {
        newData.clear();
        failure = kCorrupt;
    }
    return ok;
}

}  // namespace binarypatch

int bspatch(int argc, const char* argv[], std::string* failure) {
    std::string message;
    bool ok = false;
    try {
        ok = runPatch(argc, argv, message);
    } catch (const std::bad_alloc&) {
        message = std::strerror(ENOMEM);
    }
    return patchfiles::finish(ok, message, failure);
}
