/*
 * Turns scale and keyboard-mapping texts into a frequency table for the engine and keeps the texts
 * for saving. Each change of tuning goes through load or reset: loadFiles checks the raw bytes and
 * passes them on as strings, and restoreFromXml calls load and falls back to reset. The mutex
 * covers the four strings and the publishing together, so two threads changing the tuning cannot
 * leave one's texts with the other's table. A non-empty scale text is what marks a tuning as
 * loaded.
 */
#include "LoadedTuning.h"

#include "../../engine/tuning/ScalaScale.h"
#include "../../engine/tuning/TuningText.h"
#include "../../presets/RegularFile.h"

namespace morvel
{
namespace
{
/** Why the file cannot be read, or nothing. One beyond the size a tuning file may have is not read
    whole: its first bytes past the limit are enough for the reader to refuse it. */
juce::String readFileText (const juce::File& file, std::string& text)
{
    juce::MemoryBlock bytes;
    const auto read = readRegularFileStart (file, tuning_text::maxFileBytes + 1, bytes);
    if (read.failed())
        return read.getErrorMessage() == fileIsNotRegular ? "the file is not a regular file"
                                                          : "the file cannot be read";
    // Copied by size, so a zero byte in the file does not cut the text short before the parser
    // sees it.
    text.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return {};
}

juce::String asString (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

juce::String LoadedTuning::load (const juce::String& sclText, const juce::String& kbmText,
                                 const juce::String& newName)
{
    // Done before the lock is taken and before any member changes, so a refused text leaves the
    // old tuning whole.
    const auto table = noteFrequenciesFromFiles (sclText.toStdString(), kbmText.toStdString());
    if (!table.ok)
        return asString (table.message);
    const std::lock_guard<std::mutex> guard (lock);
    scl = sclText;
    kbm = kbmText;
    scaleName = newName;
    // Trimmed so that a description of only spaces counts as empty and shownName falls back to the
    // scale's name.
    description = asString (parseScalaScale (sclText.toStdString()).scale.description).trim();
    target.publish (table.hz);
    return {};
}

juce::String LoadedTuning::loadFiles (const juce::File& sclFile, const juce::File& kbmFile)
{
    std::string sclBytes;
    if (const auto why = readFileText (sclFile, sclBytes); why.isNotEmpty())
        return "Scale: " + why;
    // Checked as bytes first: a file that is not UTF-8 text must not be turned into a string.
    const auto scale = parseScalaScale (sclBytes);
    if (!scale.ok)
        return "Scale: " + asString (scale.message);
    std::string kbmBytes;
    // A default-constructed File stands for no mapping; kbmBytes then stays empty, which load
    // takes as the default mapping.
    if (kbmFile != juce::File())
    {
        if (const auto why = readFileText (kbmFile, kbmBytes); why.isNotEmpty())
            return "Keyboard mapping: " + why;
        // Each file is parsed on its own here so that the reason can say which of the two is at
        // fault.
        const auto mapping = parseKeyboardMapping (kbmBytes);
        if (!mapping.ok)
            return "Keyboard mapping: " + asString (mapping.message);
    }
    return load (asString (sclBytes), asString (kbmBytes), sclFile.getFileNameWithoutExtension());
}

void LoadedTuning::reset()
{
    const std::lock_guard<std::mutex> guard (lock);
    scl = kbm = scaleName = description = {};
    target.clear();
}

bool LoadedTuning::isLoaded() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return scl.isNotEmpty();
}

juce::String LoadedTuning::name() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return scaleName;
}

juce::String LoadedTuning::shownName() const
{
    const std::lock_guard<std::mutex> guard (lock);
    if (scl.isEmpty())
        return {};
    return description.isNotEmpty() ? description : scaleName;
}

std::unique_ptr<juce::XmlElement> LoadedTuning::toXml() const
{
    const std::lock_guard<std::mutex> guard (lock);
    if (scl.isEmpty())
        return nullptr;
    auto element = std::make_unique<juce::XmlElement> (xmlTag);
    element->setAttribute ("name", scaleName);
    element->setAttribute ("scl", scl);
    if (kbm.isNotEmpty())
        element->setAttribute ("kbm", kbm);
    return element;
}

juce::String LoadedTuning::restoreFromXml (const juce::XmlElement* element)
{
    if (element == nullptr || !element->hasTagName (xmlTag))
    {
        reset();
        return {};
    }
    const auto problem = load (element->getStringAttribute ("scl"), element->getStringAttribute ("kbm"),
                               element->getStringAttribute ("name"));
    // A failed load keeps the previous tuning, which does not belong to the state being restored,
    // so it is cleared here.
    if (problem.isNotEmpty())
        reset();
    return problem;
}
} // namespace morvel
