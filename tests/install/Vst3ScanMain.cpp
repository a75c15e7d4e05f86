// Scans one folder for VST3 plug-ins the way a host built on the framework does, and prints one line per
// plug-in found: name, vendor, category, kind and the bundle. Exits 1 when the folder holds none.
//   morvel-install-vst3-scan <folder>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: morvel-install-vst3-scan <folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    const auto bundles = format.searchPathsForPlugins (juce::FileSearchPath (argv[1]), true, false);

    int found = 0;
    for (const auto& bundle : bundles)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle);
        for (const auto* type : types)
        {
            std::cout << type->name << "\t" << type->manufacturerName << "\t" << type->category << "\t"
                      << (type->isInstrument ? "instrument" : "effect") << "\t" << type->fileOrIdentifier
                      << "\n";
            ++found;
        }
    }
    return found > 0 ? 0 : 1;
}
