#include "ReplaceFileSafely.h"

namespace morvel
{
bool replaceFileSafely (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // The stream reports a short write as success, so the temporary file is read back first.
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk() || !out.write (bytes.getData(), bytes.getSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    juce::MemoryBlock written;
    if (!temporary.getFile().loadFileAsData (written) || written != bytes)
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

bool replaceFileWithXml (const juce::File& target, const juce::XmlElement& document)
{
    juce::MemoryOutputStream stream;
    document.writeTo (stream, {});
    return replaceFileSafely (target, stream.getMemoryBlock());
}
} // namespace morvel
