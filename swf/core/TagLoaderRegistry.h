#pragma once
// The process-wide table from SWF tag code to the loader that reads a tag of that code
// into a movie or sprite definition. It is filled once, before the first movie is read,
// and emptied by the library's finalize. ShowFrame (code 1) has no loader: the tag loops
// handle it. Used on the player's thread only; nothing locks it.

namespace swf {

class MovieDefinitionSub;
class Stream;

typedef void (*TagLoader)(Stream* in, int tagType, MovieDefinitionSub* movie);

// Replaces a loader of the same code.
void register_tag_loader(int code, TagLoader loader);
// True, and the loader, when one is registered for the code.
bool getTagLoader(int code, TagLoader* out);
// Sizes the table for 96 loaders and answers whether any is registered.
bool isTagLoadersInitialized();
// Registers every loader when none is registered yet.
void ensureLoadersRegistered();
void clearsTagLoaders();

}  // namespace swf
