// The optimised voice path must give exactly the reference's output: every bit of every sample.

#include "engine/SynthEngine.h"
#include "params/EngineParamsFromTable.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "tests/support/EngineFieldChecks.h"
#include "tests/support/UniqueScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace morvel;

namespace
{
// Plays the same timed MIDI notes through SynthEngine once with the reference voices and once with
// each lane variant, then compares the output bit by bit. A case starts from the default
// parameters, changes some of them and goes to expectLanesMatchReference, which repeats the
// comparison at the four settings. Each render builds its own engine, pattern and transport, so no
// state passes from one run to the next. The float lanes are compared in a test of their own, and
// the last test takes parameters and patterns from the processor's factory programs.
struct RenderSetting
{
    double sampleRate;
    // Frames per channel; used both to prepare the engine and as the length of each rendered
    // block.
    int blockSize;
};

// Odd block sizes put events and block ends at every position of a sub-block.
const RenderSetting settings[] = {{44100.0, 256}, {48000.0, 32}, {96000.0, 77}, {22050.0, 5}};

// Chooses the voice code in render: the baseline runs with Sse2, the widest with Avx2 and the
// float lanes with Float.
enum class VoicePath
{
    Reference,
    LanesBaseline,
    LanesWidest,
    LanesFloat ///< the lanes on plain float, as the portable build runs them
};

struct TimedMessage
{
    // Counted from the start of the render and truncated to a whole sample there, so one list
    // serves every sample rate.
    double seconds;
    juce::MidiMessage message;
};

/** Chords held, overlapped past eight voices (stealing), bent, modulated, pedalled, released and
    re-struck; the releases end inside the render so voices also finish and free their lanes. */
std::vector<TimedMessage> playingJob()
{
    using juce::MidiMessage;
    // Entries must be added in time order, because render walks the list with a single index and
    // this list isn't sorted afterwards.
    std::vector<TimedMessage> job;
    const auto on = [&] (double t, int note, int velocity) {
        job.push_back ({t, MidiMessage::noteOn (1, note, (juce::uint8) velocity)});
    };
    const auto off = [&] (double t, int note) { job.push_back ({t, MidiMessage::noteOff (1, note)}); };
    const auto cc = [&] (double t, int number, int value) {
        job.push_back ({t, MidiMessage::controllerEvent (1, number, value)});
    };

    for (int note : {48, 52, 55, 59})
        on (0.0, note, 100);
    // These four bring the held notes to eight, so note 74 at 0.09 s is the ninth and finds no
    // free voice.
    for (int note : {60, 64, 67, 71})
        on (0.031, note, 57);
    job.push_back ({0.06, MidiMessage::pitchWheel (1, 12000)});
    cc (0.07, 1, 100);
    on (0.09, 74, 127);
    // The pedal goes down before the nine note-offs at 0.12 and 0.15 s, so those notes are held on
    // until it lifts at 0.17 s.
    cc (0.11, 64, 127);
    for (int note : {48, 52, 55})
        off (0.12, note);
    for (int note : {59, 60, 64, 67, 71, 74})
        off (0.15, note);
    cc (0.17, 64, 0);
    job.push_back ({0.18, MidiMessage::pitchWheel (1, 2000)});
    for (int note : {36, 43, 50, 84, 96})
        on (0.2, note, 90);
    // Strikes note 43 a second time at the same instant as the chord, with no note-off in between.
    on (0.2, 43, 30);
    for (int note : {36, 43, 50})
        off (0.27, note);
    for (int note : {84, 96})
        off (0.29, note);
    // All notes off, sent when each key has already been released; the single note after it checks
    // that playing goes on normally.
    cc (0.3, 123, 0);
    on (0.33, 62, 110);
    off (0.36, 62);
    return job;
}

/** Notes started one after another a few milliseconds apart (one to eight voices, then stealing), held
    briefly and ended one after another while the others still sound, so that within one sub-block the
    voices sit in different envelope stages and start, finish and free their lanes at different samples. */
std::vector<TimedMessage> staggeredJob()
{
    using juce::MidiMessage;
    std::vector<TimedMessage> job;
    const int notes[] = {40, 47, 52, 56, 59, 64, 68, 71, 76, 83};
    for (int i = 0; i < 10; ++i)
    {
        // Ten starts 3.7 ms apart end at 33.3 ms, well before the first release at 90 ms, so the
        // ninth and tenth notes arrive with eight still held. At 44.1 kHz the gap is about 163
        // samples, less than one block of 256.
        const double start = 0.0037 * i;
        job.push_back ({start, MidiMessage::noteOn (1, notes[i], (juce::uint8) (40 + 9 * i))});
        job.push_back ({0.09 + 0.0171 * i, MidiMessage::noteOff (1, notes[i])});
    }
    job.push_back ({0.3, MidiMessage::noteOn (1, 50, (juce::uint8) 90)});
    // Starts 1.3 ms after the note before it, about 57 samples at 44.1 kHz, so both can begin
    // inside one block.
    job.push_back ({0.3013, MidiMessage::noteOn (1, 57, (juce::uint8) 90)});
    job.push_back ({0.34, MidiMessage::noteOff (1, 50)});
    job.push_back ({0.35, MidiMessage::noteOff (1, 57)});
    // The loop adds each note's end right after its start, which leaves the list out of order.
    // Render stops at the first message beyond the current block, so an unsorted list would hold
    // back the messages behind it.
    std::stable_sort (job.begin(), job.end(),
                      [] (const TimedMessage& a, const TimedMessage& b) { return a.seconds < b.seconds; });
    return job;
}

// Chooses which of the two note lists render plays.
enum class Job
{
    Playing,
    Staggered
};

/** Changes the parameters before a block (its index given), as host automation would. */
using Automation = std::function<void (EngineParams&, int block)>;

/** The job rendered with one voice path: both output channels of every block, one after the other. */
std::vector<float> render (VoicePath path, const EngineParams& params, const PatternBytes& patternBytes,
                           const RenderSetting& setting, Job which, const Automation& automation = {},
                           double seconds = 0.45)
{
    // Flushes denormals to zero for the whole render, so each voice path computes under the same
    // floating-point mode.
    juce::ScopedNoDenormals noDenormals;
    SynthEngine engine;
    engine.setUseReferenceVoices (path == VoicePath::Reference);
    // The reference path also ends up with Avx2 here, as the last branch takes whatever is left;
    // the call above is what selects the reference voices.
    engine.setLaneIsa (path == VoicePath::LanesFloat      ? LaneIsa::Float
                       : path == VoicePath::LanesBaseline ? LaneIsa::Sse2
                                                          : LaneIsa::Avx2);
    engine.prepare (setting.sampleRate, setting.blockSize);

    AcidPattern pattern;
    pattern.store (patternBytes);
    HostTransport transport;
    // A playing host with tempo and position, so that host-locked features have something to
    // follow.
    transport.hasTempo = transport.hasPosition = transport.isPlaying = true;
    transport.bpm = 131.0;

    const auto job = which == Job::Playing ? playingJob() : staggeredJob();
    size_t nextMessage = 0;
    juce::AudioBuffer<float> buffer (2, setting.blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out;
    // A copy that lives across blocks: whatever the automation changes stays changed until it is
    // set again.
    EngineParams blockParams = params;
    int block = 0;
    const auto total = (int64_t) (seconds * setting.sampleRate);
    // Renders whole blocks, so the output may run past the requested time. At 44.1 kHz, 0.45 s is
    // 19845 frames, which takes 78 blocks of 256, or 19968 frames.
    for (int64_t start = 0; start < total; start += setting.blockSize)
    {
        midi.clear();
        // Takes the messages whose sample lies before the end of this block. The index never goes
        // back, so each message is sent once.
        while (nextMessage < job.size() &&
               (int64_t) (job[nextMessage].seconds * setting.sampleRate) < start + setting.blockSize)
        {
            const auto at = (int64_t) (job[nextMessage].seconds * setting.sampleRate);
            // Turns the absolute sample into an offset in the block. At 44.1 kHz, 0.031 s is
            // sample 1367; the block starting at 1280 gets it at offset 87.
            midi.addEvent (job[nextMessage].message, (int) std::max<int64_t> (0, at - start));
            ++nextMessage;
        }
        buffer.clear();
        if (automation)
            automation (blockParams, block++);
        engine.render (buffer, midi, blockParams, transport, pattern);
        // Moves the position on by one block in quarter notes: 256 frames at 44.1 kHz and 131 bpm
        // are about 0.0127.
        transport.ppqPosition += (double) setting.blockSize / setting.sampleRate * transport.bpm / 60.0;
        // Stores a block of the left channel, then the same block of the right. To place a
        // reported index, divide by twice the block size: with blocks of 256, value 800 is block
        // 1, right channel, frame 32.
        for (int channel = 0; channel < 2; ++channel)
            out.insert (out.end(), buffer.getReadPointer (channel),
                        buffer.getReadPointer (channel) + setting.blockSize);
    }
    return out;
}

/** Empty when both renders are bit-identical, else where and how they first differ. */
std::string firstDifference (const std::vector<float>& expected, const std::vector<float>& actual)
{
    if (expected.size() != actual.size())
        return "lengths differ";
    // Compares bytes rather than numbers: 0.0 and -0.0 count as different, while two NaNs with the
    // same bits count as equal.
    if (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)) == 0)
        return {};
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp (&expected[i], &actual[i], sizeof (float)) != 0)
        {
            std::ostringstream text;
            // Nine significant digits are enough to tell any two different finite floats apart in
            // the message.
            text.precision (9);
            text << "value " << i << ": " << expected[i] << " vs " << actual[i];
            return text.str();
        }
    return {};
}

