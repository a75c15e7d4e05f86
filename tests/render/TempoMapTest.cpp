// A MIDI file's tempo map drives the renderer's host clock, as a host playing the file would run it;
// --tempo still fixes it.

#include "processor/MorvelOneAudioProcessor.h"
#include "tools/render/OfflineRender.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// Each test builds a short phrase with chosen tempo events, turns it into a tempo map with
// tempoMapOf, and checks either the map's numbers or the audio rendered from it. The audio tests
// compare whole renders sample for sample, each made by a fresh processor, so a difference can
// only come from the phrase or the settings passed in.
constexpr double rate = 48000.0;

/** An arpeggiated chord locked to the host, from a file whose tempo events are given (BPM at seconds). */
MidiPhrase phraseAt (const std::vector<std::pair<double, double>>& tempi)
{
    MidiPhrase phrase;
    // A tempo meta event holds microseconds per quarter note, so 120 BPM becomes 500000. 60, 120
    // and 30 BPM divide evenly, which lets the map's values be compared as exact doubles.
    for (const auto& [seconds, bpm] : tempi)
        phrase.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / bpm)), seconds);
    for (const int key : {48, 55, 60})
    {
        // The keys are held from 0.3 s to 5 s, so the arpeggio is already running when a tempo
        // change at 2 s arrives.
        phrase.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0.3);
        phrase.addEvent (juce::MidiMessage::noteOff (1, key), 5.0);
    }
    phrase.sort();
    phrase.updateMatchedPairs();
    return phrase;
}

juce::AudioBuffer<float> render (const MidiPhrase& phrase, OfflineRenderSettings settings)
{
    // Declared before the processor so that it is destroyed after it; JUCE has to outlive the
    // processor.
    juce::ScopedJuceInitialiser_GUI framework;
    MorvelOneAudioProcessor processor{juce::File()};
    processor.setCurrentProgram (100);
    // Set after the program is chosen, so the program cannot overwrite them. The value is
    // normalised: 1 means on.
    for (const auto* id : {"arp_on", "arp_sync"})
        processor.parameters.getParameter (id)->setValueNotifyingHost (1.0f);
    settings.sampleRate = rate;
    settings.tailSeconds = 0.5;
    return renderOffline (processor, phrase, settings);
}

bool same (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Checked first, because the loop below reads b up to a's length.
    if (a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST (TempoMap, SegmentsFollowTheFilesTempoEvents)
{
    // From 0.5, two seconds at 60 BPM reach 2.5, then one second at 120 BPM reaches 4.5. The two
    // events at 2 s share one segment, so four events give three.
    const auto map = tempoMapOf (phraseAt ({{0.0, 60.0}, {2.0, 90.0}, {2.0, 120.0}, {3.0, 30.0}}), 0.5);
    ASSERT_EQ (map.size(), 3u);
    EXPECT_DOUBLE_EQ (map[0].bpm, 60.0);
    EXPECT_DOUBLE_EQ (map[0].ppq, 0.5);
    EXPECT_DOUBLE_EQ (map[1].seconds, 2.0);
    EXPECT_DOUBLE_EQ (map[1].ppq, 2.5) << "two beats at 60 BPM";
    EXPECT_DOUBLE_EQ (map[1].bpm, 120.0) << "the later of two tempo events at one time";
    EXPECT_DOUBLE_EQ (map[2].ppq, 4.5) << "two more beats at 120 BPM";

    const auto late = tempoMapOf (phraseAt ({{1.0, 60.0}}), 0.0);
    ASSERT_EQ (late.size(), 2u);
    EXPECT_DOUBLE_EQ (late[0].bpm, 120.0) << "MIDI's tempo before the file's first tempo event";
    EXPECT_DOUBLE_EQ (late[1].ppq, 2.0);
    EXPECT_TRUE (tempoMapOf (phraseAt ({}), 0.0).empty());

    SimulatedPlayHead head (map, rate);
    // Half a second into the 120 BPM segment: 2.5 + 0.5 * 2 = 3.5 beats.
    head.setSamplePosition ((juce::int64) (2.5 * rate));
    const auto position = head.getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_DOUBLE_EQ (*position->getBpm(), 120.0);
    EXPECT_DOUBLE_EQ (*position->getPpqPosition(), 3.5);
}

TEST (TempoMap, ASixtyBpmFileRendersAtSixtyAndAFixedTempoStillOverrides)
{
    const auto phrase = phraseAt ({{0.0, 60.0}});
    OfflineRenderSettings fromFile;
    // Differs from the map on purpose: matching the 60 BPM render shows that the map wins over
    // this value.
    fromFile.tempo = 120.0;
    fromFile.tempoMap = tempoMapOf (phrase, 0.0);
    OfflineRenderSettings at60, at120;
    at60.tempo = 60.0;
    at120.tempo = 120.0;
    const auto followed = render (phrase, fromFile);
    EXPECT_TRUE (same (followed, render (phrase, at60))) << "the file's tempo is the host's";
    // Without this, an arpeggio that ignored tempo would pass the check above.
    EXPECT_FALSE (same (followed, render (phrase, at120)));
}

TEST (TempoMap, AFileAtTheDefaultTempoRendersAsBefore)
{
    const auto phrase = phraseAt ({{0.0, 120.0}});
    OfflineRenderSettings fromFile, fixed;
    fromFile.tempo = fixed.tempo = 120.0;
    // The start position goes into both the settings and the map, so the two renders begin at the
    // same beat.
    fromFile.startPpq = fixed.startPpq = 0.75;
    fromFile.tempoMap = tempoMapOf (phrase, 0.75);
    EXPECT_TRUE (same (render (phrase, fromFile), render (phrase, fixed)));
}

TEST (TempoMap, ATempoChangeMovesTheArpeggioFromItsTime)
{
    const auto steady = phraseAt ({{0.0, 60.0}});
    const auto faster = phraseAt ({{0.0, 60.0}, {2.0, 180.0}});
    OfflineRenderSettings a, b;
    a.tempo = b.tempo = 120.0;
    a.tempoMap = tempoMapOf (steady, 0.0);
    b.tempoMap = tempoMapOf (faster, 0.0);
    const auto one = render (steady, a), two = render (faster, b);
    // The same until the change (the block that holds it may follow it), then apart.
    const int change = (int) (2.0 * rate);
    for (int i = 0; i < change - 256; ++i)
        ASSERT_EQ (one.getSample (0, i), two.getSample (0, i)) << i;
    float apart = 0.0f;
    for (int i = change; i < one.getNumSamples(); ++i)
        apart = std::max (apart, std::abs (one.getSample (0, i) - two.getSample (0, i)));
    EXPECT_GT (apart, 1.0e-3f);
}
