#pragma once

// A watch over a test that could hang: it ends the process when not disarmed
// in time, so that a fault that would loop or wait forever fails the run.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

/** Ends the process with a message naming the test when it is not
    disarmed (destroyed) within `seconds`: a thread that waits for another
    forever, or a call that never returns, cannot be joined, and a run that
    hangs would stop the whole suite. `what` says what was stuck. */
class StuckWatch
{
public:
    explicit StuckWatch (double seconds,
                         std::string what = "its threads were not all done: one waits for another that never lets go (a deadlock)")
    {
        const auto bound = std::chrono::duration<double> (seconds);
        watcher = std::thread ([this, bound, seconds, what = std::move (what)]
        {
            std::unique_lock<std::mutex> hold (lock);
            if (wake.wait_for (hold, bound, [this] { return disarmed; }))
                return;
            const auto* test = testing::UnitTest::GetInstance()->current_test_info();
            std::cerr << "\n" << (test != nullptr ? std::string (test->test_suite_name()) + "." + test->name() : std::string ("a test"))
                      << ": " << what << " (watched for " << seconds << " s). Aborting." << std::endl;
            std::abort();
        });
    }

    ~StuckWatch()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            disarmed = true;
        }
        wake.notify_all();
        watcher.join();
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    bool disarmed = false;
    std::thread watcher;
};
