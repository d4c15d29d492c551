#pragma once
// SetBackgroundColor (9): the colour of the stage behind the movie. Its alpha follows the
// timeline's current background alpha at each execution.

#include "swf/core/Color.h"
#include "swf/core/ExecuteTag.h"

namespace swf {

class set_background_color : public ExecuteTag {
public:
    explicit set_background_color(const Color& color) : m_color(color) {}

    void execute(Character* target) override;
    void executeState(Character* target) override;

    // As of the last execution.
    const Color& getColor() const { return m_color; }

private:
    Color m_color;
};

}  // namespace swf
