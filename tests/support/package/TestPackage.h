#pragma once
// A game package made at test time: source files written into a temp folder, packed by
// the real packer into an APK zip and/or a writable directory, and the platform settings
// pointed at them.

#include <map>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/pack/Packer.h"

namespace testsupport {

class TestPackage {
public:
    TestPackage();

    // Source files: path relative to the package root -> content.
    void add(const std::string& path, const std::string& content);

    // Packs the APK ("<tmp>/app.apk") from the files added so far.
    void buildApk();
    // Packs the writable layout into the files directory ("<tmp>/files"), keeping
    // whatever else is there.
    void buildWritable();
    // Clears the sources (the next build packs only what is added afterwards).
    void clearSources();

    // Sets Platform's APK path and files directory to this package.
    void install() const;

    std::string apkPath() const { return m_tmp.file("app.apk"); }
    std::string filesDir() const { return m_tmp.file("files"); }
    std::string sourceDir() const { return m_tmp.file("src"); }
    const pack::Packer& lastPacker() const { return m_packer; }
    // md5 of a source path's content, as the manifest stores it.
    std::string md5Of(const std::string& path) const;

private:
    void writeSources();
    TempDir m_tmp;
    std::map<std::string, std::string> m_sources;
    pack::Packer m_packer;
};

}  // namespace testsupport
