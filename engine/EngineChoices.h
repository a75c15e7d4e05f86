#pragma once

#include <cstdint>

namespace morvel
{
/** The engine's choice parameters, each value equal to its choice index in the parameter table, so that a
    snapshot's int converts with a plain cast. A raw value outside the range takes the last choice's
    branch (the switches' default), never undefined behaviour: each enum has a fixed underlying type. */

/** Values of osc1_wave, osc2_wave and osc3_wave; any other value plays Sine. */
enum class Wave : int32_t
{
    Saw = 0,
    Square = 1,
    Triangle = 2,
    Sine = 3
};

/** Values of filter_mode: responses taken from the one ladder; any other value is high-pass. */
enum class LadderMode : int32_t
{
    LowPass24 = 0,
    LowPass12 = 1,
    BandPass = 2,
    HighPass = 3
};

/** Values of lfo1_shape and lfo2_shape; any other value is sample-and-hold. */
enum class LfoShape : int32_t
{
    Sine = 0,
    Triangle = 1,
    Saw = 2,
    Square = 3,
    SampleAndHold = 4
};

/** Values of lfo1_dest and lfo2_dest; any other value modulates the resonance. */
enum class LfoDestination : int32_t
{
    Cutoff = 0,
    Pitch = 1,
    Amp = 2,
    Resonance = 3
};

/** Values of fx_dly_sync: the free time or a note length at the tempo; any other value is free. */
enum class DelaySync : int32_t
{
    Free = 0,
    Eighth = 1,
    DottedEighth = 2,
    Quarter = 3,
    Sixteenth = 4
};
} // namespace morvel
