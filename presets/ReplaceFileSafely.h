#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
/** Writes bytes to a temporary file beside target, reads them back, and only then lets the temporary file
    replace target, so a failed or short write (full disk, size limit) leaves the previous file intact.
    Returns whether target now holds exactly these bytes. */
bool replaceFileSafely (const juce::File& target, const juce::MemoryBlock& bytes);

/** The document as the framework writes it, through replaceFileSafely. */
bool replaceFileWithXml (const juce::File& target, const juce::XmlElement& document);
} // namespace morvel
