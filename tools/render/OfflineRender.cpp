/*
 * Runs an audio processor over a MIDI phrase the way a host would, with no audio device.
 * renderOffline wraps renderOfflineInBlocks and gathers the blocks its sink receives; both size
 * the run with renderLength, so the buffer and the loop agree. With a tempo set, the loop moves a
 * SimulatedPlayHead to each block's start before the processor runs and can ask for the position.
 * That clock follows a list of tempo segments, which tempoMapOf can derive from a phrase's tempo
 * events.
 */
#include "OfflineRender.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace morvel
{
std::vector<TempoSegment> tempoMapOf (const MidiPhrase& phrase, double startPpq)
{
    std::vector<TempoSegment> map;
    for (const auto* event : phrase)
    {
        const auto& message = event->message;
        if (!message.isTempoMetaEvent())
            continue;
        const double seconds = message.getTimeStamp();
        const double bpm = 60.0 / message.getTempoSecondsPerQuarterNote();
        // A tempo event of zero length divides to infinity; it is passed over and the tempo before
        // it goes on.
        if (!std::isfinite (bpm) || bpm <= 0.0)
            continue;
        if (map.empty() && seconds > 0.0)
            map.push_back ({0.0, startPpq, 120.0}); // MIDI's tempo before the file names one
        if (map.empty())
            map.push_back ({0.0, startPpq, bpm});
        else if (seconds <= map.back().seconds)
            map.back().bpm = bpm; // the later of two tempo events at one time holds
        else
        {
            // The new position is the last one plus the beats played since: from 0 at 120 BPM, a
            // change at 2 s lands at 0 + 2 * 120 / 60 = 4. The segment is built from last before
            // push_back can move the vector's storage.
            const auto& last = map.back();
            map.push_back ({seconds, last.ppq + (seconds - last.seconds) * last.bpm / 60.0, bpm});
        }
    }
    return map;
}

SimulatedPlayHead::SimulatedPlayHead (double tempo, double startPosition, double rate)
    : segments{{0.0, startPosition, tempo}}, sampleRate (rate)
{
}

SimulatedPlayHead::SimulatedPlayHead (std::vector<TempoSegment> tempoMap, double rate)
    : segments (std::move (tempoMap)), sampleRate (rate)
{
    // getPosition indexes the list unchecked, so an empty map becomes one segment: 120 BPM from
    // position 0.
    if (segments.empty())
        segments.push_back ({});
}

void SimulatedPlayHead::setSamplePosition (juce::int64 samples) noexcept
{
    samplePosition = samples;
    const double seconds = (double) samplePosition / sampleRate;
    // The index is kept between calls, so a render moving forward rarely steps more than once. The
    // second loop serves a jump back; a time before the first segment stays on the first.
    while (segment + 1 < segments.size() && segments[segment + 1].seconds <= seconds)
        ++segment;
    while (segment > 0 && segments[segment].seconds > seconds)
        --segment;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SimulatedPlayHead::getPosition() const
{
    PositionInfo info;
    const double seconds = (double) samplePosition / sampleRate;
    // Valid only for the position last set, which chose the segment. One second into a segment at
    // ppq 4 and 60 BPM gives 4 + 1 * 60 / 60 = 5.
    const auto& playing = segments[segment];
    info.setBpm (playing.bpm);
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    // At a fixed tempo, (seconds - 0) is seconds exactly: the same arithmetic as a fixed clock's.
    info.setPpqPosition (playing.ppq + (seconds - playing.seconds) * playing.bpm / 60.0);
    info.setIsPlaying (true);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature{});
    return info;
}

juce::int64 renderLength (const MidiPhrase& phrase, const OfflineRenderSettings& settings)
{
    const double lastEvent = phrase.getNumEvents() > 0 ? phrase.getEndTime() : 0.0;
    const double samples = std::ceil ((lastEvent + settings.tailSeconds) * settings.sampleRate);
    if (!(samples < 9.0e18)) // also NaN: more than any file can hold, and still a valid int64
        return std::numeric_limits<juce::int64>::max();
    // A negative tail can outweigh the phrase; zero samples then means that no block is rendered.
    return std::max ((juce::int64) samples, juce::int64{0});
}

void renderOfflineInBlocks (juce::AudioProcessor& processor, const MidiPhrase& phrase,
                            const OfflineRenderSettings& settings, const RenderedBlockSink& sink,
                            const std::function<void (double)>& progress)
{
    const auto totalSamples = renderLength (phrase, settings);

    std::optional<SimulatedPlayHead> playHead;
    if (settings.tempo && !settings.tempoMap.empty())
        playHead.emplace (settings.tempoMap, settings.sampleRate);
    else if (settings.tempo)
        playHead.emplace (*settings.tempo, settings.startPpq, settings.sampleRate);
    // The tempo map counts only when a tempo is set too. The processor gets a pointer to this
    // local clock, or null for no transport.
    processor.setPlayHead (playHead ? &*playHead : nullptr);
    // This sets what the processor's getSampleRate and getBlockSize return, which prepareToPlay
    // may already read.
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    // A hosted plug-in may want more buffer channels than the two kept.
    const int channels =
        std::max (2, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;

    int nextEvent = 0;
    int reportedTenth = -1;
    for (juce::int64 start = 0; start < totalSamples; start += settings.blockSize)
    {
        const int length = (int) std::min ((juce::int64) settings.blockSize, totalSamples - start);
        // The last block may be shorter: 1000 samples in blocks of 256 end with one of 232. The
        // storage is reused without clearing, hence the clear that follows.
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();
        while (nextEvent < phrase.getNumEvents())
        {
            const auto& message = phrase.getEventPointer (nextEvent)->message;
            // Events are taken once, in phrase order, so the phrase must be sorted by time. At 48
            // kHz, 0.01 s is sample 480: offset 224 in the block starting at 256. An event before
            // time 0 moves to offset 0.
            const auto samplePosition =
                (juce::int64) std::llround (message.getTimeStamp() * settings.sampleRate);
            if (samplePosition >= start + length)
                break;
            midi.addEvent (message, (int) std::max (juce::int64{0}, samplePosition - start));
            ++nextEvent;
        }

        if (playHead)
            playHead->setSamplePosition (start);
        processor.processBlock (block, midi);

        sink (block.getReadPointer (0), block.getReadPointer (std::min (1, block.getNumChannels() - 1)),
              length);

        // Starting from -1 makes the first block report as well. With 1000 samples in blocks of
        // 256 the tenths are 2, 5, 7 and 10, so the last report is exactly 1.
        const int tenth = (int) ((double) (start + length) * 10.0 / (double) totalSamples);
        if (progress && tenth != reportedTenth)
        {
            reportedTenth = tenth;
            progress ((double) (start + length) / (double) totalSamples);
        }
    }

    processor.releaseResources();
    // The clock ends with this function, so the processor must not keep its address.
    processor.setPlayHead (nullptr);
}

juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const MidiPhrase& phrase,
                                        const OfflineRenderSettings& settings,
                                        const std::function<void (double)>& progress)
{
    const auto totalSamples = renderLength (phrase, settings);
    // Buffer sizes are int, so the length is checked before the cast below could cut it.
    if (totalSamples > std::numeric_limits<int>::max())
        throw std::length_error ("a render of " + std::to_string (totalSamples) +
                                 " samples does not fit in one buffer");

    juce::AudioBuffer<float> output (2, (int) totalSamples);
    output.clear();
    int written = 0;
    renderOfflineInBlocks (
        processor, phrase, settings,
        [&output, &written] (const float* left, const float* right, int numSamples)
        {
            output.copyFrom (0, written, left, numSamples);
            output.copyFrom (1, written, right, numSamples);
            written += numSamples;
        },
        progress);
    return output;
}
} // namespace morvel
