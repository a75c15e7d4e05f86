/*
 * Checks how the engine splits a block into sub-blocks, turns MIDI messages into note events, and
 * starts, steals and releases voices in poly and mono mode. Apart from the sub-block and note
 * frequency checks, the tests queue messages in an EngineHarness, render with block(), then read
 * the voices or the events of that block. block() empties the queue afterwards, so a message
 * reaches just the block rendered next. Changes to h.params also take effect with the next block()
 * call.
 */
#include "EngineTestHarness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;

TEST (SubBlocks, SplitAtEventOffsetsAndNeverLongerThan16)
{
    struct Case
    {
        int n, eventOffset;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {32, 5, {5, 16, 11}}, {32, -1, {16, 16}}, {7, -1, {7}},
        {20, 16, {16, 4}},    {3, 0, {3}}, // an event at the current position has already been dispatched
    };
    for (const auto& c : cases)
    {
        std::vector<int> lengths;
        // Walks the block as a render loop would, each length moving pos on. With n = 32 and an
        // event at 5 this gives 5 samples up to the event, then 16, the limit, then the remaining
        // 11. An event that is not beyond pos is passed as -1, which stands for none ahead.
        for (int pos = 0; pos < c.n;)
        {
            const int next = c.eventOffset > pos ? c.eventOffset : -1;
            lengths.push_back (subBlockLength (pos, c.n, next));
            pos += lengths.back();
        }
        EXPECT_EQ (lengths, c.expected) << "n=" << c.n << " event at " << c.eventOffset;
    }
}

TEST (EngineFrame, NoteStartsAtItsOwnSample)
{
    EngineHarness h;
    h.noteOn (60, 127, 5);
    h.block (32);

    const int v = h.voicePlaying (60);
    ASSERT_GE (v, 0);
    // The attack ran for exactly the 27 samples from offset 5 to the block end.
    EnvStage stage = EnvStage::Attack;
    float level = 0.0f;
    // Must equal the harness's default rate, because the envelope coefficients depend on it.
    const float sr = 44100.0f;
    for (int i = 0; i < 27; ++i)
        stepEnvelope (stage, level, h.params.a_sustain, envelopeCoeff (h.params.a_attack, sr),
                      envelopeCoeff (h.params.a_decay, sr), envelopeCoeff (h.params.a_release, sr));
    // Compared exactly, since the loop above takes the same steps as the engine: a start one
    // sample early or late would show as another level.
    EXPECT_EQ (h.voice (v).ampLevel, level);
    EXPECT_FLOAT_EQ (h.voice (v).velocity, 1.0f);
}

