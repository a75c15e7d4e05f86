#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The standalone window's Options menu: the framework's own items (1 to 4: audio and MIDI settings, save
    and load a state, reset) and the processor's MIDI options, with their state. */
juce::PopupMenu standaloneOptionsMenu (const MorvelOneAudioProcessor* processor);

/** Carries out a choice of that menu that is ours; false for the framework's items and none. */
bool applyStandaloneOption (MorvelOneAudioProcessor* processor, int choice);

inline constexpr int standaloneProgramChangeItem = 101;
inline constexpr int standaloneMpeItems = 200; ///< the per-note expression mode's item
} // namespace morvel
