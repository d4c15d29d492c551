#pragma once
// The definition of one SWF movie file: its header (frame rectangle, rate, count,
// version), its dictionaries of characters, fonts, bitmaps and sounds, the execute tags of
// every frame, labels and scenes, exports, the ActionScript 3 bytecode blocks and the
// symbol classes. read() checks the header and runs the tag loop; afterwards the
// definition only changes through registered class constructors. It is shared by every
// instance of the movie; createRoot builds the root of a running one.
//
// The file handed to read is outside input: the header's length never takes the reader
// past the file's real end, frames beyond the header's count are kept (their lists grow),
// and each loader reads within its tag. A later dictionary entry of an id or a name takes
// the place of an earlier one.

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Rect.h"
#include "swf/core/PinnedPtr.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/StringHash.h"
#include "swf/core/StringHashFunctors.h"
#include "swf/core/StringPointer.h"

namespace swf {

class File;
class Stream;

class MovieDefImpl : public MovieDefinitionSub {
public:
    enum CreateBitmapsFlag { DO_LOAD_BITMAPS = 0, DO_NOT_LOAD_BITMAPS = 1 };
    enum CreateFontShapesFlag { DO_LOAD_FONT_SHAPES = 0, DO_NOT_LOAD_FONT_SHAPES = 1 };

    struct ImportInfo {
        String m_sourceUrl;
        int m_characterId = 0;
        String m_symbol;
    };

    MovieDefImpl(Player* player, int createBitmaps, int createFontShapes, const String& url);
    ~MovieDefImpl() override;

    // Takes the file. False, with the header error logged, when the file does not start
    // with a SWF header ("FWS" or "CWS"); the definition then stays empty.
    bool read(File* file);
    // The tag loop over the stream made by read.
    void read_tags();
    // A new root for the player with the root sprite of this movie.
    Root* createRoot();

    // CharacterDef.
    bool is(int typeId) const override;
    void instanciateClass(Character* instance) const override;
    MovieDefinition* getMovieDefinition(const String& className, int& id) const override;

    // MovieDefinition.
    int getVersion() const override { return m_version; }
    float getWidthPixels() const override;
    float getHeightPixels() const override;
    float getFrameRate() const override { return m_frameRate; }
    Root* createInstance() override { return createRoot(); }
    void visitImportedMovies(ImportVisitor* visitor) override;
    int getBitmapInfoCount() const override { return m_bitmapInfos.size(); }
    BitmapInfo* getBitmapInfo(int index) const override;

    // MovieDefinitionSub.
    const array<ExecuteTag*>& getPlaylist(int frame) const override;
    const array<ExecuteTag*>& getInitActions(int frame) const override;
    smart_ptr<CharacterDef> getExportedResource(const String& name) const override;
    CharacterDef* getCharacterDef(int id) const override;
    bool getLabeledFrame(const StringI& label, int* frame) const override;
    ASArray* getCurrentLabels() override;
    void addSymbolClass(int id, const String& name) override;
    void addScene(int frame, const String& name) override;
    void addFrameLabel(int frame, const String& label) override;
    void addABC(String& name, abc_def* block) override;
    void addCharacter(int id, CharacterDef* def) override;
    void addFont(int id, Font* font) override;
    Font* getFont(int id) const override;
    void addExecuteTag(ExecuteTag* tag) override;
    void addInitAction(int spriteId, ExecuteTag* tag) override;
    bool hasInitActions() const override { return m_hasInitActions; }
    void addFrameName(const char* name) override;
    void setJpegLoader(jpeg::input* loader) override;
    jpeg::input* getJpegLoader() const override { return m_jpegLoader; }
    BitmapCharacterDef* getBitmapCharacter(int id) const override;
    void addBitmapCharacter(int id, BitmapCharacterDef* bitmap) override;
    SoundSample* getSoundSample(int id) const override;
    void addSoundSample(int id, SoundSample* sample) override;
    void exportResource(const String& name, CharacterDef* def) override;
    void addImport(const String& url, int id, const String& symbol) override;
    void addBitmapInfo(BitmapInfo* bitmap) override;
    int getCreateBitmaps() const override { return m_createBitmaps; }
    int getCreateFontShapes() const override { return m_createFontShapes; }

