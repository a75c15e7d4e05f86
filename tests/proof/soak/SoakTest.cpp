// Random MIDI and random automation over long stretches of audio, at sample rates from 22050 to 192000 Hz
// and block sizes from 1 to 4096 changing every block: the output stays finite and below full scale, and
// all-notes-off leaves no voice sounding.
//
// MORVEL_SOAK_AUDIO_SECONDS sets how much audio is played (default 600, ten minutes); MORVEL_SOAK_SEED
// picks another random run (default 1). Both are read once; the same seed always plays the same run.

#include "../../support/UniqueScratchFolder.h"
#include "params/ParamSpecs.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace morvel;

namespace
{
// An unset variable and an empty one both count as not given and yield the fallback.
double environmentNumber (const char* name, double fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr && *text != '\0' ? std::atof (text) : fallback;
}

// Answers the processor's position queries from plain, unsynchronised fields, so they may change
// only between processBlock calls on the rendering thread. playSegment sets them at the start of a
// segment and render moves samplePosition on after each block.
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    double sampleRate = 48000.0, bpm = 120.0;
    juce::int64 samplePosition = 0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (samplePosition);
        // Seconds played times beats per second: 96000 samples at 48000 Hz and 120 bpm is 2 s
        // times 2, so 4 quarter notes. The whole position is worked out from the current tempo, so
        // changing bpm in mid-segment would make it jump; playSegment changes it only together
        // with a reset to sample 0.
        info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
        info.setIsPlaying (playing);
        return info;
    }
};

// One instance collects over all segments. Every bad sample is counted, but only the first is
// described, which is enough to find the block when the run is repeated with the same seed.
struct OutputCheck
{
    juce::int64 badSamples = 0;
    juce::String firstBad;

    void check (const juce::AudioBuffer<float>& buffer, int numSamples, const juce::String& where)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const float* samples = buffer.getReadPointer (channel);
            // A sample of exactly 1.0 or -1.0 already counts as bad. The test is written as a
            // negated "less than" because each comparison with NaN is false.
            for (int i = 0; i < numSamples; ++i)
                if (!(std::abs (samples[i]) < 1.0f)) // also catches NaN
                {
                    if (badSamples++ == 0)
                        firstBad = where + ", channel " + juce::String (channel) + ", sample " +
                                   juce::String (i) + ": " + juce::String (samples[i]);
                }
        }
    }
};

// Plays segments through one processor that lives for the whole run, so state left by one segment
// meets the prepareToPlay of the next. All choices come from the single generator in a fixed
// order: adding, removing or moving one draw changes everything that follows it for the same seed.
class Soak
{
public:
    Soak (unsigned seed, const juce::File& bankFolder) : random (seed), processor (bankFolder)
    {
        processor.setPlayHead (&playHead);
    }
    // playHead is declared after processor and so is destroyed before it; unhooking it here keeps
    // the processor from holding a dangling pointer while it is torn down.
    ~Soak() { processor.setPlayHead (nullptr); }

