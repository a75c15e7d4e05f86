// The refresh clock: display frames, the pace, tooltips while the mouse moves, the status box.
#include "MorvelPanel.h"

#include "../processor/MorvelOneAudioProcessor.h"
#include "ui/RefreshTimer.h"

namespace morvel
{
void MorvelPanel::mouseEnter (const juce::MouseEvent&)
{
    mouseMovedOver();
}

void MorvelPanel::mouseMove (const juce::MouseEvent&)
{
    mouseMovedOver();
}

void MorvelPanel::mouseMovedOver()
{
    lastMouseMoveMs = juce::Time::getMillisecondCounterHiRes();
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (this, 700);
}

void MorvelPanel::mouseDown (const juce::MouseEvent&)
{
    pace.wake();
    focusRing.mouseWasUsed();
}

void MorvelPanel::mouseDrag (const juce::MouseEvent&)
{
    pace.wake();
}

void MorvelPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    pace.wake();
}

void MorvelPanel::onDisplayFrame (double nowMs, bool showing)
{
    processor.onEditorFrame();
    if (tooltips != nullptr &&
        (!isMouseOverOrDragging (true) ||
         juce::Time::getMillisecondCounterHiRes() - lastMouseMoveMs > restMsBeforeNoTooltips))
        tooltips = nullptr;
    // Sound (a note from a MIDI port, a host's playback) brings the full rate back within a frame.
    if (pace.isQuiet() && meter.wouldRise (displayValues.outputPeak()))
        pace.wake();
    if (pace.isDue (nowMs))
        pace.ticked (nowMs, showing && refreshTick());
}

bool MorvelPanel::showingAt (double nowMs)
{
    // Whether the window is minimised costs a round trip to the display server: asked twice a second.
    if (nowMs - lastShowingCheckMs >= 500.0)
    {
        lastShowingCheckMs = nowMs;
        const auto wasOnScreen = onScreen;
        onScreen = isShowing();
        // Shown in a window that has the focus and nothing in it does: the panel takes it, so the
        // computer keys play from the start.
        if (onScreen && !wasOnScreen && getCurrentlyFocusedComponent() == nullptr && getPeer() != nullptr &&
            getPeer()->isFocused())
            grabKeyboardFocus();
    }
    return onScreen;
}

bool MorvelPanel::refreshTick()
{
    bool changed = false;
    for (auto* widget : {static_cast<ui::RefreshTimer*> (&oled), static_cast<ui::RefreshTimer*> (&tubeBay),
                         static_cast<ui::RefreshTimer*> (&meter), static_cast<ui::RefreshTimer*> (&stepGrid)})
    {
        widget->timerCallback();
        changed = widget->takeActivity() || changed;
    }

    keyboardRefresh().timerCallback();

    refreshEditedMark();

    // The raw values are compared, not the texts: nothing is formatted while nothing changes.
    const auto status = statusInputs();
    if (status != shownStatus)
    {
        shownStatus = status;
        repaint (statusBox);
        changed = true;
    }
    return changed;
}

std::array<float, 4> MorvelPanel::statusInputs() const
{
    return {processor.rawValueOf (Param::arp_sync), processor.hostSuppliesClock.load() ? 1.0f : 0.0f,
            processor.rawValueOf (Param::arp_bpm), processor.rawValueOf (Param::arp_pattern)};
}
} // namespace morvel
