#pragma once
// The standard member table: names that display objects, events and built-in objects
// answer through getStandardMember/setStandardMember instead of their member table. Many
// spellings share one id (the ActionScript 2 underscore name and the ActionScript 3 name).
// Names are matched byte for byte, so "_X" is not "_x".

#include "swf/core/String.h"

namespace swf {

enum as_standard_member {
    M_INVALID_MEMBER = -1,
    M_X = 0,
    M_Y,
    M_XSCALE,
    M_YSCALE,
    M_CURRENTFRAME,
    M_TOTALFRAMES,
    M_ALPHA,
    M_VISIBLE,
    M_WIDTH,
    M_HEIGHT,
    M_ROTATION,
    M_TARGET_PATH,
    M_FRAMESLOADED,
    M_NAME,
    M_DROPTARGET,
    M_URL,
    M_HIGHQUALITY,
    M_FOCUSRECT,
    M_SOUNDBUFTIME,
    M_XMOUSE,
    M_YMOUSE,
    M_PARENT,
    M_TEXT,
    M_HTMLTEXT,
    M_TEXTWIDTH,
    M_TEXTHEIGHT,
    M_TEXTCOLOR,
    M_BORDER,
    M_MULTILINE,
    M_WORDWRAP,
    M_IMAGE_WRAP,
    M_LEADING,
    M_TYPE,
    M_BACKGROUNDCOLOR,
    M_THIS,
    MTHIS,
    M_ROOT,
    MDOT,
    MDOT2,
    M_LEVEL0,
    M_GLOBAL,
    M_STAGE,
    M_ENABLED,
    M_TRANSFORM,
    M_MATRIX,
    M_WORLDMATRIX,
    M_COLORTRANSFORM,
    M_WORLDCOLORTRANSFORM,
    M_LENGTH,
    M_PROTOTYPE,
    M_GRAPHICS,
    M_FILTERS,
    M_BLURX,
    M_BLURY,
    M_CURRENTLABEL,
    M_CURRENTLABELS,
    M_STYLESHEET,
    M_MAX_CHARS,
    M_PASSWORD,
    M_RESTRICT,
    M_NUMCHILDREN,
    M_MOUSEENABLED,
    M_MOUSECHILDREN,
    M_STAGEWIDTH,
    M_STAGEHEIGHT,
    M_SCALEMODE,
    M_ALIGN,
    M_LEFT,
    M_RIGHT,
    M_TOP,
    M_BOTTOM,
    M_TARGET,
    M_CURRENT_TARGET,
    M_EVENT_PHASE,
    M_BUTTON_DOWN,
    M_LOCAL_X,
    M_LOCAL_Y,
    M_STAGE_X,
    M_STAGE_Y,
    M_COMPONENT_X,
    M_COMPONENT_Y,
    M_MAP_BITMAP,
    M_MAP_POINT,
    M_BITMAP_DATA,
    M_CONTENT_LOADER_INFO,
    M_CONTENT,
    M_LOADER,
    M_FRAME,
    M_MESSAGE,
    M_CHAR_CODE,
    M_KEY_CODE,
    M_ALT_KEY,
    M_CTRL_KEY,
    M_SHIFT_KEY,
    M_Z,
    M_XROTATION,
    M_YROTATION,
    M_FOV,
    M_CAMERADISTANCE_SORT,
    M_REFLECTION_DISTANCE,
    M_REFLECTION_ALPHA,
    M_RENDER_CACHE_ENABLED,
    M_MAP_SCALE_X,
    M_MAP_SCALE_Y,
    M_CONTROLLER_ID,

    AS_STANDARD_MEMBER_COUNT
};

static_assert(M_THIS == 34 && M_PROTOTYPE == 49 && M_Z == 94, "standard member ids moved");
static_assert(AS_STANDARD_MEMBER_COUNT == 105, "standard member ids moved");

// Registers every standard member name (library start-up).
void standardPropertyMapInit();
// Empties the name list and the map (library shutdown).
void clearStandardPropertyMap();

void registerStandardMember(const String& name, as_standard_member id);
// The id registered for the name, or M_INVALID_MEMBER (-1).
as_standard_member getStandardMemberID(const StringI& name);
// Every registered name in registration order.
int getStandardMemberNameCount();

}  // namespace swf
