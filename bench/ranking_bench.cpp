// Full-table ranking passes, as one keystroke costs them.
#include "core/local_names.h"
#include "core/ranking.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <string>
#include <utility>

namespace {

// The query is held by value because registration stores a copy with the benchmark, and the pass
// runs long after the loop variable it came from is gone.
void rankEmojisPass(benchmark::State& state, std::u16string query) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pickora::rankEmojis(query));
}

// A pass with a search language chosen: its names and keywords are scored too.
void rankLocalPass(benchmark::State& state, std::u16string query, QString code) {
    // Loaded before the timed loop, so reading the table stays out of the figures even when the
    // library calls this function several times to settle the iteration count. It must outlive the
    // loop, since the ranking gets a bare pointer.
    const auto local = pickora::loadLocalNames(QStringLiteral(PICKORA_CLDR_DIR), code);
    if (!local) {
        // This only marks the run as failed; the return is what leaves the function before the
        // null table is used.
        state.SkipWithError("the language's table is missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pickora::rankEmojis(query, local.get()));
}

void rankEmoticonsPass(benchmark::State& state, std::u16string query) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pickora::rankEmoticons(query));
}

// Ordinary English prose pasted into the search field.
std::u16string prose(size_t length) {
    // The pieces join into one literal of under 400 characters, and its closing space keeps the
    // repeats apart.
    const std::u16string text =
        u"It was a bright cold day in April, and the clocks were striking thirteen. The hallway smelt of "
        u"boiled "
        u"cabbage and old rag mats. At one end of it a coloured poster, too large for indoor display, had "
        u"been "
        u"tacked to the wall. It depicted simply an enormous face, more than a metre wide: the face of a man "
        u"of "
        u"about forty-five, with a heavy black moustache and ruggedly handsome features. ";
    std::u16string out;
    // Whole copies go in until the length is reached or passed, then the excess is cut, perhaps
    // inside a word: for 1000, three copies with the last cut short.
    while (out.size() < length)
        out += text;
    out.resize(length);
    return out;
}

// The lambda is called at once, during static initialisation, so the benchmarks are on the
// library's list before main starts.
const bool registered = [] {
    for (const char16_t* q : {u"a", u"e", u"s", u"gr", u"pizza", u"thumbs up", u"smiling face", u"heart eyes",
                              u"red heart", u"herz", u"hertz", u"sourire", u"rotes herz", u"chta"}) {
        const std::u16string query(q);
        // The name is made by narrowing each UTF-16 unit to a char, which holds only for ASCII
        // queries.
        benchmark::RegisterBenchmark(("RankEmojis/" + std::string(query.begin(), query.end())).c_str(),
                                     rankEmojisPass, query)
            ->Unit(benchmark::kMicrosecond);
    }
    const std::pair<const char*, const char16_t*> local[] = {
        {"de", u"Herz"},
        {"de", u"a"},
        {"de", u"e"},
        {"fr", u"cœur"},
        {"fr", u"sourire"},
        {"fr", u"a"},
        {"fr", u"e"},
        {"ja", u"ハート"},
        {"ja", u"ね"},
        {"ja", u"ねこ"},
        {"de", u"Hertz"},
        {"fr", u"chta"},
        {"de", u"rotes Herz"},
        {"de", u"red heart"},
        {"fr", u"pizza"},
        // The English queries above, with a language chosen.
        {"de", u"s"},
        {"de", u"gr"},
        {"de", u"pizza"},
        {"de", u"thumbs up"},
        {"de", u"smiling face"},
        {"de", u"heart eyes"}};
    for (const auto& [code, q] : local) {
        const std::u16string query(q);
        // These names go through UTF-8 instead, as "cœur" and "ハート" do not fit one char per unit.
        benchmark::RegisterBenchmark(
            ("RankEmojisIn/" + std::string(code) + "/" + QString::fromStdU16String(query).toStdString())
                .c_str(),
            rankLocalPass, query, QString::fromLatin1(code))
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("RankEmojis/prose 1000", rankEmojisPass, prose(1000))
        ->Unit(benchmark::kMillisecond);
    // The unit changes only how the time is printed, not how long the case runs.
    benchmark::RegisterBenchmark("RankEmojis/prose 10000", rankEmojisPass, prose(10000))
        ->Unit(benchmark::kMillisecond);
    for (const char16_t* q : {u"happy", u"cat", u"table flip"}) {
        const std::u16string query(q);
        benchmark::RegisterBenchmark(("RankEmoticons/" + std::string(query.begin(), query.end())).c_str(),
                                     rankEmoticonsPass, query)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

// The main made here creates no Qt application object, so whatever is measured in this program has
// to work without one.
BENCHMARK_MAIN();
