/*
 * Puts a clip above the root movie and answers its size, scale and alignment members from the
 * player's Root, leaving other members to SpriteInstance. The stage keeps no copy of these values:
 * each read or write fetches the Root again, so changes there show at once. setRoot has to run
 * before the root movie appears below the stage, since construction just names the stage. Align
 * texts pass through ASStageAlign, whose class constants are made of the same letters that its
 * parser looks for.
 */
#include "swf/lib/ASStage.h"

#include <cmath>
#include <cstring>

#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ASClass.h"

namespace swf {

namespace {

// The string is allocated and not freed, so clips that still refer to it while the process shuts
// down do not outlive it.
const String& permanentName(const char* text) {
    String* name = new String(text);
    name->setPermanent(true);
    return *name;
}

// Shared by reference by every stage and root movie for the life of the process.
const String& stageName() {
    // Built on the first call and shared afterwards, so one string is allocated however many
    // stages are made.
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

// Size and scale need the Root. Without it these reads return false, and they do not fall back to
// the movie clip's own members of the same names.
bool ASStage::getStandardMember(as_standard_member member, ASValue* result) {
    Root* root = getRoot();
    switch (member) {
        case M_WIDTH:
        case M_HEIGHT:
            if (!root) return false;
            result->setDouble(member == M_WIDTH ? root->getMovieWidth() : root->getMovieHeight());
            return true;
        case M_STAGEWIDTH:
        case M_STAGEHEIGHT: {
            if (!root) return false;
            const bool width = member == M_STAGEWIDTH;
            // Without scaling the visible area is the viewport, cut to whole pixels: a width of
            // 800.6 reads as 800. In the other modes the movie is fitted to the viewport, so the
            // movie's own size is reported.
            if (root->getScaleMode() == SCALE_NOSCALE) {
                const Root::Area& viewport = root->getViewport();
                result->setDouble(std::trunc(width ? viewport.width : viewport.height));
            } else {
                result->setDouble(width ? root->getMovieWidth() : root->getMovieHeight());
            }
            return true;
        }
        case M_SCALEMODE: {
            if (!root) return false;
            // No scaling reads as exact fit too.
            const ScaleMode mode = root->getScaleMode();
            result->setString(mode == SCALE_NOBORDER ? "NO_BORDER" : mode == SCALE_SHOWALL ? "SHOW_ALL" : "EXACT_FIT");
            return true;
        }
        default:
            return SpriteInstance::getStandardMember(member, result);
    }
}

bool ASStage::setStandardMember(as_standard_member member, const ASValue& value) {
    if (member != M_ALIGN) return SpriteInstance::setStandardMember(member, value);
    // The write counts as handled even without a Root, and the value is then dropped.
    if (Root* root = getRoot()) root->setAlignMode(ASStageAlign::getAlignMode(value.toString()));
    return true;
}

void ASStage::setRoot(Character* root) {
    if (!root) return;
    // The caller's pointer may be the sole hold on the clip until the display list takes it. Name
    // and parent are set first, so the clip is complete when the list receives it.
    smart_ptr<Character> hold(root);
    root->setName(rootName());
    root->setParent(this);
    getDisplayList().addDisplayObject(root, 1, true, nullptr, nullptr, nullptr, 1.0f, 0);
}

ASObject* ASStage::newOp(Player* player) { return new ASStage(player, createEmptyMovie(player)); }

void ASStage::init(const FunctionCall&) {}

int ASStageAlign::getAlignMode(const String& align) {
    const char* text = align.c_str();
    int mode = 0;
    // Bottom wins over top and left over right when a text has both letters. "TL" gives 2 | 0x10 =
    // 0x12, and "TBR" gives 1 | 0x20 = 0x21.
    if (std::strchr(text, 'B'))
        mode = ALIGN_BOTTOM;
    else if (std::strchr(text, 'T'))
        mode = ALIGN_TOP;
    if (std::strchr(text, 'L'))
        mode |= ALIGN_LEFT;
    else if (std::strchr(text, 'R'))
        mode |= ALIGN_RIGHT;
    return mode;
}

ASClass* ASStageAlign::createClass(Player* player) {
    // Its constructor value is the number 0: no function.
    ASClass* cls = new ASClass(player, nullptr, String("StageAlign"), nullptr, ASValue(0), nullptr);
    // Letter order has no effect on getAlignMode, so a script may write "LT" as well as the "TL"
    // of the constant.
    static const struct {
        const char* name;
        const char* letters;
    } constants[] = {
        {"BOTTOM", "B"}, {"BOTTOM_LEFT", "BL"}, {"BOTTOM_RIGHT", "BR"}, {"LEFT", "L"},
        {"RIGHT", "R"},  {"TOP", "T"},          {"TOP_LEFT", "TL"},     {"TOP_RIGHT", "TR"},
    };
    for (const auto& row : constants) textConstant(cls, row.name, row.letters);
    return cls;
}

}  // namespace swf
