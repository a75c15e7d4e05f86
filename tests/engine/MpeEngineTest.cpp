// Per-note expression in the engine: the zones and their messages, the bend ranges, each voice's own
// pitch, level and cutoff, and the mode off (or on without expression) giving today's samples.

#include "EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Changes nothing but the switch, so the figures the tests rely on, such as a member range of 48
// semitones and a master range of 2, come from the default settings.
MpeSettings mpeOn()
{
    MpeSettings s;
    s.enabled = true;
    return s;
}

/** Channels here count from 1, as MIDI messages do. */
struct MpeHarness : EngineHarness
{
    // With on false the engine gets no settings call at all, so it runs as prepared and serves as
    // the comparison for the mode being off.
    explicit MpeHarness (bool on = true)
    {
        if (on)
            engine.setMpeSettings (mpeOn());
    }
    void noteOnAt (int channel, int note, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), offset);
    }
    void noteOffAt (int channel, int note, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::noteOff (channel, note), offset);
    }
    void bend (int channel, int value14, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, value14), offset);
    }
    void pressure (int channel, int value, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, value), offset);
    }
    void cc (int channel, int number, int value, int offset = 0)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), offset);
    }
    // Selects the parameter with CC 101 and 100, then sends its value by CC 6 and, when lsb is
    // given, CC 38. All four share offset 0 and rely on the MIDI buffer keeping the order of
    // events at equal positions: the value must come after the selection. Parameter 6 goes out as
    // 0 and 6.
    void rpn (int channel, int parameter, int msb, int lsb = -1)
    {
        cc (channel, 101, parameter >> 7);
        cc (channel, 100, parameter & 127);
        cc (channel, 6, msb);
        if (lsb >= 0)
            cc (channel, 38, lsb);
    }

    /** The frequency voice index plays now, from its first oscillator's phase over one-sample blocks. */
    double measuredHz (int index, int samples = 2000)
    {
        // Measuring renders audio: the engine moves on by samples, and any queued MIDI goes out
        // with the first one-sample block. Two runs to be compared must therefore be measured in
        // the same order and for the same lengths.
        double cycles = 0.0;
        for (int i = 0; i < samples; ++i)
        {
            const float before = voice (index).osc1Phase;
            block (1);
            const float after = voice (index).osc1Phase;
            // The phase wraps at 1, so a drop means that a cycle ended: 0.98 to 0.01 counts as
            // 0.03. This holds as long as the oscillator moves by less than one cycle per sample.
            cycles += after >= before ? after - before : after + 1.0 - before;
        }
        return cycles / samples * engine.getSampleRate();
    }
};

// Signed distance of hz from reference: twice the reference gives 1200, half gives -1200.
double cents (double hz, double reference)
{
    return 1200.0 * std::log2 (hz / reference);
}

/** Bend value of semitones on a channel whose range is range. */
int bendFor (double semitones, double range)
{
    // 8192 is the wheel's centre. 12 semitones of 48 give 8192 + 2048 = 10240, and -12 give 6144.
    // Upwards, semitones must stay below range, because the full range would give 16384, one past
    // the largest 14-bit value.
    return 8192 + (int) std::lround (semitones / range * 8192.0);
}
} // namespace

// Two engines play the same notes and differ in the mode and in one bend, so the second supplies
// the reference pitch for both voices.
TEST (MpeEngine, OneMemberChannelBentByTwelveLeavesTheOtherToATenthOfACent)
{
    MpeHarness on;
    MpeHarness off (false);
    for (auto* h : {&on, &off})
    {
        h->noteOnAt (2, 60);
        h->noteOnAt (3, 64);
        h->block (64);
    }
    on.bend (2, bendFor (12.0, 48.0));
    on.block (64);
    off.block (64);
    // Voices are found by the key that started them; the bend changes the pitch but not the stored
    // note, so 60 still finds the bent voice.
    const int bent = on.voicePlaying (60), plain = on.voicePlaying (64);
    ASSERT_GE (bent, 0);
    ASSERT_GE (plain, 0);

    // Both engines measure note 60 first and note 64 second. The two measurements of note 64 then
    // cover the same stretch of samples, which the exact comparison at the end depends on.
    const double bentHz = on.measuredHz (bent);
    const double plainHz = on.measuredHz (plain);
    const double unbentReference = off.measuredHz (off.voicePlaying (60));
    const double plainReference = off.measuredHz (off.voicePlaying (64));
    EXPECT_NEAR (cents (bentHz, unbentReference), 1200.0, 0.1);
    EXPECT_NEAR (cents (plainHz, plainReference), 0.0, 0.1);
    // Checks the absolute pitch too: 60 bent by 12 is note 72, about 523.25 Hz.
    EXPECT_NEAR (cents (bentHz, 440.0 * std::pow (2.0, (72 - 69) / 12.0)), 0.0, 0.1);
    // The unbent voice plays exactly what it plays without the mode.
    EXPECT_EQ (plainHz, plainReference);
}

