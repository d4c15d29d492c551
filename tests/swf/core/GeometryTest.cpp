// Geometry and colour types: the SWF record readers and the arithmetic rules.

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

#include "swf/core/Color.h"
#include "swf/core/CxForm.h"
#include "swf/core/Matrix.h"
#include "swf/core/Point.h"
#include "swf/core/Quaternion.h"
#include "swf/core/Rect.h"
#include "swf/core/Stream.h"
#include "swf/core/Transform.h"
#include "swf/core/TransformStack.h"
#include "swf/core/Vector3d.h"
#include "tests/support/SwfRecordWriter.h"
#include "tests/support/swf/SwfBytes.h"

using namespace swf;
using namespace testsupport;
using swftest::MemoryFile;

namespace {

// Checks the geometry and colour types in two ways. Records are written bit by bit with
// SwfBitWriter and read back through a Stream over the same bytes, and values built by hand go
// through the arithmetic against results worked out as numbers. Where a test writes several
// records, it must read them in the order written, since a single stream position moves through
// them. The arithmetic part also covers the edges: singular matrices, infinity, NaN and colours
// out of range.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Expected values run row by row, so a02 and a12 are the x and y translations. EXPECT_FLOAT_EQ
// allows four units in the last place, too tight for results with accumulated rounding; those
// tests use EXPECT_NEAR.
void expectMatrix(const Matrix& m, float a00, float a01, float a02, float a10, float a11, float a12) {
    EXPECT_FLOAT_EQ(a00, m.m00);
    EXPECT_FLOAT_EQ(a01, m.m01);
    EXPECT_FLOAT_EQ(a02, m.m02);
    EXPECT_FLOAT_EQ(a10, m.m10);
    EXPECT_FLOAT_EQ(a11, m.m11);
    EXPECT_FLOAT_EQ(a12, m.m12);
}

}  // namespace

TEST(GeometryReaders, IdentityMatrixTakesSevenBitsAndAlignment) {
    SwfBitWriter out;
    writeMatrix(out, MatrixRecord());
    out.writeU8(0xAB);  // the next byte after the padded record
    ASSERT_EQ(2u, out.bytes().size());
    MemoryFile file(out.bytes());
    Stream in(file.get(), false);
    Matrix m;
    // A value other than 1 beforehand shows that read resets the scale when the record carries
    // none.
    m.m00 = 5;
    m.read(&in);
    expectMatrix(m, 1, 0, 0, 0, 1, 0);
    EXPECT_EQ(0xAB, in.readU8());
}

TEST(GeometryReaders, MatrixScaleRotateAndTranslation) {
    SwfBitWriter out;
    // Scales and skews are 16.16 fixed point, so the integer is divided by 65536; translations are
    // in twips, 20 to a pixel. The two skews differ, so swapping m01 and m10 would fail.
    MatrixRecord record;
    record.hasScale = true;
    record.scaleX = 0x10000;   // 1.0
    record.scaleY = -0x8000;   // -0.5
    record.hasRotate = true;
    record.rotateSkew0 = 0x4000;   // 0.25, into m10
    record.rotateSkew1 = -0x10000; // -1, into m01
    record.translateX = 40;        // 2 px
    record.translateY = -20;       // -1 px
    writeMatrix(out, record);
    MemoryFile file(out.bytes());
    Stream in(file.get(), false);
    Matrix m;
    m.read(&in);
    expectMatrix(m, 1, -1, 2, 0.25f, -0.5f, -1);
}

TEST(GeometryReaders, RectInPixels) {
    SwfBitWriter out;
    // The order is x min, x max, y min, y max, in twips: 11000 / 20 = 550 and -40 / 20 = -2.
    writeRect(out, 0, 11000, -40, 8000);
    MemoryFile file(out.bytes());
    Stream in(file.get(), false);
    Rect r;
    r.read(&in);
    EXPECT_FLOAT_EQ(0, r.m_x_min);
    EXPECT_FLOAT_EQ(550, r.m_x_max);
    EXPECT_FLOAT_EQ(-2, r.m_y_min);
    EXPECT_FLOAT_EQ(400, r.m_y_max);
}

