/*
 * Turns a source tree into a list of file records and writes that list out as a zip or as a
 * folder. scan has to run first: it fills the source folder and the records that manifest,
 * writeApk and writeDirectory read. File contents are not kept between the calls, so storedBytes
 * reads each file again at write time and the tree must stay unchanged until then. Both writers
 * put the manifest last and stop at the first failure, with the reason in error.
 */
#include "tools/pack/Packer.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Classes/Scramble.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

bool readBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Works character by character, so the ampersand of an entity just added is not escaped again:
// "a<b" becomes "a&lt;b". Apostrophes pass through, because the manifest puts its attributes in
// double quotes.
std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Takes its argument by value, as the scrambling works in place and the caller's string must not
// change unless it was moved in.
std::string scrambled(std::string bytes) {
    scramble::apply(bytes.data(), bytes.size());
    return bytes;
}

bool addZipEntry(zipFile zip, const std::string& name, const std::string& bytes) {
    zip_fileinfo info = {};
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, bytes.size() > 0xFFFFFFFFull) != ZIP_OK)
        return false;
    bool ok = bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The close stands first in the condition so that it also runs after a failed write and the
    // entry is not left open.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

}  // namespace

// Empty input has a digest too, so an empty source file still gets a storage name of 32 digits.
std::string md5Hex(const std::string& bytes) {
    Poco::MD5Engine engine;
    engine.update(bytes.data(), static_cast<unsigned>(bytes.size()));
    return Poco::DigestEngine::digestToHex(engine.digest());
}

bool isOpenedAsHandle(const std::string& path) {
    static const char* kExtensions[] = {".swf", ".wav", ".ogg", ".mpc", ".zna", ".zip", ".ttf", ".otf", ".fnt"};
    // The extension starts at the last dot of the file name: "ui/Intro.SWF" gives ".swf" after
    // lowering and matches, while a name without a dot gives an empty string and does not.
    std::string ext = fs::path(path).extension().string();
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes above 0x7F can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* e : kExtensions)
        if (ext == e) return true;
    return false;
}

bool Packer::scan(const std::string& sourceDir, std::string& error) {
    m_sourceDir = sourceDir;
    // Clearing first lets the same object scan again. After a false return the list may hold part
    // of the tree, so it must not be written then.
    m_files.clear();
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        error = "not a directory: " + sourceDir;
        return false;
    }
    // Maps each bare name to the origin that took it first, so the clash message can name both
    // files, as with "a/x.png" and "b/x.png".
    std::map<std::string, std::string> byName;
    // A failed step ends the loop with ec set instead of throwing; the check after the loop then
    // turns it into an error.
    for (fs::recursive_directory_iterator it(sourceDir, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        PackedFile file;
        file.origin = fs::relative(it->path(), sourceDir).generic_string();
        file.name = it->path().filename().string();
        if (file.name == "preload.xml") {
            error = "a source file may not be named preload.xml: " + file.origin;
            return false;
        }
        auto clash = byName.find(file.name);
        if (clash != byName.end()) {
            error = "two files share the name " + file.name + ": " + clash->second + " and " + file.origin;
            return false;
        }
        byName[file.name] = file.origin;
        std::string bytes;
        if (!readBytes(it->path().string(), bytes)) {
            error = "cannot read " + file.origin;
            return false;
        }
        file.md5 = md5Hex(bytes);  // over the content as the game sees it
        file.size = bytes.size();
        file.scrambled = !isOpenedAsHandle(file.origin);
        m_files.push_back(file);
    }
    if (ec) {
        error = "cannot list " + sourceDir + ": " + ec.message();
        return false;
    }
    // Directory iteration has no fixed order; sorting by origin gives the same tree the same
    // manifest and the same write order.
    std::sort(m_files.begin(), m_files.end(), [](const PackedFile& a, const PackedFile& b) { return a.origin < b.origin; });
    return true;
}

std::string Packer::manifest() const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n";
    // Only origin and name need escaping: the md5 is hex digits and the size a number.
    for (const PackedFile& f : m_files)
        xml += "  <file md5=\"" + f.md5 + "\" origin=\"" + xmlEscape(f.origin) + "\" name=\"" + xmlEscape(f.name) +
               "\" size=\"" + std::to_string(f.size) + "\"/>\n";
    xml += "</package>\n";
    return xml;
}

bool Packer::storedBytes(const PackedFile& file, std::string& bytes, std::string& error) const {
    if (!readBytes((fs::path(m_sourceDir) / file.origin).string(), bytes)) {
        error = "cannot read " + file.origin;
        return false;
    }
    // Follows the choice scan recorded. The md5 was taken before this step, so the stored bytes of
    // a scrambled file do not hash to their own storage name.
    if (file.scrambled) bytes = scrambled(std::move(bytes));
    return true;
}

bool Packer::writeApk(const std::string& apkPath, std::string& error) const {
    zipFile zip = zipOpen64(apkPath.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = "cannot create " + apkPath;
        return false;
    }
    bool ok = true;
    for (const PackedFile& f : m_files) {
        std::string bytes;
        if (!storedBytes(f, bytes, error) || !addZipEntry(zip, "assets/" + f.md5, bytes)) {
            // storedBytes sets its own message and addZipEntry sets none, so an empty error points
            // to the zip step. This relies on the caller passing error in empty.
            if (error.empty()) error = "cannot add " + f.origin + " to " + apkPath;
            ok = false;
            break;
        }
    }
    if (ok && !addZipEntry(zip, "assets/preload.xml", scrambled(manifest()))) {
        error = "cannot add the manifest to " + apkPath;
        ok = false;
    }
    // Runs after a failure too, to release the zip handle; its own failure is reported only when
    // nothing failed earlier.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        error = "cannot finish " + apkPath;
        ok = false;
    }
    return ok;
}

bool Packer::writeDirectory(const std::string& dir, std::string& error) const {
    std::error_code ec;
    // The result is not looked at here: if the folder cannot be made, the first write into it
    // fails and reports that.
    fs::create_directories(dir, ec);
    for (const PackedFile& f : m_files) {
        std::string bytes;
        if (!storedBytes(f, bytes, error)) return false;
        if (!writeBytes((fs::path(dir) / f.md5).string(), bytes)) {
            error = "cannot write " + f.md5 + " in " + dir;
            return false;
        }
    }
    if (!writeBytes((fs::path(dir) / "preload.xml").string(), scrambled(manifest()))) {
        error = "cannot write the manifest in " + dir;
        return false;
    }
    return true;
}

}  // namespace pack
