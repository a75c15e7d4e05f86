#include "OfflineRender.h"

#include <cmath>

SimulatedPlayHead::SimulatedPlayHead (double tempo, double startPosition, double rate)
    : bpm (tempo), startPpq (startPosition), sampleRate (rate)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SimulatedPlayHead::getPosition() const
{
    PositionInfo info;
    const double seconds = (double) samplePosition / sampleRate;
    info.setBpm (bpm);
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (startPpq + seconds * bpm / 60.0);
    info.setIsPlaying (true);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature{});
    return info;
}

juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const MidiPhrase& phrase,
                                        const OfflineRenderSettings& settings,
                                        const std::function<void (double)>& progress)
{
    const double lastEvent = phrase.getNumEvents() > 0 ? phrase.getEndTime() : 0.0;
    const auto totalSamples = (int) std::ceil ((lastEvent + settings.tailSeconds) * settings.sampleRate);

    std::optional<SimulatedPlayHead> playHead;
    if (settings.tempo)
        playHead.emplace (*settings.tempo, settings.startPpq, settings.sampleRate);
    processor.setPlayHead (playHead ? &*playHead : nullptr);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> output (2, std::max (totalSamples, 0));
    output.clear();
    // A hosted plug-in may want more buffer channels than the two kept.
    const int channels =
        std::max (2, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;

    int nextEvent = 0;
    int reportedTenth = -1;
    for (int start = 0; start < totalSamples; start += settings.blockSize)
    {
        const int length = std::min (settings.blockSize, totalSamples - start);
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();
        while (nextEvent < phrase.getNumEvents())
        {
            const auto& message = phrase.getEventPointer (nextEvent)->message;
            const auto samplePosition = (int) std::llround (message.getTimeStamp() * settings.sampleRate);
            if (samplePosition >= start + length)
                break;
            midi.addEvent (message, std::max (0, samplePosition - start));
            ++nextEvent;
        }

        if (playHead)
            playHead->setSamplePosition (start);
        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, std::min (channel, block.getNumChannels() - 1), 0,
                             length);

        const int tenth = (int) ((double) (start + length) * 10.0 / (double) totalSamples);
        if (progress && tenth != reportedTenth)
        {
            reportedTenth = tenth;
            progress ((double) (start + length) / (double) totalSamples);
        }
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return output;
}
