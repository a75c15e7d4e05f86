#include "HostedRender.h"

#include <cmath>

ProofPhrase ProofPhrase::standard (bool withControllers)
{
    ProofPhrase phrase;
    auto& seq = phrase.ticks;
    const auto note = [&seq] (int startTick, int lengthTicks, int number, juce::uint8 velocity)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, number, velocity), startTick);
        seq.addEvent (juce::MidiMessage::noteOff (1, number), startTick + lengthTicks);
    };

    // Bass sixteenths; tick 256 is sample 6400, exactly on a 256-sample block boundary.
    const int bass[] = {36, 48, 39, 43, 36, 46, 41, 43};
    for (int i = 0; i < 8; ++i)
        note (i * 240 + (i == 1 ? 16 : 0), 200, bass[i], (juce::uint8) (i % 2 == 0 ? 127 : 80));

    // A held chord, then a lead run and a last low note.
    for (int n : {60, 64, 67, 71})
        note (480, 1200, n, 100);
    const int run[] = {72, 76, 79, 83, 84, 79};
    for (int i = 0; i < 6; ++i)
        note (1440 + i * 160, 140, run[i], (juce::uint8) (90 + i * 6));
    note (2600, 400, 50, 110);

    // Controllers reach a VST3 plug-in as parameter changes, which the framework's hosting delivers at
    // the start of a block; they sit on ticks that start a block at every rate and size compared.
    if (withControllers)
    {
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 1024);
        seq.addEvent (juce::MidiMessage::pitchWheel (1, 12032), 1024);
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1024);
        seq.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 2048);
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), 2048);
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 2048);
        note (2900, 300, 62, 100);
        seq.addEvent (juce::MidiMessage::allNotesOff (1), 3072);
    }

    seq.sort();
    seq.updateMatchedPairs();
    return phrase;
}

bool ProofPhrase::writeMidiFile (const juce::File& file) const
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / bpm)), 0.0);
    track.addSequence (ticks, 0.0);
    track.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (track);

    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midiFile.writeTo (out);
}

namespace
{
/** Playing from position 0 at a fixed tempo, as the offline renderer's transport. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead (double tempo, double rate) : bpm (tempo), sampleRate (rate) {}
    void setSamplePosition (juce::int64 samples) noexcept { samplePosition = samples; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double seconds = (double) samplePosition / sampleRate;
        info.setBpm (bpm);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (seconds * bpm / 60.0);
        info.setIsPlaying (true);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature{});
        return info;
    }

private:
    double bpm, sampleRate;
    juce::int64 samplePosition = 0;
};
} // namespace

juce::AudioBuffer<float> renderPhrase (juce::AudioProcessor& processor, const ProofPhrase& phrase,
                                       const HostedRenderSettings& settings)
{
    const auto totalSamples =
        (int) std::ceil ((phrase.lastEventSeconds() + settings.tailSeconds) * settings.sampleRate);

    std::optional<FixedTempoPlayHead> playHead;
    if (settings.tempo)
        playHead.emplace (*settings.tempo, settings.sampleRate);
    processor.setPlayHead (playHead ? &*playHead : nullptr);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    const int channels =
        std::max (2, std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()));
    juce::AudioBuffer<float> output (2, totalSamples);
    output.clear();
    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;

    int nextEvent = 0;
    for (int start = 0; start < totalSamples; start += settings.blockSize)
    {
        const int length = std::min (settings.blockSize, totalSamples - start);
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();
        while (nextEvent < phrase.ticks.getNumEvents())
        {
            const auto& message = phrase.ticks.getEventPointer (nextEvent)->message;
            const auto position =
                (int) std::llround (phrase.secondsAt (message.getTimeStamp()) * settings.sampleRate);
            if (position >= start + length)
                break;
            midi.addEvent (message, std::max (0, position - start));
            ++nextEvent;
        }

        if (playHead)
            playHead->setSamplePosition (start);
        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, std::min (channel, block.getNumChannels() - 1), 0,
                             length);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return output;
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

BufferDifference compareBuffers (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                 float tolerance)
{
    BufferDifference result;
    result.comparedSamples = std::min (a.getNumSamples(), b.getNumSamples());
    const int channels = std::min (a.getNumChannels(), b.getNumChannels());
    for (int i = 0; i < result.comparedSamples; ++i)
        for (int channel = 0; channel < channels; ++channel)
        {
            const float difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i));
            if (!(difference <= tolerance) && result.firstOver < 0)
                result.firstOver = i;
            if (!(difference <= result.maxAbsolute))
                result.maxAbsolute = std::isnan (difference) ? INFINITY : difference;
        }
    return result;
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max (peak, audio.getMagnitude (channel, 0, audio.getNumSamples()));
    return peak;
}
