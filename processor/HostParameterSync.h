#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel
{
/** Brings every parameter's normalised value, as a host reads it, onto the value the parameter tree
    holds. The tree skips a parameter whose stored value equals its own, but a switch keeps whatever
    normalised value a host gave it (0.73 reads "on"), so after a restore the host would still read
    0.73 where the saved state said 1. */
void settleParametersOnTheirValues (juce::AudioProcessorValueTreeState& parameters);

/** Tells the wrapper every parameter's current value, changed or not, so a host that only hears of
    changes (the LV2 wrapper sends a value to its host when it is told of a change) ends up with the
    values the plug-in plays. Takes the parameters' listener locks: on the audio thread only once, after a
    restore, never in steady state. */
void announceEveryParameter (juce::AudioProcessor& processor);
} // namespace morvel
