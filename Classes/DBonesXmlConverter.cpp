/*
 * Turns XML text into the binary form in one depth-first walk. convert parses the text, takes the
 * first element and runs an ElementWriter over it, whose methods append fields to a single
 * BinDataWriter; the order of those calls is the layout of the output. Counts precede the items
 * they count, so they come from a separate pass over the children. A failure travels up as false
 * with its reason in m_failure, and the caller's output is assigned after a complete walk.
 */
#include "Classes/DBonesXmlConverter.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Classes/BinDataParser.h"
#include "Classes/BinDataWriter.h"
#include "Classes/DBonesEvent.h"
#include "Classes/StringFindKey.h"

using tinyxml2::XMLElement;

namespace dbonesxml {

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// Counts direct children with the same name filter as the writing loops, so a written count agrees
// with the items that follow it.
size_t countChildren(const XMLElement* parent, const char* name) {
    size_t count = 0;
    for (const XMLElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) ++count;
    return count;
}

// A missing attribute and one that is not a number both give absent.
float floatAttribute(const XMLElement* e, const char* name, float absent) {
    double value;
    if (e->QueryDoubleAttribute(name, &value) != tinyxml2::XML_SUCCESS) return absent;
    return static_cast<float>(value);
}

// Gives absent on the same terms as floatAttribute; a text such as "12.7" is read up to the point
// and gives 12.
int intAttribute(const XMLElement* e, const char* name, int absent) {
    int value;
    if (e->QueryIntAttribute(name, &value) != tinyxml2::XML_SUCCESS) return absent;
    return value;
}

// True for any text except the empty one, "0", "false" and "no". The comparison is exact, so case
// matters.
bool fixedRotation(const char* text) {
    if (!text || !*text) return false;
    return std::strcmp(text, "0") != 0 && std::strcmp(text, "false") != 0 && std::strcmp(text, "no") != 0;
}

// Writes one document; the first failure ends it with its reason.
class ElementWriter {
public:
    // Holds a reference to out, which must outlive the writer; convert keeps both on its stack.
    explicit ElementWriter(BinDataWriter& out) : m_out(out) {}
    const std::string& failure() const { return m_failure; }

    bool skeleton(const XMLElement* root) {
        head(CBinDataParser::kSkeletonMagic, root->Attribute("version"), root->Attribute("name"));
        m_out.u32(static_cast<uint32_t>(intAttribute(root, "frameRate", 0)));
        m_out.u32(static_cast<uint32_t>(countChildren(root, "armature")));
        for (const XMLElement* e = root->FirstChildElement("armature"); e; e = e->NextSiblingElement("armature"))
            if (!armature(e)) return false;
        return true;
    }

