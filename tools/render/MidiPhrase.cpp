#include "MidiPhrase.h"

#include "../../presets/RegularFile.h"
#include "RenderOptions.h"
#include "StandardMidiFile.h"

namespace morvel
{
MidiPhrase loadMidiPhrase (const juce::File& file)
{
    // One byte past the limit is enough for the reader to refuse a file that is too large.
    juce::MemoryBlock bytes;
    const auto read = readRegularFileStart (file, maxMidiFileBytes + 1, bytes);
    if (read.failed())
        throw RenderError{"cannot open MIDI file '" + file.getFullPathName() +
                          "': " + read.getErrorMessage()};
    auto reading = readStandardMidiFile (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    if (reading.error.isNotEmpty())
        throw RenderError{"not a Standard MIDI File: '" + file.getFullPathName() + "': " + reading.error};
    return std::move (reading.phrase);
}

MidiPhrase demoPhrase()
{
    MidiPhrase phrase;
    const double beat = 0.5; // 120 BPM
    const auto note = [&phrase, beat] (double startBeat, double lengthBeats, int number, float velocity)
    {
        phrase.addEvent (juce::MidiMessage::noteOn (1, number, velocity), startBeat * beat);
        phrase.addEvent (juce::MidiMessage::noteOff (1, number), (startBeat + lengthBeats) * beat);
    };

    // Bass line, two bars of sixteenths.
    const int bass[] = {36, 36, 48, 36, 39, 36, 43, 36, 36, 46, 36, 48, 41, 36, 43, 39};
    for (int bar = 0; bar < 2; ++bar)
        for (int step = 0; step < 16; ++step)
            note (bar * 4.0 + step * 0.25, 0.2, bass[step], step % 4 == 0 ? 1.0f : 0.7f);

    // A held minor chord over bars three and four, with a bend and vibrato.
    for (int n : {60, 63, 67, 70})
        note (8.0, 7.5, n, 0.8f);
    phrase.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 10.0 * beat);
    phrase.addEvent (juce::MidiMessage::pitchWheel (1, 12288), 12.0 * beat);
    phrase.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 13.0 * beat);
    phrase.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), 14.0 * beat);

    // A lead run on top.
    const int run[] = {72, 75, 79, 82, 84, 82, 79, 75};
    for (int i = 0; i < 8; ++i)
        note (12.0 + i * 0.5, 0.45, run[i], 0.9f);

    phrase.sort();
    phrase.updateMatchedPairs();
    return phrase;
}
} // namespace morvel
