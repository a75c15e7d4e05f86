#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
/** Reads the whole of a file from outside into `bytes` when it is a regular file of at most maxBytes,
    or says why not: "does not exist", "not a regular file", "larger than N bytes", "cannot be read".
    A FIFO, device or socket named as a file is refused without ever waiting on it (opening one for
    reading in the usual way blocks until something writes to it). */
juce::Result readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes);

/** As readRegularFile, but a longer regular file is not refused: its first maxBytes are read, for a
    reader that has its own rule and message for a file that is too long. */
juce::Result readRegularFileStart (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes);

/** The reasons given, for a caller that words some of them its own way. */
inline constexpr const char* fileDoesNotExist = "does not exist";
inline constexpr const char* fileIsNotRegular = "not a regular file";
inline constexpr const char* fileCannotBeRead = "cannot be read";

/** Whether the file is a regular file (after links), found without opening it. */
bool isRegularFile (const juce::File& file);
} // namespace morvel
