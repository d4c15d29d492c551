/*
 * Provides one small skeleton and its atlas twice, as XML and as the binary expected from it, plus
 * a picture to go with the atlas. The expected bytes are written out field by field through
 * DBonesBytes, which appends little-endian values, and not derived from the XML. A change to
 * either XML text therefore needs the same change in its byte function, and a moved region also in
 * dbonesAtlasImage.
 */
#include "tests/support/DBonesFixture.h"

#include <cstring>
#include <limits>

namespace testsupport {

// The text starts right after the opening parenthesis because an XML declaration must be the very
// first thing in a document.
const char kDBonesSkeletonXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<skeleton name="Hero" frameRate="24" version="2.3">
  <armature name="hero">
    <bone name="body">
      <transform x="100" y="50" skX="0" skY="0" scX="1" scY="1"/>
    </bone>
    <bone name="arm" parent="body" length="30">
      <transform x="120" y="50" skX="90" skY="90" scX="1" scY="1"/>
    </bone>
    <bone name="hat" parent="body" scaleMode="0" fixedRotation="true">
      <transform x="100" y="20" skX="0" skY="0" scX="1" scY="1"/>
    </bone>
    <skin name="">
      <slot name="body" parent="body" z="0">
        <display name="parts/body" type="image">
          <transform x="0" y="0" skX="0" skY="0" scX="1" scY="1" pX="16" pY="32"/>
        </display>
      </slot>
      <slot name="arm" parent="arm" z="1">
        <display name="parts/arm" type="image">
          <transform x="0" y="0" skX="0" skY="0" scX="1" scY="1" pX="4" pY="4"/>
        </display>
      </slot>
      <slot name="hat" parent="hat" z="2">
        <display name="parts/hat" type="image">
          <transform x="0" y="0" skX="0" skY="0" scX="1" scY="1" pX="8" pY="8"/>
        </display>
      </slot>
    </skin>
    <animation name="walk" fadeInTime="0" duration="4" scale="1" loop="1" tweenEasing="NaN">
      <frame duration="2"/>
      <frame duration="2" event="complete"/>
      <timeline name="body" scale="1" offset="0">
        <frame duration="2" tweenEasing="0" z="0">
          <transform x="100" y="50" skX="0" skY="0" scX="1" scY="1"/>
        </frame>
        <frame duration="2" event="somethingElse">
          <transform x="108" y="50" skX="0" skY="0" scX="1" scY="1"/>
        </frame>
      </timeline>
      <timeline name="arm" scale="1" offset="0">
        <frame duration="4" hide="1" event="start">
          <transform x="120" y="50" skX="90" skY="90" scX="1" scY="1"/>
          <colorTransform aO="0" rO="10" gO="0" bO="0" aM="50" rM="100" gM="100" bM="100"/>
        </frame>
      </timeline>
    </animation>
    <animation name="turn" fadeInTime="0" duration="4" scale="1" loop="0">
      <timeline name="body" scale="1" offset="0">
        <frame duration="2" tweenEasing="0">
          <transform x="100" y="50" skX="0" skY="0" scX="1" scY="1"/>
        </frame>
        <frame duration="2">
          <transform x="100" y="50" skX="90" skY="90" scX="1" scY="1"/>
        </frame>
      </timeline>
    </animation>
  </armature>
</skeleton>
)";

const char kDBonesAtlasXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<TextureAtlas name="Hero" imagePath="hero.png">
  <SubTexture name="parts/body" x="0" y="0" width="32" height="64"/>
  <SubTexture name="parts/arm" x="32" y="0" width="8" height="24"/>
  <SubTexture name="parts/hat" x="40" y="0" width="16" height="16"/>
</TextureAtlas>
)";

void DBonesBytes::u16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void DBonesBytes::u32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
}

void DBonesBytes::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

