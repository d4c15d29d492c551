#pragma once
// The SWF FILTERLIST record of PlaceObject3 and of DefineButton2 button records.

namespace swf {

class Stream;
struct Effect;

// Appends the drop shadows, blurs, glows and colour matrices of the list to the effect's
// filters; bevels, gradient glows, gradient bevels and convolutions are read past and
// dropped. An unknown filter id leaves the rest of the list unread, and so does the end
// of the enclosing tag.
void readFilterList(Stream* in, Effect& effect);

}  // namespace swf
