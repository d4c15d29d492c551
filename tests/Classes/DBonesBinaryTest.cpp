// The binary skeleton and atlas forms: the converters from XML, the reader, and the
// factory's loading entry points.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/BinDataParser.h"
#include "Classes/DBonesXmlConverter.h"
#include "Classes/FileUtilsPackage.h"
#include "platform/dbones/NodeFactory.h"
#include "platform/dbones/SkeletonData.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "tests/Classes/LogRecorder.h"
#include "tests/support/DBonesFixture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"

using dbones::NodeFactory;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr float kPi = 3.14159265358979323846f;

std::vector<uint8_t> convertSkeleton(const std::string& xml) {
    std::vector<uint8_t> out;
    std::string failure;
    EXPECT_TRUE(dbonesxml::convertSkeleton(xml.data(), xml.size(), out, failure)) << failure;
    return out;
}

std::vector<uint8_t> convertAtlas(const std::string& xml) {
    std::vector<uint8_t> out;
    std::string failure;
    EXPECT_TRUE(dbonesxml::convertTextureAtlas(xml.data(), xml.size(), out, failure)) << failure;
    return out;
}

// This asks only whether the path exists, not whether it can be read, so a test can show that a
// failed conversion left not even an empty file behind.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Changes only the first place where the text occurs. If it does not occur, the helper records a
// failure and returns the input unchanged, so an edited fixture cannot quietly turn a broken-input
// case into a test of good input. The check is an EXPECT because gtest's ASSERT forms can only be
// used in functions that return void.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class DBonesFiles : public ::testing::Test {
protected:
    // Tests take factories from NodeFactory::create() and never release them themselves. The pool
    // is emptied here, while dir and log still exist, because gtest runs TearDown before the
    // fixture's members are destroyed.
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }

    // Returns the full path, ready to pass to a converter. A name may be used again: the loop over
    // broken inputs writes in.xml anew for each case.
    std::string put(const std::string& name, const std::string& text) {
        std::string path = dir.file(name);
        writeFile(path, text);
        return path;
    }

    testsupport::TempDir dir;
    LogRecorder log;
};

TEST_F(DBonesFiles, ConvertersWriteTheExpectedBytes) {
    std::string skeleton = put("hero_ske.xml", testsupport::kDBonesSkeletonXml);
    std::string atlas = put("hero_tex.xml", testsupport::kDBonesAtlasXml);
    std::string skeletonOut = dir.file("hero_ske.bin");
    std::string atlasOut = dir.file("hero_tex.bin");
    // The output path already holds 13 other bytes. Comparing the whole file afterwards therefore
    // also shows that the conversion replaces old content and neither appends to it nor refuses to
    // overwrite it.
    writeFile(skeletonOut, "an older file");

    // Absolute paths: the file utility's full path of each is the text itself.
    EXPECT_EQ(engine::FileUtils::getInstance()->fullPathForFilename(skeleton.c_str()), skeleton);
    ASSERT_TRUE(NodeFactory::skeletonData2Bin(skeleton, skeletonOut));
    ASSERT_TRUE(NodeFactory::textureAtlas2Bin(atlas, atlasOut));
    // Compared byte for byte, so a change of field order, padding or string offsets fails here
    // even if the reader was changed along with the converter.
    EXPECT_EQ(readFile(skeletonOut), testsupport::expectedDBonesSkeletonBytes());
    EXPECT_EQ(readFile(atlasOut), testsupport::expectedDBonesAtlasBytes());
}

