#pragma once
// The blocks of one download task: splits the range into blocks, starts the blocks that
// have no connection while the session pool has room, adds up the bytes received and
// tells the task when every block is complete. Runs on the downloader's reactor thread.

#include <cstdint>
#include <string>
#include <vector>

#include "net/MemoryDataStream.h"

class FileBlock;
class FileDownloadTask;

class FileBlockSet {
public:
    static constexpr uint64_t kDefaultMinBlockSize = 128000;

    struct Range {
        uint64_t start;
        uint64_t end;
    };

    explicit FileBlockSet(FileDownloadTask* task);
    ~FileBlockSet();
    FileBlockSet(const FileBlockSet&) = delete;
    FileBlockSet& operator=(const FileBlockSet&) = delete;

    // Blocks of minBlockSize bytes (the last one up to twice that) over [startPos,
    // startPos + length); with maxBlockCount (0: no maximum) below length / minBlockSize,
    // maxBlockCount blocks of length / maxBlockCount bytes instead.
    static std::vector<Range> splitRanges(uint64_t startPos, uint64_t length, uint64_t minBlockSize,
                                          uint32_t maxBlockCount);

    void initAllBlocks(uint64_t startPos, uint64_t length, uint64_t minBlockSize, uint32_t maxBlockCount,
                       const MemoryDataStreamPtr& stream);
    void createBlocks(size_t count);
    void deinitAllBlocks();
    void startDownload();
    void cancelDownload();
    void suspendDownload();
    void stop();
    bool checkDataCompleted() const;
    void notifyFileBlockDataCompleted(FileBlock* block);
    uint64_t updateDownloadBytes();

    void setFileName(const std::string& name) { m_fileName = name; }
    const std::string& getFileName() const { return m_fileName; }
    void setLastModify(const std::string& value) { m_lastModify = value; }
    const std::string& getLastModify() const { return m_lastModify; }
    size_t getNumFileBlocks() const { return m_blocks.size(); }
    FileBlock* getFileBlock(size_t index) const { return index < m_blocks.size() ? m_blocks[index] : nullptr; }
    FileDownloadTask* getFileDownloadTask() const { return m_task; }
    uint64_t getCurrentDownloadBytes() const { return m_currentDownloadBytes; }
    uint64_t getTotalLength() const { return m_totalLength; }
    // The file offset the destination buffer starts at.
    uint64_t getStartPos() const { return m_startPos; }

private:
    std::string m_fileName;
    uint64_t m_totalLength = 0;
    uint64_t m_startPos = 0;
    uint64_t m_currentDownloadBytes = 0;
    std::string m_lastModify;
    std::vector<FileBlock*> m_blocks;
    FileDownloadTask* m_task;
    MemoryDataStreamPtr m_dataStream;
};
