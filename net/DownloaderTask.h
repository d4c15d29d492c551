#pragma once
// One transfer of the Downloader: its request, its Lua handler, its retries and the body
// buffer the response is received into.
//
// The body buffer is sized from the requested range, or from the announced length; without
// a length it grows in blocks as data arrives. Either way a body above the downloader's cap
// fails the task, and so does one that would pass the budget of all running transfers or
// does not match the range or the announced length.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/Downloader.h"
#include "net/GrowingBody.h"
#include "net/MemoryDataStream.h"

class Downloader::Task {
public:
    enum State { kRunning = 0, kSucceeded = 1, kFailed = 2, kCancelled = 3 };

    // A GET task.
    Task(Downloader* downloader, int64_t id, const std::string& url, int handler, int spare,
         int64_t startPos, int64_t dataSize);
    // A POST form task.
    Task(Downloader* downloader, int64_t id, const std::string& url,
         const std::map<std::string, std::string>& fields, int handler);
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Starts the transfer when none is under way.
    void open();
    // Ends the transfer and frees its request lists.
    void close();
    // Back to a fresh waiting task for a retry: state, buffer and timers.
    void resetForRetry();

    size_t onWrite(const char* bytes, size_t size, size_t count);
    size_t onHead(const char* bytes, size_t size, size_t count);
    int onDebug(curl_infotype type, const char* data, size_t size);

    // Tells Lua the outcome. False: the task failed and is to be retried.
    bool processState();
    // Whether the answer with this status code carries the range asked for: a 206 whose
    // Content-Range names exactly that range, or a 200 (the whole resource) for a range
    // from position 0. Logs a mismatch; tasks without a range take any answer.
    bool answersRange(long code) const;
    // Whether a completed transfer delivered the whole body; a body of unknown length is
    // moved into one buffer of its size.
    bool finishBody();
    // Seconds since the transfer started or last received anything.
    double getWriteEclpse() const;

    void log(const char* text) const;
    void detailLog(const char* text) const;

    int64_t id() const { return m_id; }
    const std::string& url() const { return m_url; }
    int handler() const { return m_handler; }
    int spare() const { return m_spare; }
    int64_t startPos() const { return m_startPos; }
    int64_t dataSize() const { return m_dataSize; }
    bool isPost() const { return m_isPost; }
    CURL* easy() const { return m_easy; }
    int retriesLeft() const { return m_retriesLeft; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    int failureCode() const { return m_failureCode; }
    const MemoryDataStreamPtr& data() const { return m_data; }

private:
    void setCommonOptions();
    void setPostForm();
    void touch() { m_lastActivity = std::chrono::steady_clock::now(); }
    // "<startPos>-<startPos + dataSize - 1>"
    std::string rangeText() const;
    // Sizes the body for the first bytes: false (the transfer aborts) when it cannot be.
    bool startBody();
    size_t growBody(const char* bytes, size_t length);
    // Counts bytes of this task's body against the downloader's budget; false when it is
    // used up.
    bool takeBodyBytes(int64_t bytes);
    // Drops the body and gives its bytes back to the budget.
    void dropBody();
    // Logs the refusal and returns 0, which makes the transfer library abort the transfer.
    size_t refuseBody(int64_t size, const char* limitName, int64_t limit);

    int64_t m_id;
    std::string m_url;
    int m_handler;
    int m_spare = 0;
    int64_t m_startPos = 0;
    int64_t m_dataSize = 0;
    std::map<std::string, std::string> m_fields;
    bool m_isPost = false;
    curl_mime* m_form = nullptr;
    curl_slist* m_headers = nullptr;
    CURL* m_easy = nullptr;
    Downloader* m_downloader;
    int m_retriesLeft;
    int m_failureCode = 0;
    std::chrono::steady_clock::time_point m_lastActivity;
    int m_state = kRunning;
    MemoryDataStreamPtr m_data;
    std::unique_ptr<GrowingBody> m_growing;  // the body while its length is unknown
    int64_t m_expectedSize = -1;  // bytes the body must have; -1: whatever arrives
    int64_t m_bodyBytesTaken = 0;  // of the downloader's budget
    // Whether the last traced header line of each direction was a secret one.
    bool m_secretHeaderIn = false;
    bool m_secretHeaderOut = false;
};

// The transfer library's callbacks; userData is the task.
size_t save_task_data(char* bytes, size_t size, size_t count, void* userData);
size_t save_task_header(char* bytes, size_t size, size_t count, void* userData);
int trace_task_transfer(CURL* easy, curl_infotype type, char* data, size_t size, void* userData);