TEST_F(DBonesFiles, AnInputNamedByItsManifestOriginIsConverted) {
    testsupport::TestPackage package;
    package.add("anims/hero_ske.xml", testsupport::kDBonesSkeletonXml);
    package.buildApk();
    package.install();
    engine::FileUtils::setInstance(new FileUtilsPackage);
    // The full path is the manifest's origin and not a location in the temporary directory. The
    // conversion that follows has to get its input through the installed file utility, since the
    // XML was added only to the package.
    EXPECT_EQ(engine::FileUtils::getInstance()->fullPathForFilename("anims/hero_ske.xml"), "anims/hero_ske.xml");
    std::string out = dir.file("hero_ske.bin");
    // The result is kept in a variable and checked only after the purge. ASSERT_TRUE leaves the
    // function on failure, and the package-backed file utility would then stay installed for the
    // tests that run later.
    bool converted = NodeFactory::skeletonData2Bin("anims/hero_ske.xml", out);
    engine::FileUtils::purgeFileUtils();
    ASSERT_TRUE(converted);
    EXPECT_EQ(readFile(out), testsupport::expectedDBonesSkeletonBytes());
}

TEST_F(DBonesFiles, ConversionsThatProduceNothingWriteNoFile) {
    const std::string xml = testsupport::kDBonesSkeletonXml;
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    };
    // Each case but the last two removes one required attribute from an otherwise good skeleton,
    // so the logged reason can only come from that attribute. An empty reason, as for the text
    // that is not XML, reduces the check to the part of the message before the reason.
    const Case cases[] = {
        {"bone without name", replaced(xml, "<bone name=\"hat\"", "<bone"), "<bone> without \"name\""},
        {"slot without parent", replaced(xml, "parent=\"arm\" z=\"1\"", "z=\"1\""), "<slot> without \"parent\""},
        {"timeline without name", replaced(xml, "<timeline name=\"arm\"", "<timeline"), "<timeline> without \"name\""},
        {"display without name", replaced(xml, "<display name=\"parts/hat\"", "<display"),
         "<display> without \"name\""},
        {"animation without name", replaced(xml, "<animation name=\"turn\"", "<animation"),
         "<animation> without \"name\""},
        {"not XML", "<skeleton", ""},
        {"no element", "<!-- nothing -->", "no element to convert"},
    };
    for (const Case& c : cases) {
        std::string in = put("in.xml", c.xml);
        // The same output path serves every case. That works because no case may create it; once
        // one did, the existence checks of the later cases would fail too.
        std::string out = dir.file("out.bin");
        // The input path is the same in each case, so old messages would begin alike. Without this
        // clearing, the case with the empty reason would be satisfied by the message of the case
        // before it.
        log.lines.clear();
        EXPECT_FALSE(NodeFactory::skeletonData2Bin(in, out)) << c.what;
        EXPECT_FALSE(exists(out)) << c.what;
        EXPECT_TRUE(log.containsPrefix("skeletonData2Bin: " + in + " converts to nothing: " + c.reason)) << c.what;
    }
    std::string atlasIn = put("atlas.xml", replaced(testsupport::kDBonesAtlasXml, "name=\"parts/arm\"", ""));
    EXPECT_FALSE(NodeFactory::textureAtlas2Bin(atlasIn, dir.file("atlas.bin")));
    EXPECT_TRUE(log.containsPrefix("textureAtlas2Bin: " + atlasIn + " converts to nothing: <SubTexture> without"));

    log.lines.clear();
    std::string missing = dir.file("missing.xml");
    // A missing input fails at the read and has its own message, different from that of an input
    // which is read but converts to nothing.
    EXPECT_FALSE(NodeFactory::skeletonData2Bin(missing, dir.file("missing.bin")));
    EXPECT_TRUE(log.contains("skeletonData2Bin: can not read file " + missing));
    EXPECT_FALSE(exists(dir.file("missing.bin")));
}

