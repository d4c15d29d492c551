#include "swf/render/Effect.h"

namespace swf {

const Effect Effect::identity;

}  // namespace swf
