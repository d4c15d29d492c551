#pragma once
// A started player library with the recording render back end and a test host, for the
// movie-loading tests: movies written by the test writer are saved in the host's folder
// and read through the player's createMovie, and the bitmaps the loaders made are looked
// at through the recorded copies of their pixels.

#include <string>
#include <vector>

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/MovieDefImpl.h"
#include "tests/support/Files.h"
#include "tests/support/swf/PlayerFixture.h"
#include "tests/support/swf/RecordingRenderHandler.h"

namespace swftest {

class MovieFixture : public PlayerFixture {
protected:
    void SetUp() override {
        testsupport::RecordingRenderHandler::install();
        PlayerFixture::SetUp();
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        testsupport::RecordingRenderHandler::uninstall();
    }

    // The path of a file of that name in the host's folder.
    std::string pathOf(const std::string& name) const { return m_host.directory() + "/" + name; }

    // Saves the bytes under the name and reads them as a movie.
    swf::smart_ptr<swf::MovieDefImpl> load(const std::vector<uint8_t>& bytes, const std::string& name = "movie.swf") {
        testsupport::writeFile(pathOf(name), bytes);
        return player()->createMovie(pathOf(name).c_str());
    }

    // The recorded bitmap of a bitmap character, or null.
    static const testsupport::RecordedBitmap* bitmapOf(swf::MovieDefImpl* movie, int id) {
        swf::BitmapCharacterDef* def = movie ? movie->getBitmapCharacter(id) : nullptr;
        return def ? dynamic_cast<const testsupport::RecordedBitmap*>(def->getBitmapInfo()) : nullptr;
    }

    // Whether a log line contains the text.
    bool logged(const std::string& text) const {
        for (const std::string& line : m_host.texts())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    int countLogged(const std::string& text) const {
        int count = 0;
        for (const std::string& line : m_host.texts())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
};

}  // namespace swftest
