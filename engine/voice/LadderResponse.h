#pragma once

#include "../EngineChoices.h"

namespace morvel
{
/** Which response a ladder gives over a sub-block: its mode, or, while a change of mode fades in, the
    line from the response it had to the new one, sample by sample (a switched response steps the
    output). */
struct LadderResponse
{
    LadderMode mode = LadderMode::LowPass24;
    LadderMode fadingFrom = LadderMode::LowPass24;
    /** Per sample of the sub-block, 0 = fadingFrom .. 1 = mode; nullptr: mode alone. */
    const float* fadeIn = nullptr;

    /** The same from sample offset on. */
    LadderResponse from (int offset) const noexcept
    {
        LadderResponse later = *this;
        if (later.fadeIn != nullptr)
            later.fadeIn += offset;
        return later;
    }
};
} // namespace morvel
