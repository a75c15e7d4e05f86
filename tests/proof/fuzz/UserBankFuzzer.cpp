// Any bytes as the user bank file "user_presets.xml". A file that is not the bank (not XML, another root,
// XML the framework cannot read in bounded time) loads nothing (bytes that are not UTF-8 are read as
// Latin-1, or as UTF-16 without its mark); whatever loads holds only finite numbers
// and legal patterns; the factory programs and the file itself are never touched by loading.

#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "params/ParamSpecs.h"
#include "presets/UntrustedXml.h"
#include "presets/UserBankText.h"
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

    // Only bytes that decode to a document the XML guard passes, with the bank's root, can be the bank; the
    // framework's reader must never see more.
    const auto decoded = decodeBankText (juce::MemoryBlock (data, size));
    const auto document = decoded.form == BankTextForm::none ? nullptr : parseUntrustedXml (decoded.text);
    const bool isBank = document != nullptr && document->getTagName() == "MorvelOneUserBank";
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
        MORVEL_FUZZ_CHECK (preset.name.length() <= 64);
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
