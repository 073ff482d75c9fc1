// The simulated world's own thread: runs callback deliveries and background
// device work (firmware updates), each task at its due time, one at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace qcapsim {

class WorldThread
{
public:
    using Task = std::function<void()>;

    WorldThread();
    ~WorldThread();
    WorldThread(const WorldThread &) = delete;
    WorldThread &operator=(const WorldThread &) = delete;

    using Clock = std::chrono::steady_clock;

    void post(Task task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void postAt(Task task, Clock::time_point due);
    // Runs the task on this thread and returns once it has run; runs it at once
    // when called from this thread, which would otherwise wait for itself.
    void runAndWait(const Task &task);
    bool isCurrentThread() const;

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, Task> m_tasks; // equal times keep posting order
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace qcapsim
