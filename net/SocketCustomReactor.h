#pragma once
// The multi-block downloader's reactor: its hooks run the downloader's task passes. After
// every select that found a ready socket, each registered socket that wanted to read or
// write but was not ready gets a read or write time-out notification first, so a stalled
// connection is noticed while others are busy. A select that found nothing within the
// time-out also tells every socket; with no socket to wait on the pass repeats every 10 ms
// while tasks run and every 100 ms otherwise.

#include <Poco/AutoPtr.h>

#include "net/SocketReactor.h"

class FileDownloader;

class SocketCustomReactor : public SocketReactor {
public:
    static constexpr long kBusyIdleSleepMs = 10;
    static constexpr long kIdleSleepMs = 100;

    explicit SocketCustomReactor(FileDownloader* downloader);
    ~SocketCustomReactor() override;

    ReadTimeoutNotification* readTimeoutNotification() { return m_readTimeout.get(); }
    WriteTimeoutNotification* writeTimeoutNotification() { return m_writeTimeout.get(); }

protected:
    void onTimeout() override;
    void onIdle() override;
    void onBusy(SocketList& readable, SocketList& writable, SocketList& except) override;

private:
    FileDownloader* m_downloader;
    Poco::AutoPtr<ReadTimeoutNotification> m_readTimeout;
    Poco::AutoPtr<WriteTimeoutNotification> m_writeTimeout;
};
