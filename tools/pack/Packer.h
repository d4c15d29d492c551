#pragma once
// Builds a game package from a source folder: every file is stored under the MD5 of its
// content; files read whole are scrambled, files opened as handles (movies, sounds,
// fonts) are stored as they are; the manifest "preload.xml" (scrambled) lists each file
// with its md5, origin (path in the source tree), bare name and size.

#include <string>
#include <vector>

namespace pack {

struct PackedFile {
    std::string origin;  // path relative to the source folder
    std::string name;    // bare name, the lookup key
    std::string md5;     // storage name
    size_t size = 0;
    bool scrambled = false;
};

// Extensions of files the library opens as file handles: stored unscrambled.
bool isOpenedAsHandle(const std::string& path);

class Packer {
public:
    // Reads the source tree; false with a message when it cannot (or when two files
    // share a bare name, which the store cannot tell apart).
    bool scan(const std::string& sourceDir, std::string& error);
    const std::vector<PackedFile>& files() const { return m_files; }

    // Writes an APK zip with the storage files and the manifest under "assets/".
    bool writeApk(const std::string& apkPath, std::string& error) const;
    // Writes the storage files and the manifest into a directory (the writable layout).
    bool writeDirectory(const std::string& dir, std::string& error) const;

    // The manifest text (before scrambling).
    std::string manifest() const;

private:
    bool storedBytes(const PackedFile& file, std::string& bytes, std::string& error) const;

    std::string m_sourceDir;
    std::vector<PackedFile> m_files;
};

// MD5 of bytes as lower-case hex.
std::string md5Hex(const std::string& bytes);

}  // namespace pack
