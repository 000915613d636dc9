// The shell's icons: what a paint costs the first time an icon is wanted at a size and colour,
// and once it has been drawn before, at the sizes and pixel ratios the window uses.
#include "ui/components/icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kIconCount = int(pickora::Icon::typing) + 1;

// A transparent canvas of `side` logical pixels at the pixel ratio.
QImage canvas(int side, qreal ratio) {
    QImage image(qRound(side * ratio), qRound(side * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The first icon the process paints, with whatever it loads once.
void firstInProcess(benchmark::State& state) {
    QImage image = canvas(24, 1);
    for (auto _ : state) {
        QPainter painter(&image);
        const auto start = std::chrono::steady_clock::now();
        pickora::paintIcon(painter, pickora::Icon::smilingFace, QRectF(0, 0, 24, 24), Qt::black);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(firstInProcess)->Name("Icon/first in the process")->Iterations(1)->UseManualTime();

// Every icon in a colour it has not been painted in: drawn from scratch each time.
void newColour(benchmark::State& state) {
    const int side = int(state.range(0));
    const qreal ratio = state.range(1) / 100.0;
    QImage image = canvas(side, ratio);
    QPainter painter(&image);
    QRgb rgb = 0x102030;
    for (auto _ : state)
        for (int icon = 0; icon < kIconCount; ++icon)
            pickora::paintIcon(painter, pickora::Icon(icon), QRectF(0, 0, side, side),
                               QColor::fromRgb(++rgb));
    state.SetItemsProcessed(state.iterations() * kIconCount);
}
BENCHMARK(newColour)
    ->Name("Icon/new colour")
    ->ArgNames({"px", "ratio%"})
    ->Args({24, 100})
    ->Args({24, 200})
    ->Args({48, 100});

// Every icon again in the same colour and size, as a window repaints.
void again(benchmark::State& state) {
    const int side = int(state.range(0));
    const qreal ratio = state.range(1) / 100.0;
    QImage image = canvas(side, ratio);
    QPainter painter(&image);
    for (auto _ : state)
        for (int icon = 0; icon < kIconCount; ++icon)
            pickora::paintIcon(painter, pickora::Icon(icon), QRectF(0, 0, side, side), Qt::black);
    state.SetItemsProcessed(state.iterations() * kIconCount);
}
BENCHMARK(again)
    ->Name("Icon/again")
    ->ArgNames({"px", "ratio%"})
    ->Args({24, 100})
    ->Args({24, 200})
    ->Args({48, 100});

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