    /** One stretch at one sample rate; returns the seconds of audio played before the all-notes-off. */
    double playSegment (int segment, double sampleRate, double seconds, OutputCheck& output, int& stuckVoices)
    {
        playHead.sampleRate = sampleRate;
        playHead.samplePosition = 0;
        playHead.bpm = 60.0 + uniform (0.0, 180.0);
        playHead.playing = random() % 4 != 0;
        // prepareToPlay does not itself store the rate and block size that the JUCE base class
        // reports, so they are set first, as a host wrapper does. The size is a promise: no later
        // block may be longer than maxBlock.
        processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
        processor.prepareToPlay (sampleRate, maxBlock);

        const auto total = (juce::int64) (seconds * sampleRate);
        juce::int64 played = 0;
        int block = 0;
        while (played < total)
        {
            // The last block is cut to what remains, so the segment ends on exactly total samples.
            const int numSamples = (int) std::min<juce::int64> (randomBlockSize(), total - played);
            midi.clear();
            addRandomMidi (numSamples, sampleRate);
            automate (sampleRate);
            render (numSamples, output, segment, sampleRate, block++);
            played += numSamples;
        }

        // All notes off, then the longest release and echo tail: no voice may still be sounding.
        midi.clear();
        // Sent on channel 1 only, although addRandomMidi plays on channels 1 and 2 and may have
        // left the sustain pedal down. The check therefore expects this one message to end all
        // those notes too.
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        const auto tailEnd = (juce::int64) (20.0 * sampleRate);
        // The first pass always runs, because the message only reaches the engine through
        // processBlock. After that the loop ends as soon as no voice is active, or once 20 s of
        // audio have gone by.
        for (juce::int64 tail = 0; tail < tailEnd && (tail == 0 || processor.engine.activeVoiceCount() > 0);)
        {
            const int numSamples = randomBlockSize();
            render (numSamples, output, segment, sampleRate, block++);
            // Cleared after the first tail block so that all-notes-off is sent once, not repeated
            // until the voices stop.
            midi.clear();
            tail += numSamples;
        }
        stuckVoices += processor.engine.activeVoiceCount();
        return (double) played / sampleRate;
    }

private:
    static constexpr int maxBlock = 4096;

    double uniform (double low, double high)
    {
        return std::uniform_real_distribution<double> (low, high) (random);
    }

    // A quarter of the blocks have 1 to 16 samples, a quarter are powers of two and half are
    // spread evenly over 1 to maxBlock. The result must never be 0: addRandomMidi takes a
    // remainder by it and the loops in playSegment advance by it.
    int randomBlockSize()
    {
        // Mostly host-like sizes, often tiny or odd ones, now and then the largest.
        switch (random() % 4)
        {
        case 0:
            return 1 + (int) (random() % 16);
        case 1:
            // The shift is 0 to 12, so the largest result is 4096, equal to maxBlock; a wider
            // range would break the size given to prepareToPlay.
            return 1 << (int) (random() % 13);
        default:
            return 1 + (int) (random() % maxBlock);
        }
    }

