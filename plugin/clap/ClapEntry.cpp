// The module's one export: the CLAP entry, with a factory that makes the one plug-in it holds.

#include "ClapPlugin.h"

#include <cstring>

namespace
{
using namespace morvel::clap;

// The null entry ends the list, as the host gets no count.
const char* const features[] = {"instrument", "synthesizer", "stereo", nullptr};

const clap_plugin_descriptor_t descriptor{
    interfaceVersion,
    "audio.morvel.morvel-one",
    "morvel one",
    JucePlugin_Manufacturer,
    JucePlugin_ManufacturerWebsite,
    "",
    JucePlugin_ManufacturerWebsite,
    JucePlugin_VersionString,
    "A polyphonic subtractive synthesizer with an arpeggiator and an acid "
    "pattern sequencer",
    features};

// Offers a single descriptor, at index 0, and any other index yields null. Creation matches the id
// by its text, so a host may pass its own copy of the string.
const clap_plugin_factory_t factory{
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    { return index == 0 ? &descriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0 ||
            !isCompatible (host->clap_version))
            return nullptr;
        // Nothing here keeps the new ClapPlugin: the host receives only the pointer from object().
        return (new ClapPlugin (host, &descriptor))->object();
    }};

// Gates the factory lookup at the end of the entry: before init, and again after deinit, the host
// gets null even for the right factory id.
bool initialised = false;
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry_t clap_entry{
    interfaceVersion,
    [] (const char*)
    {
        initialised = true;
        return true;
    },
    [] { initialised = false; },
    [] (const char* id) -> const void*
    { return initialised && id != nullptr && std::strcmp (id, pluginFactoryId) == 0 ? &factory : nullptr; }};
