#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
/** The framework's reader loads the settings file as soon as the application asks for it, and parses
    values of it again later (the audio setup when the window opens, every value when the file is saved,
    the plug-in's state from its base64 text). A file the framework could not finish (one its XML reader
    would loop on or recurse through, at the top or in a value after decoding, a binary property form
    holding such a value, a compressed form that expands beyond bounds, a FIFO or a file larger than
    maxSettingsFileBytes) would freeze or crash the application at every start. Such a file is moved aside
    unchanged (to "<name>.unreadable"), so the application starts with default settings and the user's
    file is kept. A missing or empty file, or one that cannot be opened, is left where it is. Returns
    whether it was moved. */
bool setAsideUnreadableSettings (const juce::File& settings);

/** Whether the settings file's bytes are safe for the framework to load, in any of its three forms. */
bool isReadableSettings (const juce::MemoryBlock& bytes);

/** Far beyond any settings file the application writes (its largest value is the plug-in's state). */
inline constexpr size_t maxSettingsFileBytes = 16 * 1024 * 1024;

/** What a compressed settings file may expand to. */
inline constexpr size_t maxExpandedSettingsBytes = 16 * 1024 * 1024;
} // namespace morvel
