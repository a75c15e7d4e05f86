// Any bytes as the component state a host hands the VST3. What the check lets through, the framework's
// wrapper then reads as it does: it finds its magic where the check does, the trailer's size stays inside
// the state, and its value-tree reader finishes within the private data (the sanitizers report any read
// past it or any huge allocation).

#include "FuzzCheck.h"
#include "plugin/Vst3ComponentState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

using namespace morvel;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (vst3ComponentStateFault (data, size).isNotEmpty())
        return 0;

    constexpr char magic[] = "JUCEPrivateData";
    constexpr size_t magicBytes = sizeof (magic) - 1;
    if (size < magicBytes + 8)
        return 0;
    // The wrapper's look for its magic: the last bytes as text, which only its own bytes match.
    const auto* text = reinterpret_cast<const char*> (data);
    if (juce::String (juce::CharPointer_UTF8 (text + size - magicBytes),
                      juce::CharPointer_UTF8 (text + size)) != magic)
        return 0; // no trailer: the plug-in gets the bytes whole (the state blob target covers that)
    MORVEL_FUZZ_CHECK (std::memcmp (data + size - magicBytes, magic, magicBytes) == 0);

    // The wrapper's reading, step by step.
    uint64_t privateBytes = 0;
    std::memcpy (&privateBytes, data + size - magicBytes - 8, 8);
    MORVEL_FUZZ_CHECK (privateBytes + magicBytes + 16 <= size);
    const size_t pluginBytes = size - (size_t) privateBytes - magicBytes - 16;
    if (privateBytes > 0)
    {
        const auto tree = juce::ValueTree::readFromData (data + pluginBytes + 8, (size_t) privateBytes);
        MORVEL_FUZZ_CHECK (tree.isValid());
    }
    return 0;
}
