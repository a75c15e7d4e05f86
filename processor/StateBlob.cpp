#include "StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    // The framework takes the text as UTF-8 unchecked, and a malformed or cut-off sequence sends its
    // reader past the end of the buffer: such a blob is malformed.
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength > 0 &&
        !juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data) + 8,
                                                juce::jmin (sizeInBytes - 8, storedLength)))
        return nullptr;

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase ("PARAMETERS"))
        return nullptr;
    return xml;
}
