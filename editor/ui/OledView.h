#pragma once

#include "CachedPicture.h"
#include "DisplayTexts.h"
#include "DisplayValues.h"
#include "RefreshTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace morvel
{
/** The amber display of the header bar: program number and category, arpeggiator state and a live
    oscilloscope of the output. It also watches the program number and reports changes made outside
    the editor (host program change, state restore) through onPresetChanged. Each tick draws again
    only what changed; the body, scan lines and graticule come from a cached picture. */
class OledView : public juce::Component, public ui::RefreshTimer
{
public:
    /** A line of text with the colour it is drawn in. */
    struct Line
    {
        juce::String text;
        juce::Colour colour;
    };

    static constexpr int scopePoints = 160;
    /** The widest of the trace's strokes, its outer halo. */
    static constexpr float traceHaloWidth = 6.0f;

    explicit OledView (const ui::DisplayValues& values);
    ~OledView() override;

    /** Called on the message thread when the program number differs from the last tick's. */
    std::function<void()> onPresetChanged;
    /** Called on the message thread when the pattern lock changed (a state restore, an undo). */
    std::function<void()> onLockChanged;
    /** A click on the program line (to browse the programs), and a right-click anywhere. */
    std::function<void()> onProgramLineClicked, onContextMenu;
    /** Where the program line is drawn. */
    static inline const juce::Rectangle<int> programLineArea{12, 36, 200, 14};

    /** Marks the program name as edited: the sound differs from the stored program. */
    void setEditedMark (bool edited);
    bool hasEditedMark() const noexcept { return editedMark; }
    /** Where the mark is drawn, at the right end of the name line. */
    juce::Rectangle<int> editedMarkArea() const { return {getWidth() - 66, 10, 56, 14}; }

    void mouseDown (const juce::MouseEvent& e) override;
    /** A read-only text: the message while one shows, else the program line (", edited" after it while
        the mark shows); pressing it browses. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void mouseMove (const juce::MouseEvent& e) override;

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
    /** What stands in the program line's place while it lasts (after a message): "MOVE A CONTROL FOR
        CUTOFF" while a MIDI learn waits, else "NO AUDIO DEVICE - ..." while there is no audio output. */
    juce::String standingMessage() const;
    /** The loaded tuning's name in upper case, empty under 12-TET. */
    juce::String tuningLine() const;
    /** The font of every text of the display. */
    static juce::Font textFont();

    /** The oscilloscope trace of the 160 most recent output samples, oldest first, for width w. */
    juce::Path scopeTrace (float width) const;
    /** The trace as drawn: a point that lies within drawnTraceTolerance (vertically, in units) of the
        line its neighbours span is left out. */
    juce::Path drawnTrace (float width) const;
    static constexpr float drawnTraceTolerance = 0.05f;

    /** The parts that a tick draws again when they change, in component units. */
    juce::Rectangle<int> textArea() const;
    juce::Rectangle<int> scopeArea() const;
    juce::Rectangle<int> lockArea() const;
    juce::Rectangle<int> tuningArea() const;
    /** Where the message line's text is drawn. */
    juce::Rectangle<float> messageTextArea() const;

private:
    void paintStatusLines (juce::Graphics& g);
    /** What a tick draws again when the trace's heights (1/32 unit) change from before to after: the
        segments that moved, old and new, with their halo; empty when none did. */
    juce::Rectangle<int> traceRepaintArea (const std::array<int16_t, scopePoints>& before,
                                           const std::array<int16_t, scopePoints>& after) const;
    static float traceX (int point, float width) noexcept;
    juce::Path tracePath (float width, float tolerance) const;
    /** Reads the 160 newest samples, oldest first, relative to one write position. */
    void readTrace (std::array<float, scopePoints>& samples) const;
    /** A sample as the trace draws it: limited to -1..1, 0 when not finite. */
    static float drawnSample (float sample) noexcept;
    void paintBackground (juce::Graphics& g) const;
    void paintGlass (juce::Graphics& g) const;

    const ui::DisplayValues& values;
    int lastPresetIndex = -1;
    bool editedMark = false;
    ui::CachedPicture background, glassAndBezel;
    /** What the two lines show: program number, arpeggiator on, its mode and rate (0 while off), the
        parameter a learn waits for and whether the audio output is missing. */
    std::array<int, 6> lineInputs() const;
    std::array<int, 6> shownLineInputs{-1, -1, -1, -1, -1, -1};
    std::array<int16_t, scopePoints> shownTrace{}; ///< heights in 1/32 unit at the last tick
    juce::String message;
    juce::uint32 messageUntil = 0;
    juce::String shownMessage, shownLock, shownTuning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OledView)
};
} // namespace morvel