TEST (MpeEngine, PressureAndTimbreMoveOnlyTheirOwnVoice)
{
    MpeHarness moved, still;
    for (auto* h : {&moved, &still})
    {
        h->noteOnAt (2, 60);
        h->noteOnAt (3, 67);
        h->block (64);
    }
    // The two controls go to different channels, so a value that leaked across would show up in
    // the other voice's gain or cutoff.
    moved.pressure (2, 127);
    moved.cc (3, 74, 127);
    for (int i = 0; i < 20; ++i)
    {
        moved.block (64);
        still.block (64);
    }
    const auto& pressed = moved.voice (moved.voicePlaying (60)).expression;
    const auto& bright = moved.voice (moved.voicePlaying (67)).expression;
    const MpeSettings defaults;
    // Pressure runs from 0 to 127, so 127 applies the full amounts from the settings, to the level
    // and to the cutoff.
    EXPECT_FLOAT_EQ (pressed.gain, 1.0f + defaults.pressureToAmplitude);
    EXPECT_FLOAT_EQ (pressed.cutoffOctaves, defaults.pressureToCutoff);
    EXPECT_FLOAT_EQ (bright.gain, 1.0f);
    // CC 74 is centred on 64, so its largest value lies 63 steps of 64 above the centre and falls
    // just short of the full amount.
    EXPECT_FLOAT_EQ (bright.cutoffOctaves, defaults.timbreToCutoff * 63.0f / 64.0f);

    // Each voice's sound differs only where its own channel moved: pressure on channel 2 leaves the
    // voice of channel 3 with the filter state of the run without it, and the other way round.
    MpeHarness pressureOnly, timbreOnly;
    for (auto* h : {&pressureOnly, &timbreOnly})
    {
        h->noteOnAt (2, 60);
        h->noteOnAt (3, 67);
        h->block (64);
    }
    pressureOnly.pressure (2, 127);
    timbreOnly.cc (3, 74, 127);
    // The baseline plays the same notes in equally long blocks and gets no controller, which makes
    // exact comparison of filter states possible.
    MpeHarness neither;
    neither.noteOnAt (2, 60);
    neither.noteOnAt (3, 67);
    neither.block (64);
    for (int i = 0; i < 20; ++i)
        for (auto* h : {&pressureOnly, &timbreOnly, &neither})
            h->block (64);
    // The filter's stored values depend on everything that passed through it, so equal states
    // after 20 blocks show that nothing along the way differed, not merely that the last block
    // agrees.
    const auto filterOf = [] (MpeHarness& h, int note)
    {
        const auto& f = h.voice (h.voicePlaying (note)).filterLeft;
        return std::vector<float>{f.y1, f.y2, f.y3, f.y4, f.lastInput};
    };
    EXPECT_EQ (filterOf (pressureOnly, 67), filterOf (neither, 67));
    EXPECT_NE (filterOf (pressureOnly, 60), filterOf (neither, 60));
    EXPECT_EQ (filterOf (timbreOnly, 60), filterOf (neither, 60));
    EXPECT_NE (filterOf (timbreOnly, 67), filterOf (neither, 67));
}