// Writes a name as three 32-bit hashes, 12 bytes whatever its length, with arithmetic that wraps
// at 32 bits. "a" (97) gives 5381 * 13 ^ 97 = 69920, 5382 * 31 + 97 = 166939 and 5383 * 131 ^ 97 =
// 705268.
void DBonesBytes::key(const char* name) {
    uint32_t a = 5381, b = 5382, c = 5383;
    for (const char* p = name; *p; ++p) {
        // Without the cast, bytes above 127 would be sign-extended where char is signed and change
        // the hashes.
        auto byte = static_cast<uint8_t>(*p);
        a = (a * 13) ^ byte;
        b = b * 31 + byte;
        c = (c * 131) ^ byte;
    }
    u32(a);
    u32(b);
    u32(c);
}

void DBonesBytes::strings(const std::vector<std::string>& list) {
    std::vector<uint8_t> table;
    for (const std::string& s : list) {
        table.insert(table.end(), s.begin(), s.end());
        table.push_back(0);
    }
    while (table.size() % 4 != 0) table.push_back(0);
    // Written after the padding, so the length includes it: "2.3" and "Hero" take 4 + 5 = 9 bytes
    // and are stored as 12.
    u32(static_cast<uint32_t>(table.size()));
    bytes.insert(bytes.end(), table.begin(), table.end());
}

// Takes degrees, as the XML does, and writes radians. The product is computed in double and
// rounded to float once; 90 becomes about 1.5707964.
void DBonesBytes::transform(float x, float y, float skXDegrees, float skYDegrees, float scX, float scY, float pX,
                            float pY) {
    const double radians = 3.14159265358979323846 / 180.0;
    u16(1);
    f32(x);
    f32(y);
    f32(static_cast<float>(skXDegrees * radians));
    f32(static_cast<float>(skYDegrees * radians));
    f32(scX);
    f32(scY);
    f32(pX);
    f32(pY);
}

namespace {

// A main-timeline frame: duration in frames, no action, an event code.
void frame(DBonesBytes& w, float duration, uint16_t event) {
    w.f32(duration);
    w.u16(0);
    w.u16(event);
}

// A bone frame with a transform and no colour, visible, easing 0, no turns, display 0.
void boneFrame(DBonesBytes& w, float duration, float x, float y, float degrees) {
    frame(w, duration, 0xFFFF);
    w.u16(1);
    w.f32(0);
    w.f32(0);
    w.u32(0);
    w.f32(0);
    w.transform(x, y, degrees, degrees, 1, 1, 0, 0);
    w.u16(0);
}

// Covers what the fixture's slots share: a single image, and a transform that is the identity
// except for its pivot.
void slot(DBonesBytes& w, const char* name, float z, const char* image, float pX, float pY) {
    w.key(name);
    w.key(name);  // each slot hangs on the bone of its name
    w.f32(z);
    w.u16(0);
    w.u16(1);
    w.key(image);
    w.u16(1);
    w.transform(0, 0, 0, 0, 1, 1, pX, pY);
}

}  // namespace

