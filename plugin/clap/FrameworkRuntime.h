#pragma once

#include <memory>

namespace morvel::clap
{
/** The framework for one instance: initialised while the instance lives, its message loop run from the
    host's main thread (dispatch, on a host timer) where the host offers timers, else on the framework's own
    message thread, as in hosts without a run loop. */
class FrameworkRuntime
{
public:
    explicit FrameworkRuntime (bool hostDriven);
    ~FrameworkRuntime();

    /** Runs what the message loop has pending: timers, messages, the display's events. Main thread. */
    void dispatch();

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};
} // namespace morvel::clap
