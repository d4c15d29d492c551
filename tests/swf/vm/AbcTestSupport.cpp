#include "tests/swf/vm/AbcTestSupport.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/Stream.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/swf/SwfBytes.h"

namespace swftest {

using namespace swf;

smart_ptr<abc_def> AbcFixture::readBlock(const std::vector<uint8_t>& bytes, const char* name) {
    smart_ptr<abc_def> block = new abc_def(player(), String(name));
    if (!block->read(bytes.data(), int(bytes.size()), player())) return nullptr;
    return block;
}

std::vector<smart_ptr<abc_def>> AbcFixture::readMovieBlocks(const std::vector<uint8_t>& movie,
                                                             const std::function<void(abc_def*)>& afterEach) {
    std::vector<smart_ptr<abc_def>> blocks;
    MemoryFile file(movie);
    Stream stream(file.get(), false);
    stream.setPosition(8);
    const int bits = stream.readUInt(5);
    for (int i = 0; i < 4; ++i) stream.readUInt(bits);
    stream.align();
    stream.readU16();
    stream.readU16();
    for (;;) {
        const int code = stream.openTag();
        if (code == 0) break;
        if (code == 82) {
            stream.readU32();
            String name;
            stream.readString(&name);
            smart_ptr<abc_def> block = new abc_def(player(), name);
            if (block->read(&stream, player())) blocks.push_back(block);
            if (afterEach) afterEach(block.get_ptr());
        }
        stream.closeTag();
    }
    return blocks;
}

bool AbcFixture::logged(const std::string& text) const {
    for (const std::string& line : m_host.texts()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

ASValue member(ASObject* object, const char* name) {
    ASValue result;
    ASValue(object).getMember(String(name), &result);
    return result;
}

std::vector<std::string>& CallRecorder::calls() {
    static std::vector<std::string> s_calls;
    return s_calls;
}

void CallRecorder::native(const FunctionCall& call) {
    std::string entry = call.name;
    if (call.thisPtr) entry += std::string(" ") + call.thisPtr->toString();
    calls().push_back(entry);
    call.result->setDouble(7);
}

ASValue CallRecorder::function(Player* player) { return ASValue(new ASCppFunction(player, &CallRecorder::native)); }

}  // namespace swftest
