#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace morvel
{
/** Parses XML that comes from outside (a host's state blob, a file in the user's folder), in time and
    stack bounded by its length, or returns nullptr.

    The framework's reader loops for ever on a processing instruction inside an element that is followed
    by text (`<a><?x?>b</a>`), expands document-type entities without bound, and recurses once per level
    of nesting. Nothing this program writes has any of those, so the text is first scanned as the XML
    grammar reads it (tags outside comments, CDATA sections, attribute values and text), and refused
    when it is not one well-formed element with only white space and comments around it, when it holds a
    processing instruction after the leading XML declaration or a document type declaration, or when
    elements nest deeper than maxUntrustedXmlDepth. A `<?` inside a comment, CDATA section or attribute
    value is data and harmless. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** Reads a file that comes from outside (a bank or library in the user's folder) as parseUntrustedXml
    does, or returns nullptr when it is missing, not a regular file (a FIFO would block), larger than
    maxUntrustedXmlFileBytes, unreadable, not UTF-8 (or UTF-16 with its mark) or not readable XML. The
   framework reads text without a UTF-16 mark as UTF-8 unchecked, and a malformed sequence sends its XML
   reader past the end of the text. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

/** The deepest element nesting taken from outside (the root element is at depth 1). */
inline constexpr int maxUntrustedXmlDepth = 64;

/** Whether parseUntrustedXml would hand the text to the framework's reader (with a lower maxDepth for
    a text that is kept inside another document). Linear in the text's length, without recursion. */
bool isSafeForXmlReader (const juce::String& text, int maxDepth = maxUntrustedXmlDepth);

/** The largest XML file taken from the user's folder: far beyond a full bank or pattern library. */
inline constexpr size_t maxUntrustedXmlFileBytes = 16 * 1024 * 1024;
} // namespace morvel