    // Holds a movie this one imported from for as long as this one lives: what came from it
    // (a sprite asks its own movie for the characters it places) needs it.
    void keepImportedMovie(MovieDefinition* source);
    int getImportedMovieCount() const { return m_importedMovies.size(); }

    void setFrameRate(float rate) { m_frameRate = rate; }
    const Rect& getFrameRect() const { return m_frameRect; }
    void setFrameRect(const Rect& frame) { m_frameRect = frame; }
    // The end of the body (bytes) and how far the tag loop got.
    int getFileBytes() const { return m_fileEnd; }
    int getLoadedBytes() const { return m_loadedBytes; }
    const String& getUrl() const { return m_url; }
    int getSerial() const { return m_serial; }
    const unsigned char* getDebugId() const { return m_debugId; }
    void setDebugId(const unsigned char* id);

    // The ActionScript 3 blocks in the order read; the last is the current one.
    abc_def* getABC() const;
    const String& getABCName() const;
    int getABCCount() const { return m_abcBlocks.size(); }
    abc_def* getABC(int index) const;

    // What the dictionaries hold, for tools and tests.
    const hash<int, smart_ptr<CharacterDef>>& getCharacters() const { return m_characters; }
    const hash<int, smart_ptr<Font>>& getFonts() const { return m_fonts; }
    const hash<int, smart_ptr<BitmapCharacterDef>>& getBitmapCharacters() const { return m_bitmapCharacters; }
    const hash<int, smart_ptr<SoundSample>>& getSoundSamples() const { return m_soundSamples; }
    const stringi_hash<smart_ptr<CharacterDef>>& getExports() const { return m_exports; }
    const hash<int, String>& getSymbolClasses() const { return m_symbolClasses; }
    const hash<int, String>& getScenes() const { return m_scenes; }
    const hash<int, String>& getFrameLabels() const { return m_frameLabels; }
    const hash<StringIPointer, int, string_pointer_hash_functor>& getNamedFrames() const { return m_namedFrames; }
    // Frame lists held (beyond the frame count when trailing tags had no ShowFrame).
    int getFrameListCount() const { return m_playlists.size(); }

private:
    bool readHeader(File* file);
    // Makes the frame lists hold `frame`; false when memory cannot hold them.
    bool holdFrame(int frame);
    // A ShowFrame tag: a frame past the header's count is added.
    void showFrame();
    void releaseLoadingState();
    void deleteTags(array<array<ExecuteTag*>>& lists);

    hash<int, smart_ptr<CharacterDef>> m_characters;
    hash<int, smart_ptr<Font>> m_fonts;
    hash<int, smart_ptr<BitmapCharacterDef>> m_bitmapCharacters;
    hash<int, smart_ptr<SoundSample>> m_soundSamples;
    array<array<ExecuteTag*>> m_playlists;
    array<array<ExecuteTag*>> m_initActions;
    hash<StringIPointer, int, string_pointer_hash_functor> m_namedFrames;
    // Pinned: the labels are script objects that only the definition holds.
    pinned_ptr<ASArray> m_currentLabels;
    stringi_hash<smart_ptr<CharacterDef>> m_exports;
    array<ImportInfo> m_imports;
    array<smart_ptr<MovieDefinition>> m_importedMovies;
    array<smart_ptr<BitmapInfo>> m_bitmapInfos;
    int m_createBitmaps;
    int m_createFontShapes;
    Rect m_frameRect;
    float m_frameRate = 30.0f;
    int m_version = 0;
    int m_loadedBytes = 0;
    jpeg::input* m_jpegLoader = nullptr;

    Stream* m_stream = nullptr;
    int m_fileEnd = 0;
    File* m_bodyFile = nullptr;
    File* m_sourceFile = nullptr;
    bool m_extraFramesLogged = false;

    bool m_hasInitActions = false;
    int m_serial = 0;
    unsigned char m_debugId[16] = {};
    String m_url;
    array<smart_ptr<abc_def>> m_abcBlocks;
    array<String> m_abcNames;
    hash<int, String> m_symbolClasses;
    hash<int, String> m_scenes;
    hash<int, String> m_frameLabels;
};

}  // namespace swf
