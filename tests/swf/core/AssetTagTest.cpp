// Exports, imports, symbol classes and the host's textures in their place, file
// attributes, registered classes, the font and text tags, and a movie and its compressed
// twin read into the same definition.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "swf/core/ASEnvironment.h"
#include "swf/core/BitmapCharacter.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Character.h"
#include "swf/core/SoundSample.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/core/Stream.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TagLoaders.h"
#include "swf/core/TypeIds.h"
#include "swf/render/Font.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/SwfBytes.h"

using namespace swf;
using namespace testsupport;

namespace {

// Builds small movies in memory and writes some of them into the host's directory, where imports
// can find them by bare name through the search path added in SetUp.
class Assets : public swftest::MovieFixture {
protected:
    void SetUp() override {
        // The base has to run first: it prepares the host whose directory is used below.
        MovieFixture::SetUp();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The path list belongs to a process-wide singleton, so it is saved here and put back in
        // TearDown; otherwise one test's directory would be searched by the next.
        m_savedSearchPaths = files->getSearchPaths();
        files->addSearchPath((m_host.directory() + "/").c_str());
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
        MovieFixture::TearDown();
    }

    // A movie exporting a 2 x 1 bitmap of the given colour under the name.
    std::vector<uint8_t> libraryMovie(const std::string& exportName, uint8_t red) {
        SwfWriter movie;
        // Each pixel is four bytes with red in the second, so 2 x 1 pixels need the eight bytes
        // given. The bitmap's id 1 is the one exported in the next tag.
        movie.addTag(kTagDefineBitsLossless, losslessBody(1, 5, 2, 1, {0, red, 2, 3, 0, red, 5, 6}));
        movie.addTag(kTagExportAssets, exportBody({{1, exportName}}));
        movie.addEnd();
        return movie.fws();
    }
    std::vector<uint8_t> importingMovie(const std::string& url, const IdNames& entries) {
        SwfWriter movie;
        movie.addTag(kTagImportAssets, importBody(url, entries));
        movie.addShowFrame();
        movie.addEnd();
        return movie.fws();
    }
    // The red byte of an imported 2 x 1 bitmap, or -1.
    static int redOf(MovieDefImpl* movie, int id) {
        // A movie that failed to load, an unknown id and a character that is no bitmap all answer
        // -1, so a failed import reads as a wrong colour and not a crash. The loaded pixels have
        // red first, unlike the tag's bytes, hence index 0.
        CharacterDef* def = movie ? movie->getCharacterDef(id) : nullptr;
        if (!def || !def->is(AS_BITMAP_DEF)) return -1;
        auto* bitmap = dynamic_cast<RecordedBitmap*>(static_cast<BitmapCharacter*>(def)->getBitmapInfo());
        return bitmap ? bitmap->pixels()[0] : -1;
    }
    // Runs one loader over a tag's body, as the tag loop would.
    static void runLoader(TagLoader loader, int code, const Bytes& body, MovieDefinitionSub* movie) {
        // Holds the tag's bytes for the stream and must outlive it.
        swftest::MemoryFile file(SwfWriter::tagBytes(code, body));
        Stream in(file.get(), false);
        // Opening the tag reads its header and gives the loader an end to stop at; the loader then
        // sees the body only.
        in.openTag();
        loader(&in, code, movie);
        in.closeTag();
    }

