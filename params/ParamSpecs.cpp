/*
 * Holds the parameter table that ties a text ID, a display name, a range, a default and a display
 * format to one engine field. Four small builders turn typed arguments into the common ParamSpec
 * layout, in which numbers are floats whatever the parameter's kind. The table is built on first
 * use and shared afterwards, and findParamSpec searches it by ID. The engine side reads the same
 * rows to find which one feeds a field and what its default is.
 */
#include "ParamSpecs.h"

#include <cstring>

namespace morvel
{
namespace
{
using Format = ValueFormat;
using Field = EngineField;

// A label's position is the parameter's value, and frameSettings casts that value straight to
// Wave, so this order has to stay in step with the enum. All three oscillators share the list;
// osc3_wave defaults to index 1, SQR.
constexpr const char* oscillatorWaves[] = {"SAW", "SQR", "TRI", "SIN"};
// VoiceLanes casts the chosen index to LadderMode, so reordering these labels alone would show one
// mode and run another.
constexpr const char* ladderModes[] = {"LP24", "LP12", "BP", "HP"};
// Shared by both LFOs with different defaults: index 0, SIN, for the first and index 1, TRI, for
// the second.
constexpr const char* lfoShapes[] = {"SIN", "TRI", "SAW", "SQR", "S&H"};
// The two LFOs start at different destinations too, CUT and PCH, but both depths default to 0.
constexpr const char* lfoDestinations[] = {"CUT", "PCH", "AMP", "RES"};
constexpr const char* arpModes[] = {"UP", "DOWN", "U/D", "D/U", "RND", "PLAY", "CHORD"};
// The default index 3 selects 1/16. A rate inserted before it would shift that default and the
// meaning of any index already stored.
constexpr const char* arpRates[] = {"1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"};
constexpr const char* delaySyncs[] = {"FREE", "1/8", "1/8D", "1/4", "1/16"};

// Takes five neighbouring floats in the order min, max, default, skew after the names, so two
// swapped values still compile. Nothing here checks that the default lies within the range. The
// rows give a skew below 1 to wide ranges such as cutoff, 0.3 for 25 to 18000, and 1 to the plain
// 0 to 1 levels.
ParamSpec continuous (const char* id, const char* name, float min, float max, float def, float skew,
                      ValueFormat format, EngineField field)
{
    return {id, name, ParamKind::Float, min, max, def, skew, format, {}, field};
}

// Takes int bounds so that a fractional limit stands out in a row, then stores them as floats,
// which hold small whole numbers such as -24 and 24 exactly. Skew is fixed at 1.
ParamSpec whole (const char* id, const char* name, int min, int max, int def, ValueFormat format,
                 EngineField field)
{
    return {id, name, ParamKind::Int, (float) min, (float) max, (float) def, 1.0f, format, {}, field};
}

/** Indices 0 to the last label. */
ParamSpec choice (const char* id, const char* name, ChoiceLabels labels, int def, EngineField field)
{
    // The upper bound follows the label count: seven arp modes give 0 to 6, so an added label
    // widens the range without a change to the row. The list must not be empty, as the maximum
    // would then be -1, below the minimum.
    return {id,          name, ParamKind::Choice,   0.0f,   (float) (labels.count - 1),
            (float) def, 1.0f, Format::choiceLabel, labels, field};
}

// Stores the state as exactly 0 or 1, well to either side of the 0.5 threshold that toBool
// applies.
ParamSpec onOff (const char* id, const char* name, bool on, EngineField field)
{
    return {id, name, ParamKind::Bool, 0.0f, 1.0f, on ? 1.0f : 0.0f, 1.0f, Format::onOff, {}, field};
}
} // namespace

// Adds the labels in index order, so entry i of the result is the text for parameter value i. A
// count of 0 gives an empty list.
juce::StringArray ChoiceLabels::toStringArray() const
{
    juce::StringArray list;
    for (int i = 0; i < count; ++i)
        list.add (names[i]);
    return list;
}

// The first call allocates and fills the vector; later calls return the same one. Because it is
// const and lives until the program ends, pointers to its rows stay valid for callers. A new row
// needs an ID spelt like its field and a field no other row feeds, or engineFieldProblems reports
// it. Defaults are in the parameter's own units: osc2_fine's 7 is divided by 100 in tuningRatios,
// giving a ratio of about 1.004.
const std::vector<ParamSpec>& paramSpecs()
{
    // A function-local static: concurrent first callers wait for the one initialisation.
    // clang-format off
    static const std::vector<ParamSpec> table{
        choice ("osc1_wave", "OSC1 Wave", oscillatorWaves, 0, Field::osc1_wave),
        whole ("osc1_oct", "OSC1 Octave", -2, 2, 0, Format::octaves, Field::osc1_oct),
        continuous ("osc1_level", "OSC1 Level", 0.0f, 1.0f, 0.8f, 1.0f, Format::percent, Field::osc1_level),
        continuous ("pulse_width", "Pulse Width", 0.05f, 0.95f, 0.5f, 1.0f, Format::percent, Field::pulse_width),
        continuous ("uni_detune", "Unison", 0.0f, 1.0f, 0.0f, 1.0f, Format::percent, Field::uni_detune),
        choice ("osc2_wave", "OSC2 Wave", oscillatorWaves, 0, Field::osc2_wave),
        whole ("osc2_semi", "OSC2 Semi", -24, 24, 0, Format::semitones, Field::osc2_semi),
        continuous ("osc2_fine", "OSC2 Fine", -50.0f, 50.0f, 7.0f, 1.0f, Format::cents, Field::osc2_fine),
        continuous ("osc2_level", "OSC2 Level", 0.0f, 1.0f, 0.6f, 1.0f, Format::percent, Field::osc2_level),
        choice ("osc3_wave", "OSC3 Wave", oscillatorWaves, 1, Field::osc3_wave),
        whole ("osc3_semi", "OSC3 Semi", -24, 24, 12, Format::semitones, Field::osc3_semi),
        continuous ("osc3_fine", "OSC3 Fine", -50.0f, 50.0f, -5.0f, 1.0f, Format::cents, Field::osc3_fine),
        continuous ("osc3_level", "OSC3 Level", 0.0f, 1.0f, 0.0f, 1.0f, Format::percent, Field::osc3_level),
        continuous ("sub_level", "Sub Level", 0.0f, 1.0f, 0.3f, 1.0f, Format::percent, Field::sub_level),
        continuous ("noise_level", "Noise Level", 0.0f, 1.0f, 0.0f, 1.0f, Format::percent, Field::noise_level),
        continuous ("glide", "Glide", 0.0f, 1.0f, 0.0f, 0.4f, Format::percent, Field::glide),
        onOff ("mono", "Mono", false, Field::mono),
        continuous ("vel_sens", "Velocity", 0.0f, 1.0f, 0.6f, 1.0f, Format::percent, Field::vel_sens),
        continuous ("cutoff", "Cutoff", 25.0f, 18000.0f, 2200.0f, 0.3f, Format::cutoffHertz, Field::cutoff),
        continuous ("resonance", "Resonance", 0.0f, 1.0f, 0.25f, 1.0f, Format::percent, Field::resonance),
        continuous ("env_amt", "Filter Env", -1.0f, 1.0f, 0.4f, 1.0f, Format::signedPercent, Field::env_amt),
        continuous ("key_track", "Key Track", 0.0f, 1.0f, 0.3f, 1.0f, Format::percent, Field::key_track),
        continuous ("filter_drive", "Filter Drive", 0.0f, 1.0f, 0.25f, 1.0f, Format::percent, Field::filter_drive),
        choice ("filter_mode", "Filter Mode", ladderModes, 0, Field::filter_mode),
        continuous ("f_attack", "F Attack", 0.0005f, 4.0f, 0.002f, 0.35f, Format::seconds, Field::f_attack),
        continuous ("f_decay", "F Decay", 0.005f, 4.0f, 0.35f, 0.35f, Format::seconds, Field::f_decay),
        continuous ("f_sustain", "F Sustain", 0.0f, 1.0f, 0.2f, 1.0f, Format::percent, Field::f_sustain),
        continuous ("f_release", "F Release", 0.005f, 5.0f, 0.25f, 0.35f, Format::seconds, Field::f_release),
        continuous ("a_attack", "A Attack", 0.0005f, 4.0f, 0.002f, 0.35f, Format::seconds, Field::a_attack),
        continuous ("a_decay", "A Decay", 0.005f, 4.0f, 0.4f, 0.35f, Format::seconds, Field::a_decay),
        continuous ("a_sustain", "A Sustain", 0.0f, 1.0f, 0.8f, 1.0f, Format::percent, Field::a_sustain),
        continuous ("a_release", "A Release", 0.005f, 5.0f, 0.2f, 0.35f, Format::seconds, Field::a_release),
        choice ("lfo1_shape", "LFO1 Shape", lfoShapes, 0, Field::lfo1_shape),
        choice ("lfo1_dest", "LFO1 Dest", lfoDestinations, 0, Field::lfo1_dest),
        continuous ("lfo1_rate", "LFO1 Rate", 0.05f, 30.0f, 4.0f, 0.4f, Format::rateHertz, Field::lfo1_rate),
        continuous ("lfo1_depth", "LFO1 Depth", 0.0f, 1.0f, 0.0f, 1.0f, Format::percent, Field::lfo1_depth),
        choice ("lfo2_shape", "LFO2 Shape", lfoShapes, 1, Field::lfo2_shape),
        choice ("lfo2_dest", "LFO2 Dest", lfoDestinations, 1, Field::lfo2_dest),
        continuous ("lfo2_rate", "LFO2 Rate", 0.05f, 30.0f, 5.5f, 0.4f, Format::rateHertz, Field::lfo2_rate),
        continuous ("lfo2_depth", "LFO2 Depth", 0.0f, 1.0f, 0.0f, 1.0f, Format::percent, Field::lfo2_depth),
        continuous ("tube_drive", "Tube Drive", 0.0f, 1.0f, 0.45f, 1.0f, Format::percent, Field::tube_drive),
        continuous ("tube_warmth", "Tube Warmth", 0.0f, 1.0f, 0.5f, 1.0f, Format::percent, Field::tube_warmth),
        onOff ("arp_on", "Arp On", false, Field::arp_on),
        choice ("arp_mode", "Arp Mode", arpModes, 0, Field::arp_mode),
        choice ("arp_rate", "Arp Rate", arpRates, 3, Field::arp_rate),
        whole ("arp_oct", "Arp Octaves", 1, 4, 1, Format::wholeNumber, Field::arp_oct),
        continuous ("arp_gate", "Arp Gate", 0.05f, 1.0f, 0.55f, 1.0f, Format::percent, Field::arp_gate),
        continuous ("arp_swing", "Arp Swing", 0.0f, 1.0f, 0.0f, 1.0f, Format::percent, Field::arp_swing),
        continuous ("arp_bpm", "Arp BPM", 50.0f, 220.0f, 128.0f, 1.0f, Format::tempo, Field::arp_bpm),
        onOff ("arp_latch", "Arp Latch", false, Field::arp_latch),
        onOff ("arp_sync", "Host Sync", true, Field::arp_sync),
        onOff ("arp_pattern", "Acid Pattern", false, Field::arp_pattern),
        onOff ("fx_od_on", "OD On", false, Field::fx_od_on),
        continuous ("fx_od_drive", "OD Drive", 0.0f, 1.0f, 0.4f, 1.0f, Format::percent, Field::fx_od_drive),
        continuous ("fx_od_tone", "OD Tone", 0.0f, 1.0f, 0.6f, 1.0f, Format::percent, Field::fx_od_tone),
        onOff ("fx_fuzz_on", "Fuzz On", false, Field::fx_fuzz_on),
        continuous ("fx_fuzz_gain", "Fuzz Gain", 0.0f, 1.0f, 0.5f, 1.0f, Format::percent, Field::fx_fuzz_gain),
        continuous ("fx_fuzz_level", "Fuzz Level", 0.0f, 1.0f, 0.6f, 1.0f, Format::percent, Field::fx_fuzz_level),
        onOff ("fx_dly_on", "Delay On", false, Field::fx_dly_on),
        continuous ("fx_dly_time", "Delay Time", 0.02f, 1.2f, 0.33f, 0.6f, Format::seconds, Field::fx_dly_time),
        choice ("fx_dly_sync", "Delay Sync", delaySyncs, 0, Field::fx_dly_sync),
        continuous ("fx_dly_fb", "Delay FB", 0.0f, 0.92f, 0.38f, 1.0f, Format::percent, Field::fx_dly_fb),
        continuous ("fx_dly_mix", "Delay Mix", 0.0f, 1.0f, 0.25f, 1.0f, Format::percent, Field::fx_dly_mix),
        onOff ("fx_rev_on", "Reverb On", false, Field::fx_rev_on),
        continuous ("fx_rev_size", "Reverb Size", 0.0f, 1.0f, 0.55f, 1.0f, Format::percent, Field::fx_rev_size),
        continuous ("fx_rev_damp", "Reverb Damp", 0.0f, 1.0f, 0.45f, 1.0f, Format::percent, Field::fx_rev_damp),
        continuous ("fx_rev_mix", "Reverb Mix", 0.0f, 1.0f, 0.2f, 1.0f, Format::percent, Field::fx_rev_mix),
        continuous ("master_vol", "Master", 0.0f, 1.0f, 0.7f, 1.0f, Format::percent, Field::master_vol),
    };
    // clang-format on
    return table;
}

// Compares IDs one by one from the top, case-sensitively, so the cost grows with the row's
// position. The id must be a valid, terminated string, because strcmp reads it directly. The
// returned pointer refers to the shared table and must not be freed.
const ParamSpec* findParamSpec (const char* id) noexcept
{
    for (const auto& spec : paramSpecs())
        if (std::strcmp (spec.id, id) == 0)
            return &spec;
    // An unknown ID is an ordinary result here, so callers have to test for null before reading
    // the row.
    return nullptr;
}
} // namespace morvel
