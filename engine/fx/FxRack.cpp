#include "FxRack.h"

FxRack::FxRack() = default;

void FxRack::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void FxRack::process (const float* mixLeft, const float* mixRight, juce::AudioBuffer<float>& output,
                      int numSamples, const EngineParams&, const HostTransport&) noexcept
{
    // Placeholder until the output section lands: copy the voice sums.
    if (output.getNumChannels() > 0)
        output.copyFrom (0, 0, mixLeft, numSamples);
    if (output.getNumChannels() > 1)
        output.copyFrom (1, 0, mixRight, numSamples);
}
