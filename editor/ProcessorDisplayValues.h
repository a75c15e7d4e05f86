/*
 * Answers each display query by reading the processor's live state at that moment, so a widget
 * sees a new value simply by asking again. Meter, scope, step and status values come from loads of
 * what the engine and processor publish, while program facts go through the preset manager.
 * Arpeggiator settings are read through parameter pointers fetched once at construction. The
 * object holds a reference to the processor and must not outlive it.
 */
#pragma once

#include "../params/ParamSpecs.h"
#include "../processor/MorvelOneAudioProcessor.h"
#include "../processor/mpe/MpeMenu.h"
#include "ui/DisplayValues.h"

namespace morvel
{
/** The display widgets' values, read from the processor: what its engine publishes for the display,
    the program and the arpeggiator's parameters. */
class ProcessorDisplayValues final : public ui::DisplayValues
{
public:
    explicit ProcessorDisplayValues (MorvelOneAudioProcessor& processorToShow)
        : processor (processorToShow), arpOn (find (Param::arp_on)), arpMode (find (Param::arp_mode)),
          arpRate (find (Param::arp_rate))
    {
    }

    float tubeGlow() const override { return processor.engine.getFxRack().tubeGlow.load(); }
    float outputPeak() const override { return processor.engine.getFxRack().outputPeak.load(); }

    void newestOutput (float* samples, int count) const override
    {
        // Copies the latest count samples in time order, oldest first. The write index is loaded
        // once so that all slots are worked out from the same position.
        constexpr int ringSize = FxRack::scopeSize;
        const auto& fx = processor.engine.getFxRack();
        const auto writeIndex = static_cast<int> (fx.scopeWriteIndex.load());
        // A request larger than the ring is cut to the ring's size, and the rest of the caller's
        // buffer is left untouched.
        count = juce::jlimit (0, ringSize, count);
        for (int k = 0; k < count; ++k)
        {
            // The remainder of a negative number is negative in C++, so the size is added before
            // the second remainder. With a ring of 8, a write index of 2 and a count of 4, the
            // slots are 6, 7, 0 and 1.
            const auto slot = ((writeIndex - count + k) % ringSize + ringSize) % ringSize;
            samples[k] = fx.scopeRing[(size_t) slot].load();
        }
    }

    int currentProgram() const override { return processor.presetManager.getCurrentIndex(); }
    juce::String programCategory (int program) const override
    {
        // A negative program number falls back to program 0.
        return processor.presetManager.getPreset (juce::jmax (program, 0)).category;
    }
    bool keepsPattern() const override { return processor.presetManager.keepsPattern(); }

    Arpeggiator arpeggiator() const override { return {load (arpOn), load (arpMode), load (arpRate)}; }
    int arpeggiatorStep() const override
    {
        // -1 means no step is lit: the arpeggiator is off, or its switch parameter was not found
        // and reads as 0.
        return load (arpOn) > 0.5f ? (int) processor.engine.getArpeggiator().currentStep.load() : -1;
    }

    int learningRow() const override { return processor.midiLearn.learningParameter(); }
    juce::String learningName() const override
    {
        const auto row = learningRow();
        // Rejects the negative row that stands for no learning, and keeps the cast to Param within
        // the table.
        if (row < 0 || row >= (int) paramSpecs().size())
            return {};
        return processor.parameterOf ((Param) row).getName (64);
    }
    juce::String tuningName() const override { return processor.tuning.shownName(); }
    juce::String mpeStatus() const override
    {
        return mpeStatusText (processor.mpeOptions.isEnabled(),
                              processor.engine.getNoteExpressions().shownMemberBendRange.load());
    }
    bool audioOutputMissing() const override { return processor.audioOutputMissing.load(); }

private:
    // Looked up once: the widgets ask many times a second.
    const std::atomic<float>* find (Param parameter) const
    {
        return processor.parameters.getRawParameterValue (paramSpec (parameter).id);
    }
    // A parameter that was not found reads as 0 instead of being dereferenced.
    static float load (const std::atomic<float>* value) { return value != nullptr ? value->load() : 0.0f; }

    // Must stay declared before the three pointers: members are initialised in declaration order,
    // and find() already uses the processor.
    MorvelOneAudioProcessor& processor;
    const std::atomic<float>* const arpOn;
    const std::atomic<float>* const arpMode;
    const std::atomic<float>* const arpRate;
};
} // namespace morvel
