// The lua tag: a cell holding a scene node that a script function makes. The tag names the
// function by its handler id, and markup often comes from outside (chat, server
// messages), so only ids that scripts issued with functionToString are called; any other
// id is refused with a log line and never called or released.

#include "Classes/LuaSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/script/LuaEngine.h"
#include "platform/script/LuaStack.h"
#include "platform/tolua/tolua++.h"
#include "ui/html/HtmlContainerCell.h"
#include "ui/html/HtmlLeafCells.h"
#include "ui/html/HtmlNumbers.h"
#include "ui/html/HtmlTagHandlers.h"
#include "ui/html/HtmlTags.h"
#include "ui/html/HtmlWindowRenderer.h"

namespace {

lua_State* scriptState() {
    engine::LuaEngine* engine = engine::LuaEngine::currentEngine();
    return engine ? engine->getLuaState() : nullptr;
}

// Calls the function with no arguments; one result that is a live node becomes the cell's
// node, added to the rich-text node. The Lua stack is left as it was.
void makeNode(lua_State* L, int handler, HtmlWindowRenderer& renderer, HtmlLuaNodeCell& cell) {
    int top = lua_gettop(L);
    if (!engine::LuaStack::pushFunctionByHandler(L, handler)) return;
    int results = engine::LuaStack::executeFunction(L, 0, false);
    if (results == 1) {
        tolua_Error err;
        if (tolua_isusertype(L, -1, "Node", 0, &err)) {
            auto* node = static_cast<engine::Node*>(tolua_tousertype(L, -1, nullptr));
            lua_pop(L, 1);
            if (node) {
                engine::Node* owner = renderer.getNode();
                if (owner && !node->getParent()) owner->addChild(node);
                cell.setNode(node, owner);
                cell.setWidth(truncToInt(node->getContentSize().width));
                cell.setHeight(truncToInt(node->getContentSize().height));
            }
        } else {
            // Reported, not raised: the markup goes on with an empty cell.
            engine::printLog("[LUA ERROR] error in HtmlTagHandlerLuaNode.\n     result is '%s'; 'Node' expected.",
                             tolua_typename(L, -1));
        }
    }
    lua_settop(L, top);
}

}  // namespace

void HtmlTagHandlerLuaNode::preHandleTag(HtmlParseContext& context) {
    auto* tag = static_cast<TagLuaNode*>(context.currentTag);
    auto* cell = new HtmlLuaNodeCell(tag);
    auto* renderer = dynamic_cast<HtmlWindowRenderer*>(context.renderer);
    lua_State* L = scriptState();
    if (renderer && L) {
        if (isFunctionToStringId(L, tag->create)) {
            renderer->addScriptHandler(tag->create);
            makeNode(L, tag->create, *renderer, *cell);
        } else {
            engine::printLog("HtmlTagHandlerLuaNode: handler %d was not issued by functionToString; refused", tag->create);
        }
    }
    int width = cell->getWidth(), height = cell->getHeight();
    if (tag->width != 0) width = truncToInt(tag->width);
    if (tag->height != 0) height = truncToInt(tag->height);
    cell->notifyLuaNodeInfo(width, height, VALIGN_BOTTOM);
    cell->setLink(context.currentLink);
    context.currentContainer->insertCell(cell);
}