TEST (MpeEngine, TheMasterChannelsBendMovesEveryNoteOfItsZone)
{
    MpeHarness h;
    h.noteOnAt (2, 60);
    h.noteOnAt (5, 64);
    h.block (64);
    // Pitches are taken before the bend and used as references, so the test needs no second
    // engine.
    const double before60 = h.measuredHz (h.voicePlaying (60), 500);
    const double before64 = h.measuredHz (h.voicePlaying (64), 500);
    h.bend (1, 16383); // the master's range is 2 semitones: just under +2
    h.block (64);
    // 16383 lies 8191 steps above the centre, so the bend is 2 * 8191 / 8192 semitones, about
    // 199.98 cents.
    const double expected = 2.0 * 8191.0 / 8192.0 * 100.0;
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (60), 500), before60), expected, 0.1);
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (64), 500), before64), expected, 0.1);

    // A member's own bend adds to the master's.
    h.bend (2, bendFor (-12.0, 48.0));
    h.block (64);
    // The master's bend is still held, so the sum is about 199.98 - 1200 = -1000.02 cents.
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (60), 500), before60), expected - 1200.0, 0.1);
}

TEST (MpeEngine, ZoneLayoutFollowsTheConfigurationMessage)
{
    struct Case
    {
        const char* what;
        int lowerMembers, upperMembers; // configured in this order, -1 not sent
        int lowerAfter, upperAfter;
    };
    // Sixteen channels less two masters leave 14 members to share. An upper zone of 4 therefore
    // cuts the lower one from 15 to 10, while 7 and 7 fit together unchanged. A zone of 15 takes
    // the other master's channel as well, so the other zone goes.
    const Case cases[] = {
        {"the default", -1, -1, 15, 0},
        {"an upper zone of 4 shrinks the lower one", -1, 4, 10, 4},
        {"a lower zone of 15 removes the upper one", 15, -1, 15, 0},
        {"upper 15 after lower 3 removes the lower one", 3, 15, 0, 15},
        {"lower 7 then upper 7", 7, 7, 7, 7},
        {"a zone of 0 is off", 0, -1, 0, 0},
    };
    for (const auto& c : cases)
    {
        // A fresh layout for each case, so that a zone that is not configured starts from the
        // default of 15 lower members and no upper ones.
        MpeZoneLayout layout;
        if (c.lowerMembers >= 0)
            layout.configure (MpeZoneLayout::lowerMaster, c.lowerMembers);
        // Configured after the lower zone on purpose: the later message wins when the two do not
        // fit, as in the case of 3 and then 15.
        if (c.upperMembers >= 0)
            layout.configure (MpeZoneLayout::upperMaster, c.upperMembers);
        EXPECT_EQ (layout.lowerMembers, c.lowerAfter) << c.what;
        EXPECT_EQ (layout.upperMembers, c.upperAfter) << c.what;
        // Every channel belongs to at most one zone, each zone's members next to its master.
        for (int channel = 0; channel < 16; ++channel)
        {
            // Channels count from 0 here, unlike in the harness: the lower master is 0 and the
            // upper master is 15.
            const auto role = layout.roleOf (channel);
            const bool lower = channel <= c.lowerAfter && c.lowerAfter > 0;
            // With 4 upper members this covers channels 11 to 15, master included. The test for
            // more than 0 matters because an absent zone would otherwise still claim its master
            // channel.
            const bool upper = channel >= 15 - c.upperAfter && c.upperAfter > 0;
            EXPECT_EQ (role.zone, lower ? MpeZone::lower : (upper ? MpeZone::upper : MpeZone::none))
                << c.what << " channel " << channel;
            // The role depends on the zone as well as the channel: channel 15 is the upper zone's
            // master, but an ordinary member when the lower zone has all 15.
            EXPECT_EQ (role.master, (lower && channel == 0) || (upper && channel == 15)) << c.what;
        }
    }
    MpeZoneLayout layout;
    // A layout starts with 15 lower members, and a call for a channel that cannot be a master must
    // leave that as it is.
    layout.configure (5, 3); // not a master channel
    EXPECT_EQ (layout.lowerMembers, 15);
}

