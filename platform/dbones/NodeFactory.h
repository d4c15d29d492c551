#pragma once
// The factory over scene nodes: slots show through node bridges, images are atlas nodes.
// It also reads the binary skeleton and atlas files and converts XML data files to them.
//
// Loading reads the whole file through the shared file utility. A file that cannot be
// read, data that does not parse, and data without a name of its own loaded with an empty
// name ("Unnamed data!") are refused with a log line and nothing is registered; so is an
// atlas whose image (next to the atlas file, or by its own path) does not load. The
// converters write the output file only when the conversion succeeds, replacing any file
// there; otherwise they log why and write nothing.

#include <string>

#include "platform/dbones/BaseFactory.h"

namespace dbones {

class NodeFactory : public BaseFactory {
public:
    // Autoreleased.
    static NodeFactory* create();

    // An empty name registers the data under the name stored in the file.
    bool addSkeletonDataBin(const std::string& path, const std::string& name);
    bool addTextureAtlasBin(const std::string& path, const std::string& name);

    static bool skeletonData2Bin(const std::string& xmlPath, const std::string& outPath);
    static bool textureAtlas2Bin(const std::string& xmlPath, const std::string& outPath);

protected:
    NodeFactory() = default;
    Slot* generateSlot() override;
    Object* generateDisplay(ITextureAtlas* atlas, const StringFindKey& textureName, float pivotX,
                            float pivotY) override;
};

}  // namespace dbones
