#include "core/two_core_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pickora {
namespace {

// One pass: the next piece to hand out, and what to do with each.
struct Job {
    std::atomic<size_t> next{0};
    size_t count = 0, piece = 1;
    const std::function<void(int, size_t, size_t)>* work = nullptr;
};

void takePieces(Job& job, int worker) {
    for (;;) {
        const size_t begin = job.next.fetch_add(1, std::memory_order_relaxed) * job.piece;
        if (begin >= job.count) return;
        (*job.work)(worker, begin, std::min(job.count, begin + job.piece));
    }
}

// A hint to the processor that this thread is waiting in a loop.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The helper thread. A pass is posted to it, and taken back by the caller if the helper has not
// started on it by the time the caller has done every piece; the caller only ever waits for a
// piece the helper is already working on.
class Helper {
  public:
    // Made on first use and never destroyed: the detached thread serves until the process ends, so
    // no destructor at exit may pull its state away from it.
    static Helper* instance() {
        static Helper* const helper = std::thread::hardware_concurrency() >= 2 ? new Helper : nullptr;
        return helper;
    }

    std::mutex oneAtATime; // held by the caller of a shared pass

    void post(Job* job) {
        job_ = job;
        {
            const std::lock_guard lock(mutex_);
            state_.store(kPosted, std::memory_order_release);
        }
        wake_.notify_one();
    }

    // Once the caller has run out of pieces: takes the job back if the helper never started it,
    // else waits until the helper is done with its last piece.
    void finish() {
        int posted = kPosted;
        if (state_.compare_exchange_strong(posted, kIdle, std::memory_order_acq_rel)) return;
        for (int spins = 0; state_.load(std::memory_order_acquire) != kIdle; ++spins) {
            if (spins < 4096)
                relax();
            else
                std::this_thread::yield();
        }
    }

  private:
    enum State : int { kIdle, kPosted, kRunning };

    Helper() {
        std::thread([this] { serve(); }).detach();
    }

    void serve() {
        for (;;) {
            watchBriefly();
            if (state_.load(std::memory_order_acquire) != kPosted) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return state_.load(std::memory_order_acquire) == kPosted; });
            }
            int posted = kPosted;
            if (!state_.compare_exchange_strong(posted, kRunning, std::memory_order_acq_rel)) continue;
            takePieces(*job_, 1);
            state_.store(kIdle, std::memory_order_release);
        }
    }

    // Passes come in quick runs while a key is held or a word pasted: watching for a short while
    // after each one catches the next without the wake-up a sleep costs.
    void watchBriefly() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        for (int spins = 1; state_.load(std::memory_order_acquire) != kPosted; ++spins) {
            relax();
            if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) return;
        }
    }

    std::atomic<int> state_{kIdle};
    Job* job_ = nullptr; // written only while idle, read only once running
    std::mutex mutex_;
    std::condition_variable wake_;
};

} // namespace

void shareAcrossCores(size_t count, size_t piece, const std::function<void(int, size_t, size_t)>& work) {
    Job job;
    job.count = count, job.piece = std::max<size_t>(piece, 1), job.work = &work;
    Helper* const helper = job.count > job.piece ? Helper::instance() : nullptr;
    // Another thread's pass (the command line and tests may rank from several) runs alone.
    std::unique_lock<std::mutex> shared;
    if (helper) shared = std::unique_lock(helper->oneAtATime, std::try_to_lock);
    if (!shared.owns_lock()) {
        takePieces(job, 0);
        return;
    }
    helper->post(&job);
    takePieces(job, 0);
    helper->finish();
}

} // namespace pickora
