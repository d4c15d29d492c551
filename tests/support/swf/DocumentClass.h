#pragma once
// An ActionScript 3 bytecode block with a document class, for movies whose main timeline
// is bound to it through SymbolClass ({0, "Main"}).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/AbcAssembler.h"
#include "tests/support/AbcWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfWriter.h"

namespace swftest {

// trace(text), the text pushed by the caller's pool index.
inline void traceText(testsupport::AbcAssembler& code, int traceName, int text) {
    code.op(testsupport::AbcAssembler::kFindPropStrict, {traceName}).op(testsupport::AbcAssembler::kPushString, {text}).op(testsupport::AbcAssembler::kCallPropVoid, {traceName, 1});
}

// trace(this)
inline void traceThis(testsupport::AbcAssembler& code, int traceName) {
    code.op(testsupport::AbcAssembler::kFindPropStrict, {traceName}).getLocal(0).op(testsupport::AbcAssembler::kCallPropVoid, {traceName, 1});
}

// Code the constructor of Main runs after tracing "constructor" and its this (local 0).
typedef std::function<void(testsupport::AbcWriter& writer, testsupport::AbcAssembler& constructor, int traceName)>
    ConstructorCode;

// The names of MovieClip's chain, Object first, as package names of the writer.
inline std::vector<int> movieClipChain(testsupport::AbcWriter& writer) {
    const std::vector<std::pair<std::string, std::string>> chain = {
        {"", "Object"},
        {"flash.events", "EventDispatcher"},
        {"flash.display", "DisplayObject"},
        {"flash.display", "DisplayObjectContainer"},
        {"flash.display", "Sprite"},
        {"flash.display", "MovieClip"},
    };
    std::vector<int> names;
    for (const auto& link : chain) names.push_back(writer.packageName(link.first, link.second));
    return names;
}

// testsupport::AbcAssembler block whose entry script traces "entry" and its this (the script's global) and makes
// the class Main, a MovieClip whose constructor calls the MovieClip initialiser and then
// traces "constructor" and its this (the main timeline).
inline std::vector<uint8_t> documentClassBlock(const ConstructorCode& more = nullptr) {
    testsupport::AbcWriter writer;
    const int top = writer.addNamespace(testsupport::AbcWriter::kPackageNamespace, "");
    const int traceName = writer.addQName(top, "trace");
    const int mainName = writer.addQName(top, "Main");
    const std::vector<int> chainNames = movieClipChain(writer);

    testsupport::AbcAssembler constructor;
    constructor.getLocal(0).op(testsupport::AbcAssembler::kPushScope).getLocal(0).op(testsupport::AbcAssembler::kConstructSuper, {0});
    traceText(constructor, traceName, writer.addString("constructor"));
    traceThis(constructor, traceName);
    if (more) more(writer, constructor, traceName);
    constructor.op(testsupport::AbcAssembler::kReturnVoid);
    const int init = writer.addMethod(testsupport::AbcWriter::Method());
    writer.addBody(constructor.body(init, 4, 1, 2));

    testsupport::AbcAssembler nothing;
    nothing.op(testsupport::AbcAssembler::kReturnVoid);
    testsupport::AbcWriter::Instance instance;
    instance.name = mainName;
    instance.superName = chainNames.back();
    instance.init = init;
    testsupport::AbcWriter::Class statics;
    statics.staticInit = writer.addMethod(testsupport::AbcWriter::Method());
    writer.addBody(nothing.body(statics.staticInit));
    const int mainClass = writer.addClass(instance, statics);

    testsupport::AbcAssembler entry;
    entry.getLocal(0).op(testsupport::AbcAssembler::kPushScope);
    traceText(entry, traceName, writer.addString("entry"));
    traceThis(entry, traceName);
    entry.byteOp(testsupport::AbcAssembler::kGetScopeObject, 0);
    for (int name : chainNames) entry.op(testsupport::AbcAssembler::kGetLex, {name}).op(testsupport::AbcAssembler::kPushScope);
    entry.op(testsupport::AbcAssembler::kGetLex, {chainNames.back()}).op(testsupport::AbcAssembler::kNewClass, {mainClass});
    for (size_t i = 0; i < chainNames.size(); ++i) entry.op(testsupport::AbcAssembler::kPopScope);
    entry.op(testsupport::AbcAssembler::kInitProperty, {mainName}).op(testsupport::AbcAssembler::kReturnVoid);
    testsupport::AbcWriter::Script script;
    script.init = writer.addMethod(testsupport::AbcWriter::Method());
    script.traits = {testsupport::AbcWriter::classTrait(mainName, 1, mainClass)};
    writer.addBody(entry.body(script.init, 4, 1, 10));
    writer.addScript(script);
    return writer.bytes();
}

// An ActionScript 3 movie of 200 x 100 pixels and one frame whose main timeline is bound
// to the class Main of the block.
inline std::vector<uint8_t> documentClassMovie(const std::vector<uint8_t>& block) {
    testsupport::SwfWriter movie;
    movie.setFrameRect(0, 4000, 0, 2000);
    movie.addTag(testsupport::kTagFileAttributes, testsupport::fileAttributesBody(0x08));
    movie.addTag(testsupport::kTagDoAbc, testsupport::doAbcBody(1, "main", block));
    movie.addTag(testsupport::kTagSymbolClass, testsupport::symbolClassBody({{0, "Main"}}));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace swftest