/** Renders with the reference and with both lane widths, at every setting; all must match exactly. */
void expectLanesMatchReference (const std::string& name, const EngineParams& params,
                                const PatternBytes& pattern = {}, Job job = Job::Playing,
                                const Automation& automation = {})
{
    for (const auto& setting : settings)
    {
        // Rendered once per setting and shared by both lane comparisons below.
        const auto reference = render (VoicePath::Reference, params, pattern, setting, job, automation);
        bool sounded = false;
        // One non-zero sample is enough. Without this check, two silent renders would match and
        // the case would pass without testing a voice.
        for (float v : reference)
            sounded = sounded || v != 0.0f;
        EXPECT_TRUE (sounded) << name << " renders silence, which would prove nothing";
        for (auto path : {VoicePath::LanesBaseline, VoicePath::LanesWidest})
        {
            const auto lanes = render (path, params, pattern, setting, job, automation);
            EXPECT_EQ (firstDifference (reference, lanes), "")
                << name << " at " << setting.sampleRate << " Hz, blocks of " << setting.blockSize
                << (path == VoicePath::LanesBaseline ? ", 4-wide lanes" : ", widest lanes");
        }
    }
}

/** A pattern with every flag and a spread of offsets, so the sequencer accents, slides and transposes. */
PatternBytes busyPattern()
{
    PatternBytes bytes;
    for (int step = 0; step < 16; ++step)
    {
        // Steps 4, 9 and 14 have no gate. Step 9 still carries accent and slide, so flags on a
        // gateless step are covered too.
        const int gate = step % 5 == 4 ? 0 : 1;
        const int accent = step % 3 == 0 ? 2 : 0;
        const int slide = step % 4 == 1 ? 4 : 0;
        bytes.stepFlags[(size_t) step] = (uint8_t) (gate | accent | slide);
        // Gives offsets from -12 to 12 with no value repeated in the 16 steps: step 0 gives -12,
        // step 1 gives -5 and step 4 gives -9.
        bytes.stepSemis[(size_t) step] = (int8_t) ((step * 7) % 25 - 12);
    }
    return bytes;
}

