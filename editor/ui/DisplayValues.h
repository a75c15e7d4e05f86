#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
namespace ui
{
/** What the display widgets (valves, meter, amber display, step highlight) show, read on the message
    thread: values the audio thread publishes, the program and the arpeggiator's settings. The widgets
    read only this, never the processor; the editor's adapter reads them from the processor, a test
    from a fake. */
struct DisplayValues
{
    virtual ~DisplayValues() = default;

    /** The valves' drive, 0..1 as published (the widgets limit what is out of range or not finite). */
    virtual float tubeGlow() const = 0;
    /** The output's recent peak. */
    virtual float outputPeak() const = 0;
    /** The count newest output samples, oldest first, all read relative to one write position. */
    virtual void newestOutput (float* samples, int count) const = 0;

    /** The current program: 0..99 factory, 100..199 user. */
    virtual int currentProgram() const = 0;
    /** The category a factory program is filed under. */
    virtual juce::String programCategory (int program) const = 0;
    /** Whether program changes keep the pattern. */
    virtual bool keepsPattern() const = 0;

    /** The arpeggiator's switch, mode and rate as raw parameter values. */
    struct Arpeggiator
    {
        float on = 0.0f, mode = 0.0f, rate = 0.0f;
    };
    virtual Arpeggiator arpeggiator() const = 0;
    /** The step the arpeggiator plays while it is on, else -1. */
    virtual int arpeggiatorStep() const = 0;

    /** The parameter a MIDI learn waits for a controller for: its row, or -1 while none waits. */
    virtual int learningRow() const { return -1; }
    /** That parameter's name, empty while none waits. */
    virtual juce::String learningName() const { return {}; }
    /** The loaded tuning's description (or its file's name), empty under 12-TET. */
    virtual juce::String tuningName() const { return {}; }
    /** The per-note expression mode and its bend range while it is on ("MPE 48 ST"), else empty. */
    virtual juce::String mpeStatus() const { return {}; }
    /** Whether the program running the panel has no working audio output (the standalone's). */
    virtual bool audioOutputMissing() const { return false; }
};
} // namespace ui
} // namespace morvel
