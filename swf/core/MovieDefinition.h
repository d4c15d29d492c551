#pragma once
// What a movie's definition answers besides being a character definition: its SWF version,
// frame size, frame count and rate, the root of a running instance, the movies it imports
// from and the bitmaps it made.

#include "swf/core/CharacterDef.h"

namespace swf {

class BitmapInfo;
class Root;

// Called once per distinct import URL.
class ImportVisitor {
public:
    virtual ~ImportVisitor() = default;
    virtual void visit(const char* url) = 0;
};

class MovieDefinition : public CharacterDef {
public:
    explicit MovieDefinition(Player* player) : CharacterDef(player) {}

    virtual int getVersion() const = 0;
    virtual float getWidthPixels() const = 0;
    virtual float getHeightPixels() const = 0;
    virtual int getFrameCount() const = 0;
    virtual float getFrameRate() const = 0;
    // A new root of a running instance, or null.
    virtual Root* createInstance() = 0;
    virtual void visitImportedMovies(ImportVisitor* visitor) = 0;
    virtual int getBitmapInfoCount() const = 0;
    virtual BitmapInfo* getBitmapInfo(int index) const = 0;
};

}  // namespace swf
