#pragma once

#include "MidiPhrase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

/** A host transport for offline rendering: playing from a start position at a fixed tempo. */
class SimulatedPlayHead : public juce::AudioPlayHead
{
public:
    SimulatedPlayHead (double bpm, double startPpq, double sampleRate);
    void setSamplePosition (juce::int64 samples) noexcept { samplePosition = samples; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm, startPpq, sampleRate;
    juce::int64 samplePosition = 0;
};

struct OfflineRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    double tailSeconds = 3.0;
    std::optional<double> tempo; ///< empty: no play head at all
    double startPpq = 0.0;
};

/** Renders the phrase plus the tail through the processor (ours, or a hosted plug-in), block by block, into a
   stereo buffer. progress (optional) receives the finished fraction now and then. */
juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const MidiPhrase& phrase,
                                        const OfflineRenderSettings& settings,
                                        const std::function<void (double)>& progress = {});
