#include "processing/for_each_trace.h"

#include "platform/cores.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// What the caller and its helpers share. The caller waits for the traces, not for the helpers: on a busy machine a
// helper may get its core only after the others have done every trace, and then finds none left and leaves without
// touching the caller's work, which may be gone by then. So the block is done as soon as the cores that did come have
// done it.
struct SharedTraces {
    SharedTraces(int traces, const std::function<void(int)>& work) : traces(traces), work(work) {}

    const int traces;
    const std::function<void(int)>& work; // used only for a trace taken below `traces`, while the caller waits
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;

    std::mutex lock;
    std::condition_variable allDone;
    int done = 0; // traces finished, under the lock
    std::exception_ptr failure;

    void TakeTraces()
    {
        int finished = 0;
        std::exception_ptr caught;
        for (int trace = next++; trace < traces; trace = next++, ++finished) {
            // After a failure the rest are only counted: the caller passes the first failure on.
            if (failed)
                continue;
            try {
                work(trace);
            } catch (...) {
                caught = std::current_exception();
                failed = true;
            }
        }
        if (finished == 0)
            return;
        const std::scoped_lock held(lock);
        if (caught && !failure)
            failure = caught;
        if ((done += finished) == traces)
            allDone.notify_all();
    }
};

} // namespace

int TraceThreads(int traces, int samplesPerTrace)
{
    // About a millisecond of work, against the tens of microseconds that a thread takes to start.
    constexpr std::int64_t kSamplesPerThread = 1 << 18;
    const std::int64_t threads = std::int64_t{std::max(traces, 0)} * std::max(samplesPerTrace, 0) / kSamplesPerThread;
    return static_cast<int>(std::clamp<std::int64_t>(threads, 1, UsableCores()));
}

void ForEachTrace(int traces, int samplesPerTrace, const std::function<void(int)>& work)
{
    if (traces <= 0)
        return;
    const int threads = TraceThreads(traces, samplesPerTrace);

    const auto shared = std::make_shared<SharedTraces>(traces, work);
    for (int i = 1; i < threads; ++i) {
        try {
            std::thread([shared] { shared->TakeTraces(); }).detach();
        } catch (const std::system_error&) {
            break; // no thread can be started now: the ones there are do the traces
        }
    }
    shared->TakeTraces();
    std::unique_lock held(shared->lock);
    shared->allDone.wait(held, [&] { return shared->done == traces; });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}
