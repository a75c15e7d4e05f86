#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

namespace morvel
{
namespace ui
{
namespace detail
{
struct NoTooltipBase
{
};
} // namespace detail

/** A panel control whose right-click opens its own menu (instead of moving or switching it) and whose
    tooltip is worked out when it is shown. */
template <typename Control>
class Learnable : public Control,
                  public std::conditional_t<std::is_base_of_v<juce::TooltipClient, Control>,
                                            detail::NoTooltipBase, juce::TooltipClient>
{
public:
    using Control::Control;

    std::function<void()> onContextMenu;
    std::function<juce::String()> tooltipText;

    juce::String getTooltip() override { return tooltipText ? tooltipText() : juce::String(); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (isContextClick (e))
            onContextMenu();
        else if (isAltClickOnKnob (e))
            Control::mouseDoubleClick (e); // Alt+click, as Ctrl+click, returns a knob to its default
        else
            Control::mouseDown (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (!isContextClick (e) && !isAltClickOnKnob (e))
            Control::mouseDrag (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (!isContextClick (e) && !isAltClickOnKnob (e))
            Control::mouseUp (e);
    }

private:
    bool isContextClick (const juce::MouseEvent& e) const { return e.mods.isPopupMenu() && onContextMenu; }
    bool isAltClickOnKnob (const juce::MouseEvent& e) const
    {
        if constexpr (std::is_base_of_v<juce::Slider, Control>)
            return this->isDoubleClickReturnEnabled() &&
                   e.mods.withoutMouseButtons() == juce::ModifierKeys::altModifier;
        else
            return false;
    }
};
} // namespace ui
} // namespace morvel
