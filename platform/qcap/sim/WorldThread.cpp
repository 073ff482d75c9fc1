/*
 * Runs posted tasks one at a time on a dedicated thread, earliest due time first. A mutex guards
 * the task map and the stop flag, and a condition variable wakes the loop on each post and on
 * stop. Destruction sets the flag and joins, so tasks still waiting are dropped without running.
 */
#include "WorldThread.h"

#include <future>

namespace qcapsim {

// m_thread is the last member, so the mutex, map and flag exist before loop starts.
WorldThread::WorldThread() : m_thread([this] { loop(); }) {}

WorldThread::~WorldThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WorldThread::post(Task task, std::chrono::milliseconds delay)
{
    postAt(std::move(task), Clock::now() + delay);
}

void WorldThread::postAt(Task task, Clock::time_point due)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.emplace(due, std::move(task));
    }
    m_wake.notify_all();
}

void WorldThread::runAndWait(const Task &task)
{
    if (isCurrentThread()) {
        task();
        return;
    }
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    post([&task, &done] {
        task();
        done.set_value();
    });
    ran.wait();
}

bool WorldThread::isCurrentThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void WorldThread::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_tasks.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_tasks.begin()->first;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(m_tasks.begin()->second);
        m_tasks.erase(m_tasks.begin());
        // Unlocked while the task runs, so the task can post further tasks.
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace qcapsim
