#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace morvel
{
/** Parses XML that comes from outside (a host's state blob, a file in the user's folder), in time and
    stack bounded by its length, or returns nullptr.

    The framework's reader loops for ever on a processing instruction inside an element that is followed
    by text (`<a><?x?>b</a>`), expands document-type entities without bound, and recurses once per level
    of nesting. Nothing this program writes has any of those, so a text with a processing instruction
    after the leading XML declaration, a document type declaration, or nesting deeper than
    maxUntrustedXmlDepth is refused before the framework's reader sees it. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** Reads a file that comes from outside (a bank or library in the user's folder) as parseUntrustedXml
    does, or returns nullptr when it is missing, unreadable, not UTF-8 (or UTF-16 with its mark) or not
    readable XML. The framework reads text without a UTF-16 mark as UTF-8 unchecked, and a malformed
    sequence sends its XML reader past the end of the text. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

/** Whether parseUntrustedXml would hand the text to the framework's reader. */
bool isSafeForXmlReader (const juce::String& text);

inline constexpr int maxUntrustedXmlDepth = 64;
} // namespace morvel