    std::vector<std::string> m_savedSearchPaths;
};

// What a definition holds, as text: two definitions read from the same movie must agree.
std::string describe(MovieDefImpl* movie) {
    std::ostringstream out;
    out << "v" << movie->getVersion() << " " << movie->getWidthPixels() << "x" << movie->getHeightPixels() << " @"
        << movie->getFrameRate() << " frames " << movie->getFrameCount() << "\n";
    for (auto it = movie->getBitmapCharacters().begin(); it != movie->getBitmapCharacters().end(); ++it) {
        // Expects the host to have made every bitmap, since the result of the cast is used
        // unchecked.
        auto* bitmap = dynamic_cast<RecordedBitmap*>(it->second->getBitmapInfo());
        out << "bitmap " << it->first << " " << bitmap->getKind() << " " << bitmap->getWidth() << "x"
            << bitmap->getHeight() << " " << bitmap->pixels().size();
        unsigned sum = 0;
        // Folds the pixels into one number that depends on their order: bytes 1, 2 give 33 and
        // bytes 2, 1 give 63. Unsigned overflow simply wraps, so long bitmaps are fine.
        for (uint8_t byte : bitmap->pixels()) sum = sum * 31 + byte;
        out << " " << sum << "\n";
    }
    for (auto it = movie->getExports().begin(); it != movie->getExports().end(); ++it)
        out << "export " << it->first.c_str() << "\n";
    for (auto it = movie->getSymbolClasses().begin(); it != movie->getSymbolClasses().end(); ++it)
        out << "class " << it->first << " " << it->second.c_str() << "\n";
    for (auto it = movie->getNamedFrames().begin(); it != movie->getNamedFrames().end(); ++it)
        out << "label " << it->first.pointer->c_str() << " " << it->second << "\n";
    return out.str();
}

}  // namespace

TEST_F(Assets, ExportsLookUpFontsThenCharactersThenBitmapsThenSounds) {
    smart_ptr<MovieDefImpl> movie = new MovieDefImpl(player(), 0, 0, "exports.swf");
    smart_ptr<Font> font = new Font(player());
    smart_ptr<CharacterDef> character = new CharacterDef(player());
    smart_ptr<BitmapCharacter> bitmap = new BitmapCharacter(player(), nullptr, nullptr);
    smart_ptr<SoundSample> sound = new SoundSample(player(), -1);
    // Neighbouring kinds share an id on purpose. Id 1 is a font and a character, 2 a character and
    // a bitmap, 3 a bitmap and a sound, 4 a sound only, so each name shows which kind wins. Id 5
    // is left empty for the error.
    movie->addFont(1, font);
    movie->addCharacter(1, character);
    movie->addCharacter(2, character);
    movie->addBitmapCharacter(2, bitmap);
    movie->addBitmapCharacter(3, bitmap);
    movie->addSoundSample(3, sound);
    movie->addSoundSample(4, sound);

    runLoader(export_loader, kTagExportAssets, exportBody({{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}, {5, "five"}}),
              movie);
    EXPECT_EQ(font.get_ptr(), movie->getExportedResource("one").get_ptr());
    // Looked up in capitals although it was exported as "two": export names ignore case.
    EXPECT_EQ(character.get_ptr(), movie->getExportedResource("TWO").get_ptr());
    EXPECT_EQ(bitmap.get_ptr(), movie->getExportedResource("three").get_ptr());
    EXPECT_EQ(sound.get_ptr(), movie->getExportedResource("four").get_ptr());
    EXPECT_FALSE(movie->getExportedResource("five"));
    EXPECT_EQ(std::vector<std::string>{"export error: don't know how to export resource 'five'\n"}, m_host.texts());

    // A later export of a name takes its place; a count larger than the tag stops at its end.
    runLoader(export_loader, kTagExportAssets, exportBody({{2, "one"}}), movie);
    EXPECT_EQ(character.get_ptr(), movie->getExportedResource("one").get_ptr());
    Bytes overcounted = exportBody({{3, "x"}});
    // The first two bytes are the entry count. They now claim 65535 entries where the body holds
    // one; the loader must still export that one and must not read past the tag.
    overcounted[0] = 0xFF;
    overcounted[1] = 0xFF;
    runLoader(export_loader, kTagExportAssets, overcounted, movie);
    EXPECT_EQ(bitmap.get_ptr(), movie->getExportedResource("x").get_ptr());
}

