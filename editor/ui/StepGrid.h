#pragma once

#include "../../engine/sequencer/AcidPattern.h"

#include "CachedPicture.h"
#include "RefreshTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace morvel
{
namespace ui
{
/** The 16-step pattern editor: Gate buttons, Accent and Slide LEDs and a semitone bar per step. It
    edits the live pattern byte by byte and keeps no copy of it; it only remembers what it last showed,
    so a tick redraws just the columns that changed. */
class StepGrid : public juce::Component, public RefreshTimer
{
public:
    enum Row
    {
        stepRow = 0,
        accentRow,
        slideRow,
        noteRow,
        numRows
    };

    static constexpr int numSteps = 16;
    /** Units of vertical mouse travel per semitone while dragging a NOTE cell. */
    static constexpr float unitsPerSemitone = 3.0f;

    /** playheadProvider returns the step to highlight, -1 for none; it may be empty. */
    StepGrid (AcidPattern* pattern, std::function<int()> playheadProvider);
    ~StepGrid() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /** With the focus: Left/Right (Home/End) walk the steps; G, A and S switch the walked step's gate,
        accent and slide; + and - (Up/Down) move its offset a semitone, Page Up/Down an octave; Delete
        and Backspace set it to 0. Each key is one edit told to onEdited. */
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The step the keys edit, 0-15. */
    int walkedStep() const noexcept { return cursorStep; }
    /** "Step 3: gate, accent, +5 st" for the walked step; "off" for a step without gate, accent or slide. */
    juce::String describeStep (int step) const;

    /** Told once per click or drag that changed the pattern, with the pattern as it was before. */
    std::function<void (const PatternBytes& before)> onEdited;

    /** The hit and paint area of one cell, in component units. */
    juce::Rectangle<float> cellBounds (int row, int step) const;
    /** Everything a step's drawing covers, its glow included, over the grid's height. */
    juce::Rectangle<int> columnArea (int step) const;

private:
    struct ShownColumn
    {
        uint8_t flags = 0;
        int8_t semis = 0;
        bool playing = false;

        bool operator!= (const ShownColumn& other) const noexcept
        {
            return flags != other.flags || semis != other.semis || playing != other.playing;
        }
    };
    struct ShownState
    {
        std::array<ShownColumn, numSteps> columns{};
    };

    float columnWidth() const;
    ShownState readShownState() const;
    /** Draws step k as it shows with these flags and offset, playing or not. */
    void paintColumn (juce::Graphics& g, int k, ShownColumn column) const;

    /** A column's picture for the state it was drawn in: the playhead moving on swaps two pictures of a
        column, drawn once each, instead of drawing the column again. */
    struct ColumnPicture
    {
        ShownColumn drawn;
        bool valid = false;
        CachedPicture picture;
    };
    std::array<std::array<ColumnPicture, 2>, numSteps> columnPictures; ///< [step][playing]

    AcidPattern* pattern;
    std::function<int()> playheadProvider;
    /** One keyboard edit of the walked step: change the bytes, then tell onEdited. */
    void editWalkedStep (uint8_t flagsToFlip, int semitones, bool resetOffset);

    int cursorStep = 0;
    int dragStep = -1;
    float dragStartY = 0.0f;
    int8_t dragStartValue = 0;
    PatternBytes patternAtMouseDown;
    ShownState shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepGrid)
};
} // namespace ui
} // namespace morvel
