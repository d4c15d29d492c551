// The diff half of the binary patches: match the new file against a suffix array of the
// old one, keep approximate matches as byte-wise differences and the rest as extra
// bytes, and store the three blocks as bzip2 streams.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "Classes/BinaryPatch.h"
#include "Classes/Bzip2Stream.h"
#include "Classes/PatchFiles.h"
#include "Classes/PatchFormat.h"
#include "Classes/SuffixSort.h"

namespace {

// Length of the common prefix of a and b.
int64_t matchLength(const uint8_t* a, int64_t aSize, const uint8_t* b, int64_t bSize) {
    int64_t limit = std::min(aSize, bSize);
    int64_t i = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Compares eight bytes at a time; memcpy allows any alignment. In x ^ y the lowest set bit
    // lies in the first differing byte, so if the third byte differs, the bit number is 16 to 23
    // and dividing by 8 gives 2. The x != y test is needed because counting the zeros of 0 is
    // undefined.
    for (; i + 8 <= limit; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + __builtin_ctzll(x ^ y) / 8;
    }
#endif
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}

// Longest matches of new data in the old file, by binary search over its suffix array.
class MatchFinder {
public:
    MatchFinder(const uint8_t* old, int64_t oldSize, const int32_t* suffixes)
        : m_old(old), m_oldSize(oldSize), m_suffixes(suffixes) {}

    // Length of the longest match of target in the old file; its old position in pos.
    int64_t find(const uint8_t* target, int64_t targetSize, int64_t& pos) const {
        // oldSize is a valid index, since the array has one entry more than the old file has
        // bytes, for the empty suffix. With an empty old file both bounds are 0, the loop is
        // skipped and the match has length 0.
        int64_t low = 0, high = m_oldSize;
        while (high - low >= 2) {
            int64_t middle = low + (high - low) / 2;
            int64_t start = m_suffixes[middle];
            // Limits the comparison to the shorter of the suffix and the target, so neither buffer
            // is read past its end. Equality over that length moves high down.
            size_t common = static_cast<size_t>(std::min(m_oldSize - start, targetSize));
            if (std::memcmp(m_old + start, target, common) < 0) {
                low = middle;
            } else {
                high = middle;
            }
        }
        int64_t lowStart = m_suffixes[low], highStart = m_suffixes[high];
        int64_t lowLength = matchLength(m_old + lowStart, m_oldSize - lowStart, target, targetSize);
        int64_t highLength = matchLength(m_old + highStart, m_oldSize - highStart, target, targetSize);
        // The search ends on two neighbouring suffixes, and the longer match of the two wins; on a
        // tie the upper one does.
        if (lowLength > highLength) {
            pos = lowStart;
            return lowLength;
        }
        pos = highStart;
        return highLength;
    }

private:
    const uint8_t* m_old;
    int64_t m_oldSize;
    const int32_t* m_suffixes;
};

// The three blocks of a patch before compression.
struct PatchBlocks {
    std::vector<uint8_t> control;
    std::vector<uint8_t> diff;
    std::vector<uint8_t> extra;
};

// Walks the new file once, looking for places where a different alignment with the old file pays
// off. Between two such places it emits one control triple: bytes to store as differences, bytes
// to store as extra, and how far to move in the old file. The diff and extra blocks grow in the
// same order, and an empty new file leaves all three blocks empty.
class DiffScanner {
public:
    DiffScanner(const uint8_t* old, int64_t oldSize, const uint8_t* target, int64_t newSize, const int32_t* suffixes)
        : m_old(old), m_oldSize(oldSize), m_new(target), m_newSize(newSize), m_matches(old, oldSize, suffixes) {}

