#pragma once

#include "EditHistory.h"
#include "MidiDragHandle.h"
#include "PatternActions.h"
#include "PatternMenu.h"
#include "ui/ChoiceStrip.h"
#include "ui/LevelMeter.h"
#include "ui/MorvelLookAndFeel.h"
#include "ui/OledView.h"
#include "ui/StepGrid.h"
#include "ui/TubeBay.h"
#include "ui/Wheel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class MorvelOneAudioProcessor;

/** A rotary control with its caption and parameter attachment. */
struct PanelKnob
{
    juce::Slider slider;
    juce::Label caption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
        attachment; ///< empty: no such parameter
};

/** An LED switch and its parameter attachment. */
struct PanelSwitch
{
    juce::ToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
        attachment; ///< empty: no such parameter
};

/** The whole front panel on its fixed 1200 x 730 design grid. Every control is created once in the
    constructor; the editor scales the panel with a transform, so nothing is ever laid out again. */
class MorvelPanel : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    private juce::KeyListener,
                    private juce::MidiKeyboardState::Listener
{
public:
    static constexpr int designWidth = 1200;
    static constexpr int designHeight = 730;

    explicit MorvelPanel (MorvelOneAudioProcessor& processor);
    ~MorvelPanel() override;

    void paint (juce::Graphics& g) override;

    /** Name field and user-slot box follow the current program; then the whole panel repaints. */
    void refreshPresetControls();

    /** The arpeggiator status box's three lines for the given raw parameter values. */
    static juce::StringArray arpStatusLines (float arpSync, float arpBpm, float arpPattern);

    const std::vector<std::unique_ptr<PanelKnob>>& getKnobs() const noexcept { return knobs; }
    const std::vector<std::unique_ptr<ui::ChoiceStrip>>& getStrips() const noexcept { return strips; }
    const std::vector<std::unique_ptr<PanelSwitch>>& getSwitches() const noexcept { return switches; }
    OledView& getDisplay() noexcept { return oled; }
    /** The step the grid highlights: the arpeggiator's current step while it runs, else -1. */
    int playheadStep() const;
    ui::StepGrid& getStepGrid() noexcept { return stepGrid; }
    EditHistory& getHistory() noexcept { return history; }
    PatternActions& getPatternActions() noexcept { return patternActions; }
    PatternMenu& getPatternMenu() noexcept { return patternMenu; }
    MidiDragHandle& getMidiHandle() noexcept { return midiHandle; }

    using juce::Component::keyPressed;
    /** Ctrl+Z undoes, Ctrl+Shift+Z redoes; true when the key was one of them. */
    bool handleUndoKey (const juce::KeyPress& key);

    /** A .mid dropped on the step grid becomes the pattern. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    MorvelOneAudioProcessor& processor;
    EditHistory history;
    PatternActions patternActions;
    PatternMenu patternMenu;
    ui::MorvelLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<PanelKnob>> knobs;
    std::vector<std::unique_ptr<ui::ChoiceStrip>> strips;
    std::vector<std::unique_ptr<PanelSwitch>> switches;
    TubeBay tubeBay;
    OledView oled;
    LevelMeter meter;

public:
    juce::TextEditor presetNameField;
    juce::TextButton prevButton, nextButton, saveButton, randomButton, clearButton;
    juce::ComboBox userSlotBox;
    juce::ToggleButton lockButton{"LOCK"}; ///< program changes keep the pattern while on
    juce::TextButton patternButton{"PATTERN"};

private:
    ui::StepGrid stepGrid;
    MidiDragHandle midiHandle;

public:
    ui::Wheel pitchWheelWidget, modWheelWidget;
    juce::MidiKeyboardComponent keyboard;

private:
    void addKnob (const char* parameterId, const char* caption, int x, int y, int size);
    void addSwitch (const char* parameterId, const char* caption, juce::Rectangle<int> bounds);
    void addChoiceStrip (const char* parameterId, int iconStyle, bool vertical, juce::Rectangle<int> bounds,
                         const juce::StringArray& captions);
    void addControlRows (size_t begin, size_t end);
    void installPresetCallbacks();
    void installPatternControls();
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return handleUndoKey (key); }
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    void setUpKeyboard();
    void clearPattern();
    void randomisePattern();
    float rawParameter (const char* parameterId) const;
    void drawSection (juce::Graphics& g, juce::Rectangle<float> rect, const juce::String& title,
                      juce::Colour accent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelPanel)
};
