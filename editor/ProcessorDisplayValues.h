#pragma once

#include "../processor/MorvelOneAudioProcessor.h"
#include "ui/DisplayValues.h"

/** The display widgets' values, read from the processor: what its engine publishes for the display,
    the program and the arpeggiator's parameters. */
class ProcessorDisplayValues final : public ui::DisplayValues
{
public:
    explicit ProcessorDisplayValues (MorvelOneAudioProcessor& processorToShow) : processor (processorToShow)
    {
    }

    float tubeGlow() const override { return processor.engine.getFxRack().tubeGlow.load(); }
    float outputPeak() const override { return processor.engine.getFxRack().outputPeak.load(); }

    void newestOutput (float* samples, int count) const override
    {
        constexpr int ringSize = FxRack::scopeSize;
        const auto& fx = processor.engine.getFxRack();
        const auto writeIndex = static_cast<int> (fx.scopeWriteIndex.load());
        count = juce::jlimit (0, ringSize, count);
        for (int k = 0; k < count; ++k)
        {
            const auto slot = ((writeIndex - count + k) % ringSize + ringSize) % ringSize;
            samples[k] = fx.scopeRing[(size_t) slot].load();
        }
    }

    int currentProgram() const override { return processor.presetManager.getCurrentIndex(); }
    juce::String programCategory (int program) const override
    {
        return processor.presetManager.getPreset (juce::jmax (program, 0)).category;
    }
    bool keepsPattern() const override { return processor.presetManager.keepsPattern(); }

    Arpeggiator arpeggiator() const override { return {raw ("arp_on"), raw ("arp_mode"), raw ("arp_rate")}; }
    int arpeggiatorStep() const override
    {
        return raw ("arp_on") > 0.5f ? (int) processor.engine.getArpeggiator().currentStep.load() : -1;
    }

private:
    float raw (const char* parameterId) const
    {
        const auto* value = processor.parameters.getRawParameterValue (parameterId);
        return value != nullptr ? value->load() : 0.0f;
    }

    MorvelOneAudioProcessor& processor;
};
