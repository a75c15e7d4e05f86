#pragma once

#include <juce_graphics/juce_graphics.h>

namespace morvel
{
/** The front panel's palette. */
namespace ui::colours
{
inline const juce::Colour cream{0xffeae6dfu}; ///< light text, section titles
inline const juce::Colour red{0xffd94326u};   ///< frames, outlines, glows, minor accents
inline const juce::Colour amber{0xffe88c30u}; ///< selected outlines, sub-headings, major accents
inline const juce::Colour glow{0xffff9d42u};  ///< display text, lit values
inline const juce::Colour grey{0xff8d8a84u};  ///< dim text, unlit labels
} // namespace ui::colours
} // namespace morvel
