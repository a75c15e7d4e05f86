#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace morvel
{
/** The programs the user marked as favourites, in "favourites.xml" beside the user bank. */
juce::File favouritesFile (const juce::File& bankFolder);

/** The marked program numbers (0..199); a missing or malformed file gives none. */
std::set<int> readFavourites (const juce::File& file);

/** Writes the marks by the user bank's rules (a temporary file replaces the old one once written whole). */
bool writeFavourites (const juce::File& file, const std::set<int>& programs);
} // namespace morvel
