#pragma once
// Turns a shape's paths into the meshes and line strips of a mesh set, for one tolerance
// (the size of one screen pixel in the shape's local pixels): curves are flattened, the
// runs of edges of each fill style are joined into closed outlines and tessellated, each
// line style's runs become line strips and, with edge anti-aliasing on, every fill that is
// not a bitmap gets a fringe. A new-styles record starts a new layer.

namespace swf {

class MeshSet;
class ShapeCharacterDef;

void executeTesselate(MeshSet* set, const ShapeCharacterDef& shape, float tolerance);

}  // namespace swf
