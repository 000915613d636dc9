#include "core/two_core_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Every index handed out exactly once, and each worker's pieces in increasing order.
void expectEachIndexOnce(size_t count, size_t piece) {
    std::vector<std::atomic<int>> seen(count);
    std::array<std::vector<std::pair<size_t, size_t>>, 2> byWorker;
    std::array<std::mutex, 2> locks;
    pickora::shareAcrossCores(count, piece, [&](int worker, size_t begin, size_t end) {
        ASSERT_TRUE(worker == 0 || worker == 1);
        ASSERT_LT(begin, end);
        ASSERT_LE(end, count);
        const std::lock_guard lock(locks[size_t(worker)]);
        byWorker[size_t(worker)].push_back({begin, end});
        for (size_t i = begin; i < end; ++i)
            seen[i].fetch_add(1);
    });
    for (size_t i = 0; i < count; ++i)
        ASSERT_EQ(seen[i].load(), 1) << "index " << i << " of " << count << " in pieces of " << piece;
    for (const auto& pieces : byWorker)
        for (size_t k = 1; k < pieces.size(); ++k)
            EXPECT_LT(pieces[k - 1].first, pieces[k].first);
}

TEST(ShareAcrossCores, HandsOutEveryIndexOnceInIncreasingPiecesPerWorker) {
    const std::pair<size_t, size_t> cases[] = {
        {0, 32}, {1, 32}, {31, 32}, {32, 32}, {33, 32}, {1849, 32}, {1849, 1}, {10, 0}, {64, 64}, {65, 64},
    };
    for (const auto& [count, piece] : cases)
        expectEachIndexOnce(count, piece);
}

// Passes asked for from several threads at once (the command line, tests), and one asked for from
// inside a piece, each end with all of their own pieces done.
TEST(ShareAcrossCores, PassesFromSeveralThreadsAndFromInsideAPieceAllEnd) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int round = 0; round < 200; ++round)
                expectEachIndexOnce(500, 7);
        });
    for (auto& thread : threads)
        thread.join();

    std::atomic<size_t> inner{0};
    pickora::shareAcrossCores(8, 1, [&](int, size_t, size_t) {
        pickora::shareAcrossCores(100, 10, [&](int, size_t begin, size_t end) { inner += end - begin; });
    });
    EXPECT_EQ(inner.load(), 800u);
}

} // namespace
