/*
 * Cuts a download's byte span into ranges, gives each a FileBlock and starts as many as the
 * session pool allows. The blocks write into the one stream passed to initAllBlocks and report
 * back here; the task hears of success once no block has bytes left to fetch. The set owns its
 * blocks through raw pointers. initAllBlocks has to come before startDownload, which can be called
 * again for blocks that found no free session.
 */
#include "net/FileBlockSet.h"

#include "net/FileBlock.h"
#include "net/FileDownloadLog.h"
#include "net/FileDownloadTask.h"
#include "net/FileDownloader.h"
#include "net/HttpSessionPool.h"

using filedownload::format;
using filedownload::log;

FileBlockSet::FileBlockSet(FileDownloadTask* task) : m_task(task) {}

FileBlockSet::~FileBlockSet() { deinitAllBlocks(); }

// Blocks have minBlockSize bytes unless that gives more than maxBlockCount of them: 100 bytes with
// a minimum of 10 and a cap of 4 become 4 blocks of 25. A cap of 0 means no cap, and a minimum of
// 0 gives a single block.
std::vector<FileBlockSet::Range> FileBlockSet::splitRanges(uint64_t startPos, uint64_t length,
                                                           uint64_t minBlockSize, uint32_t maxBlockCount) {
    uint64_t size = minBlockSize ? minBlockSize : (length ? length : 1);
    uint64_t count;
    if (maxBlockCount != 0 && maxBlockCount < length / size) {
        size = length / maxBlockCount;
        count = maxBlockCount;
    } else {
        count = length / size;
        if (count == 0) count = 1;
    }
    std::vector<Range> ranges;
    ranges.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t start = startPos + i * size;
        // Uncapped, 10 bytes in blocks of 3 give 0-3, 3-6 and 6-10: in the last round 10 is below
        // 4 * 3, so that block takes the odd byte too.
        uint64_t end = (length < (i + 2) * size) ? startPos + length : startPos + (i + 1) * size;
        ranges.push_back({start, end});
    }
    return ranges;
}

void FileBlockSet::initAllBlocks(uint64_t startPos, uint64_t length, uint64_t minBlockSize, uint32_t maxBlockCount,
                                 const MemoryDataStreamPtr& stream) {
    m_totalLength = length;
    m_startPos = startPos;
    m_dataStream = stream;
    std::vector<Range> ranges = splitRanges(startPos, length, minBlockSize, maxBlockCount);
    // New blocks are appended, so their indexes start after those already in the list.
    size_t first = m_blocks.size();
    createBlocks(ranges.size());
    FileDownloader* downloader = m_task->getFileDownloader();
    for (size_t i = 0; i < ranges.size(); ++i) {
        FileBlock* block = m_blocks[first + i];
        block->setRange(ranges[i].start, ranges[i].end);
        // The host is chosen by block index. m_fileName goes into the URL now, so it must be set
        // before this call.
        block->setUrl(downloader->getSourceUrl(downloader->getSourceHost(static_cast<int>(i)), m_fileName));
        block->setDataStream(stream);
    }
}

void FileBlockSet::createBlocks(size_t count) {
    if (count == 0) {
        log(format("FileBlockSet::initAllBlocks初始化%s文件块失败，块数为：%d", m_task->getDescription().c_str(), 0));
        return;
    }
    for (size_t i = 0; i < count; ++i) m_blocks.push_back(new FileBlock(this));
}

void FileBlockSet::deinitAllBlocks() {
    for (FileBlock* block : m_blocks) delete block;
    m_blocks.clear();
}

void FileBlockSet::startDownload() {
    HttpSessionPool& pool = m_task->getSessionPool();
    for (FileBlock* block : m_blocks) {
        // Skipping finished blocks and those holding a session keeps a repeated call from sending
        // a request twice.
        if (block->isDataCompleted() || block->getHttpAsyncSession()) continue;
        if (pool.getBusyCount() >= pool.getMaxSessions()) return;
        block->_sendRequest();
        // A block whose request failed for good has failed the task.
        if (m_task->hasReported()) return;
    }
}

void FileBlockSet::cancelDownload() {
    for (FileBlock* block : m_blocks) block->cancelDownload();
}

void FileBlockSet::suspendDownload() {
    for (FileBlock* block : m_blocks) block->suspendDownload();
}

void FileBlockSet::stop() {
    for (FileBlock* block : m_blocks) block->stop();
}

bool FileBlockSet::checkDataCompleted() const {
    // Without this check a set with no blocks would count as fully downloaded.
    if (m_blocks.empty()) return false;
    for (FileBlock* block : m_blocks)
        if (block && !block->isDataCompleted()) return false;
    return true;
}

void FileBlockSet::notifyFileBlockDataCompleted(FileBlock*) {
    if (checkDataCompleted()) m_task->notifyDownloadSuccessed();
}

// Summed afresh from the block positions, so a block that resumes after a retry is not counted
// twice. Passing the total is logged but stops nothing.
uint64_t FileBlockSet::updateDownloadBytes() {
    uint64_t sum = 0;
    for (FileBlock* block : m_blocks) sum += block->getCurrent() - block->getStart();
    m_currentDownloadBytes = sum;
    if (sum > m_totalLength)
        log(format("任务%s当前的下载量（%llu）已经超过了文件的总长度（%llu）", m_task->getDescription().c_str(),
                   static_cast<unsigned long long>(sum), static_cast<unsigned long long>(m_totalLength)));
    return sum;
}
