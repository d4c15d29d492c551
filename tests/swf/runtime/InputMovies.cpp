/*
 * Builds small movies in memory for input tests, each made of clips drawn as the same square.
 * as2ButtonMovie defines its clips as sprites, places them by parent, and gives them handlers that
 * trace the clip's name, the event and the current frame, so a test can read the order of events
 * from the traces. as3NestedMovie instead wraps the square in a chain of named clips under a
 * document class. Positions are given in pixels and written in twips, 20 to the pixel. Square and
 * sprites share one id space: 1 for the square, 10 and up for the clips.
 */
#include "tests/swf/runtime/InputMovies.h"

#include "swf/vm/ActionCodes.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/As2Expressions.h"
#include "tests/support/SwfShapeWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/DocumentClass.h"

using namespace testsupport;

namespace inputtest {

namespace {

constexpr int kSquareId = 1;
constexpr int kSide = 40;

Bytes squareShape() {
    ShapeTag tag;
    tag.tagType = kTagDefineShape2;
    tag.bounds = {0, kSide * 20, 0, kSide * 20};
    FillStyleRecord fill;
    fill.color = Rgba{200, 40, 40, 255};
    tag.fills = {fill};
    ShapeRecords records(1, 0);
    // The four edges add up to zero, so the outline ends where it began: 800 twips right, down,
    // left and up for a side of 40 pixels.
    records.styles(-1, 1, -1).line(kSide * 20, 0).line(0, kSide * 20).line(-kSide * 20, 0).line(0, -kSide * 20);
    return shapeBody(kSquareId, tag, records);
}

Bytes place(int depth, int id, const std::string& name, int x, int y) {
    PlaceRecord record;
    record.depth = depth;
    record.characterId = id;
    // An empty name is left out of the record altogether, so the square inside a clip is placed
    // without a name.
    if (!name.empty()) record.name = name;
    MatrixRecord matrix;
    matrix.translateX = x * 20;
    matrix.translateY = y * 20;
    record.matrix = matrix;
    return placeObject2Body(record);
}

Bytes stopBlock() {
    As2Assembler block;
    block.op(swf::ACTION_STOP).end();
    return block.bytes();
}

// A clip over the square whose frames are the given ones; its first frame also places
// the children (sprite id and placement).
Bytes buttonSprite(int id, const std::vector<Frame>& frames, const std::vector<std::pair<int, const Placed*>>& children) {
    std::vector<std::pair<int, Bytes>> tags;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == 0) {
            // Placed once, in the first frame; it stays on the display list in the frames that
            // follow, so each of them can be hit.
            tags.push_back({kTagPlaceObject2, place(1, kSquareId, "", 0, 0)});
            for (size_t c = 0; c < children.size(); ++c) {
                const Placed& child = *children[c].second;
                // Depth 1 belongs to the square, so the children start at depth 2 and lie above
                // it, later ones on top.
                tags.push_back({kTagPlaceObject2, place(int(c) + 2, children[c].first, child.name, child.x, child.y)});
            }
        }
        if (!frames[i].label.empty()) tags.push_back({kTagFrameLabel, frameLabelBody(frames[i].label)});
        // The frame's label and stop action must precede its ShowFrame tag, which closes the
        // frame.
        if (frames[i].stop) tags.push_back({kTagDoAction, stopBlock()});
        tags.push_back({kTagShowFrame, {}});
    }
    tags.push_back({kTagEnd, {}});
    return defineSpriteBody(id, static_cast<int>(frames.size()), spriteTags(tags));
}

// The clip by its path from the root: parent.child.
As2Expr clipExpr(const std::vector<Placed>& clips, int index) {
    const Placed& clip = clips[index];
    // Climbs from the clip to its outermost parent: a clip b inside a gives the expression a.b. A
    // negative parent index ends the climb at the root.
    return clip.inside < 0 ? as2Var(clip.name) : as2Member(clipExpr(clips, clip.inside), clip.name);
}

// clip.method = function () { trace("name.method@" + clip._currentframe); }
void defineHandler(As2Assembler& code, const std::string& name, const As2Expr& clip, const std::string& method) {
    As2Assembler body;
    // The frame is read when the handler runs, not when it is defined. A press handled while btnOk
    // shows frame 3 traces "btnOk.onPress@3".
    as2Trace(body, as2Add(as2Text(name + "." + method + "@"), as2Member(clip, "_currentframe")));
    as2SetMember(code, clip, method, as2Function({}, body));
}

}  // namespace

