#pragma once

#include "../EngineParams.h"

namespace morvel
{
/** Controllers the user has taught to move parameters. The engine offers it every controller event, at
    the event's sample, with the parameters the rest of the block renders with. */
class LearnedControllers
{
public:
    virtual ~LearnedControllers() = default;

    /** Audio thread, no lock or allocation: true when the controller drives a parameter (params then
        holds the new value and the controller means nothing else). value is the 7-bit data byte. */
    virtual bool applyController (int controller, int value, EngineParams& params) noexcept = 0;
};
} // namespace morvel
