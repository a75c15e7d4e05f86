/*
 * Keeps the per-note expression settings in separate atomics and carries them to and from the
 * saved state. One table pairs each float setting with its attribute name, and comparing, writing
 * and reading loop over it, so a row added there is handled by all three, while set and get name
 * each value themselves. The mode is not in the table because it travels as a root attribute. A
 * restore ends in set, so its values are limited like those from the panel.
 */
#include "MpeOptions.h"

#include "../../params/TextNumbers.h"

namespace morvel
{
namespace
{
struct Field
{
    const char* name;
    float MpeSettings::*value;
};
constexpr Field fields[] = {{"memberBendRange", &MpeSettings::memberBendRange},
                            {"masterBendRange", &MpeSettings::masterBendRange},
                            {"pressureToAmplitude", &MpeSettings::pressureToAmplitude},
                            {"pressureToCutoff", &MpeSettings::pressureToCutoff},
                            {"timbreToCutoff", &MpeSettings::timbreToCutoff}};
} // namespace

void MpeOptions::set (const MpeSettings& settings) noexcept
{
    const auto s = settings.limited();
    memberBendRange.store (s.memberBendRange);
    masterBendRange.store (s.masterBendRange);
    pressureToAmplitude.store (s.pressureToAmplitude);
    pressureToCutoff.store (s.pressureToCutoff);
    timbreToCutoff.store (s.timbreToCutoff);
    // Stored last, while get loads it first: a reader that sees the mode switched on here also
    // sees the values stored above.
    enabled.store (s.enabled);
}

MpeSettings MpeOptions::get() const noexcept
{
    MpeSettings s;
    s.enabled = enabled.load();
    s.memberBendRange = memberBendRange.load();
    s.masterBendRange = masterBendRange.load();
    s.pressureToAmplitude = pressureToAmplitude.load();
    s.pressureToCutoff = pressureToCutoff.load();
    s.timbreToCutoff = timbreToCutoff.load();
    return s;
}

void MpeOptions::setEnabled (bool on) noexcept
{
    enabled.store (on);
}

void MpeOptions::writeTo (juce::ValueTree& state) const
{
    // Removed first, so a tree that already carries the attribute does not stay on when the mode
    // is off.
    state.removeProperty (modeAttribute, nullptr);
    if (isEnabled())
        state.setProperty (modeAttribute, 1, nullptr);
    // One changed value writes all five, since settingsFromXml refuses a child that lacks one.
    const MpeSettings s = get(), defaults;
    bool anyChanged = false;
    for (const auto& field : fields)
        anyChanged = anyChanged || s.*field.value != defaults.*field.value;
    if (!anyChanged)
        return;
    juce::ValueTree child (xmlTag);
    for (const auto& field : fields)
        child.setProperty (field.name, s.*field.value, nullptr);
    state.appendChild (child, nullptr);
}

std::optional<MpeSettings> MpeOptions::settingsFromXml (const juce::XmlElement& element)
{
    MpeSettings s;
    for (const auto& field : fields)
    {
        const auto value = strictFiniteFloat (element.getStringAttribute (field.name));
        if (!value)
            return std::nullopt;
        s.*field.value = *value;
    }
    // The mode is still its default here; restoreFrom sets it.
    return s.limited();
}

void MpeOptions::restoreFrom (const juce::ValueTree& state, const juce::XmlElement* child)
{
    MpeSettings s = child == nullptr ? MpeSettings{} : settingsFromXml (*child).value_or (get());
    s.enabled = strictOnOff (state.getProperty (modeAttribute).toString()).value_or (false);
    set (s);
}
} // namespace morvel
