#pragma once

#include "../../processor/MorvelOneAudioProcessor.h"

#include <optional>

namespace morvel
{
/** The live pattern as a MIDI clip at the processor's arpeggiator rate, gate and swing, at hostTempo when
    the simulated host runs (else arp_bpm), from rootNote. Written beside the target and renamed into place,
    so a failed write leaves no partial file. Throws RenderError. */
void exportPatternClip (MorvelOneAudioProcessor& processor, const juce::File& target,
                        std::optional<double> hostTempo, int rootNote);

/** Reads a MIDI clip into the live pattern at the arpeggiator's rate; a clip that is refused throws
    RenderError and leaves the pattern as it was. */
void importPatternClip (MorvelOneAudioProcessor& processor, const juce::File& clip,
                        std::optional<int> rootNote);
} // namespace morvel
