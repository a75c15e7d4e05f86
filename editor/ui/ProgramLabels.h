#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
namespace ui
{
/** "U001" .. "U100": the one form the panel writes a user slot's number in, on the display, in the
    slot box and in its questions. */
inline juce::String userSlotLabel (int slot)
{
    return "U" + juce::String (slot + 1).paddedLeft ('0', 3);
}

/** What the slot box lists for a slot: "U005 MY BASS", or "U005" alone while it holds no named sound. */
inline juce::String userSlotText (int slot, const juce::String& name, bool empty,
                                  const juce::String& placeholder)
{
    return empty || name == placeholder || name.isEmpty() ? userSlotLabel (slot)
                                                          : userSlotLabel (slot) + " " + name;
}
} // namespace ui
} // namespace morvel
