#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MorvelOneAudioProcessor;

/** The amber display of the header bar: program number and category, arpeggiator state and a live
    oscilloscope of the output. It also watches the program number and reports changes made outside
    the editor (host program change, state restore) through onPresetChanged. */
class OledView : public juce::Component, public juce::Timer
{
public:
    /** A line of text with the colour it is drawn in. */
    struct Line
    {
        juce::String text;
        juce::Colour colour;
    };

    explicit OledView (MorvelOneAudioProcessor& processor);
    ~OledView() override;

    /** Called on the message thread when the program number differs from the last tick's. */
    std::function<void()> onPresetChanged;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** "FACTORY 001/100  [category]" or "USER U001/100" for the current program. */
    Line programLine() const;
    /** "ARP <mode> <rate>" while the arpeggiator is on, else "ARP OFF" in dim grey. */
    Line arpLine() const;
    /** A one-line message (a result or a refusal) shown in place of the program and arpeggiator lines
        for a few seconds. */
    void showMessage (const juce::String& text);
    /** The message while it is shown, else empty. */
    juce::String currentMessage() const;
    /** "PATTERN LOCKED" while program changes keep the pattern, else empty. */
    juce::String lockLine() const;

    /** The oscilloscope trace of the 160 most recent output samples, oldest first, for width w. */
    juce::Path scopeTrace (float width) const;

private:
    void paintStatusLines (juce::Graphics& g);

    MorvelOneAudioProcessor& processor;
    int lastPresetIndex = -1;
    juce::String message;
    juce::uint32 messageUntil = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OledView)
};
