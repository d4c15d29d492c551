#include "platform/engine/FileDataCache.h"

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
    if (it != m_files.end()) return &it->second;
    unsigned long size = 0;
    unsigned char* data = FileUtils::getInstance()->getFileData(path.c_str(), "rb", &size);
    if (!data) return nullptr;
    std::vector<unsigned char>& bytes = m_files[path];
    bytes.assign(data, data + size);
    delete[] data;
    return &bytes;
}

}  // namespace engine
