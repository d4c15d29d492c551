#pragma once
// One byte range of a multi-block download: a GET with a "Range" header through a pooled
// session, the answer checked to be exactly that range, the body written into the task's
// shared destination buffer at the range's offset. Follows redirects (at most 10) and
// retries on the session's reconnect count; when that is used up, or when the buffer
// refuses the bytes, the whole task fails. Runs on the downloader's reactor thread.

#include <Poco/Net/HTTPResponse.h>

#include <cstdint>
#include <string>

#include "net/HttpCallBack.h"
#include "net/MemoryDataStream.h"

class FileBlockSet;
class HttpAsyncSession;
class HttpSessionPool;

class FileBlock : public HttpCallBack {
public:
    static constexpr int kMaxRedirects = 10;

    enum RangeCheck { kRangeMatches, kRangeMismatch, kRangeMissing };

    explicit FileBlock(FileBlockSet* owner);
    ~FileBlock() override;
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;

    void setDataStream(const MemoryDataStreamPtr& stream) { m_dataStream = stream; }
    // [start, end) of the file; the next byte to receive becomes start.
    void setRange(uint64_t start, uint64_t end);
    void setUrl(const std::string& url) { m_url = url; }

    bool isDataCompleted() const { return m_current == m_end; }
    HttpAsyncSession* getHttpAsyncSession() const { return m_session; }
    uint64_t getStart() const { return m_start; }
    uint64_t getEnd() const { return m_end; }
    uint64_t getCurrent() const { return m_current; }
    const std::string& getUrl() const { return m_url; }
    const std::string& getLocation() const { return m_location; }

    void _sendRequest();
    void tryRequestAgain();
    // Gives the session back to the pool, closing it first when a response is half read.
    void autoRecoverySession();
    // The three take the session away and keep the positions.
    void cancelDownload() { releaseSession(); }
    void suspendDownload() { releaseSession(); }
    void stop() { releaseSession(); }
    void notifyDownloadSuccessed();
    void notifyDownloadFailed();

    bool OnHead(Poco::Net::HTTPResponse& response) override;
    bool OnBody(char* data, unsigned int size) override;
    void OnConnectClose() override;

    bool checkContentRange(const Poco::Net::HTTPResponse& response);

    // "bytes=<current>-<end - 1>"
    static std::string rangeText(uint64_t current, uint64_t end);
    // Whether a 200 or 206 answer carries exactly [current, end). Without "Content-Range"
    // only a whole-file answer for a range from 0 of exactly that length matches. The
    // server's texts of a "Content-Range" come back in serverStart and serverEnd.
    static RangeCheck matchContentRange(const Poco::Net::HTTPResponse& response, uint64_t current, uint64_t end,
                                        std::string* serverStart = nullptr, std::string* serverEnd = nullptr);

private:
    // "<prefix><task description>）分块（<current>-<end - 1>"
    std::string logFrame(const char* prefix) const;
    HttpSessionPool& pool() const;
    void releaseSession();
    bool writeBody(const char* data, uint64_t size);

    uint64_t m_start = 0;
    uint64_t m_end = 0;
    uint64_t m_current = 0;
    std::string m_url;
    HttpAsyncSession* m_session = nullptr;
    FileBlockSet* m_blockSet;
    MemoryDataStreamPtr m_dataStream;
    std::string m_location;
    int m_redirectCount = 0;
};
