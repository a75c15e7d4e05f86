/*
 * Holds the synthesiser's parameter table and derives row lookup, display text and default engine
 * values from it. The table is the only shared state: it is built on first use and read-only
 * afterwards. findParamSpec scans it by ID, and defaultEngineParams goes through that lookup for
 * its values. formatParamValue does not consult the table; it picks unit and rounding from the
 * text of the ID alone, so renaming an ID can change how its value reads. Values here are in the
 * row's own units, not normalised to 0..1.
 */
#include "ParamSpecs.h"

#include "EngineParamsFromTable.h"

#include <cmath>
#include <cstring>

// A Choice value is the index of a label, so max has to be the label count minus one: arp_rate has
// six labels, runs from 0 to 5, and its default 3 selects "1/16". Adding a label means raising max
// as well.
const std::vector<ParamSpec>& paramSpecs()
{
    // A function-local static: concurrent first callers wait for the one initialisation.
    static const std::vector<ParamSpec> table{
        {"osc1_wave", "OSC1 Wave", ParamKind::Choice, 0.0f, 3.0f, 0.0f, 1.0f, "SAW|SQR|TRI|SIN"},
        {"osc1_oct", "OSC1 Octave", ParamKind::Int, -2.0f, 2.0f, 0.0f, 1.0f, nullptr},
        {"osc1_level", "OSC1 Level", ParamKind::Float, 0.0f, 1.0f, 0.8f, 1.0f, nullptr},
        {"pulse_width", "Pulse Width", ParamKind::Float, 0.05f, 0.95f, 0.5f, 1.0f, nullptr},
        {"uni_detune", "Unison", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"osc2_wave", "OSC2 Wave", ParamKind::Choice, 0.0f, 3.0f, 0.0f, 1.0f, "SAW|SQR|TRI|SIN"},
        {"osc2_semi", "OSC2 Semi", ParamKind::Int, -24.0f, 24.0f, 0.0f, 1.0f, nullptr},
        {"osc2_fine", "OSC2 Fine", ParamKind::Float, -50.0f, 50.0f, 7.0f, 1.0f, nullptr},
        {"osc2_level", "OSC2 Level", ParamKind::Float, 0.0f, 1.0f, 0.6f, 1.0f, nullptr},
        {"osc3_wave", "OSC3 Wave", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, "SAW|SQR|TRI|SIN"},
        {"osc3_semi", "OSC3 Semi", ParamKind::Int, -24.0f, 24.0f, 12.0f, 1.0f, nullptr},
        {"osc3_fine", "OSC3 Fine", ParamKind::Float, -50.0f, 50.0f, -5.0f, 1.0f, nullptr},
        {"osc3_level", "OSC3 Level", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"sub_level", "Sub Level", ParamKind::Float, 0.0f, 1.0f, 0.3f, 1.0f, nullptr},
        {"noise_level", "Noise Level", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"glide", "Glide", ParamKind::Float, 0.0f, 1.0f, 0.0f, 0.4f, nullptr},
        {"mono", "Mono", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"vel_sens", "Velocity", ParamKind::Float, 0.0f, 1.0f, 0.6f, 1.0f, nullptr},
        {"cutoff", "Cutoff", ParamKind::Float, 25.0f, 18000.0f, 2200.0f, 0.3f, nullptr},
        {"resonance", "Resonance", ParamKind::Float, 0.0f, 1.0f, 0.25f, 1.0f, nullptr},
        {"env_amt", "Filter Env", ParamKind::Float, -1.0f, 1.0f, 0.4f, 1.0f, nullptr},
        {"key_track", "Key Track", ParamKind::Float, 0.0f, 1.0f, 0.3f, 1.0f, nullptr},
        {"filter_drive", "Filter Drive", ParamKind::Float, 0.0f, 1.0f, 0.25f, 1.0f, nullptr},
        {"filter_mode", "Filter Mode", ParamKind::Choice, 0.0f, 3.0f, 0.0f, 1.0f, "LP24|LP12|BP|HP"},
        {"f_attack", "F Attack", ParamKind::Float, 0.0005f, 4.0f, 0.002f, 0.35f, nullptr},
        {"f_decay", "F Decay", ParamKind::Float, 0.005f, 4.0f, 0.35f, 0.35f, nullptr},
        {"f_sustain", "F Sustain", ParamKind::Float, 0.0f, 1.0f, 0.2f, 1.0f, nullptr},
        {"f_release", "F Release", ParamKind::Float, 0.005f, 5.0f, 0.25f, 0.35f, nullptr},
        {"a_attack", "A Attack", ParamKind::Float, 0.0005f, 4.0f, 0.002f, 0.35f, nullptr},
        {"a_decay", "A Decay", ParamKind::Float, 0.005f, 4.0f, 0.4f, 0.35f, nullptr},
        {"a_sustain", "A Sustain", ParamKind::Float, 0.0f, 1.0f, 0.8f, 1.0f, nullptr},
        {"a_release", "A Release", ParamKind::Float, 0.005f, 5.0f, 0.2f, 0.35f, nullptr},
        {"lfo1_shape", "LFO1 Shape", ParamKind::Choice, 0.0f, 4.0f, 0.0f, 1.0f, "SIN|TRI|SAW|SQR|S&H"},
        {"lfo1_dest", "LFO1 Dest", ParamKind::Choice, 0.0f, 3.0f, 0.0f, 1.0f, "CUT|PCH|AMP|RES"},
        {"lfo1_rate", "LFO1 Rate", ParamKind::Float, 0.05f, 30.0f, 4.0f, 0.4f, nullptr},
        {"lfo1_depth", "LFO1 Depth", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"lfo2_shape", "LFO2 Shape", ParamKind::Choice, 0.0f, 4.0f, 1.0f, 1.0f, "SIN|TRI|SAW|SQR|S&H"},
        {"lfo2_dest", "LFO2 Dest", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, "CUT|PCH|AMP|RES"},
        {"lfo2_rate", "LFO2 Rate", ParamKind::Float, 0.05f, 30.0f, 5.5f, 0.4f, nullptr},
        {"lfo2_depth", "LFO2 Depth", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"tube_drive", "Tube Drive", ParamKind::Float, 0.0f, 1.0f, 0.45f, 1.0f, nullptr},
        {"tube_warmth", "Tube Warmth", ParamKind::Float, 0.0f, 1.0f, 0.5f, 1.0f, nullptr},
        {"arp_on", "Arp On", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"arp_mode", "Arp Mode", ParamKind::Choice, 0.0f, 6.0f, 0.0f, 1.0f, "UP|DOWN|U/D|D/U|RND|PLAY|CHORD"},
        {"arp_rate", "Arp Rate", ParamKind::Choice, 0.0f, 5.0f, 3.0f, 1.0f, "1/4|1/8|1/8T|1/16|1/16T|1/32"},
        {"arp_oct", "Arp Octaves", ParamKind::Int, 1.0f, 4.0f, 1.0f, 1.0f, nullptr},
        {"arp_gate", "Arp Gate", ParamKind::Float, 0.05f, 1.0f, 0.55f, 1.0f, nullptr},
        {"arp_swing", "Arp Swing", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"arp_bpm", "Arp BPM", ParamKind::Float, 50.0f, 220.0f, 128.0f, 1.0f, nullptr},
        {"arp_latch", "Arp Latch", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"arp_sync", "Host Sync", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, nullptr},
        {"arp_pattern", "Acid Pattern", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"fx_od_on", "OD On", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"fx_od_drive", "OD Drive", ParamKind::Float, 0.0f, 1.0f, 0.4f, 1.0f, nullptr},
        {"fx_od_tone", "OD Tone", ParamKind::Float, 0.0f, 1.0f, 0.6f, 1.0f, nullptr},
        {"fx_fuzz_on", "Fuzz On", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"fx_fuzz_gain", "Fuzz Gain", ParamKind::Float, 0.0f, 1.0f, 0.5f, 1.0f, nullptr},
        {"fx_fuzz_level", "Fuzz Level", ParamKind::Float, 0.0f, 1.0f, 0.6f, 1.0f, nullptr},
        {"fx_dly_on", "Delay On", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"fx_dly_time", "Delay Time", ParamKind::Float, 0.02f, 1.2f, 0.33f, 0.6f, nullptr},
        {"fx_dly_sync", "Delay Sync", ParamKind::Choice, 0.0f, 4.0f, 0.0f, 1.0f, "FREE|1/8|1/8D|1/4|1/16"},
        {"fx_dly_fb", "Delay FB", ParamKind::Float, 0.0f, 0.92f, 0.38f, 1.0f, nullptr},
        {"fx_dly_mix", "Delay Mix", ParamKind::Float, 0.0f, 1.0f, 0.25f, 1.0f, nullptr},
        {"fx_rev_on", "Reverb On", ParamKind::Bool, 0.0f, 1.0f, 0.0f, 1.0f, nullptr},
        {"fx_rev_size", "Reverb Size", ParamKind::Float, 0.0f, 1.0f, 0.55f, 1.0f, nullptr},
        {"fx_rev_damp", "Reverb Damp", ParamKind::Float, 0.0f, 1.0f, 0.45f, 1.0f, nullptr},
        {"fx_rev_mix", "Reverb Mix", ParamKind::Float, 0.0f, 1.0f, 0.2f, 1.0f, nullptr},
        {"master_vol", "Master", ParamKind::Float, 0.0f, 1.0f, 0.7f, 1.0f, nullptr},
    };
    // The vector is const and never grows, so pointers to its rows stay valid from one call to the
    // next.
    return table;
}

