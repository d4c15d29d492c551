#include "tools/swfrun/MovieRun.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/lib/ASGlobal.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

namespace swfrun {

namespace {

// The first advance the host layer makes right after loading.
constexpr float kFirstStep = 0.0001f;

class HeadlessHost : public swf::HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(swf::TextureHandle) override {}
    void logMessage(bool, const char* text) override {
        std::fputs(text, stderr);
        const size_t length = std::strlen(text);
        if (length == 0 || text[length - 1] != '\n') std::fputc('\n', stderr);
    }
};

// The movie's folder with its trailing separator: relative URLs resolve against it.
std::string folderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string() : folder.string() + "/";
}

}  // namespace

RunStatus runMovie(const std::string& path, int frames, TraceSink sink, void* user) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    HeadlessHost host;
    swf::InitializationParameters params;
    params.m_hostInterface = &host;
    swf::initialize(params);
    swf::setTraceHook(sink, user);

    RunStatus status = RUN_UNREADABLE;
    {
        swf::smart_ptr<swf::Player> player = new swf::Player();
        player->setWorkdir(folderOf(absolute).c_str());
        swf::smart_ptr<swf::Root> root = player->loadFile(absolute.c_str());
        if (root) {
            status = RUN_OK;
            root->advance(kFirstStep, false);
            root->display();
            for (int frame = 1; frame < frames; ++frame) {
                root->advance(root->getFramePeriod(), false);
                root->display();
            }
        }
    }

    swf::setTraceHook(nullptr, nullptr);
    swf::finalize();
    return status;
}

}  // namespace swfrun
