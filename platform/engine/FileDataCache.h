#pragma once
// Files that an engine reader reads once and keeps, by path: the bitmap-font labels'
// font configurations and the scene-file reader's scene files each have one cache. With
// each file the cache can keep what its reader made of the bytes; both go on purge.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FileDataCache {
public:
    // What a reader made of a file's bytes.
    class Content {
    public:
        virtual ~Content() = default;
    };

    static FileDataCache* fontConfigurations();
    static FileDataCache* sceneFiles();

    // The file's bytes, read through the shared file utility on first use; null when it
    // cannot be read.
    const std::vector<unsigned char>* dataFor(const std::string& path);
    // The same, read through a file handle: the bytes as the package stores them (the
    // files it opens as handles are kept unscrambled). One cache uses one of the two reads.
    const std::vector<unsigned char>* dataFromHandle(const std::string& path);

    // What the reader made of the file at path (null before setContent).
    Content* contentFor(const std::string& path) const;
    // Keeps content with the file's bytes (which must have been read) and returns it;
    // null when the file is not in the cache.
    Content* setContent(const std::string& path, std::unique_ptr<Content> content);

    void purge() { m_files.clear(); }
    size_t size() const { return m_files.size(); }

private:
    struct Entry {
        std::vector<unsigned char> bytes;
        std::unique_ptr<Content> content;
    };
    FileDataCache() = default;
    std::map<std::string, Entry> m_files;
};

}  // namespace engine
