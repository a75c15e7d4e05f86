/*
 * Reads outside XML through the bounded parser, and serialises a document fully in memory before
 * the file replacement step begins.
 */
#include "SafeXmlFile.h"

#include "ReplaceFileSafely.h"
#include "UntrustedXml.h"

std::unique_ptr<juce::XmlElement> readXmlFileFromOutside (const juce::File& file)
{
    return parseUntrustedXmlFile (file);
}

bool writeXmlFileReplacing (const juce::File& file, const juce::XmlElement& document)
{
    juce::MemoryOutputStream stream;
    document.writeTo (stream, {});
    return replaceFileSafely (file, stream.getMemoryBlock());
}