    void run(PatchBlocks& blocks) {
        blocks.diff.reserve(static_cast<size_t>(m_newSize) + 1);
        blocks.extra.reserve(static_cast<size_t>(m_newSize) + 1);
        int64_t scan = 0, length = 0, pos = 0;
        int64_t lastScan = 0, lastPos = 0, lastOffset = 0;
        while (scan < m_newSize) {
            // Counts how many bytes of the current match the previous alignment, lastOffset, would
            // also get right.
            int64_t oldScore = 0;
            // Steps over the match found in the last round; length is 0 in the first.
            scan += length;
            for (int64_t counted = scan; scan < m_newSize; ++scan) {
                length = m_matches.find(m_new + scan, m_newSize - scan, pos);
                // counted only moves forward, so each new byte is scored once although successive
                // matches overlap.
                for (; counted < scan + length; ++counted)
                    if (equalAtOffset(counted, lastOffset)) ++oldScore;
                // Stops when the old alignment explains the whole match, or when the new one is
                // better by more than 8 bytes. For a length of 20, an oldScore of 11 stops the
                // scan and 12 does not, which keeps small gains from costing a triple.
                if ((length == oldScore && length != 0) || length > oldScore + 8) break;
                // Byte scan is about to leave the window, so its point is taken back.
                if (equalAtOffset(scan, lastOffset)) --oldScore;
            }
            // Nothing is gained over the old alignment, so no triple is written and the next round
            // skips the match. At the end of the file the triple must still be written, or the
            // tail would be lost.
            if (length == oldScore && scan != m_newSize) continue;

            int64_t forward = extendForward(lastScan, lastPos, scan);
            // At the end of the new file no match starts at scan, so there is nothing to extend
            // backwards from.
            int64_t backward = scan < m_newSize ? extendBackward(lastScan, scan, pos) : 0;
            if (lastScan + forward > scan - backward) splitOverlap(lastScan, lastPos, scan, pos, forward, backward);

            // Differences wrap modulo 256: new 5 minus old 250 is stored as 11, and 250 + 11 wraps
            // to 5 again. Where the files agree the byte is 0, so near matches leave long runs
            // that compress well.
            for (int64_t i = 0; i < forward; ++i)
                blocks.diff.push_back(static_cast<uint8_t>(m_new[lastScan + i] - m_old[lastPos + i]));
            blocks.extra.insert(blocks.extra.end(), m_new + lastScan + forward, m_new + scan - backward);
            // The third number goes from the end of this forward run to the start of the next one
            // in the old file, and is negative when the next match lies further back.
            appendTriple(blocks.control, forward, (scan - backward) - (lastScan + forward),
                         (pos - backward) - (lastPos + forward));

            // The bytes of the backward extension are not written here; they open the next round's
            // forward run, which starts at this point.
            lastScan = scan - backward;
            lastPos = pos - backward;
            lastOffset = pos - scan;
        }
    }

private:
    // New byte i equals the old byte at i + offset (inside the old file).
    bool equalAtOffset(int64_t i, int64_t offset) const {
        int64_t o = i + offset;
        return o >= 0 && o < m_oldSize && m_old[o] == m_new[i];
    }

    // The length i from (lastScan, lastPos) that maximises 2 x (equal bytes) - i.
    int64_t extendForward(int64_t lastScan, int64_t lastPos, int64_t scan) const {
        int64_t equal = 0, bestScore = 0, best = 0;
        for (int64_t i = 0; lastScan + i < scan && lastPos + i < m_oldSize;) {
            if (m_old[lastPos + i] == m_new[lastScan + i]) ++equal;
            ++i;
            // Each equal byte adds 1 and each unequal one takes 1 away, so a mismatch is accepted
            // once later matches outweigh it. Equal, equal, unequal, equal scores 1, 2, 1, 2 and
            // stays at length 2, since a tie keeps the shorter run; one more equal byte scores 3
            // and takes it to 5.
            if (equal * 2 - i > bestScore * 2 - best) {
                bestScore = equal;
                best = i;
            }
        }
        return best;
    }

    // The same going back from (scan, pos), no further than lastScan.
    int64_t extendBackward(int64_t lastScan, int64_t scan, int64_t pos) const {
        int64_t equal = 0, bestScore = 0, best = 0;
        // Both bounds are needed: the first keeps clear of new bytes before lastScan, the second
        // stops at the start of the old file.
        for (int64_t i = 1; scan >= lastScan + i && pos >= i; ++i) {
            if (m_old[pos - i] == m_new[scan - i]) ++equal;
            if (equal * 2 - i > bestScore * 2 - best) {
                bestScore = equal;
                best = i;
            }
        }
        return best;
    }

    // Where both extensions cover the same new bytes, cut at the point where the forward
    // match gains most over the backward one.
    void splitOverlap(int64_t lastScan, int64_t lastPos, int64_t scan, int64_t pos, int64_t& forward,
                      int64_t& backward) const {
        int64_t overlap = (lastScan + forward) - (scan - backward);
        int64_t score = 0, bestScore = 0, cut = 0;
        for (int64_t i = 0; i < overlap; ++i) {
            if (m_new[lastScan + forward - overlap + i] == m_old[lastPos + forward - overlap + i]) ++score;
            if (m_new[scan - backward + i] == m_old[pos - backward + i]) --score;
            if (score > bestScore) {
                bestScore = score;
                cut = i + 1;
            }
        }
        // Makes the two runs meet. With lastScan 0, forward 10, scan 12 and backward 5, new bytes
        // 7 to 9 are shared and overlap is 3; a cut of 1 gives forward 8 and backward 4, both
        // ending at byte 8. A cut of 0 leaves the whole overlap to the backward run.
        forward += cut - overlap;
        backward -= cut;
    }

