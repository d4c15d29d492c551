/*
 * Turns binary skeleton and atlas files into registered data, and atlas regions into displays for
 * slots. The loaders read the bytes, parse them, settle the key and register last, so each early
 * return leaves the factory as it was. The atlas loader also needs the image, over which it builds
 * the texture atlas that generateDisplay later draws from by quad index. The two converters go
 * from file to file through convertFile and need no factory.
 */
#include "platform/dbones/NodeFactory.h"

#include <memory>
#include <vector>

#include "Classes/BinDataParser.h"
#include "Classes/BonesAtlasNode.h"
#include "Classes/DBonesXmlConverter.h"
#include "Classes/PatchFiles.h"
#include "platform/dbones/DisplayNode.h"
#include "platform/dbones/NodeDisplayBridge.h"
#include "platform/dbones/NodeTextureAtlas.h"
#include "platform/dbones/Slot.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextureCache.h"

namespace dbones {

namespace {

// A whole file as the shared file utility reads it.
struct FileBytes {
    // Owns the buffer handed out by the file utility and frees it as an array.
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
    bool empty() const { return size == 0; }
};

// Empty (with a log line) when the file cannot be read or holds nothing.
FileBytes readWhole(const char* what, const std::string& path) {
    unsigned long size = 0;
    FileBytes file;
    file.bytes.reset(engine::FileUtils::getInstance()->getFileData(path.c_str(), "rb", &size));
    if (!file.bytes) {
        engine::printLog("%s: can not read file %s", what, path.c_str());
        return file;
    }
    // Set only once a buffer came back, so callers see a failed read as empty too and need a
    // single test.
    file.size = size;
    if (file.empty()) engine::printLog("%s: file %s is empty", what, path.c_str());
    return file;
}

using Converter = bool (*)(const char*, size_t, std::vector<uint8_t>&, std::string&);

// The whole result is held in memory before the output is written, so input that does not convert
// leaves an existing file at outPath as it was.
bool convertFile(const char* what, Converter convert, const std::string& xmlPath, const std::string& outPath) {
    FileBytes xml = readWhole(what, xmlPath);
    if (xml.empty()) return false;
    std::vector<uint8_t> out;
    std::string failure;
    if (!convert(reinterpret_cast<const char*>(xml.bytes.get()), xml.size, out, failure)) {
        engine::printLog("%s: %s converts to nothing: %s", what, xmlPath.c_str(), failure.c_str());
        return false;
    }
    patchfiles::WriteStep step;
    int error = 0;
    if (!patchfiles::writeReplacing(outPath, out.data(), out.size(), step, error)) {
        engine::printLog("%s: %s", what, patchfiles::systemMessage("can not write " + outPath, error).c_str());
        return false;
    }
    return true;
}

}  // namespace

NodeFactory* NodeFactory::create() {
    auto* factory = new NodeFactory;
    factory->autorelease();
    return factory;
}

bool NodeFactory::addSkeletonDataBin(const std::string& path, const std::string& name) {
    FileBytes file = readWhole("addSkeletonDataBin", path);
    if (file.empty()) return false;
    std::unique_ptr<SkeletonData> data = CBinDataParser::parseSkeletonData(file.bytes.get(), file.size);
    file.bytes.reset();
    if (!data) return false;
    // The reference stays valid through the move below: ownership changes hands, but the object
    // holding the name stays where it is.
    const std::string& key = name.empty() ? data->name : name;
    if (key.empty()) {
        engine::printLog("Unnamed data!");
        return false;
    }
    addSkeletonData(std::shared_ptr<SkeletonData>(std::move(data)), StringFindKey(key));
    return true;
}

bool NodeFactory::addTextureAtlasBin(const std::string& path, const std::string& name) {
    FileBytes file = readWhole("addTextureAtlasBin", path);
    if (file.empty()) return false;
    std::unique_ptr<TextureAtlasData> data = CBinDataParser::parseTextureAtlasData(file.bytes.get(), file.size, 1);
    // The raw bytes go before the image is loaded, so both need not be in memory at once.
    file.bytes.reset();
    if (!data) return false;
    // Copied, so that the key does not depend on data, which is moved into the atlas before the
    // key is used.
    const std::string key = name.empty() ? data->name : name;
    if (key.empty()) {
        engine::printLog("Unnamed data!");
        return false;
    }
    // The image lies next to the atlas file, or is found by its own name.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string nextToAtlas = files->fullPathFromRelativeFile(data->imagePath.c_str(), path.c_str());
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    engine::Texture2D* texture = nullptr;
    // For an atlas file in a folder "skins" with the image "hero.png", the one in "skins" is tried
    // first and the plain path second. When both paths are equal this step is skipped, as the
    // fallback makes the same attempt.
    if (!nextToAtlas.empty() && nextToAtlas != data->imagePath && files->isFileExist(nextToAtlas))
        texture = textures->addImage(nextToAtlas);
    if (!texture) texture = textures->addImage(data->imagePath);
    if (!texture) {
        engine::printLog("addTextureAtlasBin: can not load image %s of %s", data->imagePath.c_str(), path.c_str());
        return false;
    }
    NodeTextureAtlas* atlas = NodeTextureAtlas::create(std::move(data), texture);
    // The data was handed over with the call, so a failure here leaves nothing to free.
    if (!atlas) return false;
    addTextureAtlas(atlas, StringFindKey(key));
    return true;
}

bool NodeFactory::skeletonData2Bin(const std::string& xmlPath, const std::string& outPath) {
    return convertFile("skeletonData2Bin", dbonesxml::convertSkeleton, xmlPath, outPath);
}

bool NodeFactory::textureAtlas2Bin(const std::string& xmlPath, const std::string& outPath) {
    return convertFile("textureAtlas2Bin", dbonesxml::convertTextureAtlas, xmlPath, outPath);
}

// The slot gives its bridge back when it ends, so each slot gets a bridge of its own.
Slot* NodeFactory::generateSlot() { return Slot::create(NodeDisplayBridge::create()); }

Object* NodeFactory::generateDisplay(ITextureAtlas* atlas, const StringFindKey& textureName, float pivotX,
                                     float pivotY) {
    auto* nodeAtlas = dynamic_cast<NodeTextureAtlas*>(atlas);
    unsigned index = 0;
    // An atlas of another kind and a name the atlas lacks both give null instead of a display.
    if (!nodeAtlas || !nodeAtlas->getQuadIndex(textureName, &index)) return nullptr;
    BonesAtlasNode* node = BonesAtlasNode::create(nodeAtlas->getTextureAtlas(), index);
    if (!node) return nullptr;
    Rectangle region = nodeAtlas->getRegion(textureName);
    float w = static_cast<float>(region.width), h = static_cast<float>(region.height);
    // Has to match the region: the atlas quads are built in that size, and the anchor below is a
    // fraction of it.
    node->setContentSize(engine::Size(w, h));
    // Its colour and opacity combine with the armature's.
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    // The pivot, in the image's pixels from its top left, is where the node is placed.
    if (w > 0 && h > 0) node->setAnchorPoint(engine::Point(pivotX / w, 1 - pivotY / h));
    // The wrapper takes its own reference on the node and drops it when it ends.
    return DisplayNode::create(node);
}

}  // namespace dbones
