// Stream cursors over a 10-byte file and a 10-byte buffer, and memory-stream ownership.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "zun/src/StreamCFile.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunAlloc.h"

namespace {

// Each value is its position plus 10, so a byte read back tells which offset it came from: 17 can
// only be the byte at offset 7.
const std::vector<uint8_t> kTenBytes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// One operation and what must hold after it. READ uses offset as the byte count; TELL and EOS
// ignore offset and origin. For SEEK, origin 0 counts from the start, 1 from the current position
// and 2 backwards from the end.
struct Step {
    enum Op { TELL, READ, SEEK, EOS } op;
    int offset;
    int origin;
    // Result of the operation (bytes read, seek result, tell, end of stream as 0/1).
    int result;
    // Tell afterwards.
    int tell;
};

// The same table holds for both cursor kinds: the end of stream is at the end of the
// data, and a failed seek leaves the position where the data really is.
const Step kTable[] = {
    {Step::TELL, 0, 0, 0, 0},      {Step::READ, 9, 0, 9, 9},       {Step::EOS, 0, 0, 0, 9},
    {Step::READ, 5, 0, 1, 10},     {Step::EOS, 0, 0, 1, 10},       {Step::READ, 5, 0, 0, 10},
    {Step::SEEK, 0, 2, 0, 10},     {Step::SEEK, 3, 2, 0, 7},       {Step::SEEK, 11, 0, -1, 7},
    {Step::SEEK, -8, 1, -1, 7},    {Step::SEEK, -2, 1, 0, 5},      {Step::SEEK, 11, 2, -1, 5},
    {Step::SEEK, 10, 0, 0, 10},    {Step::SEEK, 4, 9, 0, 10},      {Step::SEEK, 0, 0, 0, 0},
    {Step::READ, 0, 0, 0, 0},      {Step::READ, 100, 0, 10, 10},
};

// Plays the rows in order on one cursor, so each row starts where the previous one left off and
// the cursor must arrive fresh, at 0. From 10, SEEK 3 with origin 2 lands on 10 - 3 = 7; SEEK -8
// with origin 1 would then give -1, so it fails and Tell stays 7. An unknown origin, 9 in the
// table, returns 0 and moves nothing.
void RunTable(zun::StreamCursorInterface* cursor) {
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->IsSeekable());
    EXPECT_EQ(cursor->Size(), 10);
    // Larger than the longest read in the table, which asks for 100 bytes and gets 10.
    unsigned char buffer[128];
    int row = 0;
    for (const Step& step : kTable) {
        int result = 0;
        switch (step.op) {
            case Step::TELL:
                result = cursor->Tell();
                break;
            case Step::READ:
                result = cursor->Read(buffer, step.offset);
                break;
            case Step::SEEK:
                result = cursor->Seek(step.offset, step.origin);
                break;
            case Step::EOS:
                result = cursor->EndOfStream() ? 1 : 0;
                break;
        }
        EXPECT_EQ(result, step.result) << "row " << row;
        // Checked after every row, failed seeks included, so a cursor that moves before it rejects
        // an offset is caught here.
        EXPECT_EQ(cursor->Tell(), step.tell) << "row " << row;
        ++row;
    }
    // Only the last row leaves the data in order. The earlier reads put 10 to 18 at the front and
    // then 19 over the first byte; the final READ of 100 from position 0 rewrites all ten.
    EXPECT_EQ(std::memcmp(buffer, kTenBytes.data(), 10), 0);
}

TEST(StreamCursorTable, FileCursor) {
    testsupport::TempDir dir;
    std::string path = dir.file("ten.bin");
    testsupport::writeFile(path, kTenBytes);
    std::unique_ptr<zun::StreamInterface> stream(zun::StreamCFileFactory(const_cast<char*>(path.c_str())));
    EXPECT_EQ(stream->GetType(), 1);
    EXPECT_EQ(stream->Size(), 10);
    zun::StreamCursorInterface* cursor = stream->CreateNewCursor();
    EXPECT_FALSE(cursor->AllowBufferReference());
    RunTable(cursor);
    // The cursor goes back to the stream that made it while that stream still exists; the
    // unique_ptr deletes the stream only at the end of the test.
    stream->DestroyCursor(cursor);
}

