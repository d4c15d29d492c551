#pragma once
// What the player asks of its host: font faces, textures (by name or from a host image)
// and their release, the mapping of the paths it opens, and the output of its log. The
// base class answers "nothing available" everywhere a host may stay silent; the two
// texture releases must be provided.

#include "swf/core/Size.h"
#include "swf/core/String.h"

namespace swf {

// A device font the glyph provider wants.
struct FontDescriptor {
    String m_name;
    bool m_bold = false;
    bool m_italic = false;
};

// The host's answer to a font request: a font file, read whole into memory when the flag
// is set, opened by path when it is clear.
struct FontInfos {
    String m_path;
    bool m_loadIntoMemory = false;
};

// A texture's size, then its internal (allocated) size; hosts set both pairs.
struct TextureInfos : Size {
    int m_internalWidth = 0;
    int m_internalHeight = 0;
};

// The host's texture object, opaque to the player.
typedef void* TextureHandle;

class HostInterface {
public:
    virtual ~HostInterface();

    // False: no face for the request.
    virtual bool getFont(const FontDescriptor& font, FontInfos& out);
    // The named image as a texture with one reference taken for the caller, or null.
    // The base asks the Size form with the same record.
    virtual TextureHandle getTexture(const char* name, TextureInfos& out);
    virtual TextureHandle getTexture(const char* name, Size& out);
    // A texture made from a host image under a key unique to the process, or null.
    virtual TextureHandle getTexture(void* image);
    virtual void removeTexture(const char* name) = 0;
    // Gives back a reference taken by one of the getTexture forms.
    virtual void removeTexture(TextureHandle texture) = 0;
    // The path actually opened for a path the player wants to open.
    virtual String getFile(const char* path, const char* mode);
    // One finished line of the player log (at most 499 bytes). It is output as it is and
    // never used as a format.
    virtual void logMessage(bool error, const char* text);
};

}  // namespace swf
