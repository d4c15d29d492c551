/*
 * Flattens the label table into pairs of frame and name, sorts the pairs, and wraps each one in a
 * script object pushed onto a new array.
 */
#include "swf/core/FrameLabels.h"

#include <algorithm>

#include "swf/core/Array.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASFrameLabel.h"

namespace swf {

ASArray* buildFrameLabels(Player* player, const NamedFrames& labels) {
    struct Label {
        int frame;
        const String* name;
    };
    // The pairs borrow the table's name pointers, so the table must keep its names until the last
    // label object is built.
    array<Label> sorted;
    for (auto it = labels.begin(); it != labels.end(); ++it) sorted.push_back(Label{it->second, it->first.pointer});
    std::stable_sort(sorted.begin(), sorted.end(), [](const Label& a, const Label& b) { return a.frame < b.frame; });

    ASArray* result = new ASArray(player);
    for (const Label& label : sorted) result->push(ASValue(new ASFrameLabel(player, label.frame, *label.name)));
    return result;
}

}  // namespace swf
