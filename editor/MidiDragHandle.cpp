/*
 * Draws a small handle and turns a press that moves far enough into a file drag out of the window:
 * mouseDrag gets the clip from clipFile and gives its path to startExternalDrag.
 */
#include "MidiDragHandle.h"

#include "ui/Colours.h"

namespace morvel
{
MidiDragHandle::MidiDragHandle (std::function<juce::File()> file) : clipFile (std::move (file))
{
    // The false refuses moving: a target may copy the clip file but not take it away.
    startExternalDrag = [this] (const juce::StringArray& files)
    { return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, this); };
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void MidiDragHandle::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff17181b));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour ((dragging ? ui::colours::glow : ui::colours::amber).withAlpha ((juce::uint8) 200));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
    // Three grip lines, then the word.
    for (int i = 0; i < 3; ++i)
        g.fillRect (juce::Rectangle<float> (6.0f, area.getCentreY() - 4.0f + 3.0f * (float) i, 8.0f, 1.0f));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::bold));
    g.drawText ("MIDI", area.withTrimmedLeft (16.0f), juce::Justification::centred);
}

void MidiDragHandle::mouseDrag (const juce::MouseEvent& e)
{
    // The flag stays set until mouseUp, even when writing fails, so one press asks for one clip at
    // most; 3 pixels of travel still count as a click.
    if (dragging || e.getDistanceFromDragStart() < 4)
        return;
    dragging = true;
    repaint();
    const auto file = clipFile();
    if (file == juce::File())
    {
        if (onClipFailed)
            onClipFailed();
        return;
    }
    startExternalDrag (juce::StringArray (file.getFullPathName()));
}

void MidiDragHandle::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}
} // namespace morvel
