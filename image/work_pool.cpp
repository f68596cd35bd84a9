#include "image/work_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace work {

namespace {

// One call of RunTasks: its tasks are handed out under the pool's lock, so
// a worker never touches a run after its last task is counted done.
struct Run {
    void (*task)(void*, std::uint32_t);
    void* context;
    std::uint32_t count;
    std::uint32_t next = 0;  // the next task to hand out
    std::uint32_t done = 0;  // tasks finished
};

class Pool {
public:
    // Starts up to `wanted` workers; those that fail to start are simply missing.
    explicit Pool(unsigned wanted)
    {
        for (unsigned i = 0; i < wanted; ++i) {
            try {
                std::thread(&Pool::Work, this).detach();
                ++workers_;
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
    }

    unsigned workers() const { return workers_; }

    void Execute(Run* run)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        runs_.push_back(run);
        lock.unlock();
        wake_.notify_all();
        lock.lock();
        // The caller works on its own run until every task is handed out.
        while (run->next < run->count) {
            const std::uint32_t index = Claim(run);
            lock.unlock();
            run->task(run->context, index);
            lock.lock();
            ++run->done;
        }
        finished_.wait(lock, [run] { return run->done == run->count; });
    }

private:
    // Hands out the run's next task; a run with none left leaves the queue.
    std::uint32_t Claim(Run* run)
    {
        const std::uint32_t index = run->next++;
        if (run->next == run->count) {
            for (auto it = runs_.begin(); it != runs_.end(); ++it) {
                if (*it == run) {
                    runs_.erase(it);
                    break;
                }
            }
        }
        return index;
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !runs_.empty(); });
            Run* run = runs_.front();
            const std::uint32_t index = Claim(run);
            lock.unlock();
            run->task(run->context, index);
            lock.lock();
            if (++run->done == run->count)
                finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Run*> runs_;
    unsigned workers_ = 0;
};

// The pool, started on first need: one worker per core besides the caller.
// It lives as long as the process; its workers sleep when idle.
Pool& ThePool()
{
    static Pool* pool = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        return new (std::nothrow) Pool(cores > 1 ? cores - 1 : 0);
    }();
    static Pool none(0);
    return pool ? *pool : none;
}

}  // namespace

bool WouldShare(std::uint64_t workBytes, Sharing sharing)
{
    return sharing.threshold != UINT64_MAX && workBytes >= sharing.threshold;
}

std::uint32_t ThreadCount()
{
    return ThePool().workers() + 1;
}

std::uint32_t BandCount(std::uint32_t count, std::uint32_t granule)
{
    if (granule == 0)
        granule = 1;
    const std::uint64_t units = (std::uint64_t{count} + granule - 1) / granule;
    // A few bands per thread, so a thread slowed by other processes on the
    // machine leaves its share to the others.
    const std::uint64_t bands = 4 * (std::uint64_t{ThePool().workers()} + 1);
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::min(units, bands)));
}

void RunTasks(std::uint32_t count, std::uint64_t workBytes, void (*task)(void* context, std::uint32_t index),
              void* context, Sharing sharing)
{
    if (count == 0)
        return;
    if (!WouldShare(workBytes, sharing) || count == 1) {
        for (std::uint32_t i = 0; i < count; ++i)
            task(context, i);
        return;
    }
    Pool& pool = ThePool();
    if (pool.workers() == 0) {
        for (std::uint32_t i = 0; i < count; ++i)
            task(context, i);
        return;
    }
    Run run{task, context, count};
    pool.Execute(&run);
}

}  // namespace work
