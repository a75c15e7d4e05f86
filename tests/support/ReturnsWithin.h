#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

/** Runs work on its own thread; a hang fails at once instead of freezing the test run. */
template <typename What, typename Work>
void returnsWithin (std::chrono::seconds limit, const What& what, Work&& work)
{
    std::packaged_task<void()> task (std::forward<Work> (work));
    auto done = task.get_future();
    std::thread runner (std::move (task));
    if (done.wait_for (limit) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not return within " << limit.count() << " s";
        std::fflush (nullptr);
        std::_Exit (1); // the reader cannot be stopped: end the process rather than hang it
    }
    runner.join();
}