struct FeatureCase
{
    const char* name;
    // Edits a fresh set of default parameters, so a case names only what differs from the default
    // patch.
    std::function<void (EngineParams&)> change;
    bool busyPatternOn = false;
};

// Starts from the defaults on each call, so no change leaks from one case into the next.
EngineParams withChange (const FeatureCase& featureCase)
{
    EngineParams params = defaultEngineParams();
    featureCase.change (params);
    return params;
}
} // namespace

TEST (LanesMatchReference, EveryVoiceFeatureAndEffect)
{
    const FeatureCase cases[] = {
        {"default patch", [] (EngineParams&) {}},
        {"full unison", [] (EngineParams& p) { p.uni_detune = 1.0f; }},
        {"slight unison, band-pass, square and triangle",
         [] (EngineParams& p)
         {
             p.uni_detune = 0.3f;
             p.filter_mode = 2;
             p.osc1_wave = 1;
             p.osc2_wave = 2;
             p.pulse_width = 0.2f;
         }},
        {"every oscillator, sine waves, sub and noise",
         [] (EngineParams& p)
         {
             p.osc1_wave = 3;
             p.osc2_wave = 1;
             p.osc3_wave = 3;
             p.osc3_level = 0.7f;
             p.sub_level = 0.6f;
             p.noise_level = 0.4f;
             p.osc1_oct = 2.0f;
         }},
        {"high-pass at full resonance and drive, key tracking, accent-free extremes",
         [] (EngineParams& p)
         {
             p.filter_mode = 3;
             p.resonance = 1.0f;
             p.filter_drive = 1.0f;
             p.key_track = 1.0f;
             p.env_amt = -1.0f;
             p.osc1_level = p.osc2_level = p.osc3_level = p.sub_level = p.noise_level = 1.0f;
         }},
        {"low-pass 12 with both LFOs on cutoff and resonance",
         [] (EngineParams& p)
         {
             p.filter_mode = 1;
             p.lfo1_dest = 0;
             p.lfo1_shape = 4;
             p.lfo1_rate = 23.0f;
             p.lfo1_depth = 1.0f;
             p.lfo2_dest = 3;
             p.lfo2_shape = 0;
             p.lfo2_rate = 7.0f;
             p.lfo2_depth = 1.0f;
         }},
        {"LFOs on pitch and amplitude, velocity sensitive",
         [] (EngineParams& p)
         {
             p.lfo1_dest = 1;
             p.lfo1_shape = 1;
             p.lfo1_rate = 9.0f;
             p.lfo1_depth = 0.8f;
             p.lfo2_dest = 2;
             p.lfo2_shape = 3;
             p.lfo2_rate = 13.0f;
             p.lfo2_depth = 0.9f;
             p.vel_sens = 1.0f;
         }},
        {"mono legato with glide",
         [] (EngineParams& p)
         {
             p.mono = true;
             p.glide = 0.4f;
             p.uni_detune = 0.6f;
         }},
        {"arpeggiator playing the pattern, host-locked, with unison",
         [] (EngineParams& p)
         {
             // The true that closes this case sets busyPatternOn, which makes it the one case in
             // the list that plays busyPattern.
             p.arp_on = true;
             p.arp_pattern = true;
             p.arp_sync = true;
             p.arp_rate = 3;
             p.arp_mode = 2;
             p.arp_oct = 2;
             p.uni_detune = 0.8f;
             p.env_amt = 0.9f;
         },
         true},
        {"every effect, unison and all oscillators",
         [] (EngineParams& p)
         {
             p.uni_detune = 1.0f;
             p.osc3_level = 0.6f;
             p.sub_level = 0.5f;
             p.noise_level = 0.2f;
             p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = true;
             p.fx_dly_sync = 2;
         }},
        {"fast envelopes and short releases",
         [] (EngineParams& p)
         {
             p.a_attack = p.f_attack = 0.0f;
             p.a_decay = p.f_decay = 0.002f;
             // With no sustain level, notes fade out while their keys are still held, not just
             // after release.
             p.a_sustain = 0.0f;
             p.a_release = p.f_release = 0.001f;
         }},
    };
    // Each case costs twelve renders: the reference and two lane paths at four settings.
    for (const auto& featureCase : cases)
        expectLanesMatchReference (featureCase.name, withChange (featureCase),
                                   featureCase.busyPatternOn ? busyPattern() : PatternBytes{});
}