TEST(GeometryReaders, ColourTransforms) {
    SwfBitWriter out;
    // Multipliers are stored in 256ths, so 128 reads as 0.5 and negative factors are kept. The
    // added terms below are plain colour steps and read back unscaled.
    CxFormRecord mult;
    mult.hasMult = true;
    mult.mult[0] = 256;
    mult.mult[1] = 128;
    mult.mult[2] = -256;
    writeCxForm(out, mult, false);
    CxFormRecord add;
    add.hasAdd = true;
    add.add[0] = 10;
    add.add[1] = -20;
    add.add[2] = 30;
    add.add[3] = -40;
    writeCxForm(out, add, true);
    MemoryFile file(out.bytes());
    Stream in(file.get(), false);

    // A record without alpha must leave alpha unchanged by the transform: multiplier 1, added term
    // 0.
    CxForm rgb;
    rgb.read_rgb(&in);
    EXPECT_FLOAT_EQ(1.0f, rgb.m_[CxForm::RED][CxForm::MULT]);
    EXPECT_FLOAT_EQ(0.5f, rgb.m_[CxForm::GREEN][CxForm::MULT]);
    EXPECT_FLOAT_EQ(-1.0f, rgb.m_[CxForm::BLUE][CxForm::MULT]);
    EXPECT_FLOAT_EQ(1.0f, rgb.m_[CxForm::ALPHA][CxForm::MULT]);
    EXPECT_FLOAT_EQ(0.0f, rgb.m_[CxForm::ALPHA][CxForm::ADD]);

    CxForm rgba;
    rgba.read_rgba(&in);
    // The second record has no multipliers, so all four channels fall back to 1 instead of 0,
    // which would blank the colour.
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(1.0f, rgba.m_[c][CxForm::MULT]) << c;
    EXPECT_FLOAT_EQ(10, rgba.m_[CxForm::RED][CxForm::ADD]);
    EXPECT_FLOAT_EQ(-40, rgba.m_[CxForm::ALPHA][CxForm::ADD]);
}

TEST(GeometryReaders, ColourSizeDependsOnTheTagType) {
    SwfBitWriter out;
    writeRgb(out, 1, 2, 3);
    writeRgba(out, 4, 5, 6, 7);
    MemoryFile file(out.bytes());
    Stream in(file.get(), false);
    Color c;
    // Type 22 takes three bytes and sets alpha to 255; type 32 takes a fourth byte for alpha. The
    // positions 3 and 7 prove how much was consumed.
    c.read(&in, 22);
    EXPECT_EQ(Color(1, 2, 3, 255).m_b, c.m_b);
    EXPECT_EQ(255, c.m_a);
    EXPECT_EQ(3, in.getPosition());
    c.read(&in, 32);
    EXPECT_EQ(4, c.m_r);
    EXPECT_EQ(7, c.m_a);
    EXPECT_EQ(7, in.getPosition());
}

TEST(GeometryArithmetic, ColourTransformOfAColour) {
    struct Case {
        float mult;
        float add;
        int in;
        int out;
    };
    // The result is in * mult + add, limited to 0..255 and then truncated: 200 * 0.5 + 0.6 = 100.6
    // gives 100.
    const Case cases[] = {
        {2, 0, 200, 255},     // clamped high
        {1, -300, 200, 0},    // clamped low
        {0.5f, 0.6f, 200, 100},  // 100.6 truncated
        {1, 0, 77, 77},
        {std::nanf(""), 0, 10, 0},  // not above 0
    };
    for (const Case& c : cases) {
        CxForm cx;
        cx.m_[CxForm::RED][CxForm::MULT] = c.mult;
        cx.m_[CxForm::RED][CxForm::ADD] = c.add;
        EXPECT_EQ(c.out, cx.transform(Color(uint8_t(c.in), 0, 0, 255)).m_r) << c.mult << " " << c.add;
    }
}

TEST(GeometryArithmetic, ClampAndConcatenateColourTransforms) {
    CxForm cx;
    cx.m_[0][CxForm::MULT] = 2;
    cx.m_[0][CxForm::ADD] = -300;
    cx.m_[1][CxForm::MULT] = -1;
    cx.m_[1][CxForm::ADD] = 300;
    cx.m_[2][CxForm::MULT] = std::nanf("");
    cx.m_[2][CxForm::ADD] = std::nanf("");
    // Multipliers are limited to 0..1 and added terms to -255..255. NaN lands on the lower bound
    // of its range, hence 0 and -255 in row 2.
    cx.clamp();
    EXPECT_FLOAT_EQ(1, cx.m_[0][CxForm::MULT]);
    EXPECT_FLOAT_EQ(-255, cx.m_[0][CxForm::ADD]);
    EXPECT_FLOAT_EQ(0, cx.m_[1][CxForm::MULT]);
    EXPECT_FLOAT_EQ(255, cx.m_[1][CxForm::ADD]);
    EXPECT_FLOAT_EQ(0, cx.m_[2][CxForm::MULT]);
    EXPECT_FLOAT_EQ(-255, cx.m_[2][CxForm::ADD]);

    CxForm outer;
    outer.m_[0][CxForm::MULT] = 2;
    outer.m_[0][CxForm::ADD] = 10;
    CxForm inner;
    inner.m_[0][CxForm::MULT] = 0.5f;
    inner.m_[0][CxForm::ADD] = 4;
    inner.m_[1][CxForm::MULT] = kInf;
    // For channel 0, x becomes 0.5x + 4 and then 2(0.5x + 4) + 10 = x + 18. The other order would
    // add 9 instead.
    outer.concatenate(inner);  // inner applies first
    EXPECT_FLOAT_EQ(1, outer.m_[0][CxForm::MULT]);
    EXPECT_FLOAT_EQ(18, outer.m_[0][CxForm::ADD]);
    EXPECT_FLOAT_EQ(0, outer.m_[1][CxForm::MULT]);  // infinite stored as 0
}

