// The mesh set of a shape with thousands of curved edges (400 discs of 16 quadratic
// curves in eight fill styles, each disc cut into two runs of edges as a movie's artwork
// has them, so they are joined again first), built as the player builds it (curves
// flattened, runs joined, GLU tessellation, the anti-aliasing fringe) and without the
// fringe, each next to GLU alone tessellating the same flattened contours, one polygon
// per fill style. Each fill's points stay within the records of one tesselator run, so
// the player tessellates them all.

#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "bench/support/Ratio.h"
#include "swf/core/Library.h"
#include "swf/render/MeshSet.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/render/TessellationSettings.h"

namespace {

constexpr int kDiscs = 400;
constexpr int kCurvesPerDisc = 16;
constexpr int kFillStyles = 8;
// The tolerance of a screen pixel at scale 1, less the margin the cache takes.
constexpr float kTolerance = 0.75f;

struct Artwork {
    Artwork() {
        swf::initialize(swf::InitializationParameters());
        shape = new swf::ShapeCharacterDef(nullptr);
        outlines = new swf::ShapeCharacterDef(nullptr);
        for (int i = 0; i < kFillStyles; ++i) {
            swf::FillStyle fill;
            fill.m_color = swf::Color(uint8_t(60 * i), 80, 200, 255);
            shape->getFillStyles().push_back(fill);
        }
        outlines->getLineStyles().push_back(swf::LineStyle());
        // Overlapping discs on a grid, radius 30 to 60 pixels (twips below).
        for (int d = 0; d < kDiscs; ++d) {
            const float cx = float(d % 20) * 1000;
            const float cy = float(d / 20) * 1000;
            const double radius = 600 + 20 * (d % 31);
            const double step = 2 * M_PI / kCurvesPerDisc;
            const double control = radius / std::cos(step / 2);
            const int style = 1 + d % kFillStyles;
            swf::Path halves[2] = {swf::Path(float(cx + radius), cy, style, 0, 0), swf::Path()};
            for (int i = 1; i <= kCurvesPerDisc; ++i) {
                swf::Path& path = halves[i > kCurvesPerDisc / 2 ? 1 : 0];
                if (i == kCurvesPerDisc / 2 + 1) {
                    const swf::Edge& last = halves[0].m_edges.back();
                    path = swf::Path(last.m_ax, last.m_ay, style, 0, 0);
                }
                const double middle = step * (i - 0.5);
                const double end = step * i;
                path.m_edges.push_back(swf::Edge(float(cx + control * std::cos(middle)),
                                                 float(cy + control * std::sin(middle)),
                                                 float(cx + radius * std::cos(end)), float(cy + radius * std::sin(end))));
            }
            for (swf::Path& half : halves) {
                shape->getPaths().push_back(half);
                // The same edges as a stroke: its line strip is the flattened run.
                half.m_fill0 = 0;
                half.m_line = 1;
                outlines->getPaths().push_back(half);
            }
        }
        contours = flattened(true);
        coarserContours = flattened(false);
    }

    // The flattened contours, as the tessellator feeds them: each disc one contour, in
    // twips, without the point that closes it. Curves are flattened finer when fills get
    // a fringe.
    std::vector<std::vector<std::vector<double>>> flattened(bool antiAliasing) {
        swf::setEdgeAntiAliasingEnabled(antiAliasing);
        swf::MeshSet strokes(*outlines, kTolerance);
        const swf::MeshSet::layer& layer = strokes.getLayer(0);
        std::vector<std::vector<std::vector<double>>> contours(kFillStyles);
        for (int s = 0; s + 1 < layer.m_lineStrips.size(); s += 2) {
            std::vector<double> points;
            for (int half = 0; half < 2; ++half) {
                const swf::array<float>& strip = layer.m_lineStrips[s + half]->getCoordinates();
                for (int i = half == 0 ? 0 : 2; i + 1 < strip.size(); i += 2) {
                    points.push_back(strip[i] * 20.0f);
                    points.push_back(strip[i + 1] * 20.0f);
                    points.push_back(0);
                }
            }
            points.resize(points.size() - 3);
            contours[(s / 2) % kFillStyles].push_back(points);
        }
        return contours;
    }