TEST (LanesMatchReference, VoicesInDifferentStagesStartingAndEndingMidBlock)
{
    // The amplitude and filter envelopes get different times, so the two envelopes of one voice
    // also change stage at different moments.
    const auto shortEnvelopes = [] (EngineParams& p)
    {
        p.a_attack = 0.004f;
        p.a_decay = 0.02f;
        p.a_sustain = 0.55f;
        p.a_release = 0.012f;
        p.f_attack = 0.009f;
        p.f_decay = 0.03f;
        p.f_sustain = 0.3f;
        p.f_release = 0.02f;
        p.env_amt = 0.7f;
    };
    // Several cases call shortEnvelopes through a reference capture, so the list must not outlive
    // this test body.
    const FeatureCase cases[] = {
        {"short envelopes", shortEnvelopes},
        {"short envelopes, full unison, square waves",
         [&] (EngineParams& p)
         {
             shortEnvelopes (p);
             p.uni_detune = 1.0f;
             p.osc1_wave = p.osc2_wave = 1;
             p.pulse_width = 0.07f;
         }},
        {"short envelopes, sines, triangle, sub and noise",
         [&] (EngineParams& p)
         {
             shortEnvelopes (p);
             p.osc1_wave = 3;
             p.osc2_wave = 2;
             p.osc3_wave = 0;
             p.osc3_level = 0.5f;
             p.osc3_semi = 19.0f;
             p.sub_level = 0.8f;
             p.noise_level = 0.3f;
         }},
        {"mono with glide and slight unison",
         [&] (EngineParams& p)
         {
             shortEnvelopes (p);
             p.mono = true;
             p.glide = 0.3f;
             p.uni_detune = 0.2f;
         }},
        {"default patch", [] (EngineParams&) {}},
    };
    for (const auto& featureCase : cases)
        expectLanesMatchReference (featureCase.name + std::string (", staggered notes"),
                                   withChange (featureCase), {}, Job::Staggered);
}