// Follows the order of the XML: header, bones, skin, then the animations "walk" and "turn". Counts
// come ahead of the items they count, so adding an item means raising its count too.
std::vector<uint8_t> expectedDBonesSkeletonBytes() {
    DBonesBytes w;
    w.u16(0x1986);
    w.u16(0x0100);
    w.strings({"2.3", "Hero"});
    // Offsets into the string table: "2.3" starts at 0 and "Hero" at 4, after three characters and
    // a zero.
    w.u32(0);
    w.u32(4);
    w.u32(24);
    w.u32(1);

    w.key("hero");
    w.u32(3);
    w.key("body");
    // A root bone has 0 here and no parent key; "arm" and "hat" have 1 followed by the key of
    // "body".
    w.u16(0);
    w.f32(0);
    w.u32(1);
    w.u16(0);
    w.transform(100, 50, 0, 0, 1, 1, 0, 0);
    w.key("arm");
    w.u16(1);
    w.key("body");
    w.f32(30);
    w.u32(1);
    w.u16(0);
    w.transform(120, 50, 90, 90, 1, 1, 0, 0);
    w.key("hat");
    w.u16(1);
    w.key("body");
    w.f32(0);
    // The hat's scaleMode of 0, then 1 for its fixedRotation. The other bones set neither
    // attribute and are expected to get 1 and 0.
    w.u32(0);
    w.u16(1);
    w.transform(100, 20, 0, 0, 1, 1, 0, 0);

    w.u32(1);
    w.key("");
    w.u32(3);
    slot(w, "body", 0, "parts/body", 16, 32);
    slot(w, "arm", 1, "parts/arm", 4, 4);
    slot(w, "hat", 2, "parts/hat", 8, 8);

    w.u16(2);
    w.key("walk");
    w.s16(1);
    w.f32(0);
    w.f32(4);
    w.f32(1);
    // The NaN of the XML is kept; "turn" has no tweenEasing and gets 0 in this place.
    w.f32(std::numeric_limits<float>::quiet_NaN());
    w.u32(2);
    frame(w, 2, 0xFFFF);
    frame(w, 2, 104);
    w.u32(2);
    w.u32(2);
    boneFrame(w, 2, 100, 50, 0);
    // The XML names the event "somethingElse" here, yet the code is the same 0xFFFF as for a frame
    // without an event, unlike "complete" (104) and "start" (103).
    boneFrame(w, 2, 108, 50, 0);
    // A timeline's scale, offset and bone key come after its frames.
    w.f32(1);
    w.f32(0);
    w.key("body");
    w.u32(1);
    frame(w, 4, 103);
    w.u16(0);  // "hide" 1
    w.f32(0);
    w.f32(0);
    w.u32(0);
    w.f32(0);
    w.transform(120, 50, 90, 90, 1, 1, 0, 0);
    w.u16(1);
    // Alpha, red, green, blue: the four offsets unchanged, then the four multipliers as fractions,
    // so aM="50" becomes 0.5.
    for (float v : {0.0f, 10.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f}) w.f32(v);
    w.f32(1);
    w.f32(0);
    w.key("arm");

    w.key("turn");
    w.s16(0);
    w.f32(0);
    w.f32(4);
    w.f32(1);
    w.f32(0);
    // "turn" has no frames outside its timeline, so this count is 0 and the timeline count follows
    // directly.
    w.u32(0);
    w.u32(1);
    w.u32(2);
    boneFrame(w, 2, 100, 50, 0);
    boneFrame(w, 2, 100, 50, 90);
    w.f32(1);
    w.f32(0);
    w.key("body");
    return w.bytes;
}

// Paints the three atlas regions opaque on a transparent 64 x 64 image, four bytes a pixel, row by
// row. The arm's first pixel (32, 0) is at byte 128. Only the body's colour can be chosen; the arm
// is green and the hat blue.
std::vector<uint8_t> dbonesAtlasImage(uint8_t bodyR, uint8_t bodyG, uint8_t bodyB) {
    std::vector<uint8_t> rgba(64 * 64 * 4, 0);
    auto fill = [&](int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
    };
    fill(0, 0, 32, 64, bodyR, bodyG, bodyB);
    fill(32, 0, 8, 24, 0, 255, 0);
    fill(40, 0, 16, 16, 0, 0, 255);
    return rgba;
}

std::vector<uint8_t> expectedDBonesAtlasBytes() {
    DBonesBytes w;
    w.u16(0x1985);
    w.u16(0x0100);
    w.strings({"Hero", "hero.png"});
    w.u32(0);
    // The offset of "hero.png" in the string table, after "Hero" and its zero.
    w.u32(5);
    w.u32(3);
    struct Region {
        const char* name;
        int x, y, width, height;
    };
    for (const Region& r : {Region{"parts/body", 0, 0, 32, 64}, Region{"parts/arm", 32, 0, 8, 24},
                            Region{"parts/hat", 40, 0, 16, 16}}) {
        w.key(r.name);
        for (int v : {r.x, r.y, r.width, r.height}) w.u32(static_cast<uint32_t>(v));
    }
    return w.bytes;
}

}  // namespace testsupport
