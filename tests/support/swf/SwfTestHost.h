#pragma once
// A player host for tests: it records every log line the player hands over and serves
// textures from image files (binary PPM) in its own temporary directory, counting the
// references it hands out the way the engine's texture cache does.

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

    TempDir m_dir;
    std::vector<LogLine> m_lines;
    std::map<std::string, Texture*> m_textures;
};

}  // namespace testsupport
