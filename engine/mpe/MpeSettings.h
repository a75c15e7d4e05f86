#pragma once

#include <algorithm>
#include <cmath>

namespace morvel
{
/** The instance's per-note expression settings (kept in its state, not host parameters). Off, every
    message does what it does without them: the channel is ignored. */
struct MpeSettings
{
    static constexpr float maxBendRange = 96.0f;    ///< semitones, either way
    static constexpr float maxCutoffOctaves = 8.0f; ///< either way
    static constexpr float defaultMemberBendRange = 48.0f;
    static constexpr float defaultMasterBendRange = 2.0f;
    static constexpr float defaultPressureToAmplitude = 0.5f;
    static constexpr float defaultPressureToCutoff = 1.0f;
    static constexpr float defaultTimbreToCutoff = 2.0f;

    bool enabled = false;
    float memberBendRange = defaultMemberBendRange; ///< semitones of a member channel's full bend
    float masterBendRange = defaultMasterBendRange; ///< semitones of the master channel's full bend
    /** Full pressure multiplies the level by 1 + this (0..1): a swell above the velocity's level. */
    float pressureToAmplitude = defaultPressureToAmplitude;
    float pressureToCutoff = defaultPressureToCutoff; ///< octaves at full pressure
    float timbreToCutoff = defaultTimbreToCutoff;     ///< octaves from CC 74 at 64 to either end

    bool operator== (const MpeSettings& o) const noexcept
    {
        return enabled == o.enabled && memberBendRange == o.memberBendRange &&
               masterBendRange == o.masterBendRange && pressureToAmplitude == o.pressureToAmplitude &&
               pressureToCutoff == o.pressureToCutoff && timbreToCutoff == o.timbreToCutoff;
    }
    bool operator!= (const MpeSettings& o) const noexcept { return !(*this == o); }

    /** Every value within its range; a value that is not a number takes its default. */
    MpeSettings limited() const noexcept
    {
        const auto within = [] (float v, float lo, float hi, float fallback)
        { return std::isfinite (v) ? std::clamp (v, lo, hi) : fallback; };
        MpeSettings s = *this;
        s.memberBendRange = within (memberBendRange, 0.0f, maxBendRange, defaultMemberBendRange);
        s.masterBendRange = within (masterBendRange, 0.0f, maxBendRange, defaultMasterBendRange);
        s.pressureToAmplitude = within (pressureToAmplitude, 0.0f, 1.0f, defaultPressureToAmplitude);
        s.pressureToCutoff =
            within (pressureToCutoff, -maxCutoffOctaves, maxCutoffOctaves, defaultPressureToCutoff);
        s.timbreToCutoff =
            within (timbreToCutoff, -maxCutoffOctaves, maxCutoffOctaves, defaultTimbreToCutoff);
        return s;
    }
};
} // namespace morvel
