#pragma once

#include "../patterns/PatternLibraryFile.h"
#include "../patterns/PatternMidiClip.h"
#include "EditHistory.h"

#include <optional>

namespace morvel
{
class MorvelOneAudioProcessor;

/** What the sequencer section's pattern menu, MIDI handle and clip drop do, apart from any window:
    every change of the pattern is one undoable edit, and a refusal leaves the pattern as it was. */
class PatternActions
{
public:
    PatternActions (MorvelOneAudioProcessor& processor, EditHistory& history);

    enum class Transform
    {
        rotateLeft,
        rotateRight,
        reverse,
        transposeUp,
        transposeDown,
        octaveUp,
        octaveDown,
        invertAccents,
        doubleFirstHalf
    };
    /** The menu text of a transform. */
    static juce::String transformName (Transform transform);
    void apply (Transform transform);

    /** The key the clip's offsets are added to: chosen in the menu or the last key played on the panel. */
    std::optional<int> chosenRoot;
    int exportRoot() const noexcept { return chosenRoot.value_or (48); }

    /** The clip at the arpeggiator's rate, gate and swing, at the host's tempo while it plays, else
        arp_bpm. */
    PatternClipSettings clipSettings() const;
    juce::MemoryBlock clip() const;
    /** Writes the clip beside target and renames it into place. */
    juce::Result exportClip (const juce::File& target) const;
    /** The clip as a file in a temporary folder of our own, for dragging into a host. */
    juce::File clipForDragging() const;
    juce::Result importClip (const juce::File& clip);
    juce::Result importClip (const juce::MemoryBlock& clip);

    /** The pattern's text form, for the clipboard. */
    juce::String copyText() const;
    juce::Result pasteText (const juce::String& text);

    juce::File libraryFile() const;
    /** The nine stock patterns, then the user's. */
    std::vector<NamedPattern> library() const;
    juce::Result load (const NamedPattern& entry);
    juce::Result saveToLibrary (const juce::String& name) const;
    juce::Result renameInLibrary (const juce::String& from, const juce::String& to) const;
    juce::Result deleteFromLibrary (const juce::String& name) const;

private:
    MorvelOneAudioProcessor& processor;
    EditHistory& history;
};
} // namespace morvel