    bool atlas(const XMLElement* root) {
        head(CBinDataParser::kAtlasMagic, root->Attribute("name"), root->Attribute("imagePath"));
        m_out.u32(static_cast<uint32_t>(countChildren(root, "SubTexture")));
        for (const XMLElement* e = root->FirstChildElement("SubTexture"); e;
             e = e->NextSiblingElement("SubTexture")) {
            if (!nameKey(e)) return false;
            // Four 32-bit values in this fixed order, 0 for a missing one. A negative number keeps
            // its bit pattern: -1 is written as 0xFFFFFFFF.
            for (const char* field : {"x", "y", "width", "height"})
                m_out.u32(static_cast<uint32_t>(intAttribute(e, field, 0)));
        }
        return true;
    }

private:
    // Magic and format version, the table of the two strings and their offsets.
    void head(uint16_t magic, const char* first, const char* second) {
        m_out.u16(magic);
        m_out.u16(CBinDataParser::kFormatVersion);
        // The table has to be written before the offsets, because they are known from its return
        // value. A missing attribute goes in as an empty string, so there are two offsets in
        // either case.
        std::vector<uint32_t> offsets = m_out.stringTable({first ? first : "", second ? second : ""});
        m_out.u32(offsets[0]);
        m_out.u32(offsets[1]);
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool stop(std::string reason) {
        m_failure = std::move(reason);
        return false;
    }

    // Writes the key of a required attribute.
    bool requiredKey(const XMLElement* e, const char* attribute) {
        const char* text = e->Attribute(attribute);
        // Tests for presence alone: an attribute that is there but empty passes and gets the key
        // of the empty text.
        if (!text) return stop(std::string("<") + e->Name() + "> without \"" + attribute + "\"");
        m_out.key(StringFindKey(text));
        return true;
    }
    bool nameKey(const XMLElement* e) { return requiredKey(e, "name"); }

    bool shortCount(const XMLElement* parent, const char* child) {
        size_t count = countChildren(parent, child);
        // The count has 16 bits here, unlike the 32-bit ones elsewhere: 65535 passes, while 65536
        // would wrap to 0 and is refused before it is written.
        if (count > UINT16_MAX)
            return stop(std::string("more than 65535 <") + child + "> in <" + parent->Name() + ">");
        m_out.u16(static_cast<uint16_t>(count));
        return true;
    }

    // Bones, skins and animations follow one another, each group behind its own count. The
    // animation count is the one with 16 bits.
    bool armature(const XMLElement* e) {
        if (!nameKey(e)) return false;
        m_out.u32(static_cast<uint32_t>(countChildren(e, "bone")));
        for (const XMLElement* b = e->FirstChildElement("bone"); b; b = b->NextSiblingElement("bone"))
            if (!bone(b)) return false;
        m_out.u32(static_cast<uint32_t>(countChildren(e, "skin")));
        for (const XMLElement* s = e->FirstChildElement("skin"); s; s = s->NextSiblingElement("skin"))
            if (!skin(s)) return false;
        if (!shortCount(e, "animation")) return false;
        for (const XMLElement* a = e->FirstChildElement("animation"); a; a = a->NextSiblingElement("animation"))
            if (!animation(a)) return false;
        return true;
    }

    // The "transform" child, or the absent block.
    void transform(const XMLElement* owner) {
        // The first "transform" child is used. The leading 1 or 0 tells a reader whether eight
        // floats follow.
        const XMLElement* t = owner->FirstChildElement("transform");
        if (!t) {
            m_out.u16(0);
            return;
        }
        m_out.u16(1);
        m_out.f32(floatAttribute(t, "x", 0));
        m_out.f32(floatAttribute(t, "y", 0));
        // Skews are degrees in the XML and radians in the output: 90 becomes about 1.5708.
        m_out.f32(static_cast<float>(floatAttribute(t, "skX", 0) * kDegreesToRadians));
        m_out.f32(static_cast<float>(floatAttribute(t, "skY", 0) * kDegreesToRadians));
        // Scales default to 1 where the other fields default to 0, so a transform that leaves them
        // out does not shrink its owner to nothing.
        m_out.f32(floatAttribute(t, "scX", 1));
        m_out.f32(floatAttribute(t, "scY", 1));
        m_out.f32(floatAttribute(t, "pX", 0));
        m_out.f32(floatAttribute(t, "pY", 0));
    }

    bool bone(const XMLElement* e) {
        if (!nameKey(e)) return false;
        const char* parent = e->Attribute("parent");
        // The flag announces the optional key; without a parent the length follows at once.
        m_out.u16(parent ? 1 : 0);
        if (parent) m_out.key(StringFindKey(parent));
        m_out.f32(floatAttribute(e, "length", 0));
        const char* scaleMode = e->Attribute("scaleMode");
        // A missing scaleMode is written as 1, but one that is present and does not start with a
        // number gives 0, the result of strtol.
        m_out.u32(static_cast<uint32_t>(scaleMode ? std::strtol(scaleMode, nullptr, 10) : 1));
        m_out.u16(fixedRotation(e->Attribute("fixedRotation")) ? 1 : 0);
        transform(e);
        return true;
    }

    bool skin(const XMLElement* e) {
        if (!nameKey(e)) return false;
        m_out.u32(static_cast<uint32_t>(countChildren(e, "slot")));
        for (const XMLElement* s = e->FirstChildElement("slot"); s; s = s->NextSiblingElement("slot"))
            if (!slot(s)) return false;
        return true;
    }

    bool slot(const XMLElement* e) {
        // The second check does not run once the first has failed, so the recorded reason names
        // the first missing attribute.
        if (!nameKey(e) || !requiredKey(e, "parent")) return false;
        m_out.f32(floatAttribute(e, "z", 0));
        m_out.u16(0);
        if (!shortCount(e, "display")) return false;
        for (const XMLElement* d = e->FirstChildElement("display"); d; d = d->NextSiblingElement("display")) {
            if (!nameKey(d)) return false;
            const char* type = d->Attribute("type");
            // 1 for the exact text "image"; a missing type or any other text gives 0.
            m_out.u16(type && std::strcmp(type, "image") == 0 ? 1 : 0);
            transform(d);
        }
        return true;
    }

    bool animation(const XMLElement* e) {
        if (!nameKey(e)) return false;
        int loop = intAttribute(e, "loop", 0);
        // Clamped to 16 bits before the cast: 40000 is written as 32767, where the bare cast would
        // give -25536.
        m_out.s16(static_cast<int16_t>(loop < INT16_MIN ? INT16_MIN : loop > INT16_MAX ? INT16_MAX : loop));
        m_out.f32(floatAttribute(e, "fadeInTime", 0));
        m_out.f32(floatAttribute(e, "duration", 0));
        m_out.f32(floatAttribute(e, "scale", 0));
        const char* easing = e->Attribute("tweenEasing");
        // The exact text "NaN" is handled here, so its result does not depend on how the number
        // query treats it. A missing attribute is 0, which stays distinct from NaN.
        m_out.f32(easing && std::strcmp(easing, "NaN") == 0 ? NAN : floatAttribute(e, "tweenEasing", 0));
        m_out.u32(static_cast<uint32_t>(countChildren(e, "frame")));
        // Main frames have no required attribute, so frame returns nothing and this loop cannot
        // stop the conversion.
        for (const XMLElement* f = e->FirstChildElement("frame"); f; f = f->NextSiblingElement("frame")) frame(f);
        m_out.u32(static_cast<uint32_t>(countChildren(e, "timeline")));
        for (const XMLElement* t = e->FirstChildElement("timeline"); t; t = t->NextSiblingElement("timeline"))
            if (!timeline(t)) return false;
        return true;
    }

    // Shared by main frames and, through transformFrame, timeline frames, where these fields form
    // the start of a longer record. Changing them alters both.
    void frame(const XMLElement* e) {
        m_out.f32(floatAttribute(e, "duration", 0));
        const char* action = e->Attribute("action");
        m_out.u16(action ? 1 : 0);
        if (action) m_out.key(StringFindKey(action));
        const char* event = e->Attribute("event");
        // A missing event and a text that eventCode does not know both end up as 0xFFFF.
        m_out.u16(event ? eventCode(event) : static_cast<uint16_t>(0xFFFF));
    }

    bool timeline(const XMLElement* e) {
        // The bone's key follows the frames.
        if (!e->Attribute("name")) return requiredKey(e, "name");
        m_out.u32(static_cast<uint32_t>(countChildren(e, "frame")));
        for (const XMLElement* f = e->FirstChildElement("frame"); f; f = f->NextSiblingElement("frame"))
            transformFrame(f);
        m_out.f32(floatAttribute(e, "scale", 0));
        m_out.f32(floatAttribute(e, "offset", 0));
        return requiredKey(e, "name");
    }

    void transformFrame(const XMLElement* e) {
        frame(e);
        // The flag is inverted: hide="1" is written as 0, and any other value or none as 1.
        m_out.u16(intAttribute(e, "hide", 0) == 1 ? 0 : 1);
        m_out.f32(floatAttribute(e, "tweenEasing", 0));
        m_out.f32(floatAttribute(e, "tweenRotate", 0));
        m_out.u32(static_cast<uint32_t>(intAttribute(e, "displayIndex", 0)));
        m_out.f32(floatAttribute(e, "z", 0));
        transform(e);
        const XMLElement* color = e->FirstChildElement("colorTransform");
        m_out.u16(color ? 1 : 0);
        // The 0 just written ends the record; eight floats follow in the other case.
        if (!color) return;
        // Offsets go out unchanged, alpha first, ahead of the multipliers.
        for (const char* offset : {"aO", "rO", "gO", "bO"}) m_out.f32(floatAttribute(color, offset, 0));
        // Multipliers are percentages: 50 becomes 0.5, and a missing one counts as 100 and becomes
        // 1.
        for (const char* multiplier : {"aM", "rM", "gM", "bM"})
            m_out.f32(static_cast<float>(floatAttribute(color, multiplier, 100) * 0.01));
    }

    BinDataWriter& m_out;
    std::string m_failure;
};

// Parses the document and hands its first element to write(writer, element).
template <class Write>
bool convert(const char* xml, size_t size, std::vector<uint8_t>& out, std::string& failure, Write&& write) {
    tinyxml2::XMLDocument document;
    // The null test comes first so that Parse never sees a null pointer; the reason is then a
    // fixed text, as the document has no error to report.
    if (!xml || document.Parse(xml, size) != tinyxml2::XML_SUCCESS) {
        failure = xml ? document.ErrorStr() : "no XML text";
        return false;
    }
    // Skips a declaration or comments ahead of the root. A document that parses may still hold no
    // element, hence the test below.
    const XMLElement* root = document.FirstChildElement();
    if (!root) {
        failure = "no element to convert";
        return false;
    }
    BinDataWriter bytes;
    ElementWriter writer(bytes);
    if (!write(writer, root)) {
        failure = writer.failure();
        return false;
    }
    out = bytes.take();
    return true;
}

}  // namespace

// Walks the consecutive codes and compares each name exactly, so "fadeIn" gives 101. A null text
// matches none and falls through to 0xFFFF.
uint16_t eventCode(const char* text) {
    for (short code = dbones::EventEx::FADE_IN; code <= dbones::EventEx::FADE_OUT_COMPLETE; ++code)
        if (text && std::strcmp(text, dbones::EventEx::typeName(code)) == 0) return static_cast<uint16_t>(code);
    return 0xFFFF;
}

// The root's tag name is not tested: a root without "armature" children converts to a header, a
// frame rate and a count of 0.
bool convertSkeleton(const char* xml, size_t size, std::vector<uint8_t>& out, std::string& failure) {
    return convert(xml, size, out, failure, [](ElementWriter& w, const XMLElement* root) { return w.skeleton(root); });
}

bool convertTextureAtlas(const char* xml, size_t size, std::vector<uint8_t>& out, std::string& failure) {
    return convert(xml, size, out, failure, [](ElementWriter& w, const XMLElement* root) { return w.atlas(root); });
}

}  // namespace dbonesxml