TEST (MpeEngine, ConfigurationMessagesReachTheEngineAtTheirSample)
{
    // Upper zone of 4 by RPN 6 on channel 16: channel 13 is its member, channel 16 its master; channel 2
    // stays a lower member (the lower zone keeps 10).
    MpeHarness h;
    // Queued ahead of the notes at the same offset, so the zones are already in place when the
    // notes start.
    h.rpn (16, 6, 4);
    h.noteOnAt (13, 60);
    h.noteOnAt (2, 64);
    h.block (64);
    const double before60 = h.measuredHz (h.voicePlaying (60), 300);
    const double before64 = h.measuredHz (h.voicePlaying (64), 300);
    // Half of the master's range of 2 semitones, so 100 cents for the upper zone's note.
    h.bend (16, bendFor (1.0, 2.0));
    h.block (64);
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (60), 300), before60), 100.0, 0.1);
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (64), 300), before64), 0.0, 0.1) << "other zone";
    h.bend (13, bendFor (12.0, 48.0));
    h.block (64);
    // The master's 100 cents are still in force and the member's own 1200 come on top.
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (60), 300), before60), 1300.0, 0.1);

    // With the lower zone off, channel 2 is no zone's: its bend is the ordinary one, on every note.
    MpeHarness off;
    // Configuring the lower zone with 0 members leaves no zone at all, as there is no upper one by
    // default.
    off.rpn (1, 6, 0);
    off.noteOnAt (2, 60);
    off.noteOnAt (3, 64);
    off.block (64);
    const double a = off.measuredHz (off.voicePlaying (60), 300);
    const double b = off.measuredHz (off.voicePlaying (64), 300);
    // Sent on channel 2 alone, yet the note on channel 3 must move by the same amount, about
    // 199.98 cents.
    off.bend (2, 16383);
    off.block (64);
    EXPECT_NEAR (cents (off.measuredHz (off.voicePlaying (60), 300), a), 200.0 * 8191.0 / 8192.0, 0.1);
    EXPECT_NEAR (cents (off.measuredHz (off.voicePlaying (64), 300), b), 200.0 * 8191.0 / 8192.0, 0.1);
}

TEST (MpeEngine, BendRangesComeFromTheSettingsAndTheRegisteredParameter)
{
    struct Case
    {
        const char* what;
        int rpnChannel, semitones, cents; // rpnChannel 0: none sent
        int bendChannel;
        double expectedCentsAtFullBend;
    };
    // The share of the range that the largest wheel value, 16383, reaches: 8191 of 8192 steps.
    const double full = 8191.0 / 8192.0;
    // The range sent on channel 3 is tested by a bend on channel 2, because a zone's members share
    // one range. The 12 and 50 of the third case are semitones and cents, giving 12.5 semitones or
    // 1250 cents.
    const Case cases[] = {
        {"member default", 0, 0, 0, 2, 4800.0 * full},
        {"member range 24 from a member channel", 3, 24, 0, 2, 2400.0 * full},
        {"member range 12.5", 2, 12, 50, 2, 1250.0 * full},
        {"master range 12", 1, 12, 0, 1, 1200.0 * full},
        {"master default", 0, 0, 0, 1, 200.0 * full},
    };
    for (const auto& c : cases)
    {
        MpeHarness h;
        // Channel 0 marks the cases that test the defaults. In the others the cents are sent even
        // when they are 0.
        if (c.rpnChannel > 0)
            h.rpn (c.rpnChannel, 0, c.semitones, c.cents);
        // A low note leaves room for the largest case: almost four octaves above note 48 is about
        // 2093 Hz, still a small part of a cycle per sample.
        h.noteOnAt (2, 48);
        h.block (64);
        const double before = h.measuredHz (h.voicePlaying (48), 300);
        h.bend (c.bendChannel, 16383);
        h.block (64);
        EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (48), 300), before), c.expectedCentsAtFullBend, 0.1)
            << c.what;
    }

    // The settings' range, and a zone's configuration brings the range back to it.
    MpeSettings settings = mpeOn();
    // Differs from the default of 48, so the last check can tell a return to the settings from a
    // return to the default.
    settings.memberBendRange = 12.0f;
    MpeHarness h;
    h.engine.setMpeSettings (settings);
    EXPECT_EQ (h.engine.getNoteExpressions().shownMemberBendRange.load(), 12.0f);
    h.rpn (2, 0, 30);
    // The registered parameter is MIDI, so it takes effect in a render; the shown range is read
    // after the block.
    h.block (16);
    EXPECT_EQ (h.engine.getNoteExpressions().shownMemberBendRange.load(), 30.0f);
    h.rpn (1, 6, 15);
    h.block (16);
    EXPECT_EQ (h.engine.getNoteExpressions().shownMemberBendRange.load(), 12.0f);
}

