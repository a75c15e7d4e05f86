// A host hands back any bytes as the plug-in state. A rejected blob (too short, no magic, no XML, another
// root, XML the framework cannot read in bounded time) changes nothing; an accepted one leaves every
// parameter finite and in range, a legal program number and a legal pattern.

#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "params/ParamSpecs.h"
#include "presets/UntrustedXml.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "processor/StateBlob.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace morvel;

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File bankFolder = uniqueScratchFolder ("morvel-fuzz-state-");
    MorvelOneAudioProcessor processor{bankFolder};
    juce::MemoryBlock baseline;

    Fixture()
    {
        processor.setCurrentProgram (5);
        processor.getStateInformation (baseline);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool acceptedByTheRules (const uint8_t* data, size_t size)
{
    if (size > 8)
    {
        const auto storedLength = (int) juce::ByteOrder::littleEndianInt (data + 4);
        const auto* text = reinterpret_cast<const char*> (data) + 8;
        const auto textLength = juce::jmin ((int) size - 8, storedLength);
        // Text that is not UTF-8 is malformed (the framework's reader must never see it), and text the
        // framework's reader cannot read in bounded time is refused before it sees it.
        if (storedLength > 0 && (!juce::CharPointer_UTF8::isValidString (text, textLength) ||
                                 !isSafeForXmlReader (juce::String::fromUTF8 (text, textLength))))
            return false;
    }
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMETERS");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto& f = fixture();
    auto& processor = f.processor;
    processor.setStateInformation (f.baseline.getData(), (int) f.baseline.getSize());
    juce::MemoryBlock before;
    processor.getStateInformation (before);
    const auto patternBefore = processor.acidPattern.load();

    processor.setStateInformation (data, (int) size);

    if (!acceptedByTheRules (data, size))
    {
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        MORVEL_FUZZ_CHECK (after == before);
        MORVEL_FUZZ_CHECK (processor.acidPattern.load() == patternBefore);
        return 0;
    }

    MORVEL_FUZZ_CHECK (processor.getCurrentProgram() >= 0 && processor.getCurrentProgram() < 200);
    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        MORVEL_FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
    }
    for (const auto& spec : paramSpecs())
    {
        const float raw = processor.parameters.getRawParameterValue (spec.id)->load();
        MORVEL_FUZZ_CHECK (std::isfinite (raw) && raw >= spec.min && raw <= spec.max);
    }
    const auto pattern = processor.acidPattern.load();
    for (size_t i = 0; i < 16; ++i)
    {
        MORVEL_FUZZ_CHECK (pattern.stepFlags[i] <= 7);
        MORVEL_FUZZ_CHECK (pattern.stepSemis[i] >= -24 && pattern.stepSemis[i] <= 24);
    }

    // A saved state restores to the same parameters, program and pattern. (Saved once first: a blob
    // with a repeated attribute can leave a parameter at a value its tree no longer holds, so the
    // very first save may still differ from what plays.)
    const auto restoreThroughSave = [&] (juce::MemoryBlock& saved)
    {
        processor.getStateInformation (saved);
        processor.setStateInformation (f.baseline.getData(), (int) f.baseline.getSize());
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
    };
    juce::MemoryBlock saved;
    restoreThroughSave (saved);
    // What was accepted is saved in a form the guard accepts again.
    MORVEL_FUZZ_CHECK (readStateXml (saved.getData(), (int) saved.getSize()) != nullptr);
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    const int program = processor.getCurrentProgram();
    const auto restoredPattern = processor.acidPattern.load();
    restoreThroughSave (saved);
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = processor.getParameters()[(int) i];
        if (parameter->getValue() != values[i])
            std::fprintf (stderr, "%s: %.9g, then %.9g\n", parameter->getName (64).toRawUTF8(),
                          (double) values[i], (double) parameter->getValue());
        MORVEL_FUZZ_CHECK (parameter->getValue() == values[i]);
    }
    MORVEL_FUZZ_CHECK (processor.getCurrentProgram() == program);
    MORVEL_FUZZ_CHECK (processor.acidPattern.load() == restoredPattern);
    return 0;
}
