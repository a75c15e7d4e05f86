#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace morvel
{
namespace keys
{
/** The framework's on-screen keyboard with an accessible role of its own (it has none): a group of keys
    under its title. It plays the computer keys while it has the focus, as it always did. */
class OnScreenKeyboard : public juce::MidiKeyboardComponent
{
public:
    using juce::MidiKeyboardComponent::MidiKeyboardComponent;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
    }
};
} // namespace keys
} // namespace morvel