TEST_F(Assets, ImportsOpenDirectlyThenUnderTheWorkingDirectory) {
    writeFile(pathOf("lib.swf"), libraryMovie("logo", 0x11));
    ASSERT_EQ(0, runCommand("mkdir -p '" + pathOf("libs") + "'"));
    // Lies only in the subfolder, so its bare name can be found through the working directory and
    // not directly.
    writeFile(pathOf("libs/sub.swf"), libraryMovie("badge", 0x22));
    player()->setWorkdir("libs/");

    smart_ptr<MovieDefImpl> direct = load(importingMovie("lib.swf", {{7, "logo"}, {8, "absent"}}));
    ASSERT_TRUE(direct);
    EXPECT_EQ(0x11, redOf(direct, 7));
    // A name the library does not export leaves its id empty without the "can't import" line,
    // which is about the movie and not its symbols.
    EXPECT_EQ(nullptr, direct->getCharacterDef(8));
    EXPECT_FALSE(logged("can't import"));

    m_host.clearLines();
    smart_ptr<MovieDefImpl> underWorkdir = load(importingMovie("sub.swf", {{9, "badge"}}), "main2.swf");
    ASSERT_TRUE(underWorkdir);
    EXPECT_EQ(0x22, redOf(underWorkdir, 9));
    EXPECT_FALSE(logged("can't import"));

    m_host.clearLines();
    smart_ptr<MovieDefImpl> nowhere = load(importingMovie("nowhere.swf", {{9, "badge"}}), "main3.swf");
    // A failed import does not fail the importing movie: it loads, with the id left undefined.
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nullptr, nowhere->getCharacterDef(9));
    EXPECT_EQ(1, countLogged("can't import movie from url nowhere.swf\n"));

    // Outside the package: refused before anything is opened.
    m_host.clearLines();
    smart_ptr<MovieDefImpl> outside = load(importingMovie("/etc/hostname.swf", {{9, "badge"}}), "main4.swf");
    ASSERT_TRUE(outside);
    EXPECT_TRUE(logged("outside the resource package"));
    // The opener's own complaint is absent, which shows that the path was refused before an open
    // was tried.
    EXPECT_FALSE(logged("file opener can't open '/etc"));
}

TEST_F(Assets, AMovieImportingItselfEnds) {
    writeFile(pathOf("self.swf"), importingMovie("self.swf", {{1, "logo"}}));
    // Read by its bare name, the chain sees it at once; by its full path, one level later.
    smart_ptr<MovieDefImpl> byName = player()->createMovie("self.swf");
    ASSERT_TRUE(byName);
    EXPECT_EQ(1, countLogged("can't import movie from url self.swf: it is being loaded already\n"));
    m_host.clearLines();
    // The movie is now known by its full path, so its import of "self.swf" does not match and is
    // opened once more. That second read, made under the bare name, finds itself in the chain and
    // stops, again with one message.
    ASSERT_TRUE(smart_ptr<MovieDefImpl>(player()->createMovie(pathOf("self.swf").c_str())));
    EXPECT_EQ(1, countLogged("it is being loaded already"));

    // Two movies importing each other end as well.
    writeFile(pathOf("ping.swf"), importingMovie("pong.swf", {{1, "x"}}));
    writeFile(pathOf("pong.swf"), importingMovie("ping.swf", {{1, "x"}}));
    m_host.clearLines();
    ASSERT_TRUE(smart_ptr<MovieDefImpl>(player()->createMovie("ping.swf")));
    // Ping opens pong, and pong asks for ping, which is still loading. Only that inner request is
    // refused, so one line is logged and both movies finish.
    EXPECT_EQ(1, countLogged("can't import movie from url ping.swf: it is being loaded already\n"));
}

