#include "swf/lib/ASStage.h"

#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

const String& permanentName(const char* text) {
    String* name = new String(text);
    name->setPermanent(true);
    return *name;
}

// Shared by reference by every stage and root movie for the life of the process.
const String& stageName() {
    static const String& s_name = permanentName("stage");
    return s_name;
}

const String& rootName() {
    static const String& s_name = permanentName("root1");
    return s_name;
}

}  // namespace

MovieDefinitionSub* createEmptyMovie(Player* player) { return new MovieDefImpl(player, 1, 1, String()); }

ASStage::ASStage(Player* player, MovieDefinitionSub* def) : SpriteInstance(player, def, nullptr, nullptr, 0) {
    setName(stageName());
}

ASStage::~ASStage() = default;

bool ASStage::is(int typeId) const { return typeId == AS_STAGE || SpriteInstance::is(typeId); }

bool ASStage::getStandardMember(as_standard_member member, ASValue* result) {
    if (member == M_WIDTH || member == M_HEIGHT) {
        Root* root = getRoot();
        if (!root) return false;
        result->setDouble(member == M_WIDTH ? root->getMovieWidth() : root->getMovieHeight());
        return true;
    }
    return SpriteInstance::getStandardMember(member, result);
}

void ASStage::setRoot(Character* root) {
    if (!root) return;
    smart_ptr<Character> hold(root);
    root->setName(rootName());
    root->setParent(this);
    getDisplayList().addDisplayObject(root, 1, true, nullptr, nullptr, nullptr, 1.0f, 0);
}

ASObject* ASStage::newOp(Player* player) { return new ASStage(player, createEmptyMovie(player)); }

void ASStage::init(const FunctionCall&) {}

}  // namespace swf
