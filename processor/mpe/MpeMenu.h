#pragma once

#include "MpeOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morvel
{
/** The per-note expression items of a menu: the mode, and with more the bend range and the routing
    amounts as submenus. Item ids run from firstId to firstId + mpeMenuIdSpan - 1. */
inline constexpr int mpeMenuIdSpan = 64;

void addMpeMenuItems (juce::PopupMenu& menu, const MpeOptions& options, int firstId, bool withSettings);

/** Carries out a choice of those items; false for any other choice. */
bool applyMpeMenuChoice (MpeOptions& options, int choice, int firstId);

/** What the display shows while the mode is on ("MPE 48 ST": the member channels' bend range in use),
    empty while it is off. */
juce::String mpeStatusText (bool enabled, float memberBendRange);
} // namespace morvel
