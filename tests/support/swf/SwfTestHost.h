#pragma once
// A player host for tests: it records every log line the player hands over, serves
// textures from image files (binary PPM) in its own temporary directory, counting the
// references it hands out the way the engine's texture cache does, and answers font
// requests with the font files a test names, counting the requests.

#include <map>
#include <string>
#include <vector>

#include "swf/core/HostInterface.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class SwfTestHost : public swf::HostInterface {
public:
    struct LogLine {
        bool error;
        std::string text;
    };

    SwfTestHost() = default;
    ~SwfTestHost() override;

    // Writes a width x height image named `name` into the host's directory; returns its path.
    std::string addTexture(const std::string& name, int width, int height);
    const std::string& directory() const { return m_dir.path(); }

    using swf::HostInterface::getTexture;
    using swf::HostInterface::removeTexture;
    swf::TextureHandle getTexture(const char* name, swf::TextureInfos& out) override;
    swf::TextureHandle getTexture(const char* name, swf::Size& out) override;
    void removeTexture(const char* name) override;
    void removeTexture(swf::TextureHandle texture) override;
    void logMessage(bool error, const char* text) override;

    // The font file every request gets (no answer while the path is empty), and the one a
    // font name gets instead (its requests in any style).
    void setFont(const std::string& path, bool loadIntoMemory = true);
    void setFont(const std::string& name, const std::string& path, bool loadIntoMemory);
    bool getFont(const swf::FontDescriptor& font, swf::FontInfos& out) override;
    int fontRequests() const { return static_cast<int>(m_fontRequests.size()); }
    // The name, then "B" and "I" for the style, of each request in order.
    const std::vector<std::string>& fontRequestNames() const { return m_fontRequests; }

    const std::vector<LogLine>& lines() const { return m_lines; }
    std::vector<std::string> texts() const;
    void clearLines() { m_lines.clear(); }
    // Textures in the cache, and the references held on one by callers.
    int cachedTextures() const { return static_cast<int>(m_textures.size()); }
    int callerReferences(swf::TextureHandle texture) const;

private:
    struct Texture {
        std::string key;
        int width = 0;
        int height = 0;
        int references = 1;  // the cache's own
    };

    Texture* load(const char* name);

    struct FontAnswer {
        std::string path;
        bool loadIntoMemory = true;
    };

    TempDir m_dir;
    FontAnswer m_font;
    std::map<std::string, FontAnswer> m_namedFonts;
    std::vector<std::string> m_fontRequests;
    std::vector<LogLine> m_lines;
    std::map<std::string, Texture*> m_textures;
};

}  // namespace testsupport
