/*
 * Holds the front panel's layout as one constant table, in which a row binds a parameter to a
 * knob, strip or toggle with its position and size. Three small builders keep the rows short by
 * filling in what their kind of control implies, and panelControlRows() hands out the finished
 * list by reference. Row order matters as much as content, because the header's panelOutputRows
 * and panelRowsBeforeStepGrid cut the list by index.
 */
#include "PanelControlTable.h"

namespace morvel
{
namespace
{
using Kind = PanelControlRow::Kind;

// Takes one size for both width and height. MASTER, with size 56 at 936, 30, covers 936 to 992
// across and 30 to 86 down.
PanelControlRow knob (Param parameter, const char* caption, int x, int y, int size)
{
    // The values follow the declaration order of PanelControlRow, so swapping fields of the same
    // type there, such as x and y, would still compile and misplace the controls. iconStyle and
    // vertical keep their defaults, 0 and false.
    return {Kind::knob, parameter, caption, x, y, size, size};
}

// Width and height are separate because the switches differ in shape: MONO is 60 by 20, ACID PTN
// 76 by 22.
PanelControlRow toggle (Param parameter, const char* caption, int x, int y, int w, int h)
{
    return {Kind::toggle, parameter, caption, x, y, w, h};
}

/** Its segments show the parameter's choice labels (style 0) or icons. */
PanelControlRow strip (Param parameter, int iconStyle, bool vertical, int x, int y, int w, int h)
{
    // Sets the two trailing fields that the other builders leave at their defaults. filter_mode
    // passes style 0 and vertical true, which gives a text strip 48 wide and 80 high.
    return {Kind::strip, parameter, "", x, y, w, h, iconStyle, vertical};
}
} // namespace

const std::vector<PanelControlRow>& panelControlRows()
{
    // Built once, on the first call, and kept until the program ends, so references to rows stay
    // valid. The output rows have indices 0 to 2, and arp_bpm, the last arpeggiator row, has index
    // 52, so the effects rack starts at 53, the value of panelRowsBeforeStepGrid. One more row
    // anywhere above the rack moves that boundary to 54, and the constant has to follow.
    static const std::vector<PanelControlRow> rows{
        // output
        knob (Param::master_vol, "MASTER", 936, 30, 56),
        knob (Param::tube_drive, "TUBE DRIVE", 1012, 38, 44),
        knob (Param::tube_warmth, "WARMTH", 1076, 38, 44),
        // oscillators
        strip (Param::osc1_wave, 1, false, 22, 176, 100, 20),
        knob (Param::osc1_oct, "OCT", 22, 202, 40),
        knob (Param::osc1_level, "LEVEL", 74, 202, 40),
        knob (Param::pulse_width, "PW", 22, 262, 40),
        knob (Param::uni_detune, "UNISON", 74, 262, 40),
        strip (Param::osc2_wave, 1, false, 136, 176, 100, 20),
        knob (Param::osc2_semi, "SEMI", 136, 202, 40),
        knob (Param::osc2_level, "LEVEL", 188, 202, 40),
        knob (Param::osc2_fine, "FINE", 136, 262, 40),
        strip (Param::osc3_wave, 1, false, 250, 176, 100, 20),
        knob (Param::osc3_semi, "SEMI", 250, 202, 40),
        knob (Param::osc3_level, "LEVEL", 302, 202, 40),
        knob (Param::osc3_fine, "FINE", 250, 262, 40),
        toggle (Param::mono, "MONO", 366, 176, 60, 20),
        knob (Param::sub_level, "SUB", 364, 202, 40),
        knob (Param::noise_level, "NOISE", 416, 202, 40),
        knob (Param::glide, "GLIDE", 364, 262, 40),
        knob (Param::vel_sens, "VEL", 416, 262, 40),
        // ladder filter
        strip (Param::filter_mode, 0, true, 500, 178, 48, 80),
        knob (Param::cutoff, "CUTOFF", 556, 176, 58),
        knob (Param::resonance, "RESO", 634, 176, 44),
        knob (Param::key_track, "KEY", 500, 260, 38),
        knob (Param::filter_drive, "DRIVE", 562, 260, 38),
        knob (Param::env_amt, "CONTOUR", 634, 248, 44),
        // envelopes
        knob (Param::f_attack, "A", 732, 186, 38),
        knob (Param::f_decay, "D", 784, 186, 38),
        knob (Param::f_sustain, "S", 836, 186, 38),
        knob (Param::f_release, "R", 888, 186, 38),
        knob (Param::a_attack, "A", 732, 254, 38),
        knob (Param::a_decay, "D", 784, 254, 38),
        knob (Param::a_sustain, "S", 836, 254, 38),
        knob (Param::a_release, "R", 888, 254, 38),
        // modulation
        strip (Param::lfo1_shape, 2, false, 952, 182, 125, 20),
        strip (Param::lfo1_dest, 0, false, 952, 206, 125, 18),
        knob (Param::lfo1_rate, "RATE", 1086, 180, 34),
        knob (Param::lfo1_depth, "DEPTH", 1136, 180, 34),
        strip (Param::lfo2_shape, 2, false, 952, 252, 125, 20),
        strip (Param::lfo2_dest, 0, false, 952, 276, 125, 18),
        knob (Param::lfo2_rate, "RATE", 1086, 250, 34),
        knob (Param::lfo2_depth, "DEPTH", 1136, 250, 34),
        // arpeggiator
        strip (Param::arp_mode, 0, false, 22, 370, 262, 20),
        strip (Param::arp_rate, 0, false, 22, 406, 262, 20),
        toggle (Param::arp_on, "ARP ON", 22, 432, 66, 22),
        toggle (Param::arp_latch, "LATCH", 92, 432, 58, 22),
        toggle (Param::arp_sync, "HOST", 154, 432, 56, 22),
        toggle (Param::arp_pattern, "ACID PTN", 214, 432, 76, 22),
        knob (Param::arp_oct, "OCT", 312, 360, 40),
        knob (Param::arp_gate, "GATE", 372, 360, 40),
        knob (Param::arp_swing, "SWING", 432, 360, 40),
        knob (Param::arp_bpm, "BPM", 492, 360, 40),
        // effects rack
        toggle (Param::fx_od_on, "OVERDRIVE", 750, 364, 82, 20),
        knob (Param::fx_od_drive, "DRIVE", 766, 396, 44),
        knob (Param::fx_od_tone, "TONE", 766, 464, 44),
        toggle (Param::fx_fuzz_on, "FUZZ", 846, 364, 82, 20),
        knob (Param::fx_fuzz_gain, "GAIN", 862, 396, 44),
        knob (Param::fx_fuzz_level, "LEVEL", 862, 464, 44),
        toggle (Param::fx_dly_on, "DELAY", 942, 364, 124, 20),
        knob (Param::fx_dly_time, "TIME", 946, 396, 42),
        knob (Param::fx_dly_mix, "MIX", 1002, 396, 42),
        knob (Param::fx_dly_fb, "FDBK", 946, 464, 42),
        strip (Param::fx_dly_sync, 0, true, 1036, 452, 30, 84),
        toggle (Param::fx_rev_on, "REVERB", 1086, 364, 92, 20),
        knob (Param::fx_rev_size, "SIZE", 1086, 396, 42),
        knob (Param::fx_rev_mix, "MIX", 1134, 396, 42),
        knob (Param::fx_rev_damp, "DAMP", 1086, 464, 42),
    };
    return rows;
}
} // namespace morvel
