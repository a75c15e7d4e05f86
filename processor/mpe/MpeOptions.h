#pragma once

#include "../../engine/mpe/MpeSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace morvel
{
/** The instance's per-note expression settings: set on any thread (the panel, a restore), copied into
    the engine by each block. In the state, the mode is the root attribute "mpe" (written only while on)
    and the rest a child element (written only when a value differs from its default), so a state without
    them is what earlier releases wrote, and those releases ignore them. */
class MpeOptions
{
public:
    static constexpr const char* modeAttribute = "mpe";
    static constexpr const char* xmlTag = "MPE_SETTINGS";

    /** Any thread; the values are limited to their ranges. */
    void set (const MpeSettings& settings) noexcept;
    /** Any thread; the audio thread takes it once per block (a change made meanwhile lands by the next). */
    MpeSettings get() const noexcept;

    void setEnabled (bool on) noexcept;
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Adds the attribute and the child to a state being written. */
    void writeTo (juce::ValueTree& state) const;
    /** From a restored state: the mode from its attribute (absent: off), the rest from the child (absent:
        the defaults). A child that does not read whole changes none of the rest. */
    void restoreFrom (const juce::ValueTree& state, const juce::XmlElement* child);

    /** The child's values, or nothing when one is missing or not a number in full. */
    static std::optional<MpeSettings> settingsFromXml (const juce::XmlElement& element);

private:
    std::atomic<bool> enabled{false};
    std::atomic<float> memberBendRange{MpeSettings::defaultMemberBendRange};
    std::atomic<float> masterBendRange{MpeSettings::defaultMasterBendRange};
    std::atomic<float> pressureToAmplitude{MpeSettings::defaultPressureToAmplitude};
    std::atomic<float> pressureToCutoff{MpeSettings::defaultPressureToCutoff};
    std::atomic<float> timbreToCutoff{MpeSettings::defaultTimbreToCutoff};
};
} // namespace morvel