// An exported sprite places a sprite of the movie it came from: the importing movie keeps
// that movie, so the placement during loading finds the inner definition there.
TEST_F(Assets, AnImportedSpritePlacesFromTheMovieItCameFrom) {
    SwfWriter library;
    // Sprite 1 is an empty frame that sprite 2 places at depth 1. Only sprite 2 is exported, so
    // the importing movie never gets an id for the inner one.
    library.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    library.addTag(kTagDefineSprite,
                   defineSpriteBody(2, 1,
                                    spriteTags({{kTagPlaceObject2, placeNamedBody(1, 1, "inner")},
                                                {kTagShowFrame, {}},
                                                {kTagEnd, {}}})));
    library.addTag(kTagExportAssets, exportBody({{2, "clip"}}));
    library.addShowFrame();
    library.addEnd();
    writeFile(pathOf("lib.swf"), library.fws());
    SwfWriter main;
    main.addTag(kTagImportAssets, importBody("lib.swf", {{5, "clip"}}));
    // Places character 5, the imported clip, at depth 1. The import tag must come before it,
    // because the id does not exist until then.
    main.addTag(kTagPlaceObject2, placeNamedBody(1, 5, "outer"));
    main.addShowFrame();
    main.addEnd();
    writeFile(pathOf("main.swf"), main.fws());

    smart_ptr<Root> root = player()->loadFile(pathOf("main.swf").c_str());
    ASSERT_TRUE(root);
    MovieDefImpl* movie = root->getMovieDefinition();
    EXPECT_EQ(1, movie->getImportedMovieCount());
    CharacterDef* imported = movie->getCharacterDef(5);
    ASSERT_TRUE(imported && imported->is(AS_SPRITE_DEF));
    // The parent leads back to the library movie, where the clip's placement of character 1 can be
    // resolved; main.swf has no such character.
    EXPECT_NE(nullptr, static_cast<SpriteDefinition*>(imported)->getParent());

    auto* top = static_cast<SpriteInstance*>(root->getRootMovie());
    Character* outer = top->getDisplayList().getCharacterAtDepth(1);
    ASSERT_TRUE(outer && outer->is(AS_SPRITE));
    EXPECT_STREQ("outer", outer->getName().c_str());
    // Both levels use depth 1 without clashing, since each sprite has a display list of its own.
    Character* inner = static_cast<SpriteInstance*>(outer)->getDisplayList().getCharacterAtDepth(1);
    ASSERT_TRUE(inner && inner->is(AS_SPRITE));
    EXPECT_STREQ("inner", inner->getName().c_str());
    EXPECT_FALSE(logged("unknown cid"));
}

TEST_F(Assets, HostTexturesTakeThePlaceOfExportedAndClassBoundBitmaps) {
    m_host.addTexture("game.Logo", 64, 32);
    m_host.addTexture("hud_icon", 16, 8);
    SwfWriter movie;
    // 2 x 2 pixels of four bytes each make the 16 bytes of the body.
    for (int id : {3, 4, 5}) movie.addTag(kTagDefineBitsLossless2, losslessBody(id, 5, 2, 2, Bytes(16, 0xFF)));
    // Id 3 gets its texture through a class name and id 4, below, through an export name. Id 5 is
    // bound to a name the host has no texture for, so it keeps its own 2 x 2 pixels.
    movie.addTag(kTagSymbolClass, symbolClassBody({{3, "game.Logo"}, {5, "game.Other"}}));
    movie.addTag(kTagExportAssets, exportBody({{4, "hud_icon"}}));
    movie.addEnd();
    smart_ptr<MovieDefImpl> def = load(movie.fws());
    ASSERT_TRUE(def);

    struct Case {
        int id;
        int width;
        int height;
        bool textured;
    };
    for (const Case& c : {Case{3, 64, 32, true}, Case{4, 16, 8, true}, Case{5, 2, 2, false}}) {
        const RecordedBitmap* bitmap = bitmapOf(def, c.id);
        ASSERT_NE(nullptr, bitmap) << c.id;
        EXPECT_EQ(c.width, bitmap->getWidth()) << c.id;
        EXPECT_EQ(c.height, bitmap->getHeight()) << c.id;
        EXPECT_EQ(c.textured, bitmap->texture() != nullptr) << c.id;
        EXPECT_FLOAT_EQ(1.0f, bitmap->getScaleU()) << c.id;
    }
    // Only the two names the host knows end up in its cache.
    EXPECT_EQ(2, m_host.cachedTextures());
}

