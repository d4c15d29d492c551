#pragma once
// One file download of the multi-block downloader. It learns the file length with a HEAD
// request (unless the caller gave the size), has its block set fetch the range in blocks,
// follows redirects (at most 10) and reports the outcome once to the caller's
// NetFileCallback; the downloader then deletes it.
//
// The state is an atomic counter: the caller's thread asks for suspend, resume and cancel,
// the reactor thread takes the request up at its next processing pass. Lower priorities go
// first; priority 90 marks a background task that runs only while no other task exists.
// Everything but the state, the priority and the length runs on the reactor thread.

#include <Poco/Net/HTTPResponse.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "Classes/AtomicCounter.h"
#include "net/HttpCallBack.h"
#include "net/MemoryDataStream.h"

class FileBlockSet;
class FileDownloader;
class HttpAsyncSession;
class HttpSessionPool;
class NetFileCallback;

class FileDownloadTask : public HttpCallBack {
public:
    enum EnumTaskState {
        kWaiting = 0,
        kRunning = 1,
        kCancelRequested = 2,
        kCancelling = 3,
        kSuspendRequested = 4,
        kSuspended = 5,
    };

    static constexpr uint16_t kBackgroundPriority = 90;
    static constexpr int kMaxRedirects = 10;

    FileDownloadTask(FileDownloader* downloader, int64_t id, const std::string& path, const MemoryDataStreamPtr& dataStream,
                     NetFileCallback* callback, void* userData, uint16_t priority, int64_t startPos, int64_t dataSize);
    ~FileDownloadTask() override;
    FileDownloadTask(const FileDownloadTask&) = delete;
    FileDownloadTask& operator=(const FileDownloadTask&) = delete;

    int64_t getId() const { return m_id; }
    const std::string& getDescription() const { return m_description; }
    const std::string& getPathName() const { return m_pathName; }
    int64_t getFileLength() const { return m_fileLength.load(); }
    FileDownloader* getFileDownloader() const { return m_downloader; }
    uint16_t getPriority() const { return m_priority.load(); }
    void setPriority(uint16_t priority) { m_priority.store(priority); }
    int64_t getStartPos() const { return m_startPos; }
    int64_t getDataSize() const { return m_dataSize; }
    int getTaskState() const { return m_state.value(); }
    void setTaskState(int state) { m_state = state; }
    int32_t getCreatedAt() const { return m_createdAt; }
    const MemoryDataStreamPtr& getDataStream() const { return m_dataStream; }
    NetFileCallback* getCallback() const { return m_callback; }
    void* getUserData() const { return m_userData; }
    bool checkDataCompleted() const;
    uint64_t getCurrentDownloadBytes() const;
    FileBlockSet* getFileBlockSet() const { return m_blockSet; }
    HttpSessionPool& getSessionPool() const;
    // An outcome was reported: the task does nothing more and waits to be deleted.
    bool hasReported() const { return m_reported; }

    // One processing pass.
    void update();
    void start();
    void tryAssignSession();
    void _sendRequest();
    void initAllBlocks();
    void startDownload();
    void suspend();
    void cancel();
    // No outcome will be reported; every connection goes back to the pool.
    void stop();
    void autoRecoverySession();
    void tryRequestAgain();
    void notifyDownloadSuccessed();
    void notifyDownloadFailed();
    void notifyDownloadCancel();

    bool OnHead(Poco::Net::HTTPResponse& response) override;
    bool OnBody(char* data, unsigned int size) override;
    void OnConnectClose() override;

    static bool fileMoved(const Poco::Net::HTTPResponse& response);

private:
    std::string describe(const char* prefix, const char* suffix) const;
    // False (and the task failed) when length passes the downloader's longest file or the
    // buffer cannot hold it.
    bool prepareBuffer(int64_t length);
    // Marks the outcome; false when one was reported already.
    bool report();

    const int64_t m_id;
    std::string m_description;
    std::string m_pathName;
    int64_t m_startPos;
    int64_t m_dataSize;
    std::string m_sourceHost;
    std::string m_location;
    HttpAsyncSession* m_session = nullptr;
    FileDownloader* m_downloader;
    MemoryDataStreamPtr m_dataStream;
    FileBlockSet* m_blockSet = nullptr;
    std::atomic<int64_t> m_fileLength{0};
    NetFileCallback* m_callback;
    void* m_userData;
    std::atomic<uint16_t> m_priority;
    bool m_blocksReady = false;
    AtomicCounter m_state;
    int32_t m_createdAt;
    int m_redirectCount = 0;
    bool m_reported = false;
};
