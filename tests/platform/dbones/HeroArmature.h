#pragma once
// The fixture skeleton converted from its XML, loaded into a factory through the binary
// entry point, and armatures built from it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/DBonesXmlConverter.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/NodeFactory.h"
#include "platform/engine/AutoreleasePool.h"
#include "tests/support/DBonesFixture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class HeroArmature {
public:
    // xml: the fixture skeleton, or a variant of it.
    explicit HeroArmature(const std::string& xml = kDBonesSkeletonXml) {
        std::vector<uint8_t> bytes;
        std::string failure;
        EXPECT_TRUE(dbonesxml::convertSkeleton(xml.data(), xml.size(), bytes, failure)) << failure;
        std::string path = m_dir.file("hero_ske.bin");
        writeFile(path, bytes);
        factory = dbones::NodeFactory::create();
        factory->retain();
        EXPECT_TRUE(factory->addSkeletonDataBin(path, ""));
    }
    ~HeroArmature() { factory->release(); }

    // An autoreleased armature "hero" of skeleton "Hero".
    dbones::Armature* build() {
        dbones::Armature* armature = factory->buildArmature(StringFindKey("hero"), StringFindKey(), StringFindKey("Hero"));
        EXPECT_NE(armature, nullptr);
        return armature;
    }

    dbones::NodeFactory* factory = nullptr;

private:
    TempDir m_dir;
};

}  // namespace testsupport
