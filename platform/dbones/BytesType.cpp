/*
 * Defines the runtime's shared names; static initialisers in other files cannot count on these
 * being built first.
 */
#include "platform/dbones/BytesType.h"

namespace dbones {

const std::string BytesType::BLANK;
const StringFindKey BytesType::BLANK_KEY;
const std::string BytesType::SWF = "swf";
const std::string BytesType::PNG = "png";
const std::string BytesType::JPG = "jpg";
const std::string BytesType::ATF = "atf";
const std::string BytesType::ZIP = "zip";

}  // namespace dbones
