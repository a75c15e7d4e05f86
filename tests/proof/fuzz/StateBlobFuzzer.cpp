// A host hands back any bytes as the plug-in state. A rejected blob (too short, no magic, no XML, another
// root) changes nothing; an accepted one leaves every parameter finite and in range, a legal program
// number and a legal pattern.

#include "FuzzCheck.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "processor/ParamSpecs.h"

#include <cmath>
#include <cstring>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File bankFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("morvel-fuzz-state-", "", false);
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

    // What was accepted saves and restores to the same state.
    juce::MemoryBlock saved, again;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    processor.getStateInformation (again);
    MORVEL_FUZZ_CHECK (saved == again);
    return 0;
}