// Crosses the oscillator shapes, unison and filter modes with both note lists, because one
// sounding voice fills the lanes with its own successive samples instead of with other voices.
TEST (LanesMatchReference, LoneVoiceWithEveryOscillatorShape)
{
    // A mono patch sounds one voice (the others only release): its samples run side by side in the lanes.
    const auto mono = [] (EngineParams& p)
    {
        p.mono = true;
        p.glide = 0.2f;
    };
    const FeatureCase cases[] = {
        {"mono, default patch", mono},
        {"mono, square and sine, osc 3 triangle, sub and noise",
         [&] (EngineParams& p)
         {
             mono (p);
             p.osc1_wave = 1;
             p.pulse_width = 0.08f;
             p.osc2_wave = 3;
             p.osc3_wave = 2;
             p.osc3_level = 0.7f;
             p.osc3_semi = 7.0f;
             p.sub_level = 0.9f;
             p.noise_level = 0.4f;
         }},
        {"mono, full unison, every oscillator, high-pass",
         [&] (EngineParams& p)
         {
             mono (p);
             p.uni_detune = 1.0f;
             p.osc1_wave = 2;
             p.osc2_wave = 1;
             p.osc3_level = 0.5f;
             p.sub_level = 0.5f;
             p.noise_level = 0.3f;
             p.filter_mode = 3;
             p.resonance = 0.95f;
         }},
        {"mono, quick envelopes held at their sustain",
         [&] (EngineParams& p)
         {
             mono (p);
             p.a_attack = p.f_attack = 0.001f;
             p.a_decay = p.f_decay = 0.01f;
             p.sub_level = 0.6f;
         }},
        {"mono, slight unison, sines an octave up, band-pass",
         [&] (EngineParams& p)
         {
             mono (p);
             p.uni_detune = 0.05f;
             p.osc1_wave = p.osc2_wave = p.osc3_wave = 3;
             p.osc1_oct = 1.0f;
             p.osc3_level = 0.3f;
             p.filter_mode = 2;
         }},
    };
    for (const auto& featureCase : cases)
        for (const Job job : {Job::Playing, Job::Staggered})
            expectLanesMatchReference (featureCase.name, withChange (featureCase), {}, job);
}

