#pragma once

#include "RefreshTimer.h"

#include <limits>

namespace morvel
{
namespace ui
{
/** When the panel's clock runs a refresh tick, given the frames it is offered. While anything on the
    panel moves it ticks every refreshIntervalMs; once a second of ticks has found nothing to draw it
    ticks only every quietIntervalMs, and the first tick that finds something, or a wake-up (a note, the
    mouse on the panel), brings the full rate back. Times are milliseconds on one monotonic clock. */
class RefreshPace
{
public:
    static constexpr double quietIntervalMs = 100.0;
    static constexpr int restfulTicksBeforeQuiet = 1000 / refreshIntervalMs;

    /** Whether a frame at this time should run a tick. Frames come at the display's rate (60 Hz where
        it reports none), so a tick may run a little early rather than a frame late. */
    bool isDue (double nowMs) const noexcept { return nowMs - lastTickMs >= intervalMs() - frameSlackMs; }

    /** A tick ran at this time; changed: it found something to draw again or still moving. */
    void ticked (double nowMs, bool changed) noexcept
    {
        lastTickMs = nowMs;
        restfulTicks = changed ? 0 : restfulTicks + (restfulTicks < restfulTicksBeforeQuiet ? 1 : 0);
    }

    /** Something is about to change: the next frame ticks, at the full rate from then on. */
    void wake() noexcept
    {
        restfulTicks = 0;
        lastTickMs = -std::numeric_limits<double>::infinity();
    }

    bool isQuiet() const noexcept { return restfulTicks >= restfulTicksBeforeQuiet; }
    double intervalMs() const noexcept { return isQuiet() ? quietIntervalMs : refreshIntervalMs; }

private:
    static constexpr double frameSlackMs = 4.0;
    double lastTickMs = -std::numeric_limits<double>::infinity();
    int restfulTicks = 0;
};
} // namespace ui
} // namespace morvel
