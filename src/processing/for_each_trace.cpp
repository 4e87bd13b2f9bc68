#include "processing/for_each_trace.h"

#include "platform/cores.h"
#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

// The helpers of every caller, started when first wanted and kept: a new thread for each block would pay, on every
// call and before the caller's own first trace, its start and the faults of its fresh stack; a parked one is only
// woken. Each one asked for takes of one block's traces and parks again. A helper runs on the cores of the caller
// that started it. They stay parked to the end of the program: a caller may still be at work on another thread
// while the program exits, and must find them there.
class Helpers {
public:
    static Helpers& Instance()
    {
        static Helpers* const helpers = new Helpers;
        return *helpers;
    }

    // Asks `count` helpers to join in `block`, starting those that are not there yet. A caller ranked below normal
    // starts none: they would keep its rank for every caller after it, the shot's assembly among them.
    void Offer(const std::shared_ptr<SharedTraces>& block, int count)
    {
        const bool mayStart = !RunsBelowNormalPriority();
        {
            const std::scoped_lock held(m_lock);
            while (mayStart && m_started < count) {
                try {
                    std::thread([this] { Serve(); }).detach();
                    ++m_started;
                } catch (const std::system_error&) {
                    break; // no thread can be started now: the ones there are do the traces
                }
            }
            m_asked.insert(m_asked.end(), static_cast<std::size_t>(count), block);
        }
        for (int i = 0; i < count; ++i)
            m_wake.notify_one();
    }

    // The block is done: what no helper took up is no longer asked for.
    void Withdraw(const std::shared_ptr<SharedTraces>& block)
    {
        const std::scoped_lock held(m_lock);
        std::erase(m_asked, block);
    }

    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

private:
    Helpers() = default;

    [[noreturn]] void Serve()
    {
        SetUpThread("trace helper");
        std::unique_lock held(m_lock);
        for (;;) {
            m_wake.wait(held, [&] { return !m_asked.empty(); });
            const std::shared_ptr<SharedTraces> block = std::move(m_asked.front());
            m_asked.pop_front();
            held.unlock();
            block->TakeTraces();
            held.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<SharedTraces>> m_asked; // a block once for each helper that it asks for
    int m_started = 0;
};

} // namespace

int TraceThreads(int traces, int samplesPerTrace)
{
    // About a millisecond of work, against the tens of microseconds that a parked helper may take to wake on a busy
    // machine.
    constexpr std::int64_t kSamplesPerThread = 1 << 18;
    const std::int64_t threads = std::int64_t{std::max(traces, 0)} * std::max(samplesPerTrace, 0) / kSamplesPerThread;
    // The cores are asked of the system only for a block that would take more than one.
    return threads <= 1 ? 1 : static_cast<int>(std::min<std::int64_t>(threads, UsableCores()));
}

void ForEachTrace(int traces, int samplesPerTrace, const std::function<void(int)>& work)
{
    if (traces <= 0)
        return;
    const int threads = TraceThreads(traces, samplesPerTrace);
    if (threads == 1) {
        // Nothing to share: the traces are done here, and the first exception stops them.
        for (int trace = 0; trace < traces; ++trace)
            work(trace);
        return;
    }

    const auto shared = std::make_shared<SharedTraces>(traces, work);
    Helpers::Instance().Offer(shared, threads - 1);
    shared->TakeTraces();
    {
        std::unique_lock held(shared->lock);
        shared->allDone.wait(held, [&] { return shared->done == traces; });
    }
    Helpers::Instance().Withdraw(shared);
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}