std::vector<Frame> labelledButton() {
    // "released" is the one frame without a stop: the clip plays on from frame 4 and comes to rest
    // in frame 5.
    return {{"", true}, {"focus_in", true}, {"pressed", true}, {"released", false}, {"", true}};
}

std::vector<Frame> plainButton() { return {{"", true}}; }

std::vector<Frame> slowButton() {
    std::vector<Frame> frames = labelledButton();
    // Frame 5 no longer stops and a sixth does, so the way back from "released" takes one frame
    // more than in labelledButton.
    frames.back().stop = false;
    frames.push_back({"", true});
    return frames;
}

std::vector<Frame> menuClip() {
    return {{"", true}, {"show", true}, {"focus_out", true}, {"focus_in", true}, {"hide", true}};
}

const std::vector<std::string>& handlerNames() {
    static const std::vector<std::string> names = {
        "on_focus_in", "on_focus_out", "onPress",   "onRelease", "onReleaseOutside",
        "onRollOver",  "onRollOut",    "onDragOver", "onDragOut", "on_clicked",
    };
    return names;
}

Bytes as2ButtonMovie(const std::vector<Placed>& clips, const Bytes& more) {
    SwfWriter movie;
    movie.setVersion(8);
    // 4000 by 2000 twips, a frame of 200 by 100 pixels.
    movie.setFrameRect(0, 4000, 0, 2000);
    movie.setFrameRate(30);
    movie.addTag(kTagDefineShape2, squareShape());
    // Children come later in the list and are defined before the clips that place them.
    const int count = static_cast<int>(clips.size());
    // Runs backwards: with clip 2 inside clip 0, sprite 12 is written before sprite 10, which
    // places it. A child must therefore stand after its parent in the list, as the inner loop
    // looks only at later entries.
    for (int i = count - 1; i >= 0; --i) {
        std::vector<std::pair<int, const Placed*>> children;
        for (int c = i + 1; c < count; ++c)
            if (clips[c].inside == i) children.push_back({10 + c, &clips[c]});
        movie.addTag(kTagDefineSprite, buttonSprite(10 + i, clips[i].frames, children));
    }
    As2Assembler actions;
    for (int i = 0; i < count; ++i) {
        if (clips[i].inside < 0)
            movie.addTag(kTagPlaceObject2, place(i + 1, 10 + i, clips[i].name, clips[i].x, clips[i].y));
        if (!clips[i].handlers) continue;
        // Defined through the full path, so a nested clip gets its handlers as well, though the
        // traced name is only its own.
        for (const std::string& method : handlerNames())
            defineHandler(actions, clips[i].name, clipExpr(clips, i), method);
    }
    // The caller's actions follow the handlers and can replace them. They must not contain an end
    // action, which would cut off the stop below.
    actions.raw(more);
    actions.op(swf::ACTION_STOP).end();
    movie.addTag(kTagDoAction, actions.bytes());
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

Bytes as3NestedMovie(const std::vector<Nested>& chain) {
    SwfWriter movie;
    movie.setFrameRect(0, 4000, 0, 2000);
    movie.setFrameRate(30);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDoAbc, doAbcBody(1, "main", swftest::documentClassBlock()));
    // Id 0 stands for the main timeline, which makes Main the document class.
    movie.addTag(kTagSymbolClass, symbolClassBody({{0, "Main"}}));
    movie.addTag(kTagDefineShape2, squareShape());
    // Innermost first: each clip holds the one after it, the last the square.
    int inner = kSquareId;
    // Describe how the next clip outward places its content. They start out empty and zero for the
    // square, which has no name and sits at the origin.
    std::string innerName;
    int innerX = 0, innerY = 0;
    for (int i = static_cast<int>(chain.size()) - 1; i >= 0; --i) {
        const int id = 10 + i;
        const Bytes tags = spriteTags({{kTagPlaceObject2, place(1, inner, innerName, innerX, innerY)},
                                       {kTagShowFrame, {}},
                                       {kTagEnd, {}}});
        movie.addTag(kTagDefineSprite, defineSpriteBody(id, 1, tags));
        // This clip becomes the content of the one before it. For a chain of a and b, sprite 11
        // holds the square, sprite 10 holds 11 as "b", and the root places 10 as "a".
        inner = id;
        innerName = chain[i].name;
        innerX = chain[i].x;
        innerY = chain[i].y;
    }
    // With an empty chain the loop never runs, and the square itself is placed on the root.
    movie.addTag(kTagPlaceObject2, place(1, inner, innerName, innerX, innerY));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

}  // namespace inputtest