TEST_F(Assets, FileAttributesSetTheMovieBitsAndTheActionScript3Player) {
    SwfWriter metadataOnly;
    // This movie has to be loaded first: the second one switches the player to ActionScript 3, and
    // the check that the player is still off would fail after it.
    metadataOnly.addTag(kTagFileAttributes, fileAttributesBody(0x10));
    metadataOnly.addEnd();
    smart_ptr<MovieDefImpl> first = load(metadataOnly.fws());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->hasMetadata());
    EXPECT_FALSE(first->isAS3());
    EXPECT_FALSE(player()->isAS3());

    SwfWriter as3;
    // The bit 0x08 turns on ActionScript 3 and leaves metadata off, the reverse of 0x10 above, so
    // the two flags are shown to be independent.
    as3.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    as3.addEnd();
    smart_ptr<MovieDefImpl> second = load(as3.fws());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->hasMetadata());
    EXPECT_TRUE(second->isAS3());
    EXPECT_TRUE(player()->isAS3());
}

TEST_F(Assets, RegisteredClassesConstructInstancesOfTheExportedSymbol) {
    SwfWriter main;
    main.addShowFrame();
    main.addEnd();
    smart_ptr<MovieDefImpl> movie = load(main.fws());
    smart_ptr<MovieDefImpl> clipMovie = load(main.fws(), "clip.swf");
    ASSERT_TRUE(movie && clipMovie);
    // The exported resource is itself a whole movie definition, from which the clip instance is
    // made further down.
    movie->exportResource("Clip", clipMovie);
    smart_ptr<Root> root = movie->createRoot();
    Character* rootMovie = root->getRootMovie();

    ASValue registerClass;
    ASSERT_TRUE(get_builtin(BUILTIN_OBJECT_METHOD, StringI("registerClass"), &registerClass));
    // Arguments go on the stack last first, so the name, argument 0, ends on top. The call is told
    // that there are two and that the first lies at the top index.
    auto callRegisterClass = [&](const ASValue& name, const ASValue& constructor) {
        ASEnvironment env(player(), 1000);
        env.setTarget(rootMovie);
        env.push(constructor);
        env.push(name);
        return call_method(registerClass, &env, ASValue(rootMovie), 2, env.getTopIndex(), "registerClass");
    };

    swftest::CallLog::reset();
    const ASValue constructor = swftest::native(swftest::recordingNative, player());
    // Registered as "clip" although the export is "Clip"; as with lookups, case does not matter.
    EXPECT_TRUE(callRegisterClass(ASValue("clip"), constructor).toBool());
    EXPECT_TRUE(m_host.texts().empty());
    smart_ptr<Character> instance = player()->createSpriteInstance(clipMovie, rootMovie, rootMovie, 5);
    // The class comes with the clip's construction, once.
    EXPECT_EQ(0, swftest::CallLog::instance().calls);
    instance->construct();
    // The second call has to leave the count at 1: a clip that is constructed again would
    // otherwise run its class twice.
    instance->construct();
    EXPECT_EQ(1, swftest::CallLog::instance().calls);
    EXPECT_EQ(instance.get_ptr(), swftest::CallLog::instance().thisObject);
    EXPECT_EQ(instance.get_ptr(), instance->getInstance());
    EXPECT_NE(nullptr, instance->get_proto());

    // An unknown name returns false and is logged.
    EXPECT_FALSE(callRegisterClass(ASValue("nope"), constructor).toBool());
    EXPECT_EQ(std::vector<std::string>{"can't find exported resource 'nope'\n"}, m_host.texts());
    m_host.clearLines();
    // The name is right this time, so the refusal comes from the constructor, which is a number
    // and no function. It returns false without a log line.
    EXPECT_FALSE(callRegisterClass(ASValue("Clip"), ASValue(3)).toBool());
    EXPECT_TRUE(m_host.texts().empty());
}