    void addRandomMidi (int numSamples, double sampleRate)
    {
        // About twelve events a second, of every kind the engine reads.
        const double expected = 12.0 * numSamples / sampleRate;
        // The fraction becomes the chance of one more event, so short blocks keep the average rate
        // instead of rounding down to none. 512 samples at 48000 Hz expect 0.128 events: none for
        // certain, one with a chance of 12.8 percent.
        int events = (int) expected + (uniform (0.0, 1.0) < expected - std::floor (expected) ? 1 : 0);
        while (events-- > 0)
        {
            const int offset = (int) (random() % (unsigned) numSamples);
            // Out of 20 kinds, 9 are note-ons and 7 note-offs; the rest are pitch wheel,
            // modulation, sustain pedal and one shared by all-sound-off (120) and all-notes-off
            // (123). Note-off keys are drawn without regard to what is sounding, so notes can be
            // left hanging for the end of the segment.
            const int kind = (int) (random() % 20);
            const int channel = 1 + (int) (random() % 2);
            if (kind < 9)
                midi.addEvent (juce::MidiMessage::noteOn (channel, (int) (random() % 128),
                                                          (juce::uint8) (random() % 128)),
                               offset);
            else if (kind < 16)
                midi.addEvent (juce::MidiMessage::noteOff (channel, (int) (random() % 128)), offset);
            else if (kind == 16)
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, (int) (random() % 16384)), offset);
            else if (kind == 17)
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, (int) (random() % 128)),
                               offset);
            else if (kind == 18)
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, random() % 2 == 0 ? 0 : 127),
                               offset);
            else
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, random() % 2 == 0 ? 120 : 123, 0),
                               offset);
        }
    }

    // Runs once per block, so the 30 percent and 1 percent chances below are per block, whatever
    // its length.
    void automate (double sampleRate)
    {
        const auto& specs = paramSpecs();
        if (uniform (0.0, 1.0) < 0.3)
            for (int changes = 1 + (int) (random() % 3); changes > 0; --changes)
                if (auto* parameter = processor.parameters.getParameter (specs[random() % specs.size()].id))
                    parameter->setValueNotifyingHost ((float) uniform (0.0, 1.0));
        // The chance is 81.92 / sampleRate per block. Higher rates need more blocks per second, so
        // the two cancel out: with an average block of about 1184 samples, a program change comes
        // roughly every 14 s of audio at any rate.
        if (uniform (0.0, 1.0) < 0.002 * 4096.0 / sampleRate * 10.0)
            processor.setCurrentProgram ((int) (random() % 200));
        if (uniform (0.0, 1.0) < 0.01)
        {
            PatternBytes pattern;
            for (size_t step = 0; step < 16; ++step)
            {
                pattern.stepFlags[step] = (uint8_t) (random() % 8);
                // The remainder is 0 to 48, giving -24 to 24. It is cast to int before the
                // subtraction, which would wrap round in unsigned arithmetic.
                pattern.stepSemis[step] = (int8_t) ((int) (random() % 49) - 24);
            }
            processor.acidPattern.store (pattern);
        }
    }

    void render (int numSamples, OutputCheck& output, int segment, double sampleRate, int block)
    {
        // The last argument keeps the existing allocation, which is large enough for maxBlock. Old
        // samples are not cleared here, so the processor is handed a used buffer.
        buffer.setSize (2, numSamples, false, false, true);
        processor.processBlock (buffer, midi);
        output.check (buffer, numSamples,
                      "segment " + juce::String (segment) + " at " + juce::String (sampleRate, 0) +
                          " Hz, block " + juce::String (block) + " of " + juce::String (numSamples));
        // Moved on only after processBlock, so the play head reports the first sample of the block
        // being rendered. It advances even when playing is false.
        playHead.samplePosition += numSamples;
    }

    std::mt19937 random;
    MorvelOneAudioProcessor processor;
    TempoPlayHead playHead;
    juce::AudioBuffer<float> buffer{2, maxBlock};
    juce::MidiBuffer midi;
};
} // namespace

TEST (Soak, RandomPlayingStaysFiniteBelowFullScaleAndAllNotesOffFreesEveryVoice)
{
    juce::ScopedJuceInitialiser_GUI framework; // the processor starts timers, as in any host
    const double audioSeconds = environmentNumber ("MORVEL_SOAK_AUDIO_SECONDS", 600.0);
    const auto seed = (unsigned) environmentNumber ("MORVEL_SOAK_SEED", 1.0);
    const auto bankFolder = uniqueScratchFolder ("morvel-soak-bank-");

    OutputCheck output;
    int stuckVoices = 0, segments = 0;
    double played = 0.0;
    {
        // The inner scope destroys the processor before its bank folder is deleted.
        Soak soak (seed, bankFolder);
        // A separate generator keeps the sequence of rates and lengths independent of how many
        // draws the playing uses up.
        std::mt19937 rates (seed * 7919u + 1u);
        // The two ends of the range first, then any rate between them.
        for (; played < audioSeconds; ++segments)
        {
            const double rate =
                segments == 0 ? 22050.0
                : segments == 1
                    ? 192000.0
                    : std::floor (std::uniform_real_distribution<double> (22050.0, 192000.0) (rates));
            const double length = std::min (audioSeconds - played, 10.0 + (double) (rates() % 30));
            // Cutting a segment to whole samples can leave it a hair short, with a tiny remainder
            // still to play. Without the 0.5 s minimum that remainder could round to zero samples,
            // played would stop growing and the loop would never end.
            played += soak.playSegment (segments, rate, std::max (length, 0.5), output, stuckVoices);
        }
    }
    bankFolder.deleteRecursively();

    std::cout << "soak: " << played << " s of audio in " << segments << " segments, seed " << seed << "\n";
    EXPECT_GE (played, audioSeconds);
    EXPECT_EQ (output.badSamples, 0) << "first: " << output.firstBad;
    EXPECT_EQ (stuckVoices, 0);
}
