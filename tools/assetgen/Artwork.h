#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvel
{
/** The eleven front-panel pictures and the application icon, each drawn from scratch and deterministic. */
namespace artwork
{
juce::Image brushedPanel();                          ///< 512 x 512, tiles seamlessly
juce::Image brassPlaque();                           ///< 560 x 224, transparent corners
juce::Image bronzeKnob();                            ///< 256 x 256, transparent ground, mark at 12 o'clock
juce::Image led (juce::Colour core, bool lit);       ///< 64 x 64, transparent ground
juce::Image stepButton (juce::Colour cap, bool lit); ///< 96 x 96, opaque
juce::Image valves (float heat);                     ///< 588 x 262, heat 0 cold, 1 glowing
juce::Image appIcon (int size);                      ///< size x size, transparent corners
} // namespace artwork
} // namespace morvel
