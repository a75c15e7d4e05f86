#pragma once

#include "MidiPhrase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

namespace morvel
{
/** From this time on (seconds into the render) the host plays at this tempo, from this position. */
struct TempoSegment
{
    double seconds = 0.0, ppq = 0.0, bpm = 120.0;
};

/** A MIDI file's tempo map as a host playing it would run its clock: one segment from each tempo event
    (the file's time 0 at startPpq; 120 BPM before its first tempo event); empty when it has none. */
std::vector<TempoSegment> tempoMapOf (const MidiPhrase& phrase, double startPpq);

/** A host transport for offline rendering: playing from a start position at a fixed tempo, or along a
    tempo map. */
class SimulatedPlayHead : public juce::AudioPlayHead
{
public:
    SimulatedPlayHead (double bpm, double startPpq, double sampleRate);
    SimulatedPlayHead (std::vector<TempoSegment> tempoMap, double sampleRate);
    void setSamplePosition (juce::int64 samples) noexcept;
    juce::Optional<PositionInfo> getPosition() const override;

private:
    std::vector<TempoSegment> segments; ///< never empty
    double sampleRate;
    juce::int64 samplePosition = 0;
    size_t segment = 0; ///< the one playing at samplePosition
};

struct OfflineRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    double tailSeconds = 3.0;
    std::optional<double> tempo; ///< empty: no play head at all
    double startPpq = 0.0;
    std::vector<TempoSegment> tempoMap; ///< with a tempo: the host's clock follows it instead
};

/** Samples a render of the phrase plus the tail takes, in 64 bits: hours at high rates pass 2^31. */
juce::int64 renderLength (const MidiPhrase& phrase, const OfflineRenderSettings& settings);

/** Receives each rendered block's left and right samples, in order. */
using RenderedBlockSink = std::function<void (const float* left, const float* right, int numSamples)>;

/** Renders the phrase plus the tail through the processor (ours, or a hosted plug-in), block by block,
    handing each block to the sink, so memory stays the same whatever the length. progress (optional)
    receives the finished fraction at every tenth. */
void renderOfflineInBlocks (juce::AudioProcessor& processor, const MidiPhrase& phrase,
                            const OfflineRenderSettings& settings, const RenderedBlockSink& sink,
                            const std::function<void (double)>& progress = {});

/** The same render collected into one stereo buffer (for renders short enough to hold in memory; throws
    std::length_error past 2^31 samples). */
juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const MidiPhrase& phrase,
                                        const OfflineRenderSettings& settings,
                                        const std::function<void (double)>& progress = {});
} // namespace morvel
