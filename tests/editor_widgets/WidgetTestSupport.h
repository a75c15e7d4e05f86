#pragma once

#include "../../editor/ui/DisplayValues.h"
#include "../../processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

using namespace morvel;

namespace widget_tests
{
/** A processor whose user bank lives in a scratch folder, removed afterwards. */
class ScratchProcessor
{
public:
    ScratchProcessor();
    ~ScratchProcessor();

    MorvelOneAudioProcessor& get() { return *processor; }
    FxRack& fxRack() { return const_cast<FxRack&> (processor->engine.getFxRack()); }
    /** Sets a parameter to a real (denormalised) value, as the host would. */
    void setParameter (const char* id, float realValue);
    float parameterValue (const char* id);

private:
    juce::File folder;
    std::unique_ptr<MorvelOneAudioProcessor> processor;
};

/** Display values set by hand: a widget shown from them needs no processor. The newest output sample is
    the last of the ring. */
struct FakeDisplayValues : ui::DisplayValues
{
    float glow = 0.4f, peak = 0.0f;
    std::array<float, 512> output{};
    int program = 0;
    juce::String category = "BASS";
    bool patternKept = false;
    Arpeggiator arp;
    int step = -1;

    float tubeGlow() const override { return glow; }
    float outputPeak() const override { return peak; }
    void newestOutput (float* samples, int count) const override
    {
        for (int k = 0; k < count; ++k)
            samples[k] = output[output.size() - (size_t) count + (size_t) k];
    }
    int currentProgram() const override { return program; }
    juce::String programCategory (int) const override { return category; }
    bool keepsPattern() const override { return patternKept; }
    Arpeggiator arpeggiator() const override { return arp; }
    int arpeggiatorStep() const override { return step; }
};

/** A mouse event at a position in the component's own units. */
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                          int clicks = 1);

/** Records the areas a component asks to repaint (the framework reports them to a component's cached
    image), so a test sees what a tick would draw again. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Makes the component visible (only visible ones pass repaints on) and installs a recorder that
        the component owns from then on. */
    static RepaintRecorder& attachTo (juce::Component& component);

    const juce::RectangleList<int>& areas() const noexcept { return recorded; }
    void clear() { recorded.clear(); }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& component) : owner (component) {}

    juce::Component& owner;
    juce::RectangleList<int> recorded;
};

/** Paints the component alone into an ARGB image of its size. */
juce::Image paintToImage (juce::Component& component);
/** A widget's first child of this type (with this component name or accessible title, when given),
    or none: the tests reach a widget's parts as a person does, by what they are. */
template <typename Part>
Part* childOf (juce::Component& parent, const juce::String& nameOrTitle = {})
{
    for (auto* child : parent.getChildren())
        if (auto* part = dynamic_cast<Part*> (child))
            if (nameOrTitle.isEmpty() || child->getName() == nameOrTitle || child->getTitle() == nameOrTitle)
                return part;
    return nullptr;
}
} // namespace widget_tests