TEST_F(Assets, FontAndTextTagsReportWhatTheyCannotFind) {
    SwfWriter movie;
    movie.addTag(kTagDefineFont, idBody(6, 4));
    movie.addTag(kTagDefineFontInfo, idBody(9, 3));
    movie.addTag(kTagDefineFontAlignZones, idBody(9, 3));
    movie.addTag(kTagCsmTextSettings, idBody(11, 12));
    // Five tags go in but only three lines come out: the font itself is fine, and a font name for
    // the missing id 9 is passed over without a message.
    movie.addTag(kTagDefineFontName, fontNameBody(9, "Arial", "(c)"));
    movie.addEnd();
    ASSERT_TRUE(load(movie.fws()));
    EXPECT_EQ((std::vector<std::string>{
                  "define_font_info_loader: can't find font w/ id 9\n",
                  "define_font_alignzones: can't find font w/ id 9\n",
                  "define_csm_textsetting_loader: can't find text w/ id 11\n",
              }),
              m_host.texts());

    smart_ptr<MovieDefImpl> def = new MovieDefImpl(player(), 0, 0, "fonts.swf");
    smart_ptr<Font> font = new Font(player());
    // Both styles are switched on beforehand, so finding them off afterwards proves that the name
    // tag cleared them and did not just leave a default.
    font->setBold(true);
    font->setItalic(true);
    def->addFont(9, font);
    runLoader(define_font_name, kTagDefineFontName, fontNameBody(9, "Arial", "(c)"), def);
    EXPECT_STREQ("Arial", font->getName().c_str());
    EXPECT_FALSE(font->isBold());
    EXPECT_FALSE(font->isItalic());
}

TEST_F(Assets, CompressedAndPlainTwinsGiveTheSameDefinition) {
    SwfWriter movie;
    movie.setFrameCount(3);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    // Format 4 uses two bytes a pixel and pads each row to a multiple of four: 3 pixels take 6
    // bytes, padded to 8, and two rows make 16.
    movie.addTag(kTagDefineBitsLossless, losslessBody(1, 4, 3, 2, Bytes(16, 0x5A)));
    movie.addTag(kTagDefineBitsLossless2, losslessBody(2, 5, 2, 2, Bytes(16, 0x80)));
    movie.addTag(kTagNativeImage, nativeImageBody(3, 1, 1, true, {1, 2, 3, 4}));
    movie.addTag(kTagExportAssets, exportBody({{1, "a"}, {2, "b"}}));
    // Id 0 names the class of the movie itself and not that of a character.
    movie.addTag(kTagSymbolClass, symbolClassBody({{2, "pkg.B"}, {0, "pkg.Main"}}));
    movie.addTag(kTagFrameLabel, frameLabelBody("start"));
    movie.addShowFrame();
    movie.addTag(kTagFrameLabel, frameLabelBody("middle"));
    movie.addShowFrame();
    movie.addShowFrame();
    movie.addEnd();
    smart_ptr<MovieDefImpl> plain = load(movie.fws());
    smart_ptr<MovieDefImpl> packed = load(movie.cws(), "packed.swf");
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(describe(plain), describe(packed));
    // Frames count from zero and this label follows one shown frame, so it belongs to frame 1. The
    // check also makes sure that the two texts do not agree merely by being empty of labels.
    EXPECT_NE(std::string::npos, describe(plain).find("label middle 1"));
    // The first 8 bytes of a movie, its signature, version and length, are never compressed. The
    // plain movie's counts include them and the packed one's leave them out, so the two differ by
    // exactly 8.
    EXPECT_EQ(plain->getFileBytes() - 8, packed->getFileBytes());
    EXPECT_EQ(plain->getLoadedBytes() - 8, packed->getLoadedBytes());
}
