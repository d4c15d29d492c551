/*
 * Turns member names into numeric ids through a hash map filled from one constant table.
 * standardPropertyMapInit passes the table row by row to registerStandardMember, which adds to a
 * name list and to the map; getStandardMemberID then reads the map and getStandardMemberNameCount
 * the list. Both containers are file-wide state used without a lock, so filling and clearing must
 * not overlap with lookups on another thread. While the map is empty, before the fill and after
 * the clear, a lookup gives M_INVALID_MEMBER.
 */
#include "swf/runtime/StandardMember.h"

#include "swf/core/Hash.h"

namespace swf {

namespace {

// The cached case-insensitive hash spreads the names well enough; equal keys still have
// to match byte for byte (String::operator==).
struct CachedHashFunctor {
    // Names that differ only in case, such as "_X" and "_x", get the same hash and are told apart
    // by the key comparison alone, so that comparison must stay case-sensitive.
    uint32_t operator()(const String& key) const { return static_cast<uint32_t>(key.getHashi()); }
};

// Holds a bare literal pointer, so the table needs no String built before standardPropertyMapInit
// runs.
struct NameAndId {
    const char* name;
    as_standard_member id;
};

// Rows may share an id, but a name appears once: "_rotation", "_zrotation", "rotationZ" and
// "rotation" all give M_ROTATION. Similar spellings are not always aliases: "_this" gives M_THIS
// (34) while "this" gives MTHIS (35).
const NameAndId kStandardMembers[] = {
    {"_x", M_X},
    {"x", M_X},
    {"_y", M_Y},
    {"y", M_Y},
    {"_xscale", M_XSCALE},
    {"scaleX", M_XSCALE},
    {"_yscale", M_YSCALE},
    {"scaleY", M_YSCALE},
    {"_currentframe", M_CURRENTFRAME},
    {"currentFrame", M_CURRENTFRAME},
    {"_totalframes", M_TOTALFRAMES},
    {"totalFrames", M_TOTALFRAMES},
    {"_alpha", M_ALPHA},
    {"alpha", M_ALPHA},
    {"_visible", M_VISIBLE},
    {"visible", M_VISIBLE},
    {"_width", M_WIDTH},
    {"width", M_WIDTH},
    {"_height", M_HEIGHT},
    {"height", M_HEIGHT},
    {"_rotation", M_ROTATION},
    {"_zrotation", M_ROTATION},
    {"rotationZ", M_ROTATION},
    {"rotation", M_ROTATION},
    {"_target", M_TARGET_PATH},
    {"_framesloaded", M_FRAMESLOADED},
    {"_name", M_NAME},
    {"name", M_NAME},
    {"_droptarget", M_DROPTARGET},
    {"_url", M_URL},
    {"url", M_URL},
    {"_highquality", M_HIGHQUALITY},
    {"_focusrect", M_FOCUSRECT},
    {"_soundbuftime", M_SOUNDBUFTIME},
    {"_xmouse", M_XMOUSE},
    {"mouseX", M_XMOUSE},
    {"_ymouse", M_YMOUSE},
    {"mouseY", M_YMOUSE},
    {"_parent", M_PARENT},
    {"parent", M_PARENT},
    {"text", M_TEXT},
    {"htmlText", M_HTMLTEXT},
    {"textWidth", M_TEXTWIDTH},
    {"textHeight", M_TEXTHEIGHT},
    {"textColor", M_TEXTCOLOR},
    {"border", M_BORDER},
    {"multiline", M_MULTILINE},
    {"wordWrap", M_WORDWRAP},
    {"imageWrap", M_IMAGE_WRAP},
    {"leading", M_LEADING},
    {"type", M_TYPE},
    {"backgroundColor", M_BACKGROUNDCOLOR},
    {"_this", M_THIS},
    {"this", MTHIS},
    {"_root", M_ROOT},
    {"root", M_ROOT},
    {".", MDOT},
    {"..", MDOT2},
    {"_level0", M_LEVEL0},
    {"_global", M_GLOBAL},
    {"stage", M_STAGE},
    {"enabled", M_ENABLED},
    {"transform", M_TRANSFORM},
    {"matrix", M_MATRIX},
    {"concatenatedMatrix", M_WORLDMATRIX},
    {"colorTransform", M_COLORTRANSFORM},
    {"concatenatedColorTransform", M_WORLDCOLORTRANSFORM},
    {"length", M_LENGTH},
    {"prototype", M_PROTOTYPE},
    {"graphics", M_GRAPHICS},
    {"filters", M_FILTERS},
    {"blurX", M_BLURX},
    {"blurY", M_BLURY},
    {"currentLabel", M_CURRENTLABEL},
    {"currentLabels", M_CURRENTLABELS},
    {"styleSheet", M_STYLESHEET},
    {"maxChars", M_MAX_CHARS},
    {"displayAsPassword", M_PASSWORD},
    {"restrict", M_RESTRICT},
    {"numChildren", M_NUMCHILDREN},
    {"mouseEnabled", M_MOUSEENABLED},
    {"mouseChildren", M_MOUSECHILDREN},
    {"stageWidth", M_STAGEWIDTH},
    {"stageHeight", M_STAGEHEIGHT},
    {"scaleMode", M_SCALEMODE},
    {"align", M_ALIGN},
    {"left", M_LEFT},
    {"right", M_RIGHT},
    {"top", M_TOP},
    {"bottom", M_BOTTOM},
    {"target", M_TARGET},
    {"currentTarget", M_CURRENT_TARGET},
    {"eventPhase", M_EVENT_PHASE},
    {"buttonDown", M_BUTTON_DOWN},
    {"localX", M_LOCAL_X},
    {"localY", M_LOCAL_Y},
    {"stageX", M_STAGE_X},
    {"stageY", M_STAGE_Y},
    {"componentX", M_COMPONENT_X},
    {"componentY", M_COMPONENT_Y},
    {"mapBitmap", M_MAP_BITMAP},
    {"mapPoint", M_MAP_POINT},
    {"bitmapData", M_BITMAP_DATA},
    {"contentLoaderInfo", M_CONTENT_LOADER_INFO},
    {"content", M_CONTENT},
    {"loader", M_LOADER},
    {"frame", M_FRAME},
    {"message", M_MESSAGE},
    {"charCode", M_CHAR_CODE},
    {"keyCode", M_KEY_CODE},
    {"altKey", M_ALT_KEY},
    {"ctrlKey", M_CTRL_KEY},
    {"shiftKey", M_SHIFT_KEY},
    {"_z", M_Z},
    {"z", M_Z},
    {"_xrotation", M_XROTATION},
    {"rotationX", M_XROTATION},
    {"_yrotation", M_YROTATION},
    {"rotationY", M_YROTATION},
    {"_fov", M_FOV},
    {"_cameraDistanceSort", M_CAMERADISTANCE_SORT},
    {"_reflectionDistance", M_REFLECTION_DISTANCE},
    {"_reflectionAlpha", M_REFLECTION_ALPHA},
    {"_renderCacheEnabled", M_RENDER_CACHE_ENABLED},
    {"mapScaleX", M_MAP_SCALE_X},
    {"mapScaleY", M_MAP_SCALE_Y},
    {"controllerID", M_CONTROLLER_ID},
};

// Adding or removing a row means changing this count too. The 127 rows cover all 105 ids, the
// other 22 being second or further spellings.
static_assert(sizeof(kStandardMembers) / sizeof(kStandardMembers[0]) == 127, "127 standard member names");

array<String> g_names;
hash<String, as_standard_member, CachedHashFunctor> g_ids;

}  // namespace

// Does not look for an earlier entry, so registering a name again lengthens g_names; running the
// init twice without a clear between gives a count of 254, not 127.
void registerStandardMember(const String& name, as_standard_member id) {
    g_names.push_back(name);
    g_ids.add(name, id);
}

void standardPropertyMapInit() {
    for (const NameAndId& entry : kStandardMembers) registerStandardMember(String(entry.name), entry.id);
}

// Empties both containers together, so the count and the lookups agree; the init can then fill
// them afresh.
void clearStandardPropertyMap() {
    g_names.resize(0);
    g_names.reserve(0);
    g_ids.clear();
}

as_standard_member getStandardMemberID(const StringI& name) {
    as_standard_member id = M_INVALID_MEMBER;
    if (!g_ids.get(name, &id)) return M_INVALID_MEMBER;
    return id;
}

// Counts spellings, not ids: 127 after the init, though there are 105 ids.
int getStandardMemberNameCount() { return g_names.size(); }

}  // namespace swf
