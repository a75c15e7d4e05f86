#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morvel
{
/** The small "MIDI" handle beside the step grid: dragging it out hands a host the pattern as a MIDI clip,
    written to a temporary file when the drag begins. */
class MidiDragHandle : public juce::Component
{
public:
    /** clipFile writes the clip and returns its file, or an empty file when that failed. */
    explicit MidiDragHandle (std::function<juce::File()> clipFile);

    /** How a drag of files out of the window starts; tests replace it (there is no host to drop into). */
    std::function<bool (const juce::StringArray& files)> startExternalDrag;
    /** Told when writing the clip failed. */
    std::function<void()> onClipFailed;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    std::function<juce::File()> clipFile;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragHandle)
};
} // namespace morvel