TEST(DBonesBinary, ReadingGivesTheDataWithItsDerivations) {
    std::vector<uint8_t> bytes = testsupport::expectedDBonesSkeletonBytes();
    std::unique_ptr<dbones::SkeletonData> data = CBinDataParser::parseSkeletonData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name, "Hero");
    EXPECT_EQ(data->version, "2.3");
    EXPECT_EQ(data->frameRate, 24u);
    ASSERT_EQ(data->armatures.size(), 1u);
    const dbones::ArmatureData& armature = *data->armatures[0];
    EXPECT_EQ(armature.name, StringFindKey("hero"));

    // Bones parent first, with local poses derived from the global ones.
    ASSERT_EQ(armature.bones.size(), 3u);
    EXPECT_EQ(armature.bones[0]->name, StringFindKey("body"));
    const dbones::BoneData* arm = armature.getBoneData(StringFindKey("arm"));
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->hasParent);
    EXPECT_EQ(arm->parent, StringFindKey("body"));
    EXPECT_FLOAT_EQ(arm->length, 30);
    // Arm stands at global x 120 and its parent body at 100, so the local x is 20. The 100 can be
    // seen from the walk frame below, where an offset of 8 gives a global x of 108. Derived values
    // like these are compared with a tolerance because they carry rounding errors, while the
    // stored ones use the tighter float comparison.
    EXPECT_NEAR(arm->transform.x, 20, 1e-4);
    EXPECT_NEAR(arm->transform.y, 0, 1e-4);
    EXPECT_NEAR(arm->transform.skewX, kPi / 2, 1e-6);
    EXPECT_FLOAT_EQ(arm->global.x, 120);
    const dbones::BoneData* hat = armature.getBoneData(StringFindKey("hat"));
    EXPECT_TRUE(hat->fixedRotation);
    EXPECT_EQ(hat->scaleMode, 0);
    EXPECT_NEAR(hat->transform.y, -30, 1e-4);

    // Displays and the sub-texture pivots they record.
    const dbones::SkinData* skin = armature.getSkinData(StringFindKey());
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->slots.size(), 3u);
    EXPECT_FLOAT_EQ(skin->slots[2]->zOrder, 2);
    EXPECT_EQ(skin->slots[1]->parent, StringFindKey("arm"));
    EXPECT_EQ(skin->slots[0]->displays[0]->type, dbones::DisplayData::IMAGE);
    // The pivot is found by the display's name in the skeleton data itself, so no atlas has to be
    // loaded for it.
    const dbones::Point* pivot = data->getSubTexturePivot(StringFindKey("parts/body"));
    ASSERT_NE(pivot, nullptr);
    EXPECT_FLOAT_EQ(pivot->x, 16);
    EXPECT_FLOAT_EQ(pivot->y, 32);

    // Times in seconds; the last frame lasts to the end.
    const dbones::AnimationData* walk = armature.getAnimationData(StringFindKey("walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->loop, 1);
    // Frame counts are divided by the frame rate of 24. Walk lasts 4 frames, or 4/24 of a second,
    // and its second frame starts at 2/24 and so fills the remaining 2/24.
    EXPECT_FLOAT_EQ(walk->duration, 4.0f / 24);
    // NaN stands for an easing that is not set. It has to be tested with isnan, since NaN is
    // unequal even to itself.
    EXPECT_TRUE(std::isnan(walk->tweenEasing));
    ASSERT_EQ(walk->frames.size(), 2u);
    EXPECT_FLOAT_EQ(walk->frames[1]->position, 2.0f / 24);
    EXPECT_EQ(walk->frames[1]->event, 104);
    EXPECT_EQ(walk->frames[0]->event, dbones::Frame::kNoEvent);
    const dbones::TransformTimeline* body = walk->getTimeline(StringFindKey("body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->frame(1).event, dbones::Frame::kNoEvent);  // "somethingElse"
    EXPECT_FLOAT_EQ(body->frame(1).transform.x, 8);            // relative to the bind pose
    EXPECT_FLOAT_EQ(body->frame(1).global.x, 108);
    const dbones::TransformTimeline* armLine = walk->getTimeline(StringFindKey("arm"));
    ASSERT_NE(armLine, nullptr);
    const dbones::TransformFrame& armFrame = armLine->frame(0);
    // The data stores "hide" while the frame keeps "visible", so the reader has to invert the
    // value.
    EXPECT_FALSE(armFrame.visible);  // "hide" 1
    EXPECT_EQ(armFrame.event, 103);
    // Frame transforms are offsets from the bind pose, not positions. Zero means that arm keeps
    // its bind pose in this frame, although its local x there is 20 and its skew a quarter turn.
    EXPECT_NEAR(armFrame.transform.x, 0, 1e-4);
    EXPECT_NEAR(armFrame.transform.skewX, 0, 1e-5);
    ASSERT_TRUE(armFrame.hasColor);
    EXPECT_FLOAT_EQ(armFrame.color.redOffset, 10);
    EXPECT_FLOAT_EQ(armFrame.color.alphaMultiplier, 0.5f);
    EXPECT_TRUE(walk->hidesBone(StringFindKey("hat")));
    EXPECT_FALSE(walk->hidesBone(StringFindKey("body")));

    std::vector<uint8_t> atlasBytes = testsupport::expectedDBonesAtlasBytes();
    auto atlas = CBinDataParser::parseTextureAtlasData(atlasBytes.data(), atlasBytes.size(), 1);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->name, "Hero");
    EXPECT_EQ(atlas->imagePath, "hero.png");
    EXPECT_EQ(atlas->regions.size(), 3);
    EXPECT_EQ(*atlas->regions.find(StringFindKey("parts/arm")), dbones::Rectangle(32, 0, 8, 24));
    // The third argument divides the stored pixels: at 2, the region (32, 0, 8, 24) becomes (16,
    // 0, 4, 12). At 1 the region stays as stored.
    auto half = CBinDataParser::parseTextureAtlasData(atlasBytes.data(), atlasBytes.size(), 2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(*half->regions.find(StringFindKey("parts/arm")), dbones::Rectangle(16, 0, 4, 12));
}

// Tries each length from 0 up to one byte short of the whole, so every field is cut at least once
// at its start and, where it is longer than a byte, in its middle. The complete data is left out
// because it must be read successfully, as the test above shows.
TEST(DBonesBinary, EveryTruncationIsRefused) {
    LogRecorder log;
    std::vector<uint8_t> skeleton = testsupport::expectedDBonesSkeletonBytes();
    for (size_t size = 0; size < skeleton.size(); ++size) {
        // Each prefix is copied into a vector of its own. A read past the end then leaves the
        // allocation, where a memory checker can notice it, instead of landing in the remaining
        // good bytes.
        std::vector<uint8_t> cut(skeleton.begin(), skeleton.begin() + static_cast<long>(size));
        EXPECT_EQ(CBinDataParser::parseSkeletonData(cut.data(), cut.size()), nullptr) << size;
    }
    std::vector<uint8_t> atlas = testsupport::expectedDBonesAtlasBytes();
    for (size_t size = 0; size < atlas.size(); ++size) {
        std::vector<uint8_t> cut(atlas.begin(), atlas.begin() + static_cast<long>(size));
        EXPECT_EQ(CBinDataParser::parseTextureAtlasData(cut.data(), cut.size(), 1), nullptr) << size;
    }
    EXPECT_TRUE(log.containsPrefix("CBinDataParser: corrupt skeleton data"));
    EXPECT_TRUE(log.containsPrefix("CBinDataParser: corrupt texture atlas data"));
}

// Writes the value with its lowest byte first over four existing bytes: 12 becomes 0C 00 00 00.
// The data does not grow, and the caller must make sure that at + 4 is within it.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(DBonesBinary, LyingCountsAndOffsetsAreRefused) {
    LogRecorder log;
    const std::vector<uint8_t> good = testsupport::expectedDBonesSkeletonBytes();
    // The string table is 12 bytes: its offsets, frame rate and armature count follow.
    const size_t versionAt = 8 + 12, nameAt = versionAt + 4, rateAt = nameAt + 4, countAt = rateAt + 4;
    // Past the 4-byte armature count comes the armature's name key, three 32-bit hashes or 12
    // bytes, so the bone count is at 48.
    const size_t boneCountAt = countAt + 4 + 12;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The values sit at limits that are easy to get wrong. Offset 12 is the first one outside a
    // 12-byte table, whose last valid offset is 11. A bone count of 0x40000000 times a multiple of
    // 4 is 0 in 32 bits, so a size check done in that width would let it pass. A frame rate of 0
    // would become the divisor of every frame time.
    const Case cases[] = {
        {"string table larger than the data", 4, 0xFFFFFFF0u},
        {"version offset outside the table", versionAt, 100},
        {"name offset at the table's end", nameAt, 12},
        {"armature count", countAt, 0xFFFFFFFFu},
        {"two armatures, one there", countAt, 2},
        {"bone count", boneCountAt, 0x40000000u},
        {"frame rate 0", rateAt, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps it to a single wrong field, so a refusal cannot come
        // from the case before.
        std::vector<uint8_t> bad = good;
        putU32(bad, c.at, c.value);
        EXPECT_EQ(CBinDataParser::parseSkeletonData(bad.data(), bad.size()), nullptr) << c.what;
    }

    // "hat" made the parent of "body": body -> hat -> body.
    std::vector<uint8_t> cycle = good;
    // The first bone follows the 4-byte count and begins with its 12-byte name key. Its 16-bit
    // parent flag is therefore at bodyBone + 12, which is 64, and the rest of the bone at bodyBone
    // + 14.
    size_t bodyBone = boneCountAt + 4;
    // Guards the computed offset: if the layout or the fixture changes, the test stops here and
    // does not splice a key into the wrong place.
    ASSERT_EQ(cycle[bodyBone + 12], 0);  // body has no parent
    // A parent key cannot be patched in place because a bone without a parent stores none. The
    // data is rebuilt from the bytes before the flag, a flag of 1 with the 12-byte key, and the
    // bytes after the old flag, and so grows by 12.
    std::vector<uint8_t> withParent(cycle.begin(), cycle.begin() + static_cast<long>(bodyBone + 12));
    testsupport::DBonesBytes parent;
    parent.u16(1);
    parent.key("hat");
    withParent.insert(withParent.end(), parent.bytes.begin(), parent.bytes.end());
    withParent.insert(withParent.end(), cycle.begin() + static_cast<long>(bodyBone + 14), cycle.end());
    log.lines.clear();
    EXPECT_EQ(CBinDataParser::parseSkeletonData(withParent.data(), withParent.size()), nullptr);
    // All sizes and counts in this data are right and only the relation between the bones is
    // wrong, hence a message of its own.
    EXPECT_TRUE(log.contains("CBinDataParser: the bones' parents form a cycle"));

    // A string table whose last string has no zero: refused; with it: read.
    for (bool terminated : {false, true}) {
        testsupport::DBonesBytes w;
        w.u16(0x1986);
        w.u16(0x0100);
        // Without its ending the table is the 8 bytes of "2.3", a zero and "Hero"; with four zero
        // bytes added it is 12. In the short form the next field is a zero version offset, so a
        // reader that searched beyond the table's end would find a zero there and accept the name.
        w.u32(terminated ? 12 : 8);
        // The length is given explicitly because the text contains a zero, at which the plain
        // string constructor would stop.
        for (char c : std::string("2.3\0Hero", 8)) w.bytes.push_back(static_cast<uint8_t>(c));
        if (terminated) w.u32(0);
        w.u32(0);
        w.u32(4);
        w.u32(24);
        // No armatures at all is still readable data, so the only difference between the two
        // rounds is the string's ending.
        w.u32(0);
        auto data = CBinDataParser::parseSkeletonData(w.bytes.data(), w.bytes.size());
        EXPECT_EQ(data != nullptr, terminated);
        if (data) EXPECT_EQ(data->name, "Hero");
    }

    std::vector<uint8_t> atlas = testsupport::expectedDBonesAtlasBytes();
    // The region count follows the 8-byte header, the 16-byte string table and two 4-byte string
    // offsets, at 32. "Hero" and "hero.png" with their zeros take 14 bytes, filled up to 16.
    putU32(atlas, 8 + 16 + 8, 4);  // four regions, three there
    EXPECT_EQ(CBinDataParser::parseTextureAtlasData(atlas.data(), atlas.size(), 1), nullptr);
    EXPECT_EQ(CBinDataParser::parseTextureAtlasData(atlas.data(), atlas.size(), 0), nullptr);
}

TEST_F(DBonesFiles, LoadingRegistersUnderTheGivenOrTheStoredName) {
    std::string skeletonBin = dir.file("hero_ske.bin");
    writeFile(skeletonBin, testsupport::expectedDBonesSkeletonBytes());
    NodeFactory* factory = NodeFactory::create();
    // An empty name argument means that the name stored in the data is used, here "Hero". A given
    // name takes precedence, as the load under "other" shows.
    ASSERT_TRUE(factory->addSkeletonDataBin(skeletonBin, ""));
    ASSERT_NE(factory->getSkeletonData(StringFindKey("Hero")), nullptr);
    ASSERT_TRUE(factory->addSkeletonDataBin(skeletonBin, "other"));
    dbones::SkeletonData* first = factory->getSkeletonData(StringFindKey("other"));
    ASSERT_NE(first, nullptr);
    // A second registration under a taken name replaces the first.
    ASSERT_TRUE(factory->addSkeletonDataBin(skeletonBin, "other"));
    EXPECT_NE(factory->getSkeletonData(StringFindKey("other")), first);
    factory->removeSkeletonData(StringFindKey("other"));
    EXPECT_EQ(factory->getSkeletonData(StringFindKey("other")), nullptr);

    EXPECT_FALSE(factory->addSkeletonDataBin(dir.file("nothing.bin"), "x"));
    EXPECT_TRUE(log.contains("addSkeletonDataBin: can not read file " + dir.file("nothing.bin")));
}

TEST_F(DBonesFiles, OtherDataVersionsAndUnnamedDataAreRefused) {
    const std::string xml = testsupport::kDBonesSkeletonXml;
    NodeFactory* factory = NodeFactory::create();

    std::string newer = put("newer.xml", replaced(xml, "version=\"2.3\"", "version=\"2.4\""));
    // The converter carries the version over without judging it. It is the factory that refuses it
    // when the data is loaded, so a successful conversion does not promise loadable data.
    ASSERT_TRUE(NodeFactory::skeletonData2Bin(newer, dir.file("newer.bin")));
    EXPECT_FALSE(factory->addSkeletonDataBin(dir.file("newer.bin"), "newer"));
    EXPECT_TRUE(log.contains("Nonsupport version!"));
    EXPECT_EQ(factory->getSkeletonData(StringFindKey("newer")), nullptr);

    std::string unnamed = put("unnamed.xml", replaced(xml, "name=\"Hero\" ", ""));
    ASSERT_TRUE(NodeFactory::skeletonData2Bin(unnamed, dir.file("unnamed.bin")));
    log.lines.clear();
    // Data is refused as unnamed only if neither the caller nor the data gives a name. The same
    // file loads below once the caller supplies one.
    EXPECT_FALSE(factory->addSkeletonDataBin(dir.file("unnamed.bin"), ""));
    EXPECT_TRUE(log.contains("Unnamed data!"));
    EXPECT_EQ(factory->getSkeletonData(StringFindKey("")), nullptr);
    EXPECT_TRUE(factory->addSkeletonDataBin(dir.file("unnamed.bin"), "named"));

    std::string unnamedAtlas = put("atlas.xml", replaced(testsupport::kDBonesAtlasXml, "name=\"Hero\" ", ""));
    ASSERT_TRUE(NodeFactory::textureAtlas2Bin(unnamedAtlas, dir.file("atlas.bin")));
    // The skeleton above has already logged the same text, so without this the atlas check would
    // pass on that older line.
    log.lines.clear();
    EXPECT_FALSE(factory->addTextureAtlasBin(dir.file("atlas.bin"), ""));
    EXPECT_TRUE(log.contains("Unnamed data!"));
}

}  // namespace
