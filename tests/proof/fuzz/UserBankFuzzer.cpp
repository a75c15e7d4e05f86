// Any bytes as the user bank file "user_presets.xml". A file that is not the bank (not XML, another root,
// XML the framework cannot read in bounded time) loads nothing; whatever loads holds only finite numbers
// and legal patterns; the factory programs and the file itself are never touched by loading.

#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "params/ParamSpecs.h"
#include "presets/UntrustedXml.h"
#include "processor/MorvelOneAudioProcessor.h"

#include <cmath>
#include <cstring>

using namespace morvel;

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File bankFolder = uniqueScratchFolder ("morvel-fuzz-bank-");
    juce::StringArray factoryNames;

    Fixture()
    {
        bankFolder.createDirectory();
        MorvelOneAudioProcessor clean (bankFolder);
        for (int i = 0; i < 100; ++i)
            factoryNames.add (clean.getProgramName (i));
    }
    ~Fixture() { bankFolder.deleteRecursively(); }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

juce::String placeholderName (int slot)
{
    return "USER " + juce::String (slot + 1).paddedLeft ('0', 3);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    auto& f = fixture();
    const auto file = f.bankFolder.getChildFile ("user_presets.xml");
    MORVEL_FUZZ_CHECK (file.replaceWithData (data, size));

    MorvelOneAudioProcessor processor (f.bankFolder);
    auto& presets = processor.presetManager;

    for (int i = 0; i < 100; ++i)
        MORVEL_FUZZ_CHECK (processor.getProgramName (i) == f.factoryNames[i]);

    // Only UTF-8 (or UTF-16 with its mark) can be the bank; the framework's reader must never see more.
    const auto* text = reinterpret_cast<const char*> (data);
    const bool utf16 = size >= 2 && (((uint8_t) text[0] == 0xff && (uint8_t) text[1] == 0xfe) ||
                                     ((uint8_t) text[0] == 0xfe && (uint8_t) text[1] == 0xff));
    const bool readable = utf16 || juce::CharPointer_UTF8::isValidString (text, (int) size);
    // The framework reads one character past a text that is only a byte-order mark: a zero after the
    // copy keeps that read inside it, as the bank reader does.
    juce::MemoryBlock terminated (data, size);
    terminated.append ("", 1);
    const auto document =
        readable ? parseUntrustedXml (juce::String::createStringFromData (terminated.getData(), (int) size))
                 : nullptr;
    const bool isBank = document != nullptr && document->hasTagName ("MorvelOneUserBank");
    for (int slot = 0; slot < 100; ++slot)
    {
        const auto preset = presets.getPreset (100 + slot);
        if (!isBank)
        {
            MORVEL_FUZZ_CHECK (preset.name == placeholderName (slot));
            MORVEL_FUZZ_CHECK (preset.values.empty());
        }
        for (const auto& [id, value] : preset.values)
            MORVEL_FUZZ_CHECK (std::isfinite (value));
        for (size_t i = 0; i < 16; ++i)
        {
            MORVEL_FUZZ_CHECK (preset.pattern.stepFlags[i] <= 7);
            MORVEL_FUZZ_CHECK (preset.pattern.stepSemis[i] >= -24 && preset.pattern.stepSemis[i] <= 24);
        }
    }

    // Selecting a loaded slot keeps every parameter in range.
    for (int slot = 0; slot < 100; slot += 33)
    {
        processor.setCurrentProgram (100 + slot);
        for (const auto& spec : paramSpecs())
        {
            const float raw = processor.parameters.getRawParameterValue (spec.id)->load();
            MORVEL_FUZZ_CHECK (std::isfinite (raw) && raw >= spec.min && raw <= spec.max);
        }
    }

    // Loading only reads: the file is as it was written (an empty write leaves no file at all).
    juce::MemoryBlock onDisk;
    if (size == 0)
        MORVEL_FUZZ_CHECK (!file.exists());
    else
    {
        MORVEL_FUZZ_CHECK (file.loadFileAsData (onDisk));
        MORVEL_FUZZ_CHECK (onDisk.getSize() == size && std::memcmp (onDisk.getData(), data, size) == 0);
    }
    return 0;
}
