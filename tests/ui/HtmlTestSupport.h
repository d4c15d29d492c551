#pragma once
// Rich-text pages for tests: a deterministic renderer (every UTF-16 unit 10 wide and 20
// high, images from a table) that records what it is asked to draw, and a page on it
// with the rich-text system around it.

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Utf16String.h"
#include "platform/engine/Log.h"
#include "ui/html/HtmlBlockCells.h"
#include "ui/html/HtmlLeafCells.h"
#include "ui/html/HtmlPage.h"
#include "ui/html/HtmlRenderInterface.h"
#include "ui/html/HtmlSystem.h"
#include "ui/html/HtmlTags.h"

namespace testsupport {

class FakeRenderer : public HtmlRenderInterface {
public:
    struct Drawn {
        std::string what;  // "text:<utf8>", "img:<name>", "rect", "line"
        int x, y, width, height;
        HtmlColor color;
    };

    void getImageSize(const std::string& name, int& width, int& height) override {
        auto it = images.find(name);
        width = it == images.end() ? 0 : it->second.first;
        height = it == images.end() ? 0 : it->second.second;
    }
    void getTextExtent(const engine::FontDefinition&, const Utf16String& text, int& width, int& height) override {
        width = 10 * static_cast<int>(text.size());
        height = 20;
    }
    HtmlCell* createCell(TagBase*) override { return nullptr; }
    void drawImg(const std::string& name, int x, int y, int width, int height, float, float, float, float) override {
        drawn.push_back(Drawn{"img:" + name, x, y, width, height, HtmlColor()});
    }
    void drawRect(int x, int y, int width, int height, const HtmlColor& color) override {
        drawn.push_back(Drawn{"rect", x, y, width, height, color});
    }
    void drawText(const Utf16String& text, int x, int y, int width, int height, const HtmlColor& color,
                  const engine::FontDefinition&) override {
        drawn.push_back(Drawn{"text:" + utf16_to_utf8(text), x, y, width, height, color});
    }
    void drawLine(int x1, int y1, int x2, int y2, const HtmlColor& color) override {
        drawn.push_back(Drawn{"line", x1, y1, x2, y2, color});
    }

    std::map<std::string, std::pair<int, int>> images;
    std::vector<Drawn> drawn;
};

// Collects the log lines logged while it lives.
class LogLines {
public:
    LogLines() { m_id = engine::addLogListener([this](const std::string& line) { lines.push_back(line); }); }
    ~LogLines() { engine::removeLogListener(m_id); }
    bool contains(const std::string& part) const { return count(part) > 0; }
    int count(const std::string& part) const {
        int n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    int m_id = 0;
};

// The rich-text system for one test (when no script engine has made it).
class ScopedHtmlSystem {
public:
    ScopedHtmlSystem() {
        if (HtmlSystem::getSingletonPtr()) return;
        m_system.reset(new HtmlSystem);
        m_system->initialise();
    }

private:
    std::unique_ptr<HtmlSystem> m_system;
};

// A page on a fake renderer with the default font "Helvetica-Bold", opaque white.
class FakePage {
public:
    FakePage() {
        page.setRenderInterface(&renderer);
        page.setDefaultFont("Helvetica-Bold", HtmlColor(255, 255, 255, 255));
    }

    // Parses and lays out at width.
    void show(const std::string& markup, int width, bool autoBreak = true) {
        page.setSource(markup);
        page.setPageWidth(width);
        page.layout(autoBreak);
    }

    // The leaf cells in document order with their absolute positions, joined by "|":
    // "<text>@x,y", "img@x,y", "br@x,y" or "lua@x,y"; disabled cells are left out.
    std::string leaves() const {
        std::ostringstream out;
        visit(page.getCellTree(), 0, 0, out);
        std::string s = out.str();
        if (!s.empty()) s.pop_back();
        return s;
    }

    // The n-th leaf cell of document order (null past the end).
    HtmlCell* leaf(int n) const {
        int seen = 0;
        return findLeaf(page.getCellTree(), n, seen);
    }

    ScopedHtmlSystem system;
    FakeRenderer renderer;
    HtmlPage page;

private:
    static void visit(const HtmlCell* cell, int x, int y, std::ostringstream& out) {
        for (const HtmlCell* c = cell->getFirstChild(); c; c = c->getNext()) {
            if (!c->getEnable()) continue;
            int cx = x + c->getX(), cy = y + c->getY();
            if (c->getFirstChild() || dynamic_cast<const HtmlContainerCell*>(c)) {
                visit(c, cx, cy, out);
                continue;
            }
            if (auto* text = dynamic_cast<const HtmlCellText*>(c))
                out << utf16_to_utf8(text->getText());
            else if (dynamic_cast<const HtmlImgCell*>(c))
                out << "img";
            else if (dynamic_cast<const HtmlBrCell*>(c))
                out << "br";
            else
                out << "lua";
            out << "@" << cx << "," << cy << "|";
        }
    }

    static HtmlCell* findLeaf(HtmlCell* cell, int n, int& seen) {
        for (HtmlCell* c = cell->getFirstChild(); c; c = c->getNext()) {
            if (dynamic_cast<HtmlContainerCell*>(c)) {
                if (HtmlCell* found = findLeaf(c, n, seen)) return found;
                continue;
            }
            if (seen++ == n) return c;
        }
        return nullptr;
    }
};

}  // namespace testsupport