// Compares the text, not the pointer, so id may come from a temporary string, but it must not be
// null. A first call through here also builds the table.
const ParamSpec* findParamSpec (const char* id) noexcept
{
    for (const auto& spec : paramSpecs())
        if (std::strcmp (spec.id, id) == 0)
            return &spec;
    // The match is exact and case-sensitive: "Cutoff" finds nothing although "cutoff" does.
    return nullptr;
}

namespace
{
// std::lround ignores the current floating-point rounding mode, so halves give the same text
// everywhere: 2.5 becomes 3 and -2.5 becomes -3.
long roundHalfAwayFromZero (float x)
{
    return std::lround (x);
}

// The false turns scientific notation off and keeps the requested decimals, so 2.2 with two
// decimals reads "2.20".
juce::String fixed (double v, int decimals)
{
    return juce::String (v, decimals, false);
}
} // namespace

juce::String formatSigned (float x)
{
    // Rounding comes before the sign test, so 0.4 reads "0" rather than "+0", and -0.4 reads "0"
    // rather than "-0".
    const auto n = roundHalfAwayFromZero (x);
    if (n > 0)
        return "+" + juce::String (n);
    // A negative number brings its own minus sign, so only the plus has to be added by hand.
    return juce::String (n);
}

// The first matching test wins and the last line catches the rest as a percentage. A new row whose
// unit is not a percentage therefore needs a test of its own, or an ID that fits an existing one.
juce::String formatParamValue (const juce::String& id, float v)
{
    // Below 1000 the fraction is cut off, not rounded, so 999.9 reads "999 Hz" and never "1000
    // Hz"; 2200 reads "2.20 kHz".
    if (id == "cutoff")
        return v >= 1000.0f ? fixed (v / 1000.0f, 2) + " kHz" : juce::String ((int) v) + " Hz";
    // Both ends of the ID are tested because lfo1_depth shares the prefix and is a percentage,
    // while arp_rate shares the ending and is a Choice.
    if (id.startsWith ("lfo") && id.endsWith ("rate"))
        return fixed (v, 2) + " Hz";
    // Values are in seconds: 0.35 reads "350 ms", 1.2 reads "1.20 s", and the shortest attack,
    // 0.0005, rounds up to "1 ms". The sustain rows share the f_ and a_ prefixes but are levels,
    // so they are excluded and fall through to the percentage. IDs such as arp_gate do not match,
    // since the underscore is part of the prefix.
    if ((id.startsWith ("f_") || id.startsWith ("a_") || id == "fx_dly_time") && !id.endsWith ("sustain"))
        return v < 1.0f ? juce::String (roundHalfAwayFromZero (v * 1000.0f)) + " ms" : fixed (v, 2) + " s";
    if (id.endsWith ("semi"))
        return formatSigned (v) + " st";
    if (id == "osc1_oct")
        return formatSigned (v) + " oct";
    // The sign comes from the value before rounding, unlike in formatSigned: 7 reads "+7.0 ct", 0
    // reads "0.0 ct", and 0.04 reads "+0.0 ct".
    if (id.endsWith ("fine"))
        return (v > 0.0f ? "+" : "") + fixed (v, 1) + " ct";
    if (id == "arp_bpm")
        return fixed (v, 1) + " bpm";
    // Without this case the fallback would show two octaves as "200 %".
    if (id == "arp_oct")
        return juce::String ((int) v);
    // The range is -1 to 1, so the direction is shown: 0.4 reads "+40 %".
    if (id == "env_amt")
        return formatSigned (v * 100.0f) + " %";
    // Meant for values where 1 is full scale: a resonance of 0.25 reads "25 %".
    return juce::String (roundHalfAwayFromZero (v * 100.0f)) + " %";
}

// Taking the defaults from the table keeps a freshly made EngineParams in step with the defaults
// in the rows.
EngineParams defaultEngineParams()
{
    EngineParams params;
    // The lookup result is dereferenced directly, so each ID that fillEngineParams asks for must
    // have a row in the table.
    fillEngineParams (params, [] (const char* id) { return findParamSpec (id)->def; });
    return params;
}