    static void appendTriple(std::vector<uint8_t>& control, int64_t x, int64_t y, int64_t z) {
        uint8_t bytes[3 * patchformat::kNumberSize];
        patchformat::writeNumber(x, bytes);
        patchformat::writeNumber(y, bytes + patchformat::kNumberSize);
        patchformat::writeNumber(z, bytes + 2 * patchformat::kNumberSize);
        control.insert(control.end(), bytes, bytes + sizeof bytes);
    }

    const uint8_t* m_old;
    int64_t m_oldSize;
    const uint8_t* m_new;
    int64_t m_newSize;
    MatchFinder m_matches;
};

const uint8_t kNoBytes[1] = {0};

bool runDiff(int argc, const char* argv[], std::string& message) {
    if (argc != 4) {
        message = "usage: bsdiff oldfile newfile patchfile";
        return false;
    }
    std::vector<uint8_t> oldData, newData, patch;
    int error = 0;
    if (!patchfiles::readAll(argv[1], oldData, error)) {
        message = patchfiles::systemMessage(argv[1], error);
        return false;
    }
    if (!patchfiles::readAll(argv[2], newData, error)) {
        message = patchfiles::systemMessage(argv[2], error);
        return false;
    }
    if (!binarypatch::makePatch(oldData.data(), oldData.size(), newData.data(), newData.size(), patch, message))
        return false;
    patchfiles::WriteStep step;
    // step tells which stage of the write failed, so the message can name it.
    if (!patchfiles::writeReplacing(argv[3], patch.data(), patch.size(), step, error)) {
        const char* format = step == patchfiles::WriteStep::Write   ? "fwrite(%s)"
                             : step == patchfiles::WriteStep::Close ? "fclose(%s)"
                                                                    : "%s";
        std::string what(format);
        // Puts the path in by text replacement, so a percent sign in it is never read as a format.
        what.replace(what.find("%s"), 2, argv[3]);
        message = patchfiles::systemMessage(what, error);
        return false;
    }
    return true;
}

}  // namespace

namespace binarypatch {

bool makePatch(const uint8_t* oldData, size_t oldSize, const uint8_t* newData, size_t newSize,
               std::vector<uint8_t>& patch, std::string& failure) {
    // An empty vector may hand over a null pointer; one dummy byte gives the scanner a valid
    // address to compute with.
    if (!oldData) oldData = kNoBytes;
    if (!newData) newData = kNoBytes;
    PatchBlocks blocks;
    {
        std::vector<int32_t> suffixes(oldSize + 1), ranks(oldSize + 1);
        sortSuffixes(oldData, static_cast<int32_t>(oldSize), suffixes.data(), ranks.data());
        // Assigning a new vector really gives the memory back, where clear() would keep it. Each
        // array takes four bytes per old byte, and the ranks aren't needed for the scan.
        ranks = std::vector<int32_t>();
        DiffScanner scanner(oldData, static_cast<int64_t>(oldSize), newData, static_cast<int64_t>(newSize),
                            suffixes.data());
        scanner.run(blocks);
    }

    // The header's place is held with zeros, because the compressed lengths it records are known
    // only after each block has been appended.
    patch.assign(patchformat::kHeaderSize, 0);
    if (!bzip2::compress(blocks.control.data(), blocks.control.size(), patch, failure)) return false;
    size_t controlLength = patch.size() - patchformat::kHeaderSize;
    if (!bzip2::compress(blocks.diff.data(), blocks.diff.size(), patch, failure)) return false;
    size_t diffLength = patch.size() - patchformat::kHeaderSize - controlLength;
    if (!bzip2::compress(blocks.extra.data(), blocks.extra.size(), patch, failure)) return false;

    std::memcpy(patch.data(), patchformat::kMagic, 8);
    patchformat::writeNumber(static_cast<int64_t>(controlLength), patch.data() + 8);
    // Only the first two compressed lengths are stored; the extra block is whatever follows them.
    patchformat::writeNumber(static_cast<int64_t>(diffLength), patch.data() + 16);
    patchformat::writeNumber(static_cast<int64_t>(newSize), patch.data() + 24);
    return true;
}

}  // namespace binarypatch

int bsdiff(int argc, const char* argv[], std::string* failure) {
    std::string message;
    bool ok = false;
    // Running out of memory becomes an ordinary failure message, so patchfiles::finish reports it
    // the same way as a file error.
    try {
        ok = runDiff(argc, argv, message);
    } catch (const std::bad_alloc&) {
        message = std::strerror(ENOMEM);
    }
    return patchfiles::finish(ok, message, failure);
}
