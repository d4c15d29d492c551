#pragma once
// Files that an engine reader reads once and keeps, by path: the bitmap-font labels'
// font configurations and the scene-file reader's scene files each have one cache.

#include <map>
#include <string>
#include <vector>

namespace engine {

class FileDataCache {
public:
    static FileDataCache* fontConfigurations();
    static FileDataCache* sceneFiles();

    // The file's bytes, read through the shared file utility on first use; null when it
    // cannot be read.
    const std::vector<unsigned char>* dataFor(const std::string& path);
    void purge() { m_files.clear(); }
    size_t size() const { return m_files.size(); }

private:
    FileDataCache() = default;
    std::map<std::string, std::vector<unsigned char>> m_files;
};

}  // namespace engine