TEST(GeometryArithmetic, MatrixRules) {
    Matrix singular(2, 4, 5, 1, 2, 7);  // det 0
    Matrix inverse;
    // With no inverse to compute, the fallback is an identity scale with the translation negated:
    // 5 and 7 become -5 and -7.
    inverse.setInverse(singular);
    expectMatrix(inverse, 1, 0, -5, 0, 1, -7);

    Matrix big(3e38f, 0, 0, 0, 1, 0);
    big.concatenate(Matrix(10, 0, 0, 0, 1, 0));
    EXPECT_EQ(0.0f, big.m00);  // overflow to infinity stored as 0

    Matrix nanMatrix;
    // Halfway between 1 and infinity is not finite, so setLerp follows the same store-as-0 rule as
    // concatenate.
    nanMatrix.setLerp(Matrix(), Matrix(kInf, 0, 0, 0, 1, 0), 0.5f);
    EXPECT_EQ(0.0f, nanMatrix.m00);

    Matrix m(2, 0, 10, 0, 3, 20);
    // The new translation passes through the existing scale: 10 + 2 * 1 = 12 and 20 + 3 * 1 = 23.
    // The scaling after it leaves these two alone.
    m.concatenateTranslation(1, 1);
    expectMatrix(m, 2, 0, 12, 0, 3, 23);
    m.concatenateScale(0.5f);
    expectMatrix(m, 1, 0, 12, 0, 1.5f, 23);

    Matrix rotation;
    // The x scale goes with the first column and the y scale with the second, so at 90 degrees m10
    // is 2 and m01 is -3.
    rotation.setScaleRotation(2, 3, 3.14159265f / 2);
    EXPECT_NEAR(0, rotation.m00, 1e-6);
    EXPECT_NEAR(-3, rotation.m01, 1e-6);
    EXPECT_NEAR(2, rotation.m10, 1e-6);
    EXPECT_NEAR(3.14159265f / 2, rotation.getRotation(), 1e-6);

    Rect r(0, 10, 0, 20);
    // Each point (x, y) goes to (-y, x), so y from 0 to 20 becomes x from -20 to 0. The bounds
    // must be sorted again after the turn.
    Matrix(0, -1, 0, 1, 0, 0).transform(&r);  // a quarter turn
    EXPECT_FLOAT_EQ(-20, r.m_x_min);
    EXPECT_FLOAT_EQ(0, r.m_x_max);
    EXPECT_FLOAT_EQ(0, r.m_y_min);
    EXPECT_FLOAT_EQ(10, r.m_y_max);
}

TEST(GeometryArithmetic, MatrixTimesItsInverseIsTheIdentity) {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> element(-10, 10);
    for (int i = 0; i < 200; ++i) {
        Matrix m(element(random), element(random), element(random) * 50, element(random), element(random),
                 element(random) * 50);
        const float det = m.m00 * m.m11 - m.m01 * m.m10;
        // A small determinant makes the inverse large and magnifies rounding error beyond the
        // tolerances below.
        if (std::fabs(det) < 0.5f) continue;
        Matrix inverse;
        inverse.setInverse(m);
        Matrix product = m;
        product.concatenate(inverse);
        EXPECT_NEAR(1, product.m00, 1e-4);
        EXPECT_NEAR(0, product.m01, 1e-4);
        // Translations reach 500 against 10 for the other elements, so their rounding error is
        // larger and the tolerance looser.
        EXPECT_NEAR(0, product.m02, 1e-2);
        EXPECT_NEAR(0, product.m10, 1e-4);
        EXPECT_NEAR(1, product.m11, 1e-4);
        EXPECT_NEAR(0, product.m12, 1e-2);

        Point p(element(random), element(random));
        Point there;
        m.transform(&there, p);
        Point back;
        m.transformByInverse(&back, there);
        EXPECT_NEAR(p.m_x, back.m_x, 1e-3);
        EXPECT_NEAR(p.m_y, back.m_y, 1e-3);
    }
}

