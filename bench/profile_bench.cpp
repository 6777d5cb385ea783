// Drawing a dive's profile on the profile-graph page: a 1,000-sample dive in a 1,000 x 600 frame
// with every pass on (grid, legend, thermoclines, deco-calculation staircase, profile line with
// events, notes and link icons). Target: under 5 ms a drawing on the page's picture. The same
// drawing on the recording canvas gives the cost of the layout alone. The planner's graph of a plan
// of 30,000 points in the same frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "common/langstore.h"
#include "common/profilemath.h"
#include "common/wutils.h"
#include "deco/logic/decotables.h"
#include "deco/logic/diveplan.h"
#include "deco/logic/planprint.h"
#include "pages/logic/profiledrawing.h"
#include "pages/logic/recordingcanvas.h"
#include "pages/paintercanvas.h"

namespace {

constexpr int frameWidth = 1000;
constexpr int frameHeight = 600;

// 5 h 33 min of samples: a multilevel dive with events, warnings, a note every 100 samples and a
// link every 250.
logbook::DiveRecord longDive() {
    logbook::DiveRecord d;
    d.computerModel = 52;
    d.maxDepth = 41.7;
    d.thermocline1 = 9.0;
    d.thermocline2 = 18.5;
    d.bottomTime = 600 * 20;
    d.attachments = {{1, "/photos/a.jpg"}};
    for (int i = 1; i <= 1000; ++i) {
        logbook::ProfileSample s;
        s.depth = std::min(41.7, i * 0.6) * (0.75 + 0.25 * std::sin(i / 37.0)) *
                  (i > 900 ? (1000 - i) / 100.0 : 1.0);
        if (i % 97 == 0) s.eventBits = 0x01;
        if (i % 131 == 0) s.eventBits = 0x04;
        if (i % 173 == 0) s.eventBits = 0x10;
        if (i % 100 == 0) s.note = "Note at sample " + std::to_string(i);
        if (i % 250 == 0) s.attachmentId = 1;
        d.samples.push_back(s);
    }
    return d;
}

struct Scene {
    Scene() : dive(longDive()), deco(common::BuildDecoProfile(dive.samples)) {
        texts.append("GRAF_STR001", "Thermocline %d: %.1f m");
        texts.append("GRAF_STR002", "This dive has no recorded profile");
        utils.Init(&texts);
        graph.dive = &dive;
        graph.decoProfile = &deco;
        graph.layers.decoProfile = true;
        graph.cursorIndex = 500;
        graph.frameWidth = frameWidth;
        graph.frameHeight = frameHeight;
        graph.pens = &pens;
    }
    common::LangStore texts;
    common::WUtils utils;
    logbook::DiveRecord dive;
    std::vector<common::DepthSegment> deco;
    pages::GraphPenSet pens = pages::defaultPenSet();
    pages::ScreenGraph graph;
};

void ScreenGraphOnPicture(benchmark::State& state) {
    Scene scene;
    QImage picture(frameWidth, frameHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&picture);
        pages::PainterCanvas canvas(painter);
        canvas.setFont(pages::graphScreenFont());
        benchmark::DoNotOptimize(pages::drawScreenGraph(canvas, scene.graph, scene.utils));
    }
    state.SetLabel("1000 samples, 1000 x 600");
}
BENCHMARK(ScreenGraphOnPicture)->Unit(benchmark::kMillisecond);

void ScreenGraphLayoutOnly(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        pages::RecordingCanvas canvas(frameWidth, frameHeight);
        benchmark::DoNotOptimize(pages::drawScreenGraph(canvas, scene.graph, scene.utils));
        benchmark::DoNotOptimize(canvas.ops().size());
    }
}
BENCHMARK(ScreenGraphLayoutOnly)->Unit(benchmark::kMillisecond);

// The plan of a 30,000-point file: 2 s apart, between 10 and 16 m.
void PlanGraphOf30000Points(benchmark::State& state) {
    deco::DecoTables tables;
    deco::readDecoTables(
        "*SETFOR 0 700 2 A\n*SAFETY 5 3\n*DIVEUPVEL 9 99 10\n*DIVEUPVEL 0 9 10\n*STOP 6 3\n"
        "*LINE 18  50 D 0 0\n*LINE 24  30 E 0 0\n*LINE 24  40 F 3 9\n*ENDSET\n",
        tables);
    deco::DivePlan plan;
    plan.ApplySettings(tables);
    for (int i = 1; i <= 30000; ++i) plan.InsertLoadedWaypoint(2 * i, 10.0 + i % 7);
    plan.Recalculate(tables);
    plan.setAxes(deco::PlanLimits::maxTimeAxis, 40.0);
    QImage picture(frameWidth, frameHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&picture);
        pages::PainterCanvas canvas(painter);
        benchmark::DoNotOptimize(deco::drawPlanGraph(canvas, plan, true, 32, 22, frameWidth, frameHeight, 3));
    }
}
BENCHMARK(PlanGraphOf30000Points)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no screen is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