namespace
{
/** A phrase of notes, bends, pressure, CC 74 and registered parameters on several channels. */
void addChannelPhrase (juce::MidiBuffer& midi, int block, bool allOnChannelOne)
{
    // Folds the phrase onto one channel while leaving positions, notes and values alone, so that
    // two renders differ in nothing but the channels.
    const auto ch = [allOnChannelOne] (int c) { return allOnChannelOne ? 1 : c; };
    if (block == 0)
    {
        midi.addEvent (juce::MidiMessage::noteOn (ch (2), 60, (juce::uint8) 90), 3);
        midi.addEvent (juce::MidiMessage::noteOn (ch (3), 64, (juce::uint8) 70), 10);
        midi.addEvent (juce::MidiMessage::noteOn (ch (16), 67, (juce::uint8) 110), 11);
        midi.addEvent (juce::MidiMessage::controllerEvent (ch (2), 101, 0), 12);
        midi.addEvent (juce::MidiMessage::controllerEvent (ch (2), 100, 0), 12);
        midi.addEvent (juce::MidiMessage::controllerEvent (ch (2), 6, 12), 12);
    }
    // Moves through channels 2, 3 and 4 from block to block, with a bend growing from the centre
    // to 8192 + 300 * 11 = 11492 in the last of the 12 blocks.
    midi.addEvent (juce::MidiMessage::pitchWheel (ch (2 + block % 3), 8192 + 300 * block), 20);
    midi.addEvent (juce::MidiMessage::channelPressureChange (ch (3), (block * 9) % 128), 25);
    midi.addEvent (juce::MidiMessage::controllerEvent (ch (16), 74, (block * 13) % 128), 30);
    if (block == 5)
        midi.addEvent (juce::MidiMessage::noteOff (ch (3), 64), 40);
    if (block == 7)
        midi.addEvent (juce::MidiMessage::noteOff (ch (2), 60), 40);
}

// Returns 12 blocks of 128 samples, each block's left channel followed by its right: 3072 values.
// The harness must be fresh, since its engine state and parameters carry over into the result.
std::vector<float> renderPhrase (MpeHarness& h, bool allOnChannelOne, bool arp = false)
{
    h.params.arp_on = arp;
    std::vector<float> out;
    for (int b = 0; b < 12; ++b)
    {
        addChannelPhrase (h.midi, b, allOnChannelOne);
        // The block must be longer than the phrase's last offset, 40, so that each event falls
        // within the block it was written for.
        h.block (128);
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), h.buffer.getReadPointer (c), h.buffer.getReadPointer (c) + 128);
    }
    return out;
}
} // namespace

TEST (MpeEngine, ModeOffIgnoresTheChannelBitForBit)
{
    for (const bool arp : {false, true})
    {
        // Both engines have the mode off and start fresh for each arp setting, so the samples can
        // be compared exactly.
        MpeHarness spread (false), together (false);
        EXPECT_EQ (renderPhrase (spread, false, arp), renderPhrase (together, true, arp)) << arp;
    }
}

