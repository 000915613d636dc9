// Parsing one full page of each GIF service: the body's bytes to records.
#include "gif/giphy/collection.h"
#include "gif/tenor/response_page.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QByteArray fixture(const char* name) {
    // PICKORA_GIF_FIXTURES has to be a string literal: it is joined with "/" at compile time.
    QFile f(QStringLiteral(PICKORA_GIF_FIXTURES "/") + QString::fromLatin1(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TenorFullPage(benchmark::State& state) {
    // Read before the loop, so that the timing holds the parse and no file access.
    const QByteArray body = fixture("tenor_full.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(pickora::TenorResponsePage::parse(body));
    // Bytes over all iterations, from which the library reports a throughput: 1000 iterations over
    // a body of 50,000 bytes count as 50 MB.
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(TenorFullPage)->Unit(benchmark::kMicrosecond);

void GiphyFullPage(benchmark::State& state) {
    const QByteArray body = fixture("giphy_full.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(pickora::GiphyCollection::parse(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(GiphyFullPage)->Unit(benchmark::kMicrosecond);

// The JSON decoding alone, to show what the records add.
void TenorJsonOnly(benchmark::State& state) {
    // Has to stay the body that TenorFullPage parses, or the two times could not be compared.
    const QByteArray body = fixture("tenor_full.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(pickora::parseJsonObject(body));
}
BENCHMARK(TenorJsonOnly)->Unit(benchmark::kMicrosecond);

void GiphyJsonOnly(benchmark::State& state) {
    // The same bytes as GiphyFullPage; no throughput is set here, so the times are what to
    // compare.
    const QByteArray body = fixture("giphy_full.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(pickora::parseJsonObject(body));
}
BENCHMARK(GiphyJsonOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
