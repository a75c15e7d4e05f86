#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace morvel
{
/** The zoom the user chose, in "zoom.xml" beside the user bank. */
juce::File zoomSettingFile (const juce::File& bankFolder);

/** The chosen level; none when the file is missing, malformed or names no zoom level. */
std::optional<int> readZoomSetting (const juce::File& file);

/** Writes the level by the user bank's rules (a temporary file replaces the old one once written whole). */
bool writeZoomSetting (const juce::File& file, int percent);
} // namespace morvel