TEST (EngineFrame, MidiTranslation)
{
    struct Case
    {
        juce::MidiMessage message;
        NoteEventKind kind;
        int number;
        float value;
    };
    // Wheel positions are taken relative to the centre 8192 and divided by it, so 0 gives -1 and
    // 16383 stays just short of 1. Velocities and controller values are divided by 127. A note-on
    // with velocity 0 counts as a note-off, and note-offs and all-notes-off carry the value 1.
    const Case cases[] = {
        {juce::MidiMessage::noteOn (3, 64, (juce::uint8) 127), NoteEventKind::NoteOn, 64, 1.0f},
        {juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0), NoteEventKind::NoteOff, 64, 1.0f},
        {juce::MidiMessage::noteOff (1, 64), NoteEventKind::NoteOff, 64, 1.0f},
        {juce::MidiMessage::pitchWheel (1, 0), NoteEventKind::PitchBend, 0, -1.0f},
        {juce::MidiMessage::pitchWheel (1, 8192), NoteEventKind::PitchBend, 0, 0.0f},
        {juce::MidiMessage::pitchWheel (1, 16383), NoteEventKind::PitchBend, 0, 8191.0f / 8192.0f},
        {juce::MidiMessage::controllerEvent (1, 123, 0), NoteEventKind::AllNotesOff, 0, 1.0f},
        {juce::MidiMessage::controllerEvent (1, 120, 0), NoteEventKind::AllNotesOff, 0, 1.0f},
        {juce::MidiMessage::controllerEvent (1, 1, 127), NoteEventKind::Controller, 1, 1.0f},
        {juce::MidiMessage::controllerEvent (1, 64, 64), NoteEventKind::Controller, 64, 64.0f / 127.0f},
    };
    for (const auto& c : cases)
    {
        // A fresh engine for each message, so that no held note or pedal carries over from the row
        // before.
        EngineHarness h;
        h.midi.addEvent (c.message, 3);
        h.block (16);
        const auto& events = h.engine.lastBlockEvents();
        ASSERT_EQ (events.size(), 1u) << c.message.getDescription();
        EXPECT_EQ (events[0].kind, c.kind) << c.message.getDescription();
        EXPECT_EQ (events[0].number, c.number) << c.message.getDescription();
        EXPECT_EQ (events[0].value, c.value) << c.message.getDescription();
        EXPECT_EQ (events[0].sampleOffset, 3);
        EXPECT_FALSE (events[0].accent || events[0].slide || events[0].generated);
    }

    // These message kinds produce no event at all. They share one block, so an event from any of
    // them fails the check.
    EngineHarness ignored;
    ignored.midi.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    ignored.midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 40), 0);
    ignored.midi.addEvent (juce::MidiMessage::channelPressureChange (1, 40), 0);
    ignored.block (16);
    EXPECT_TRUE (ignored.engine.lastBlockEvents().empty());
}

TEST (EngineFrame, EventsAtOrPastTheBlockEndApplyAtTheLastSample)
{
    EngineHarness h;
    // Offset 40 lies beyond the 32 samples and is limited to 31. MidiBuffer sorts by position, so
    // 62 at 31 precedes 60 at 40 although it is queued later, and that order has to survive when
    // both end up at 31.
    h.noteOn (60, 100, 40);
    h.noteOn (62, 100, 31);
    h.block (32);
    const auto& events = h.engine.lastBlockEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].sampleOffset, 31);
    EXPECT_EQ (events[1].sampleOffset, 31);
    // Stable order: the message that came first in the buffer stays first.
    EXPECT_EQ (events[0].number, 62);
    EXPECT_EQ (events[1].number, 60);
    EXPECT_GE (h.voicePlaying (60), 0);
}

TEST (EngineFrame, ZeroSampleBlockAppliesNothing)
{
    EngineHarness h;
    h.noteOn (60);
    h.block (0);
    EXPECT_EQ (h.engine.activeVoiceCount(), 0);
    // The harness has emptied its queue by now, so a voice here could come only from a note the
    // engine had kept itself.
    h.block (16);
    EXPECT_EQ (h.engine.activeVoiceCount(), 0) << "the note of an empty block is dropped, not carried over";
}

TEST (VoiceAllocation, NinthNoteStealsTheQuietestReleasingVoice)
{
    // The eight notes 60 to 67 fill voices 0 to 7 in order, so voice 1 plays 61 and voice 5 plays
    // 65.
    EngineHarness h;
    for (int i = 0; i < 8; ++i)
        h.noteOn (60 + i);
    h.block (64);
    for (int b = 0; b < 40; ++b)
        h.block (64); // every voice in sustain

    h.noteOff (61); // voice 1 releases first and is quieter by the time the ninth note comes
    h.block (64);
    h.block (64);
    h.noteOff (65);
    h.block (64);
    // Voice 1 has been releasing for three blocks (192 samples) and voice 5 for one (64). The
    // steal below only means something if their levels really differ.
    ASSERT_LT (h.voice (1).ampLevel, h.voice (5).ampLevel);

    h.params.a_attack = 1.0f; // long enough to still be attacking after the next block
    h.noteOn (80);
    h.block (16);
    EXPECT_EQ (h.voicePlaying (80), 1);
    EXPECT_EQ (h.voice (1).ampStage, EnvStage::Attack);
    EXPECT_GT (h.voice (1).ampLevel, 0.0f) << "a stolen voice restarts its attack from its current level";
}

