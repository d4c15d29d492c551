/*
 * Answers the player's texture, font and log calls from a temporary folder and a few in-memory
 * tables. Both texture getters go through one loader, which caches by full path, and then add a
 * reference for their caller; release by handle takes it off again. The handle given out is the
 * address of the cache entry itself, so it is valid only while that entry lives.
 */
#include "tests/support/swf/SwfTestHost.h"

#include <cstdio>

namespace testsupport {

namespace {

// Reads the size from a binary PPM header ("P6 <width> <height> <max>").
bool readPpmSize(const std::string& path, int* width, int* height) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    int max = 0;
    // Only the header is parsed; the third number must be present, but its value is not checked.
    const bool ok = std::fscanf(file, "P6 %d %d %d", width, height, &max) == 3 && *width > 0 && *height > 0;
    std::fclose(file);
    return ok;
}

}  // namespace

SwfTestHost::~SwfTestHost() {
    // Entries are deleted whatever their count, so no handle may be used after the host is gone.
    for (auto& entry : m_textures) delete entry.second;
}

std::string SwfTestHost::addTexture(const std::string& name, int width, int height) {
    const std::string path = m_dir.file(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return path;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    // The bytes run 0 to 255 and start over, three to a pixel, so the second pixel is 3, 4, 5.
    for (int i = 0; i < width * height * 3; ++i) std::fputc(i & 0xff, file);
    std::fclose(file);
    return path;
}

SwfTestHost::Texture* SwfTestHost::load(const char* name) {
    if (!name || !*name) return nullptr;
    // A relative name and its absolute path in the folder give the same key, and so share one
    // entry.
    const std::string path = name[0] == '/' ? std::string(name) : m_dir.file(name);
    auto cached = m_textures.find(path);
    if (cached != m_textures.end()) return cached->second;
    int width = 0;
    int height = 0;
    // A failure is not cached, so a file added later under that name can still be found.
    if (!readPpmSize(path, &width, &height)) return nullptr;
    Texture* texture = new Texture{path, width, height, 1};
    m_textures[path] = texture;
    return texture;
}

swf::TextureHandle SwfTestHost::getTexture(const char* name, swf::TextureInfos& out) {
    Texture* texture = load(name);
    if (!texture) return nullptr;
    ++texture->references;
    out.m_width = out.m_internalWidth = texture->width;
    out.m_height = out.m_internalHeight = texture->height;
    return texture;
}

swf::TextureHandle SwfTestHost::getTexture(const char* name, swf::Size& out) {
    Texture* texture = load(name);
    if (!texture) return nullptr;
    ++texture->references;
    out.m_width = texture->width;
    out.m_height = texture->height;
    return texture;
}

void SwfTestHost::removeTexture(const char*) {}

void SwfTestHost::removeTexture(swf::TextureHandle handle) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        Texture* texture = it->second;
        if (texture != handle) continue;
        --texture->references;
        // The cache holds one reference itself: after two gets the count is 3, the first release
        // leaves 2 and keeps the entry, the second leaves 1 and deletes it.
        if (texture->references < 2) {
            m_textures.erase(it);
            delete texture;
        }
        return;
    }
}

void SwfTestHost::setFont(const std::string& path, bool loadIntoMemory) { m_font = FontAnswer{path, loadIntoMemory}; }

void SwfTestHost::setFont(const std::string& name, const std::string& path, bool loadIntoMemory) {
    m_namedFonts[name] = FontAnswer{path, loadIntoMemory};
}

bool SwfTestHost::getFont(const swf::FontDescriptor& font, swf::FontInfos& out) {
    const std::string name = font.m_name.c_str();
    m_fontRequests.push_back(name + (font.m_bold ? "B" : "") + (font.m_italic ? "I" : ""));
    auto named = m_namedFonts.find(name);
    const FontAnswer& answer = named != m_namedFonts.end() ? named->second : m_font;
    // A named entry with an empty path refuses the request; it does not fall back to the general
    // font.
    if (answer.path.empty()) return false;
    out.m_path = answer.path.c_str();
    out.m_loadIntoMemory = answer.loadIntoMemory;
    return true;
}

void SwfTestHost::logMessage(bool error, const char* text) { m_lines.push_back(LogLine{error, text ? text : ""}); }

std::vector<std::string> SwfTestHost::texts() const {
    std::vector<std::string> out;
    for (const LogLine& line : m_lines) out.push_back(line.text);
    return out;
}

int SwfTestHost::callerReferences(swf::TextureHandle handle) const {
    for (const auto& entry : m_textures) {
        // Leaves out the cache's own reference, so one get gives 1; an entry already dropped gives
        // 0 below.
        if (entry.second == handle) return entry.second->references - 1;
    }
    return 0;
}

}  // namespace testsupport
