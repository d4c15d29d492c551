/*
 * Sources stay in a map until a build writes them to the source folder, scans that folder and
 * packs the result. install() only sets the platform's paths, so it builds nothing itself.
 */
#include "tests/support/package/TestPackage.h"

#include <filesystem>
#include <stdexcept>

#include "platform/engine/Platform.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace testsupport {

TestPackage::TestPackage() { fs::create_directories(filesDir()); }

// Adding a path again replaces its content.
void TestPackage::add(const std::string& path, const std::string& content) { m_sources[path] = content; }

void TestPackage::clearSources() { m_sources.clear(); }

void TestPackage::writeSources() {
    // Without this, files dropped by clearSources() would remain from an earlier build and be
    // packed again.
    fs::remove_all(sourceDir());
    for (const auto& entry : m_sources) {
        fs::path p = fs::path(sourceDir()) / entry.first;
        fs::create_directories(p.parent_path());
        writeFile(p.string(), entry.second);
    }
    // With no sources the loop creates nothing, and the scan still needs a folder.
    fs::create_directories(sourceDir());
    std::string error;
    if (!m_packer.scan(sourceDir(), error)) throw std::runtime_error(error);
}

void TestPackage::buildApk() {
    writeSources();
    // Removing a file that does not exist is no error, so the first build passes here too.
    fs::remove(apkPath());
    std::string error;
    if (!m_packer.writeApk(apkPath(), error)) throw std::runtime_error(error);
}

void TestPackage::buildWritable() {
    writeSources();
    std::string error;
    if (!m_packer.writeDirectory(filesDir(), error)) throw std::runtime_error(error);
}

void TestPackage::install() const {
    engine::Platform::setApkPath(apkPath());
    engine::Platform::setFilesDir(filesDir());
}

std::string TestPackage::md5Of(const std::string& path) const {
    auto it = m_sources.find(path);
    if (it == m_sources.end()) throw std::runtime_error("no source " + path);
    return pack::md5Hex(it->second);
}

}  // namespace testsupport
