#include "SafeXmlFile.h"

#include "UntrustedXml.h"

std::unique_ptr<juce::XmlElement> readXmlFileFromOutside (const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile())
        return nullptr;
    // The framework reads text without a UTF-16 mark as UTF-8 unchecked, and a malformed sequence sends
    // its XML reader past the end of the text: such a file is malformed and loads nothing.
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return nullptr;
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    const bool utf16 = size >= 2 && (((juce::uint8) text[0] == 0xff && (juce::uint8) text[1] == 0xfe) ||
                                     ((juce::uint8) text[0] == 0xfe && (juce::uint8) text[1] == 0xff));
    if (!utf16 && !juce::CharPointer_UTF8::isValidString (text, size))
        return nullptr;
    return parseUntrustedXml (juce::String::createStringFromData (text, size));
}

bool writeXmlFileReplacing (const juce::File& file, const juce::XmlElement& document)
{
    juce::MemoryOutputStream stream;
    document.writeTo (stream, {});
    const auto expected = stream.getMemoryBlock();

    // The stream reports a short write (full disk, size limit) as success, so the temporary file is
    // read back before it may replace the previous file.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk() || !out.write (expected.getData(), expected.getSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    juce::MemoryBlock written;
    if (!temporary.getFile().loadFileAsData (written) || written != expected)
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