TEST (MpeEngine, ModeOnWithoutExpressionIsBitForBitTheModeOff)
{
    // Notes on member channels with no bend, pressure or CC 74 render as without the mode, in the lanes,
    // the lone voice and the reference voices alike.
    for (const bool reference : {false, true})
        for (const int notes : {1, 3})
        {
            // Slot 0 of rendered takes the run with the mode on and slot 1 the run with it off, in
            // the order of the loop below.
            MpeHarness on, off (false);
            std::vector<float> rendered[2];
            int i = 0;
            for (auto* h : {&on, &off})
            {
                h->engine.setUseReferenceVoices (reference);
                // Three notes become 55, 59 and 63 on channels 2 to 4 at samples 0, 7 and 14, so
                // they start at different points within the first block.
                for (int n = 0; n < notes; ++n)
                    h->noteOnAt (2 + n, 55 + 4 * n, n * 7);
                for (int b = 0; b < 10; ++b)
                {
                    // Letting the first note go in the seventh block brings its release into the
                    // comparison too.
                    if (b == 6)
                        h->noteOffAt (2, 55);
                    h->block (100);
                    rendered[i].insert (rendered[i].end(), h->buffer.getReadPointer (0),
                                        h->buffer.getReadPointer (0) + 100);
                }
                ++i;
            }
            EXPECT_EQ (rendered[0], rendered[1]) << reference << " " << notes;
        }
}

TEST (MpeEngine, VectorVoicesMatchTheReferenceUnderExpression)
{
    for (const int notes : {1, 4})
    {
        std::vector<float> rendered[2];
        for (const bool reference : {false, true})
        {
            MpeHarness h;
            // Set before any note starts, so the whole run uses one kind of voice.
            h.engine.setUseReferenceVoices (reference);
            for (int n = 0; n < notes; ++n)
                h.noteOnAt (2 + n, 50 + 5 * n);
            // The channel counts from 0 in this call, so 1 is the MIDI channel 2 on which note 50
            // was started.
            h.engine.addNoteExpression (5, 1, 50, NoteExpressionId::pan, 0.1f);
            h.engine.addNoteExpression (9, -1, -1, NoteExpressionId::volume, 0.7f);
            for (int b = 0; b < 16; ++b)
            {
                // With four notes the bend goes round channels 2 to 5; with one it stays on
                // channel 2. The changing offsets put the changes at different places in the
                // block, and the largest value, 8192 + 7500 = 15692, stays within the wheel's
                // range.
                h.bend (2 + b % notes, 8192 + 500 * b, b % 32);
                h.pressure (2, (b * 17) % 128, (b * 5) % 64);
                h.cc (2 + (b + 1) % notes, 74, (b * 29) % 128, 40);
                h.block (64);
                rendered[reference ? 1 : 0].insert (rendered[reference ? 1 : 0].end(),
                                                    h.buffer.getReadPointer (0),
                                                    h.buffer.getReadPointer (0) + 64);
                rendered[reference ? 1 : 0].insert (rendered[reference ? 1 : 0].end(),
                                                    h.buffer.getReadPointer (1),
                                                    h.buffer.getReadPointer (1) + 64);
            }
        }
        // Exact equality over both output channels: the two kinds of voice must agree in each
        // sample, not just closely.
        EXPECT_EQ (rendered[0], rendered[1]) << notes;
    }
}

TEST (MpeEngine, ReleasedNotesKeepTheirExpressionAndNoteOffsMatchTheChannel)
{
    MpeHarness h;
    h.noteOnAt (2, 60);
    // The same key on a second channel must sound as a voice of its own, or the counts below could
    // not come to one held and one releasing.
    h.noteOnAt (3, 60);
    h.block (64);
    h.noteOffAt (2, 60);
    h.block (64);
    // Only channel 2's note was let go.
    int held = 0, releasing = 0;
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (h.voice (i).active)
            (h.voice (i).keyDown ? held : releasing) += 1;
    EXPECT_EQ (held, 1);
    EXPECT_EQ (releasing, 1);

    // A new note's bend sent ahead of it on the released note's channel leaves the released note alone.
    h.bend (2, bendFor (7.0, 48.0));
    h.block (64);
    for (int i = 0; i < SynthEngine::numVoices; ++i)
    {
        if (h.voice (i).active)
        {
            // Holds for both sounding voices: channel 3's note was never bent, and the released
            // one must not take up its old channel's new bend.
            EXPECT_FALSE (h.voice (i).expression.active) << i;
        }
    }
}

