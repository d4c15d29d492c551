// The registration of the module "swf": the type names, the module table with its
// constants, then each class in its order.

#include "swf/core/TypeIds.h"
#include "swf/host/LuaSwf.h"
#include "swf/host/LuaSwfSupport.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/StandardMember.h"

namespace swf {
namespace luaswf {

namespace {

// A Lua name with its number. The value is a plain int so that enumerators of different enums can
// share one table type.
struct Constant {
    const char* name;
    int value;
};

// Makes the Lua name from the enumerator's own spelling, so name and value cannot drift apart:
// C(M_X) becomes {"M_X", M_X}. The macro is undefined again after the last table, which keeps so
// short a name from touching later code.
#define C(name) {#name, name}

// The player's class ids, for Character:is.
const Constant kTypeIds[] = {
    C(AS_OBJECT), C(AS_CHARACTER), C(AS_SPRITE), C(AS_GENERIC_CHARACTER), C(AS_DISPLAY_OBJECT_CONTAINER),
    C(AS_FUNCTION), C(AS_C_FUNCTION), C(AS_S_FUNCTION), C(AS_3_FUNCTION), C(AS_3_FUNCTION_BINDING),
    C(AS_3_FUNCTION_GETSET), C(AS_NATIVE_EVENT_LISTENER_FUNCTION), C(AS_MOVIE_DEF), C(AS_MOVIE_DEF_SUB),
    C(AS_CHARACTER_DEF), C(AS_SPRITE_DEF), C(AS_VIDEO_DEF), C(AS_SOUND_SAMPLE), C(AS_VIDEO_INST), C(AS_KEY),
    C(AS_ARRAY), C(AS_COLOR), C(AS_SOUND), C(AS_FONT), C(AS_CANVAS), C(AS_STAGE), C(AS_NETSTREAM), C(AS_STRING),
    C(AS_SELECTION), C(AS_POINT), C(AS_MATRIX), C(AS_TRANSFORM), C(AS_COLOR_TRANSFORM), C(AS_NETCONNECTION),
    C(AS_LOCALCONNECTION), C(AS_LISTENER), C(AS_DATE), C(AS_EDIT_TEXT), C(AS_BITMAP_DEF), C(AS_XML_SOCKET),
    C(AS_TEXTFORMAT), C(AS_STYLESHEET), C(AS_MCLOADER), C(AS_TIMER), C(AS_LOADVARS), C(AS_CLASS), C(AS_PACKAGE),
    C(AS_ERROR), C(AS_GRAPHICS), C(AS_FRAME_LABEL), C(AS_EVENT), C(AS_MOUSE_EVENT), C(AS_KEYBOARD_EVENT),
    C(AS_TIMER_EVENT), C(AS_NET_STATUS_EVENT), C(AS_EVENT_DISPATCHER), C(AS_STATIC_CLASS_DATA),
    C(AS_SCRIPT_SCOPE), C(AS_LOADER), C(AS_LOADER_INFO), C(AS_URLREQUEST), C(AS_RECTANGLE), C(AS_BITMAP),
    C(AS_BITMAP_DATA), C(AS_BITMAP_FILTER), C(AS_EXTENSION_MODEL3D), C(AS_EXTENSION_PARTICLE_SYSTEM),
    C(AS_EXTENSION_MODEL3D_EVENT), C(AS_USER_PLUGIN),
};

// The orientations of RenderFX:setOrientation and the scale modes of setViewport and
// setBounds.
const Constant kDisplayModes[] = {
    C(ORIENTATION_0), C(ORIENTATION_90), C(ORIENTATION_180), C(ORIENTATION_270), C(SCALE_EXACTFIT),
    C(SCALE_NOBORDER), C(SCALE_SHOWALL), C(SCALE_NOSCALE),
};

// The standard member ids of getStandardMember and setStandardMember.
const Constant kStandardMembers[] = {
    C(M_INVALID_MEMBER), C(M_X), C(M_Y), C(M_XSCALE), C(M_YSCALE), C(M_CURRENTFRAME), C(M_TOTALFRAMES),
    C(M_ALPHA), C(M_VISIBLE), C(M_WIDTH), C(M_HEIGHT), C(M_ROTATION), C(M_TARGET_PATH), C(M_FRAMESLOADED),
    C(M_NAME), C(M_DROPTARGET), C(M_URL), C(M_HIGHQUALITY), C(M_FOCUSRECT), C(M_SOUNDBUFTIME), C(M_XMOUSE),
    C(M_YMOUSE), C(M_PARENT), C(M_TEXT), C(M_HTMLTEXT), C(M_TEXTWIDTH), C(M_TEXTHEIGHT), C(M_TEXTCOLOR),
    C(M_BORDER), C(M_MULTILINE), C(M_WORDWRAP), C(M_IMAGE_WRAP), C(M_LEADING), C(M_TYPE), C(M_BACKGROUNDCOLOR),
    C(M_THIS), C(MTHIS), C(M_ROOT), C(MDOT), C(MDOT2), C(M_LEVEL0), C(M_GLOBAL), C(M_STAGE), C(M_ENABLED),
    C(M_TRANSFORM), C(M_MATRIX), C(M_WORLDMATRIX), C(M_COLORTRANSFORM), C(M_WORLDCOLORTRANSFORM), C(M_LENGTH),
    C(M_PROTOTYPE), C(M_GRAPHICS), C(M_FILTERS), C(M_BLURX), C(M_BLURY), C(M_CURRENTLABEL), C(M_CURRENTLABELS),
    C(M_STYLESHEET), C(M_MAX_CHARS), C(M_PASSWORD), C(M_RESTRICT), C(M_NUMCHILDREN), C(M_MOUSEENABLED),
    C(M_MOUSECHILDREN), C(M_STAGEWIDTH), C(M_STAGEHEIGHT), C(M_SCALEMODE), C(M_ALIGN), C(M_LEFT), C(M_RIGHT),
    C(M_TOP), C(M_BOTTOM), C(M_TARGET), C(M_CURRENT_TARGET), C(M_EVENT_PHASE), C(M_BUTTON_DOWN), C(M_LOCAL_X),
    C(M_LOCAL_Y), C(M_STAGE_X), C(M_STAGE_Y), C(M_COMPONENT_X), C(M_COMPONENT_Y), C(M_MAP_BITMAP),
    C(M_MAP_POINT), C(M_BITMAP_DATA), C(M_CONTENT_LOADER_INFO), C(M_CONTENT), C(M_LOADER), C(M_FRAME),
    C(M_MESSAGE), C(M_CHAR_CODE), C(M_KEY_CODE), C(M_ALT_KEY), C(M_CTRL_KEY), C(M_SHIFT_KEY), C(M_Z),
    C(M_XROTATION), C(M_YROTATION), C(M_FOV), C(M_CAMERADISTANCE_SORT), C(M_REFLECTION_DISTANCE),
    C(M_REFLECTION_ALPHA), C(M_RENDER_CACHE_ENABLED), C(M_MAP_SCALE_X), C(M_MAP_SCALE_Y), C(M_CONTROLLER_ID),
    C(AS_STANDARD_MEMBER_COUNT),
};

#undef C

// The constants land in whichever module is open on the Lua stack. The count is passed along
// because an array given as a pointer no longer knows its length.
void registerConstants(lua_State* L, const Constant* constants, size_t count) {
    for (size_t i = 0; i < count; ++i) tolua_constant(L, constants[i].name, constants[i].value);
}

}  // namespace

// Must run between the tolua_beginmodule and tolua_endmodule of "swf", so that scripts read the
// values as swf.M_X and not as globals.
void bindConstants(lua_State* L) {
    // The length comes from the array itself, so a constant added to a table is registered without
    // any other change.
    registerConstants(L, kTypeIds, sizeof kTypeIds / sizeof kTypeIds[0]);
    registerConstants(L, kDisplayModes, sizeof kDisplayModes / sizeof kDisplayModes[0]);
    registerConstants(L, kStandardMembers, sizeof kStandardMembers / sizeof kStandardMembers[0]);
}

}  // namespace luaswf
}  // namespace swf