TEST(GeometryArithmetic, LerpsAndPoints) {
    Color c;
    // Halfway is 127.5 and gives 128: blending colours rounds, while CxForm::transform truncates.
    c.setLerp(Color(0, 0, 0, 0), Color(255, 255, 255, 255), 0.5f);
    EXPECT_EQ(128, c.m_r);
    EXPECT_EQ(128, c.m_a);

    Rect r;
    r.setLerp(Rect(0, 10, 0, 10), Rect(10, 30, -10, 10), 0.5f);
    EXPECT_FLOAT_EQ(5, r.m_x_min);
    EXPECT_FLOAT_EQ(20, r.m_x_max);
    EXPECT_FLOAT_EQ(-5, r.m_y_min);
    // The union moves an edge outwards but not inwards: x max stays 20 although the other
    // rectangle ends at 2.
    r.expand_to_rect(Rect(-1, 2, -20, 40));
    EXPECT_FLOAT_EQ(-1, r.m_x_min);
    EXPECT_FLOAT_EQ(20, r.m_x_max);
    EXPECT_FLOAT_EQ(-20, r.m_y_min);
    EXPECT_FLOAT_EQ(40, r.m_y_max);

    EXPECT_FLOAT_EQ(5, Point(3, 4).getLength());
    EXPECT_TRUE(Point(1, 2).bitwiseEqual(Point(1, 2)));
    // 0.0f and -0.0f compare equal as floats but differ in the sign bit.
    EXPECT_FALSE(Point(0.0f, 0).bitwiseEqual(Point(-0.0f, 0)));
}

TEST(Geometry3d, QuaternionsPlanesAndTransforms) {
    Quaternion q;
    // An axis of zero length has no direction, so the angle is ignored and the identity results.
    q.setAngleAxis(90, 0, 0, 0);
    EXPECT_EQ(0, q.x);
    EXPECT_EQ(1, q.w);
    // Angles are in degrees and the axis is normalised first: without that, z would be 2 instead
    // of sin(90) = 1.
    q.setAngleAxis(180, 0, 0, 2);
    EXPECT_NEAR(1, q.z, 1e-6);
    EXPECT_NEAR(0, q.w, 1e-6);

    plane3d plane;
    plane.normal = vector3df(0, 0, 1);
    // The plane is normal * p + d = 0, so d = -5 puts it at z = 5. The line, given as a point and
    // a direction, meets it at (1, 2, 5).
    plane.d = -5;
    vector3df hit;
    ASSERT_TRUE(plane.getIntersectionWithLine(vector3df(1, 2, 0), vector3df(0, 0, 2), hit));
    EXPECT_FLOAT_EQ(5, hit.z);
    EXPECT_FLOAT_EQ(1, hit.x);
    // This direction lies along the plane, so there is no single crossing point.
    EXPECT_FALSE(plane.getIntersectionWithLine(vector3df(), vector3df(1, 0, 0), hit));

    Transform t(Matrix(2, 0, 10, 0, 3, 20));
    EXPECT_EQ(10, t.m[3]);
    EXPECT_EQ(20, t.m[7]);
    // The translation applies before the existing scale: x is 10 + 2 * 1 = 12.
    t.postTranslate(1, 1, 1);
    vector3df out;
    t.transform(&out, vector3df(0, 0, 0));
    EXPECT_FLOAT_EQ(12, out.x);
    EXPECT_FLOAT_EQ(23, out.y);
    EXPECT_FLOAT_EQ(1, out.z);

    Transform rotated;
    // A quaternion holds half the angle, hence the sine and cosine of 45 degrees for a 90 degree
    // turn.
    rotated.postRotateQuat(0, 0, std::sin(3.14159265f / 4), std::cos(3.14159265f / 4));  // 90 degrees about z
    rotated.transformNoTranslate(&out, vector3df(1, 0, 0));
    EXPECT_NEAR(0, out.x, 1e-6);
    EXPECT_NEAR(1, out.y, 1e-6);

    Transform inverse = t;
    inverse.invert();
    Transform product = t;
    product.postMultiply(inverse);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(i % 5 == 0 ? 1 : 0, product.m[i], 1e-5) << i;
}

TEST(Geometry3d, TransformStack) {
    TransformStack stack;
    Transform out;
    // Spoils the output first, to show that an empty stack writes the identity as well as
    // returning null.
    out.m[0] = 7;
    EXPECT_EQ(nullptr, stack.getCompositeTransform(out));
    EXPECT_EQ(1, out.m[0]);

    // Not a real object: the stack may keep and return this pointer but must not dereference it.
    Character* pusher = reinterpret_cast<Character*>(0x1234);
    Transform pushed;
    pushed.m[3] = 9;
    stack.pushTransform(pushed, pusher);
    EXPECT_EQ(pusher, stack.getCompositeTransform(out));
    EXPECT_EQ(9, out.m[3]);
    stack.popTransform();
    EXPECT_EQ(0, stack.size());
}
