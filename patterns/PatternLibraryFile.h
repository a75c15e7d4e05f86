#pragma once

#include "../engine/sequencer/AcidPattern.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace morvel
{
/** A pattern kept under a name, apart from any sound. */
struct NamedPattern
{
    juce::String name;
    PatternBytes pattern;
};

/** Names are shown on the display: trimmed, upper case, at most this long. */
inline constexpr int maxPatternNameLength = 22;

/** "user_patterns.xml" in folder, beside the user bank. Creates the folder (and missing parents), ignoring
    failure. */
juce::File userPatternLibraryFile (const juce::File& folder);

/** The name a requested name is stored under; empty when nothing but white space was given. */
juce::String patternNameFromUser (const juce::String& requested);

/** The user's patterns in file order: every element with a name and a pattern that reads, the first of
    several with one name. A missing, unreadable or malformed file gives what it holds that reads. */
std::vector<NamedPattern> readUserPatterns (const juce::File& file);

/** The stock patterns as "STOCK 1" onwards, then the user's. */
std::vector<NamedPattern> patternLibraryList (const std::vector<PatternBytes>& stockPatterns,
                                              const juce::File& file);

/** The edits below each read the file again and write it back whole, under a lock that instances in this
    process share and one that other processes share, so nothing saved elsewhere in the meantime is lost.
    Elements and attributes they do not know are kept. A file that does not read as a library is kept
    beside it under another name before a new one is written; a failed write leaves the file as it was. */

/** Saves the pattern under the name, replacing a user pattern of that name. */
juce::Result saveUserPattern (const juce::File& file, const juce::String& name, const PatternBytes& pattern);
/** Renames a user pattern; refused when another one has the new name. */
juce::Result renameUserPattern (const juce::File& file, const juce::String& from, const juce::String& to);
/** Deletes the user pattern of that name. */
juce::Result deleteUserPattern (const juce::File& file, const juce::String& name);
} // namespace morvel
