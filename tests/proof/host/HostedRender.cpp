/*
 * Builds the MIDI phrases the hosting tests play, renders them through a processor, and measures
 * how far two renders differ. A phrase is kept in ticks; it goes to a MIDI file with those ticks
 * unchanged, or to the offline renderer with them turned into seconds, so both routes start from
 * the same events. Audio from a WAV file and from a render ends up in the same kind of buffer,
 * ready for the comparison.
 */
#include "HostedRender.h"

#include "../../../tools/render/OfflineRender.h"

#include <cmath>

using namespace morvel;

ProofPhrase ProofPhrase::standard (bool withControllers)
{
    ProofPhrase phrase;
    auto& seq = phrase.ticks;
    const auto note = [&seq] (int startTick, int lengthTicks, int number, juce::uint8 velocity)
    {
        // Both events carry ticks as their time stamps, not seconds. No key in the phrase starts
        // again before its earlier note has ended, so every note-on has one clear note-off.
        seq.addEvent (juce::MidiMessage::noteOn (1, number, velocity), startTick);
        seq.addEvent (juce::MidiMessage::noteOff (1, number), startTick + lengthTicks);
    };

    // Bass sixteenths; tick 256 is sample 6400, exactly on a 256-sample block boundary.
    const int bass[] = {36, 48, 39, 43, 36, 46, 41, 43};
    // The second note starts at 256 instead of 240, and the velocities alternate between 127 and
    // 80. The line runs to tick 1880, so its later notes sound together with the chord.
    for (int i = 0; i < 8; ++i)
        note (i * 240 + (i == 1 ? 16 : 0), 200, bass[i], (juce::uint8) (i % 2 == 0 ? 127 : 80));

    // A held chord, then a lead run and a last low note.
    for (int n : {60, 64, 67, 71})
        note (480, 1200, n, 100);
    const int run[] = {72, 76, 79, 83, 84, 79};
    // Starts at 1440 while the chord lasts to 1680, so the two overlap. Velocity climbs from 90 to
    // 120 in steps of 6.
    for (int i = 0; i < 6; ++i)
        note (1440 + i * 160, 140, run[i], (juce::uint8) (90 + i * 6));
    note (2600, 400, 50, 110);

    // Controllers reach a VST3 plug-in as parameter changes, which the framework's hosting delivers at
    // the start of a block; they sit on ticks that start a block at every rate and size compared.
    if (withControllers)
    {
        // Tick 1024 is sample 25600 at 48 kHz, the start of block 100 at 256 samples. The pedal
        // goes down here and up at 2048, so the chord's note-offs at 1680 arrive while it is held.
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 1024);
        seq.addEvent (juce::MidiMessage::pitchWheel (1, 12032), 1024);
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1024);
        seq.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 2048);
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), 2048);
        seq.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 2048);
        note (2900, 300, 62, 100);
        // Falls inside the note from 2900 to 3200, so that note is cut 128 ticks before its own
        // note-off.
        seq.addEvent (juce::MidiMessage::allNotesOff (1), 3072);
    }

    // Pairing looks forward from each note-on for its note-off, so it comes last, with all events
    // in time order.
    seq.sort();
    seq.updateMatchedPairs();
    return phrase;
}

ProofPhrase ProofPhrase::mpe()
{
    ProofPhrase phrase;
    auto& seq = phrase.ticks;
    const auto note = [&seq] (int channel, int startTick, int lengthTicks, int number, juce::uint8 velocity)
    {
        seq.addEvent (juce::MidiMessage::noteOn (channel, number, velocity), startTick);
        seq.addEvent (juce::MidiMessage::noteOff (channel, number), startTick + lengthTicks);
    };
    // The notes are placed so that each channel's controllers meet a sounding note: channel 4
    // plays from 500 to 1700 and gets its CC 74 at 1024, channel 5 from 1900 to 2800 and its bend
    // at 2048. The master bend at 2048 meets channels 2, 3 and 5.
    note (2, 100, 2700, 48, 100);
    note (3, 300, 2500, 55, 90);
    note (4, 500, 1200, 64, 110);
    note (5, 1900, 900, 67, 80);
    // Each channel's own controllers, never two for one channel on one tick.
    seq.addEvent (juce::MidiMessage::pitchWheel (2, 8192 + 2048), 1024);
    seq.addEvent (juce::MidiMessage::channelPressureChange (3, 100), 1024);
    seq.addEvent (juce::MidiMessage::controllerEvent (4, 74, 120), 1024);
    seq.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 2048);
    seq.addEvent (juce::MidiMessage::channelPressureChange (2, 60), 2048);
    seq.addEvent (juce::MidiMessage::controllerEvent (3, 74, 10), 2048);
    seq.addEvent (juce::MidiMessage::pitchWheel (5, 8192 - 1000), 2048);
    seq.sort();
    seq.updateMatchedPairs();
    return phrase;
}

bool ProofPhrase::writeMidiFile (const juce::File& file) const
{
    juce::MidiMessageSequence track;
    // A tempo event counts microseconds per quarter note: 60,000,000 / 120 gives 500,000.
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / bpm)), 0.0);
    track.addSequence (ticks, 0.0);
    track.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (track);

    // The framework's file stream opens an existing file at its end, so an old file would
    // otherwise keep its content in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midiFile.writeTo (out);
}

juce::AudioBuffer<float> renderPhrase (juce::AudioProcessor& processor, const ProofPhrase& phrase,
                                       const HostedRenderSettings& settings)
{
    MidiPhrase inSeconds;
    for (const auto* event : phrase.ticks)
    {
        // A copy, so the phrase stays in ticks and can be rendered again. Tick 256 becomes 256 *
        // 60 / (120 * 960) = 0.1333 s, which is sample 6400 at 48 kHz.
        auto message = event->message;
        message.setTimeStamp (phrase.secondsAt (message.getTimeStamp()));
        inSeconds.addEvent (message);
    }

    OfflineRenderSettings offline;
    offline.sampleRate = settings.sampleRate;
    offline.blockSize = settings.blockSize;
    offline.tailSeconds = settings.tailSeconds;
    offline.tempo = settings.tempo;
    return renderOffline (processor, inSeconds, offline);
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the flag has it deleted when the file is no
    // readable WAV. In that case sampleRate keeps the caller's value.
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
    // Samples or channels that just one buffer has are not compared. Two empty buffers show no
    // difference, so a caller must check comparedSamples as well.
    result.comparedSamples = std::min (a.getNumSamples(), b.getNumSamples());
    const int channels = std::min (a.getNumChannels(), b.getNumChannels());
    for (int i = 0; i < result.comparedSamples; ++i)
        for (int channel = 0; channel < channels; ++channel)
        {
            const float difference = std::abs (a.getSample (channel, i) - b.getSample (channel, i));
            // Written as a negated <= so that a NaN, which fails every comparison, counts as over
            // the tolerance. With samples in the outer loop, firstOver is the earliest such sample
            // on any channel.
            if (!(difference <= tolerance) && result.firstOver < 0)
                result.firstOver = i;
            // A NaN is stored as infinity, which no later difference can replace; a stored NaN
            // would be overwritten by the next finite one.
            if (!(difference <= result.maxAbsolute))
                result.maxAbsolute = std::isnan (difference) ? INFINITY : difference;
        }
    return result;
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    // An empty buffer gives 0, the same as silence.
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max (peak, audio.getMagnitude (channel, 0, audio.getNumSamples()));
    return peak;
}
