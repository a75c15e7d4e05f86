// Any bytes as the standalone's settings file. A file the guard keeps, the framework loads in bounded
// time, parses every value of again (as the standalone and a save do) and writes back in a form the guard
// still keeps; one it does not keep is moved aside byte for byte, and nothing else is touched.

#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "plugin/standalone/StandaloneSettingsGuard.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

using namespace morvel;

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = uniqueScratchFolder ("morvel-fuzz-settings-");
    juce::File settings = folder.getChildFile ("morvel one.settings");
    juce::File keptAside = folder.getChildFile ("morvel one.settings.unreadable");
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool holds (const juce::File& file, const uint8_t* data, size_t size)
{
    juce::MemoryBlock onDisk;
    return file.loadFileAsData (onDisk) && onDisk.getSize() == size &&
           std::memcmp (onDisk.getData(), data, size) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 18))
        return 0;
    auto& f = fixture();
    f.settings.deleteFile();
    f.keptAside.deleteFile();
    MORVEL_FUZZ_CHECK (f.settings.replaceWithData (data, size));

    const bool readable = isReadableSettings (juce::MemoryBlock (data, size));
    MORVEL_FUZZ_CHECK (setAsideUnreadableSettings (f.settings) != readable);
    if (!readable)
    {
        MORVEL_FUZZ_CHECK (!f.settings.exists() && holds (f.keptAside, data, size));
        return 0;
    }
    MORVEL_FUZZ_CHECK (holds (f.settings, data, size) && !f.keptAside.exists());

    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile properties (f.settings, options);
        for (const auto& key : properties.getAllProperties().getAllKeys())
            properties.getXmlValue (key);
        properties.setNeedsToBeSaved (true);
        properties.save();
    }
    MORVEL_FUZZ_CHECK (!setAsideUnreadableSettings (f.settings));
    return 0;
}