TEST (MpeEngine, ArpeggiatedNotesFollowTheirKeysExpressionWithThePatternOffsetOnTop)
{
    MpeHarness h;
    h.params.arp_on = true;
    h.params.arp_pattern = true;
    h.params.arp_mode = (int) ArpMode::Up;
    for (int step = 0; step < 16; ++step)
    {
        // All steps are gated and raised by 5 semitones, so the first step already plays 48 + 5 =
        // 53.
        h.pattern.stepFlags[(size_t) step].store (StepFlag::Gate);
        h.pattern.stepSemis[(size_t) step].store (5);
    }
    // The bend comes before its note, so the engine has to remember it for the channel and hand it
    // to the voice when that starts.
    h.bend (2, bendFor (12.0, 48.0));
    h.noteOnAt (2, 48);
    h.block (256);
    const int voice = h.voicePlaying (53);
    ASSERT_GE (voice, 0) << "the key plus the pattern's offset";
    EXPECT_EQ (h.voice (voice).channel, 1);
    // Keeps the key that was pressed, not the note sounding, because expression is looked up by
    // key.
    EXPECT_EQ (h.voice (voice).expressionKey, 48);
    // Key 48, 5 from the pattern and 12 from the bend make note 65, about 349.23 Hz.
    EXPECT_NEAR (cents (h.measuredHz (voice, 200), 440.0 * std::pow (2.0, (65 - 69) / 12.0)), 0.0, 0.1);
}

TEST (MpeEngine, ValuesByNoteReachTheirNoteOnly)
{
    MpeHarness h (false); // by note, whatever the mode
    h.noteOnAt (1, 60);
    h.noteOnAt (1, 64);
    h.block (64);
    const double before60 = h.measuredHz (h.voicePlaying (60), 300);
    const double before64 = h.measuredHz (h.voicePlaying (64), 300);
    // Tuning is in semitones, so 0.5 must raise the note by 50 cents. Channel 0 here is MIDI
    // channel 1.
    h.engine.addNoteExpression (10, 0, 60, NoteExpressionId::tuning, 0.5f);
    h.engine.addNoteExpression (10, 0, 64, NoteExpressionId::pan, 0.0f);
    // Not a number must leave the pitch alone; the check below expects note 64 still at 0 cents.
    h.engine.addNoteExpression (10, 0, 64, NoteExpressionId::tuning, std::nanf (""));
    h.block (64);
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (60), 300), before60), 50.0, 0.1);
    EXPECT_NEAR (cents (h.measuredHz (h.voicePlaying (64), 300), before64), 0.0, 0.1);
    const auto& panned = h.voice (h.voicePlaying (64)).expression;
    EXPECT_TRUE (panned.panned);
    // Pan 0 is fully left: all of the signal on the left and none on the right.
    EXPECT_EQ (panned.panLeft, 1.0f);
    EXPECT_EQ (panned.panRight, 0.0f);

    // A value past the render waits for the next one, at its own sample.
    h.engine.addNoteExpression (100, 0, 60, NoteExpressionId::tuning, 0.0f);
    h.block (64);
    // Sample 100 lies beyond this render of 64, so the old tuning still holds; the change falls at
    // sample 36 of the next block. Once the tuning is back at 0 the expression has nothing left to
    // apply and turns inactive.
    EXPECT_TRUE (h.voice (h.voicePlaying (60)).expression.active);
    h.block (64);
    EXPECT_FALSE (h.voice (h.voicePlaying (60)).expression.active);

    // A new note on the key starts without the old note's values.
    h.noteOffAt (1, 60);
    h.noteOnAt (1, 60, 1);
    h.block (64);
    int fresh = -1;
    // The old note may still be sounding in its release on the same key, so keyDown is needed to
    // pick out the new one.
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (h.voice (i).active && h.voice (i).keyDown && h.voice (i).note == 60)
            fresh = i;
    ASSERT_GE (fresh, 0);
    EXPECT_EQ (h.voice (fresh).expression.byNote.tuning, 0.0f);
}

