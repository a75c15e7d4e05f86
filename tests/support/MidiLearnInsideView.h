#pragma once

// The controller map as the audio thread reads it, entry by entry: controllerOf searches the same map
// from the other side, but only this shows an entry that names no parameter of the table.
#include "processor/midi/MidiLearn.h"

namespace morvel
{
struct MidiLearnInsideView
{
    /** The parameter this controller drives, or MidiLearn::none. */
    static int parameterOf (const MidiLearn& learn, int controller) noexcept
    {
        return controller >= 0 && controller < MidiLearn::numControllers
                   ? learn.target[(size_t) controller].load()
                   : MidiLearn::none;
    }
};
} // namespace morvel