TEST (VoiceAllocation, WithEveryVoiceHeldTheOldestIsStolen)
{
    EngineHarness h;
    for (int i = 0; i < 8; ++i)
    {
        // Each note gets a block of its own, which gives the voices distinct ages: voice 0 is the
        // oldest, voice 7 the newest.
        h.noteOn (60 + i);
        h.block (16);
    }
    h.noteOn (90);
    h.block (16);
    EXPECT_EQ (h.voicePlaying (90), 0);
    // Voice 0 now holds the newest note, so the next oldest, voice 1, has to go.
    h.noteOn (91);
    h.block (16);
    EXPECT_EQ (h.voicePlaying (91), 1);
}

TEST (VoiceAllocation, SameKeyTwiceStartsTwoVoicesAndOneNoteOffReleasesBoth)
{
    EngineHarness h;
    h.noteOn (60);
    h.noteOn (60, 100, 4);
    h.block (32);
    EXPECT_EQ (h.engine.activeVoiceCount(), 2);
    // The note-off is matched by key, so it reaches both voices playing 60, not just the first one
    // found.
    h.noteOff (60);
    h.block (16);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (h.voice (i).keyDown);
        EXPECT_EQ (h.voice (i).ampStage, EnvStage::Release);
    }
}

TEST (VoiceAllocation, VoiceEndsWhenItsReleaseFinishes)
{
    EngineHarness h;
    // Short enough for the release to run out within the 1024 samples rendered after the key goes
    // up.
    h.params.a_release = 0.005f;
    h.noteOn (60);
    h.block (256);
    h.noteOff (60);
    h.block (512);
    h.block (512);
    EXPECT_EQ (h.engine.activeVoiceCount(), 0);
    EXPECT_EQ (h.voice (0).ampStage, EnvStage::Idle);
    EXPECT_EQ (h.voice (0).ampLevel, 0.0f);
}

TEST (SustainPedal, HoldsReleasedKeysFrom64AndLetsGoBelow)
{
    EngineHarness h;
    h.noteOn (60);
    h.noteOn (64);
    h.block (32);
    h.controller (64, 63);
    h.noteOff (60);
    h.block (32);
    EXPECT_EQ (h.voice (0).ampStage, EnvStage::Release) << "63 is pedal up";

    // Both messages sit at offset 0, where MidiBuffer keeps the order of adding. The pedal must be
    // queued first, or the key would be released before it is down.
    h.controller (64, 64);
    h.noteOff (64);
    h.block (32);
    EXPECT_TRUE (h.voice (1).sustained) << "64 is pedal down";
    EXPECT_NE (h.voice (1).ampStage, EnvStage::Release);

    h.noteOn (67);
    h.block (32);
    // Lifting the pedal releases voice 1, whose key went up earlier, but must leave 67 alone
    // because its key is still held.
    h.controller (64, 0);
    h.block (32);
    EXPECT_EQ (h.voice (1).ampStage, EnvStage::Release);
    EXPECT_TRUE (h.voice (h.voicePlaying (67)).keyDown) << "a key still down is not released by the pedal";
}

TEST (AllNotesOff, ControllersReleaseEveryVoiceWithItsReleaseTime)
{
    for (int controllerNumber : {120, 123})
    {
        EngineHarness h;
        // Mono mode keeps a stack of held keys, so two keys are put on it to show that the
        // controller clears them all.
        h.params.mono = true;
        h.noteOn (48);
        h.noteOn (52, 100, 1);
        h.block (64);
        h.controller (controllerNumber, 0);
        h.block (16);
        EXPECT_EQ (h.voice (0).ampStage, EnvStage::Release) << controllerNumber;
        EXPECT_TRUE (h.voice (0).active) << "released, not cut";
        // The mono stack is empty: the next note is not legato.
        h.params.a_attack = 1.0f;
        // If 48 or 52 were still on the stack, this note would continue the voice without a new
        // attack. The long attack time keeps the stage visible after 16 samples.
        h.noteOn (55);
        h.block (16);
        EXPECT_EQ (h.voice (0).ampStage, EnvStage::Attack);
    }
}

