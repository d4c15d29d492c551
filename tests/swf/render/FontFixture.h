#pragma once
// A started player library with both glyph providers installed, the recording render back
// end (unless a test goes without) and a test host that names the font files: the fonts
// scripts/setup installs, or files a test writes into the host's folder.

#include <gtest/gtest.h>

#include <string>

#include "swf/core/InitializationParameters.h"
#include "swf/core/Library.h"
#include "swf/core/LibraryServices.h"
#include "swf/core/PlayerContext.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/GlyphProvider.h"
#include "swf/render/GlyphProviders.h"
#include "swf/runtime/Player.h"
#include "tests/support/swf/RecordingRenderHandler.h"
#include "tests/support/swf/SwfTestHost.h"

namespace swftest {

// fonts-dejavu-core and fonts-droid-fallback.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDroidSansFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

class FontFixture : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    // The library with a glyph atlas and a bitmap-glyph atlas of those sizes (0: none).
    void start(int glyphWidth = 1024, int glyphHeight = 1024, int bitmapWidth = 0, int bitmapHeight = 0,
               bool withRenderer = true, float glyphScale = 1.0f) {
        m_saved = swf::getLibraryServices();
        if (withRenderer) testsupport::RecordingRenderHandler::install();
        swf::installGlyphProviders();
        swf::InitializationParameters params;
        params.m_hostInterface = &m_host;
        params.m_glyphTextureWidth = glyphWidth;
        params.m_glyphTextureHeight = glyphHeight;
        params.m_bitmapGlyphCacheWidth = bitmapWidth;
        params.m_bitmapGlyphCacheHeight = bitmapHeight;
        params.m_glyphScale = glyphScale;
        swf::initialize(params);
        m_player = new swf::Player();
        m_started = true;
    }
    void stop() {
        if (!m_started) return;
        m_player = nullptr;
        swf::finalize();
        swf::setLibraryServices(m_saved);
        m_started = false;
    }

    swf::PlayerContext* context() const { return swf::getDefaultContext(); }
    swf::GlyphProvider* glyphs() const { return context()->getGlyphProvider(); }
    swf::BitmapGlyphProvider* bitmapGlyphs() const { return context()->getBitmapGlyphProvider(); }
    testsupport::RecordingRenderHandler* handler() const { return testsupport::RecordingRenderHandler::current(); }
    std::string pathOf(const std::string& name) const { return m_host.directory() + "/" + name; }

    int countLogged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : m_host.texts())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }

    testsupport::SwfTestHost m_host;
    swf::smart_ptr<swf::Player> m_player;

private:
    swf::LibraryServices m_saved;
    bool m_started = false;
};

}  // namespace swftest
