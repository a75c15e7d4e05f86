#pragma once

#include "Preset.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace morvel
{
/** One program in a file of its own, for sharing: root "MorvelOnePreset" with formatVersion, name and
    category attributes, one "Parameter" element (id, value) per parameter and one "Pattern" element
    (steps) holding the pattern as text. Values are written as the user bank writes them. */
inline constexpr int presetFileFormatVersion = 1;
inline constexpr const char* presetFileExtension = ".morvelpreset";
/** A program file is a few kilobytes; a larger file is not one. */
inline constexpr size_t maxPresetFileBytes = 1024 * 1024;

std::unique_ptr<juce::XmlElement> createPresetFileXml (const Preset& preset);

/** Writes the file through replaceFileSafely: a failed write leaves any previous file as it was. */
bool writePresetFile (const juce::File& file, const Preset& preset);

/** What reading a program file found. */
struct PresetFileRead
{
    bool ok = false;
    /** The program read; values the file left out or gave as no finite number are absent (their
        parameters get their defaults when it is applied). Without a readable pattern: stock pattern 0. */
    Preset preset;
    juce::String notice;  ///< what was left out or recovered, when ok; "" when read as written
    juce::String failure; ///< one line saying why the file was refused, when not ok
};

/** Reads a program file's text. Refused: text that is not safe, readable XML, a root other than
    "MorvelOnePreset", a formatVersion that is not a whole number from 1. A later formatVersion, and
    elements or attributes this version does not know, read what is known and say so in the notice.
    Names and categories are cut at the user bank's name limit. */
PresetFileRead readPresetFileText (const juce::String& text);

/** As readPresetFileText, on a regular file of at most maxPresetFileBytes. */
PresetFileRead readPresetFile (const juce::File& file);
} // namespace morvel