using namespace swf::luaswf;

int tolua_Swf_open(lua_State* L) {
    // Sets up the tolua registry tables that the type and module calls below rely on, so it goes
    // first.
    tolua_open(L);
    // Every type name gets its metatable before anything is bound, so a class or a pusher can
    // refer to a type whose own bind function runs later, or which has none here, such as kCursor.
    for (const char* type : {kASValue, kPoint, kRect, kColor, kASObject, "ASEventPhase", kASEvent, kCharacter,
                             kBitmapCharacterDef, kBitmapCharacter, kPlayer, kRoot, kRenderFX, kEditTextCharacter,
                             kContainer, kCanvas, kSpriteInstance, kCharacterDef, kMovieDefinition,
                             kMovieDefinitionSub, kMovieDefImpl, kASEventForScript, kSwfRootLayer, kString,
                             kWideString, kCursor, kASFunction, kUint16, kLayer})
        tolua_usertype(L, type);
    // Needs the metatables from the loop above, since it puts the pusher of kASObject and the
    // collector of kCursor into them. It goes before the classes so that the holders are in place
    // once objects can be pushed. On a second opening it returns early, and the pins and the
    // ownership record stay as they are.
    installHolders(L);
    // A null name stands for the global table; "swf" is then created inside it.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "swf", 0);
    tolua_beginmodule(L, "swf");
    // From here to the first tolua_endmodule the "swf" table is the open module, and each bind
    // function leaves it open for the next one.
    bindConstants(L);
    bindASValue(L);
    bindPoint(L);
    bindRect(L);
    bindColor(L);
    bindASObject(L);
    bindASEventPhase(L);
    bindASEvent(L);
    bindCharacter(L);
    bindBitmapCharacterDef(L);
    bindBitmapCharacter(L);
    bindPlayer(L);
    bindRoot(L);
    bindRenderFX(L);
    bindEditTextCharacter(L);
    bindContainer(L);
    bindCanvas(L);
    bindSpriteInstance(L);
    // Comes before bindMovieDefinitions, whose classes derive from kCharacterDef; in the same way
    // bindBitmapCharacterDef precedes bindBitmapCharacter.
    bindCharacterDef(L);
    bindMovieDefinitions(L);
    bindASEventForScript(L);
    bindSwfRootLayer(L);
    // Closes "swf", and the next call closes the global table; the two must balance the two
    // tolua_beginmodule calls above.
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

// The name Lua's loader for C libraries looks up for require "Swf". It needs C linkage to be found
// unmangled, and its capital S differs from the table "swf" that scripts use.
extern "C" int luaopen_Swf(lua_State* L) { return tolua_Swf_open(L); }
