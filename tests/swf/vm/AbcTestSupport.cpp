/*
 * Turns byte vectors into parsed blocks or movies for bytecode tests, and gives scripts a native
 * whose calls can be checked afterwards. Blocks are parsed straight from memory, while movies go
 * through a file in the host's folder.
 */
#include "tests/swf/vm/AbcTestSupport.h"

#include "swf/core/FunctionCall.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/Files.h"

namespace swftest {

using namespace swf;

smart_ptr<abc_def> AbcFixture::readBlock(const std::vector<uint8_t>& bytes, const char* name) {
    smart_ptr<abc_def> block = new abc_def(player(), String(name));
    if (!block->read(bytes.data(), int(bytes.size()), player())) return nullptr;
    return block;
}

smart_ptr<MovieDefImpl> AbcFixture::loadMovie(const std::vector<uint8_t>& bytes, const char* name) {
    const std::string path = m_host.directory() + "/" + name;
    // The bytes must be on disk first, because createMovie is given only the path.
    testsupport::writeFile(path, bytes);
    return player()->createMovie(path.c_str());
}

bool AbcFixture::logged(const std::string& text) const {
    for (const std::string& line : m_host.texts()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

ASValue member(ASObject* object, const char* name) {
    ASValue result;
    // If the lookup leaves the result unset, the caller gets a default-constructed ASValue.
    ASValue(object).getMember(String(name), &result);
    return result;
}

std::vector<std::string>& CallRecorder::calls() {
    // One list serves the whole process, so entries pile up across tests until a caller clears it
    // through the returned reference.
    static std::vector<std::string> s_calls;
    return s_calls;
}

void CallRecorder::native(const FunctionCall& call) {
    std::string entry = call.name;
    // A call without a this object is recorded as the bare name, with no trailing space.
    if (call.thisPtr) entry += std::string(" ") + call.thisPtr->toString();
    calls().push_back(entry);
    call.result->setDouble(7);
}

ASValue CallRecorder::function(Player* player) { return ASValue(new ASCppFunction(player, &CallRecorder::native)); }

}  // namespace swftest
