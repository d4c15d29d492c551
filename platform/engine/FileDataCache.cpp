/*
 * Answers from the map when it can and reads the file otherwise. A failed read adds no entry, so
 * the next call tries again. The returned pointers lead into std::map entries, which stay in place
 * as others are added. Content can be attached only once a read has made the entry.
 */
#include "platform/engine/FileDataCache.h"

#include <cstdio>

#include "platform/engine/FileUtils.h"

namespace engine {

FileDataCache* FileDataCache::fontConfigurations() {
    static FileDataCache* cache = new FileDataCache;
    return cache;
}

FileDataCache* FileDataCache::sceneFiles() {
    static FileDataCache* cache = new FileDataCache;
    return cache;
}

const std::vector<unsigned char>* FileDataCache::dataFor(const std::string& path) {
    auto it = m_files.find(path);
    if (it != m_files.end()) return &it->second.bytes;
    unsigned long size = 0;
    unsigned char* data = FileUtils::getInstance()->getFileData(path.c_str(), "rb", &size);
    if (!data) return nullptr;
    // The entry is made only after the read succeeded; an empty file is kept as an empty vector,
    // not reported as null.
    std::vector<unsigned char>& bytes = m_files[path].bytes;
    bytes.assign(data, data + size);
    delete[] data;
    return &bytes;
}

const std::vector<unsigned char>* FileDataCache::dataFromHandle(const std::string& path) {
    auto it = m_files.find(path);
    if (it != m_files.end()) return &it->second.bytes;
    FILE* file = FileUtils::getInstance()->getFileHandle(path.c_str(), "rb");
    if (!file) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buffer[16384];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error. Without this check a partly read file would
    // be kept as complete.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return nullptr;
    std::vector<unsigned char>& kept = m_files[path].bytes;
    kept.swap(bytes);
    return &kept;
}

FileDataCache::Content* FileDataCache::contentFor(const std::string& path) const {
    auto it = m_files.find(path);
    return it == m_files.end() ? nullptr : it->second.content.get();
}

FileDataCache::Content* FileDataCache::setContent(const std::string& path, std::unique_ptr<Content> content) {
    auto it = m_files.find(path);
    if (it == m_files.end()) return nullptr;
    // Destroys any content set earlier for this path, so pointers to that content become invalid.
    it->second.content = std::move(content);
    return it->second.content.get();
}

}  // namespace engine