TEST (LanesMatchReference, FilterParametersAutomatedWhileNotesHold)
{
    // Held notes at a settled cutoff repeat their filter set-up; every filter input that changes between
    // blocks must still reach them.
    const Automation automation = [] (EngineParams& p, int block)
    {
        // Holds each phase for three blocks and repeats after eighteen; block 4 is in phase 1.
        // With 256 frames at 44.1 kHz a phase lasts about 17 ms, with 5 frames at 22.05 kHz only
        // 15 samples.
        const int phase = (block / 3) % 6;
        // Each field is written in every block, with its resting value outside its own phase. The
        // parameters persist between blocks, so a value set only in its phase would stay on.
        p.filter_drive = phase == 1 ? 0.7f : 0.0f;
        p.key_track = phase == 2 ? 0.8f : 0.0f;
        p.env_amt = phase == 3 ? -0.4f : 0.5f;
        p.cutoff = phase == 4 ? 900.0f : 2500.0f;
        p.resonance = phase == 5 ? 0.9f : 0.3f;
        // Held envelopes follow a moving sustain.
        p.f_sustain = phase == 0 ? 0.6f : 0.2f;
        p.a_sustain = phase == 3 ? 0.5f : 0.8f;
    };
    for (const bool mono : {false, true})
        for (const bool unison : {false, true})
        {
            EngineParams params = defaultEngineParams();
            // Short attacks and decays bring the held notes to their sustain early, so the later
            // changes meet settled envelopes.
            params.f_attack = params.a_attack = 0.001f;
            params.f_decay = params.a_decay = 0.005f;
            params.uni_detune = unison ? 0.7f : 0.0f;
            params.mono = mono;
            expectLanesMatchReference (
                std::string (unison ? "automated filter, unison" : "automated filter") +
                    (mono ? ", mono" : ""),
                params, {}, Job::Playing, automation);
        }
}

TEST (LanesMatchReference, FloatLanesOfThePortableBuild)
{
    const FeatureCase cases[] = {
        {"default patch", [] (EngineParams&) {}},
        {"full unison, every oscillator, sub, noise, high-pass",
         [] (EngineParams& p)
         {
             p.uni_detune = 1.0f;
             p.osc1_wave = 1;
             p.osc2_wave = 3;
             p.osc3_level = 0.6f;
             p.sub_level = 0.5f;
             p.noise_level = 0.3f;
             p.filter_mode = 3;
         }},
    };
    for (const auto& featureCase : cases)
        for (const Job job : {Job::Playing, Job::Staggered})
            for (const auto& setting : settings)
            {
                const auto params = withChange (featureCase);
                // Calls render directly, since expectLanesMatchReference covers only the baseline
                // and widest lanes.
                EXPECT_EQ (firstDifference (render (VoicePath::Reference, params, {}, setting, job),
                                            render (VoicePath::LanesFloat, params, {}, setting, job)),
                           "")
                    << featureCase.name << " at " << setting.sampleRate << " Hz, blocks of "
                    << setting.blockSize;
            }
}

TEST (LanesMatchReference, EveryFactoryProgram)
{
    // Declared first so that it outlives the processor, which needs the framework running until it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    const auto bankFolder = uniqueScratchFolder ("morvel-lanes-test");
    ASSERT_TRUE (bankFolder.createDirectory());
    {
        // Lives in an inner scope so that it is gone before its bank folder is deleted.
        MorvelOneAudioProcessor processor (bankFolder);
        for (int program = 0; program < PresetManager::numFactoryPresets; ++program)
        {
            // Must come before the parameters and the pattern are read, as both are taken from the
            // processor's current state.
            processor.setCurrentProgram (program);
            EngineParams params;
            // The lookup gives a null pointer for an unknown id and the result is read at once, so
            // each id asked for must exist in the processor.
            fillEngineParams (params, [&] (const char* id)
                              { return processor.parameters.getRawParameterValue (id)->load(); });
            expectLanesMatchReference ("program " + std::to_string (program) + " " +
                                           processor.getProgramName (program).toStdString(),
                                       params, processor.acidPattern.load());
        }
    }
    // Reached even when a program mismatches, because the comparisons use non-fatal checks.
    bankFolder.deleteRecursively();
}
