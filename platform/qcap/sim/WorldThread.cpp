#include "WorldThread.h"

#include <future>

namespace qcapsim {

WorldThread::WorldThread() : thread_([this] { loop(); }) {}

WorldThread::~WorldThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WorldThread::post(Task task, std::chrono::milliseconds delay)
{
    postAt(std::move(task), Clock::now() + delay);
}

void WorldThread::postAt(Task task, Clock::time_point due)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.emplace(due, std::move(task));
    }
    wake_.notify_all();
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
    return std::this_thread::get_id() == thread_.get_id();
}

void WorldThread::loop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = tasks_.begin()->first;
        if (Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        Task task = std::move(tasks_.begin()->second);
        tasks_.erase(tasks_.begin());
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace qcapsim