TEST (MonoMode, LegatoSequence)
{
    EngineHarness h;
    h.params.mono = true;
    h.params.glide = 0.5f;
    h.noteOn (48);
    h.block (64);
    // Together with the block above this is 1344 samples, enough to get past the attack. Only then
    // can a restarted attack be told from one that never ended.
    for (int b = 0; b < 20; ++b)
        h.block (64);
    ASSERT_EQ (h.voice (0).ampStage, EnvStage::Decay);

    h.noteOn (52);
    // Short compared with the glide time, so the frequency is caught between the two notes.
    h.block (16);
    EXPECT_EQ (h.voice (0).note, 52);
    EXPECT_NE (h.voice (0).ampStage, EnvStage::Attack) << "legato: no new attack";
    EXPECT_LT (h.voice (0).frequency, noteFrequency (52)) << "glides toward the new note";
    EXPECT_GT (h.voice (0).frequency, noteFrequency (48));
    EXPECT_EQ (h.engine.activeVoiceCount(), 1);

    // Key 48 is still held, so letting go of 52 returns the voice to it. The target changes at
    // once while the frequency itself may still be gliding.
    h.noteOff (52);
    h.block (16);
    EXPECT_EQ (h.voice (0).note, 48);
    EXPECT_EQ (h.voice (0).targetFrequency, noteFrequency (48));
    EXPECT_NE (h.voice (0).ampStage, EnvStage::Attack);

    h.noteOff (48);
    h.block (16);
    EXPECT_EQ (h.voice (0).ampStage, EnvStage::Release);
}

TEST (MonoMode, WithoutGlideTheVoiceJumps)
{
    EngineHarness h;
    h.params.mono = true;
    h.params.glide = 0.0f;
    h.noteOn (48);
    h.block (64);
    h.noteOn (60);
    h.block (16);
    // Exact equality after 16 samples rules out even a very short glide.
    EXPECT_EQ (h.voice (0).frequency, noteFrequency (60));
}

TEST (PolyMode, NotesNeverGlide)
{
    EngineHarness h;
    // The longest glide used here would be plainly visible after 16 samples if poly notes followed
    // it.
    h.params.glide = 1.0f;
    h.noteOn (48);
    h.block (16);
    h.noteOn (60);
    h.block (16);
    EXPECT_EQ (h.voice (h.voicePlaying (60)).frequency, noteFrequency (60));
}

TEST (EngineFrame, NoteFrequency)
{
    // Note 69 is the reference and must be exact. The others go through a power of two, 440 *
    // 2^((note - 69) / 12), and may differ by rounding: 81 is an octave up, 60 nine semitones
    // down.
    EXPECT_EQ (noteFrequency (69), 440.0f);
    EXPECT_FLOAT_EQ (noteFrequency (81), 880.0f);
    EXPECT_FLOAT_EQ (noteFrequency (60), 261.62557f);
}

TEST (EngineFrame, PrepareSilencesVoicesAndKeepsPhases)
{
    EngineHarness h;
    h.noteOn (60);
    h.block (64);
    // Copied before prepare(), because h.voice() refers to the engine's live voice.
    const float phase = h.voice (0).osc1Phase;
    h.engine.prepare (48000.0, 256);
    EXPECT_EQ (h.engine.activeVoiceCount(), 0);
    EXPECT_EQ (h.voice (0).osc1Phase, phase);
    EXPECT_EQ (h.engine.getSampleRate(), 48000.0);
}