    swf::smart_ptr<swf::ShapeCharacterDef> shape;
    swf::smart_ptr<swf::ShapeCharacterDef> outlines;
    // Per fill style, its contours of (x, y, 0) records.
    std::vector<std::vector<std::vector<double>>> contours;
    std::vector<std::vector<std::vector<double>>> coarserContours;
};

Artwork& artwork() {
    static Artwork* a = new Artwork;
    return *a;
}

void meshSet(benchmark::State& state, bool fringe) {
    Artwork& art = artwork();
    swf::setEdgeAntiAliasingEnabled(fringe);
    for (auto _ : state) {
        swf::MeshSet set(*art.shape, kTolerance);
        benchmark::DoNotOptimize(set.getLayerCount());
    }
    state.counters["edges"] = kDiscs * kCurvesPerDisc;
}

void BM_MeshSet(benchmark::State& state) { meshSet(state, true); }
void BM_MeshSetWithoutFringe(benchmark::State& state) { meshSet(state, false); }

// The least a user of the tesselator keeps: the reported vertices.
struct Collected {
    std::vector<float> vertices;
    std::vector<double> combined;
};

void GLAPIENTRY onVertex(void* vertex, void* data) {
    const double* record = static_cast<const double*>(vertex);
    auto* collected = static_cast<Collected*>(data);
    collected->vertices.push_back(float(record[0] / 20));
    collected->vertices.push_back(float(record[1] / 20));
}

void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEnd(void*) {}

// Crossing discs need new vertices; they live in a store that never moves within a run.
void GLAPIENTRY onCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** out, void* data) {
    auto* collected = static_cast<Collected*>(data);
    const size_t at = collected->combined.size();
    if (at + 3 > collected->combined.capacity()) {
        *out = nullptr;
        return;
    }
    collected->combined.insert(collected->combined.end(), coordinates, coordinates + 3);
    *out = &collected->combined[at];
}

// One tesselator per shape, as the player makes one per mesh set.
void gluAlone(benchmark::State& state, std::vector<std::vector<std::vector<double>>>& contours) {
    Collected collected;
    for (auto _ : state) {
        GLUtesselator* tesselator = gluNewTess();
        gluTessProperty(tesselator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessCallback(tesselator, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(onBegin));
        gluTessCallback(tesselator, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(onVertex));
        gluTessCallback(tesselator, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(onEnd));
        gluTessCallback(tesselator, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(onCombine));
        for (std::vector<std::vector<double>>& polygon : contours) {
            collected.vertices.clear();
            collected.combined.clear();
            collected.combined.reserve(3 * 65536);
            gluTessBeginPolygon(tesselator, &collected);
            for (std::vector<double>& contour : polygon) {
                gluTessBeginContour(tesselator);
                for (size_t i = 0; i < contour.size(); i += 3) gluTessVertex(tesselator, &contour[i], &contour[i]);
                gluTessEndContour(tesselator);
            }
            gluTessEndPolygon(tesselator);
            benchmark::DoNotOptimize(collected.vertices.data());
        }
        gluDeleteTess(tesselator);
    }
    state.counters["edges"] = kDiscs * kCurvesPerDisc;
}

void BM_GluAlone(benchmark::State& state) { gluAlone(state, artwork().contours); }
void BM_GluAloneOfCoarserCurves(benchmark::State& state) { gluAlone(state, artwork().coarserContours); }

BENCHMARK(BM_MeshSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GluAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshSetWithoutFringe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GluAloneOfCoarserCurves)->Unit(benchmark::kMillisecond);

}  // namespace

GC_BENCHMARK_MAIN({{"BM_MeshSet", "BM_GluAlone"}, {"BM_MeshSetWithoutFringe", "BM_GluAloneOfCoarserCurves"}})
