#pragma once
// The caller's receiver of a multi-block download's outcome. Exactly one of the three is
// called per task, on the downloader's reactor thread, unless the task was cancelled
// before the reactor took it up or the downloader was destroyed first. The downloader
// never owns it.

#include <string>

#include "net/MemoryDataStream.h"

class NetFileCallback {
public:
    virtual ~NetFileCallback() = default;
    // The data, from the task's start position: its read cursor at the start, its write
    // cursor after the last byte.
    virtual void OnDownloadSuccessed(const std::string& path, void* userData, MemoryDataStreamPtr& data) = 0;
    virtual void OnDownloadFailed(const std::string& path, void* userData) = 0;
    virtual void OnDownloadCancel(const std::string& path, void* userData) = 0;
};
