/*
 * The neutral answers of a tag: the execute calls do nothing, the kind queries say false and the
 * numeric ones -1, so a derived tag overrides just what applies to it.
 */
#include "swf/core/ExecuteTag.h"

namespace swf {

ExecuteTag::~ExecuteTag() = default;

void ExecuteTag::execute(Character*) {}

void ExecuteTag::executeState(Character*) {}

void ExecuteTag::executeStateReverse(Character* target, int) { executeState(target); }

bool ExecuteTag::isRemoveTag() const { return false; }

bool ExecuteTag::isActionTag() const { return false; }

int ExecuteTag::getDepthIdOfReplaceOrAddTag() const { return -1; }

int ExecuteTag::getDepth() const { return -1; }

int ExecuteTag::getActionOffset() const { return -1; }

bool ExecuteTag::isPlaceTag() const { return false; }

}  // namespace swf
