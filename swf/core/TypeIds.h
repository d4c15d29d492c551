#pragma once
// The class type ids every player object answers through is(int): its own id, the ids of
// its bases and AS_OBJECT. The values are the positions of the script bridge's AS_
// constants, so they must not move.

namespace swf {

enum TypeId {
    AS_OBJECT = 0,
    AS_CHARACTER,
    AS_SPRITE,
    AS_GENERIC_CHARACTER,
    AS_DISPLAY_OBJECT_CONTAINER,
    AS_FUNCTION,
    AS_C_FUNCTION,
    AS_S_FUNCTION,
    AS_3_FUNCTION,
    AS_3_FUNCTION_BINDING,
    AS_3_FUNCTION_GETSET,
    AS_NATIVE_EVENT_LISTENER_FUNCTION,
    AS_MOVIE_DEF,
    AS_MOVIE_DEF_SUB,
    AS_CHARACTER_DEF,
    AS_SPRITE_DEF,
    AS_VIDEO_DEF,
    AS_SOUND_SAMPLE,
    AS_VIDEO_INST,
    AS_KEY,
    AS_ARRAY,
    AS_COLOR,
    AS_SOUND,
    AS_FONT,
    AS_CANVAS,
    AS_STAGE,
    AS_NETSTREAM,
    AS_STRING,
    AS_SELECTION,
    AS_POINT,
    AS_MATRIX,
    AS_TRANSFORM,
    AS_COLOR_TRANSFORM,
    AS_NETCONNECTION,
    AS_LOCALCONNECTION,
    AS_LISTENER,
    AS_DATE,
    AS_EDIT_TEXT,
    AS_BITMAP_DEF,
    AS_XML_SOCKET,
    AS_TEXTFORMAT,
    AS_STYLESHEET,
    AS_MCLOADER,
    AS_TIMER,
    AS_LOADVARS,
    AS_CLASS,
    AS_PACKAGE,
    AS_ERROR,
    AS_GRAPHICS,
    AS_FRAME_LABEL,
    AS_EVENT,
    AS_MOUSE_EVENT,
    AS_KEYBOARD_EVENT,
    AS_TIMER_EVENT,
    AS_NET_STATUS_EVENT,
    AS_EVENT_DISPATCHER,
    AS_STATIC_CLASS_DATA,
    AS_SCRIPT_SCOPE,
    AS_LOADER,
    AS_LOADER_INFO,
    AS_URLREQUEST,
    AS_RECTANGLE,
    AS_BITMAP,
    AS_BITMAP_DATA,
    AS_BITMAP_FILTER,
    AS_EXTENSION_MODEL3D,
    AS_EXTENSION_PARTICLE_SYSTEM,
    AS_EXTENSION_MODEL3D_EVENT,

    AS_USER_PLUGIN = 1000
};

static_assert(AS_CLASS == 45 && AS_EVENT == 50 && AS_EVENT_DISPATCHER == 55, "type ids moved");
static_assert(AS_EXTENSION_MODEL3D_EVENT == 67, "type ids moved");

}  // namespace swf