TEST (MpeEngine, MonoModeGoesBackToTheHeldNoteWithItsOwnChannel)
{
    MpeHarness h;
    h.params.mono = true;
    h.bend (3, bendFor (12.0, 48.0));
    h.noteOnAt (2, 48);
    h.block (64);
    h.noteOnAt (3, 48); // the same key on another channel: a second held key
    h.block (64);
    // Mono playing uses voice 0. Its channel counts from 0, so 2 is MIDI channel 3.
    EXPECT_EQ (h.voice (0).channel, 2);
    EXPECT_TRUE (h.voice (0).expression.active) << "channel 3's bend";
    h.noteOffAt (3, 48);
    h.block (64);
    EXPECT_TRUE (h.voice (0).active && h.voice (0).keyDown) << "channel 2's key is still down";
    EXPECT_EQ (h.voice (0).channel, 1);
    // Channel 2 was never bent, so going back to its key must also drop channel 3's bend.
    EXPECT_FALSE (h.voice (0).expression.active);
    h.noteOffAt (2, 48);
    h.block (64);
    EXPECT_FALSE (h.voice (0).keyDown);
}

TEST (MpeEngine, ANinthNoteStealsByTheUsualRulesAndTakesItsOwnChannel)
{
    MpeHarness h;
    // One block per note gives the voices distinct ages, which makes the oldest one, and so the
    // one to be stolen, certain.
    for (int i = 0; i < 8; ++i)
    {
        h.noteOnAt (2 + i, 50 + i);
        h.block (16);
    }
    h.bend (10, bendFor (2.0, 48.0));
    h.noteOnAt (10, 70);
    h.block (16);
    // Every voice is held: the oldest one (voice 0, channel 2's) plays the ninth note now.
    EXPECT_EQ (h.voicePlaying (50), -1);
    ASSERT_EQ (h.voicePlaying (70), 0);
    EXPECT_EQ (h.voice (0).channel, 9);
    // The member bend is stored as a share of the range, not in semitones: 2 of 48 gives 341
    // steps, and 341 / 8192 is about 0.042.
    EXPECT_EQ (h.voice (0).expression.memberBend, (float) (bendFor (2.0, 48.0) - 8192) / 8192.0f);
    // Channel 2's bend no longer reaches it.
    h.bend (2, 0);
    h.block (16);
    EXPECT_EQ (h.voice (0).expression.memberBend, (float) (bendFor (2.0, 48.0) - 8192) / 8192.0f);
}

TEST (MpeEngine, ArpeggiatedNotesTakeTheirKeysValuesByNote)
{
    MpeHarness h (false);
    h.params.arp_on = true;
    h.params.arp_mode = (int) ArpMode::Up;
    // Two octaves make the arpeggio play 48 and 55 and also their copies 60 and 67.
    h.params.arp_oct = 2;
    h.noteOnAt (1, 48);
    h.noteOnAt (1, 55);
    h.engine.addNoteExpression (0, 0, 48, NoteExpressionId::tuning, 1.0f);
    // The first step plays the tuned key; later steps play its octave copy and the untuned key.
    int tuned = 0, plain = 0;
    // 200 blocks of 256 samples, about 1.16 seconds, give the arpeggio time to reach both keys.
    for (int b = 0; b < 200; ++b)
    {
        h.block (256);
        for (int i = 0; i < SynthEngine::numVoices; ++i)
        {
            const auto& v = h.voice (i);
            if (!v.active || !v.keyDown)
                continue;
            // The copy at 60 belongs to key 48 and must carry its tuning of 1, while 55 and 67
            // must stay at 0.
            const bool fromTunedKey = v.note == 48 || v.note == 60;
            EXPECT_EQ (v.expressionKey, fromTunedKey ? 48 : 55) << v.note;
            EXPECT_EQ (v.expression.byNote.tuning, fromTunedKey ? 1.0f : 0.0f) << v.note;
            (fromTunedKey ? tuned : plain) += 1;
        }
    }
    // The checks in the loop run just for voices that are found, so these two make sure that both
    // kinds really occurred.
    EXPECT_GT (tuned, 0);
    EXPECT_GT (plain, 0);
}
