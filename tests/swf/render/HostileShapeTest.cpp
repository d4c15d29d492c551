// Shapes that ask for far more work than a frame allows, built small by the hostile writer:
// style groups cost their own meshes.

#include <string>
#include <vector>

#include "swf/core/CxForm.h"
#include "tests/support/SwfHostileWriter.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/swf/render/ShapeFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

constexpr int kDefineShape3 = 32;

class HostileShape : public ShapeFixture {
protected:
    // Draws the shape under a uniform scale; the one mesh set that made.
    const MeshSet* draw(const ShapeCharacterDef& shape, float scale) {
        shape.display(Matrix(scale, 0, 0, 0, scale, 0), CxForm(), 1.0f, shape.getFillStyles(), shape.getLineStyles());
        return shape.getMeshSetCount() == 1 ? shape.getMeshSet(0) : nullptr;
    }
};

}  // namespace

TEST_F(HostileShape, StyleGroupsCostTheirOwnMeshes) {
    // 3,000 new-styles records, each with one fill and a square in it: one mesh a layer,
    // and the bytes of a few meshes each, not of every style before them.
    smart_ptr<ShapeCharacterDef> shape = readShape(manyGroupsShape(1, 3000), kDefineShape3);
    CountingAllocator counting;
    const MeshSet* set = draw(*shape, 1.0f);
    ASSERT_TRUE(set);
    int meshes = 0;
    for (int l = 0; l < set->getLayerCount(); ++l) {
        const MeshSet::layer& layer = set->getLayer(l);
        meshes += layer.m_meshes.size();
        if (layer.m_meshes.size() == 1) EXPECT_EQ(l, layer.m_meshes[0]->getStyle());
    }
    EXPECT_EQ(3000, meshes);
    EXPECT_LT(counting.peakBytes(), 8 << 20);
    // Each group's fill draws with its own style, in order.
    int fills = 0;
    for (const std::string& call : handler()->calls) fills += call.rfind("fillColor", 0) == 0;
    EXPECT_EQ(3000, fills);
}
