/*
 * Holds the parameter model as a macro list, plus the label arrays its choice rows point at. Each
 * user passes its own ROW macro: ParamSpecs.h turns the ids into enumerators and a count and drops
 * the value column, while ParamSpecs.cpp expands that column into constexpr table rows. Helper
 * names in the column, such as choice and Format, are looked up only where a ROW emits them, so
 * they need no declaration here. A skew below 1 gives the low end more travel: cutoff at half
 * travel is about 1808 Hz, from 25 + 17975 * 0.5^(1/0.3).
 */
#pragma once

namespace morvel
{
/** The labels of the choice rows, in index order (a stored choice is its index). */
namespace param_labels
{
// The number of labels sets a choice row's range: four here give 0 to 3. The three oscillator wave
// rows share this list, and voice_setup::frameSettings casts their index straight to Wave, so the
// order must match that enum. Reordering the labels alone would show one wave's name while another
// is rendered.
inline constexpr const char* oscillatorWaves[] = {"SAW", "SQR", "TRI", "SIN"};
// ladderResponse casts the filter_mode index to LadderMode without a range check, so BP, at 2,
// must stand for the mode whose enum value is 2. The mode being faded out, filterModeFadingFrom,
// goes through the same cast and so uses the same numbering.
inline constexpr const char* ladderModes[] = {"LP24", "LP12", "BP", "HP"};
// Both LFO shape rows use this list but start at different entries: lfo1_shape at 0, SIN, and
// lfo2_shape at 1, TRI. These defaults are bare indices, and isSound checks a default only against
// the row's range, here 0 to 4, so swapping two labels would change a default without a compile
// error.
inline constexpr const char* lfoShapes[] = {"SIN", "TRI", "SAW", "SQR", "S&H"};
// lfo1_dest starts at 0, CUT, and lfo2_dest at 1, PCH, while both depths start at 0.
// VoiceRenderContext has a value for each of the four: cutoffModOctaves, pitchRatio, ampMod and
// resonanceMod. A fifth label would raise the range's maximum from 3 to 4 but would not by itself
// add a target there.
inline constexpr const char* lfoDestinations[] = {"CUT", "PCH", "AMP", "RES"};
// ChoiceLabels keeps a pointer to this array and a count deduced from its size, not a copy. The
// array must therefore outlive the rows, which namespace scope ensures, and must stay a true
// array, since a bare pointer would not bind to the constructor's reference to N entries. With
// seven labels, at(6) gives CHORD and at(7) gives nullptr.
inline constexpr const char* arpModes[] = {"UP", "DOWN", "U/D", "D/U", "RND", "PLAY", "CHORD"};
// arp_rate defaults to index 3, which is 1/16. A label put in front would leave that 3 in place
// but make it mean 1/8T, and would shift stored choices the same way. A label at the end keeps the
// old indices but raises the maximum from 5 to 6, which moves a value held as a fraction of the
// range: 0.6 is index 3 of 5, but 3.6 of 6.
inline constexpr const char* arpRates[] = {"1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
// The entries are not sorted by length: 1/16 sits last, at 4, after 1/4 at 3. Moving it to just
// behind FREE would make a stored 1, now 1/8, read as 1/16. Choice rows feed integer fields
// through toInt, which rounds to the nearest index, so a raw 3.6 becomes 4 and selects 1/16
// instead of being cut to 3.
inline constexpr const char* delaySyncs[] = {"FREE", "1/8", "1/8D", "1/4", "1/16"};
} // namespace param_labels
} // namespace morvel

/** Every parameter, once, in host order: ROW (id, name, value).

    The id is written once and is three things at once: the ID hosts, states and banks store, the
    enumerator code names the parameter by (Param::cutoff) and the EngineParams field the value feeds; a
    row without its field, a field without its row, or a name used twice does not compile. The value says
    the kind, range, default and display rule (ParamSpecs.cpp reads it, and checks it as it compiles):
        continuous (min, max, default, skew, rule)   a float on a skewed range
        whole (min, max, default, rule)              a whole number
        choice (labels, default index)               one of param_labels' lists
        onOff (default)                              a switch
    The order, IDs, names, ranges and defaults are what hosts' sessions, automation and every stored
    program refer to: rows are only ever added at the end. */
// clang-format off
#define MORVEL_PARAMETER_ROWS(ROW)                                                                           \
    ROW (osc1_wave,     "OSC1 Wave",    choice (oscillatorWaves, 0))                                      \
    ROW (osc1_oct,      "OSC1 Octave",  whole (-2, 2, 0, Format::octaves))                                \
    ROW (osc1_level,    "OSC1 Level",   continuous (0.0f, 1.0f, 0.8f, 1.0f, Format::percent))             \
    ROW (pulse_width,   "Pulse Width",  continuous (0.05f, 0.95f, 0.5f, 1.0f, Format::percent))           \
    ROW (uni_detune,    "Unison",       continuous (0.0f, 1.0f, 0.0f, 1.0f, Format::percent))             \
    ROW (osc2_wave,     "OSC2 Wave",    choice (oscillatorWaves, 0))                                      \
    ROW (osc2_semi,     "OSC2 Semi",    whole (-24, 24, 0, Format::semitones))                            \
    ROW (osc2_fine,     "OSC2 Fine",    continuous (-50.0f, 50.0f, 7.0f, 1.0f, Format::cents))            \
    ROW (osc2_level,    "OSC2 Level",   continuous (0.0f, 1.0f, 0.6f, 1.0f, Format::percent))             \
    ROW (osc3_wave,     "OSC3 Wave",    choice (oscillatorWaves, 1))                                      \
    ROW (osc3_semi,     "OSC3 Semi",    whole (-24, 24, 12, Format::semitones))                           \
    ROW (osc3_fine,     "OSC3 Fine",    continuous (-50.0f, 50.0f, -5.0f, 1.0f, Format::cents))           \
    ROW (osc3_level,    "OSC3 Level",   continuous (0.0f, 1.0f, 0.0f, 1.0f, Format::percent))             \
    ROW (sub_level,     "Sub Level",    continuous (0.0f, 1.0f, 0.3f, 1.0f, Format::percent))             \
    ROW (noise_level,   "Noise Level",  continuous (0.0f, 1.0f, 0.0f, 1.0f, Format::percent))             \
    ROW (glide,         "Glide",        continuous (0.0f, 1.0f, 0.0f, 0.4f, Format::percent))             \
    ROW (mono,          "Mono",         onOff (false))                                                    \
    ROW (vel_sens,      "Velocity",     continuous (0.0f, 1.0f, 0.6f, 1.0f, Format::percent))             \
    ROW (cutoff,        "Cutoff",       continuous (25.0f, 18000.0f, 2200.0f, 0.3f, Format::cutoffHertz)) \
    ROW (resonance,     "Resonance",    continuous (0.0f, 1.0f, 0.25f, 1.0f, Format::percent))            \
    ROW (env_amt,       "Filter Env",   continuous (-1.0f, 1.0f, 0.4f, 1.0f, Format::signedPercent))      \
    ROW (key_track,     "Key Track",    continuous (0.0f, 1.0f, 0.3f, 1.0f, Format::percent))             \
    ROW (filter_drive,  "Filter Drive", continuous (0.0f, 1.0f, 0.25f, 1.0f, Format::percent))            \
    ROW (filter_mode,   "Filter Mode",  choice (ladderModes, 0))                                          \
    ROW (f_attack,      "F Attack",     continuous (0.0005f, 4.0f, 0.002f, 0.35f, Format::seconds))       \
    ROW (f_decay,       "F Decay",      continuous (0.005f, 4.0f, 0.35f, 0.35f, Format::seconds))         \
    ROW (f_sustain,     "F Sustain",    continuous (0.0f, 1.0f, 0.2f, 1.0f, Format::percent))             \
    ROW (f_release,     "F Release",    continuous (0.005f, 5.0f, 0.25f, 0.35f, Format::seconds))         \
    ROW (a_attack,      "A Attack",     continuous (0.0005f, 4.0f, 0.002f, 0.35f, Format::seconds))       \
    ROW (a_decay,       "A Decay",      continuous (0.005f, 4.0f, 0.4f, 0.35f, Format::seconds))          \
    ROW (a_sustain,     "A Sustain",    continuous (0.0f, 1.0f, 0.8f, 1.0f, Format::percent))             \
    ROW (a_release,     "A Release",    continuous (0.005f, 5.0f, 0.2f, 0.35f, Format::seconds))          \
    ROW (lfo1_shape,    "LFO1 Shape",   choice (lfoShapes, 0))                                            \
    ROW (lfo1_dest,     "LFO1 Dest",    choice (lfoDestinations, 0))                                      \
    ROW (lfo1_rate,     "LFO1 Rate",    continuous (0.05f, 30.0f, 4.0f, 0.4f, Format::rateHertz))         \
    ROW (lfo1_depth,    "LFO1 Depth",   continuous (0.0f, 1.0f, 0.0f, 1.0f, Format::percent))             \
    ROW (lfo2_shape,    "LFO2 Shape",   choice (lfoShapes, 1))                                            \
    ROW (lfo2_dest,     "LFO2 Dest",    choice (lfoDestinations, 1))                                      \
    ROW (lfo2_rate,     "LFO2 Rate",    continuous (0.05f, 30.0f, 5.5f, 0.4f, Format::rateHertz))         \
    ROW (lfo2_depth,    "LFO2 Depth",   continuous (0.0f, 1.0f, 0.0f, 1.0f, Format::percent))             \
    ROW (tube_drive,    "Tube Drive",   continuous (0.0f, 1.0f, 0.45f, 1.0f, Format::percent))            \
    ROW (tube_warmth,   "Tube Warmth",  continuous (0.0f, 1.0f, 0.5f, 1.0f, Format::percent))             \
    ROW (arp_on,        "Arp On",       onOff (false))                                                    \
    ROW (arp_mode,      "Arp Mode",     choice (arpModes, 0))                                             \
    ROW (arp_rate,      "Arp Rate",     choice (arpRates, 3))                                             \
    ROW (arp_oct,       "Arp Octaves",  whole (1, 4, 1, Format::wholeNumber))                             \
    ROW (arp_gate,      "Arp Gate",     continuous (0.05f, 1.0f, 0.55f, 1.0f, Format::percent))           \
    ROW (arp_swing,     "Arp Swing",    continuous (0.0f, 1.0f, 0.0f, 1.0f, Format::percent))             \
    ROW (arp_bpm,       "Arp BPM",      continuous (50.0f, 220.0f, 128.0f, 1.0f, Format::tempo))          \
    ROW (arp_latch,     "Arp Latch",    onOff (false))                                                    \
    ROW (arp_sync,      "Host Sync",    onOff (true))                                                     \
    ROW (arp_pattern,   "Acid Pattern", onOff (false))                                                    \
    ROW (fx_od_on,      "OD On",        onOff (false))                                                    \
    ROW (fx_od_drive,   "OD Drive",     continuous (0.0f, 1.0f, 0.4f, 1.0f, Format::percent))             \
    ROW (fx_od_tone,    "OD Tone",      continuous (0.0f, 1.0f, 0.6f, 1.0f, Format::percent))             \
    ROW (fx_fuzz_on,    "Fuzz On",      onOff (false))                                                    \
    ROW (fx_fuzz_gain,  "Fuzz Gain",    continuous (0.0f, 1.0f, 0.5f, 1.0f, Format::percent))             \
    ROW (fx_fuzz_level, "Fuzz Level",   continuous (0.0f, 1.0f, 0.6f, 1.0f, Format::percent))             \
    ROW (fx_dly_on,     "Delay On",     onOff (false))                                                    \
    ROW (fx_dly_time,   "Delay Time",   continuous (0.02f, 1.2f, 0.33f, 0.6f, Format::seconds))           \
    ROW (fx_dly_sync,   "Delay Sync",   choice (delaySyncs, 0))                                           \
    ROW (fx_dly_fb,     "Delay FB",     continuous (0.0f, 0.92f, 0.38f, 1.0f, Format::percent))           \
    ROW (fx_dly_mix,    "Delay Mix",    continuous (0.0f, 1.0f, 0.25f, 1.0f, Format::percent))            \
    ROW (fx_rev_on,     "Reverb On",    onOff (false))                                                    \
    ROW (fx_rev_size,   "Reverb Size",  continuous (0.0f, 1.0f, 0.55f, 1.0f, Format::percent))            \
    ROW (fx_rev_damp,   "Reverb Damp",  continuous (0.0f, 1.0f, 0.45f, 1.0f, Format::percent))            \
    ROW (fx_rev_mix,    "Reverb Mix",   continuous (0.0f, 1.0f, 0.2f, 1.0f, Format::percent))             \
    ROW (master_vol,    "Master",       continuous (0.0f, 1.0f, 0.7f, 1.0f, Format::percent))
// clang-format on