TEST(StreamCursorTable, MemoryCursor) {
    // A local copy, declared before the stream, so the memory the stream points at outlives it.
    std::vector<uint8_t> bytes = kTenBytes;
    zun::StreamMemoryBufferParams params;
    params.m_buffer = bytes.data();
    params.m_size = 10;
    std::unique_ptr<zun::StreamInterface> stream(zun::StreamMemoryBufferFactory(&params));
    EXPECT_EQ(stream->GetType(), 0);
    zun::StreamCursorInterface* cursor = stream->CreateNewCursor();
    EXPECT_TRUE(cursor->AllowBufferReference());
    RunTable(cursor);
    stream->DestroyCursor(cursor);
}

// Asks for 5 bytes at offset 8 of 10 and gets the 2 that are left. Comparing addresses rather than
// contents shows that ReadRef hands out the stream's own memory and copies nothing.
TEST(MemoryStream, ReadRefPointsIntoTheBuffer) {
    std::vector<uint8_t> bytes = kTenBytes;
    zun::StreamMemoryBufferParams params;
    params.m_buffer = bytes.data();
    params.m_size = 10;
    zun::StreamMemoryBuffer stream(&params);
    zun::StreamCursorInterface* cursor = stream.CreateNewCursor();
    ASSERT_EQ(cursor->Seek(8, 0), 0);
    unsigned char* data = nullptr;
    EXPECT_EQ(cursor->ReadRef(data, 5), 2);
    EXPECT_EQ(data, bytes.data() + 8);
    EXPECT_TRUE(cursor->EndOfStream());
    EXPECT_EQ(cursor->ReadRef(data, 0), 0);
    stream.DestroyCursor(cursor);
}

TEST(MemoryStream, CopyOwnAndBorrow) {
    // A private copy outlives the caller's buffer.
    auto* callers = new uint8_t[10];
    std::memcpy(callers, kTenBytes.data(), 10);
    zun::StreamMemoryBufferParams copy;
    copy.m_buffer = callers;
    copy.m_size = 10;
    copy.m_copy = 1;
    zun::StreamMemoryBuffer copied(&copy);
    // Freed before the comparison below, so matching bytes can only come from the stream's own
    // copy.
    delete[] callers;
    EXPECT_TRUE(copied.IsOwned());
    EXPECT_EQ(std::memcmp(copied.GetBuffer(), kTenBytes.data(), 10), 0);

    // Borrowed: the caller's buffer is not freed (it is a vector here).
    std::vector<uint8_t> borrowedBytes = kTenBytes;
    zun::StreamMemoryBufferParams borrow;
    borrow.m_buffer = borrowedBytes.data();
    borrow.m_size = 10;
    { zun::StreamMemoryBuffer borrowed(&borrow); EXPECT_FALSE(borrowed.IsOwned()); }
    EXPECT_EQ(borrowedBytes, kTenBytes);

    // Adopted: the stream frees it (the leak checker would notice otherwise).
    zun::StreamMemoryBufferParams adopt;
    // Comes from ZunAlloc, unlike the buffers above, because here the stream and not the test
    // releases it.
    adopt.m_buffer = static_cast<unsigned char*>(zun::ZunAlloc(10));
    adopt.m_size = 10;
    adopt.m_takeOwnership = 1;
    { zun::StreamMemoryBuffer adopted(&adopt); EXPECT_EQ(adopted.GetBuffer(), adopt.m_buffer); }

    // Nothing to read: no cursor.
    zun::StreamMemoryBuffer empty(nullptr);
    // Null parameters are accepted and make an empty stream, so callers have to check the cursor
    // for null.
    EXPECT_EQ(empty.CreateNewCursor(), nullptr);
    EXPECT_EQ(empty.Size(), 0);
}

// Opening a missing path does not fail in the constructor; it shows as size 0 and a null cursor. A
// null path gives a null cursor too.
TEST(FileStream, MissingFileGivesNoCursor) {
    testsupport::TempDir dir;
    std::string path = dir.file("missing.wav");
    zun::StreamCFile missing(path.c_str());
    EXPECT_EQ(missing.Size(), 0);
    EXPECT_EQ(missing.CreateNewCursor(), nullptr);
    zun::StreamCFile none(nullptr);
    EXPECT_EQ(none.CreateNewCursor(), nullptr);
}

}  // namespace
