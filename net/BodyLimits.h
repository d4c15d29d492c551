#pragma once
// The most one response body may hold in memory unless its owner sets another limit: the
// curl Downloader's body cap and the multi-block downloader's longest file.

#include <cstdint>

constexpr int64_t kDefaultMaxBodyBytes = 256ll * 1024 * 1024;
