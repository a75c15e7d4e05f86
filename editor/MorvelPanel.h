#pragma once

#include "../presets/Preset.h"
#include "EditHistory.h"
#include "MidiDragHandle.h"
#include "PatternActions.h"
#include "PatternMenu.h"
#include "ProcessorDisplayValues.h"
#include "browser/ProgramBrowser.h"
#include "browser/UserSlotActions.h"
#include "keyboard/ControlKeys.h"
#include "keyboard/FocusRing.h"
#include "keyboard/OnScreenKeyboard.h"
#include "play/LearnableControl.h"
#include "play/ValueBubble.h"
#include "play/ValueEntry.h"
#include "ui/CachedPicture.h"
#include "ui/ChoiceStrip.h"
#include "ui/LevelMeter.h"
#include "ui/MorvelLookAndFeel.h"
#include "ui/NameField.h"
#include "ui/OledView.h"
#include "ui/RefreshPace.h"
#include "ui/StepGrid.h"
#include "ui/TubeBay.h"
#include "ui/Wheel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace morvel
{
/** A rotary control with its caption and parameter attachment. */
struct PanelKnob
{
    ui::Learnable<juce::Slider> slider;
    juce::Label caption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
        attachment; ///< empty: no such parameter
};

/** An LED switch and its parameter attachment. */
struct PanelSwitch
{
    ui::Learnable<juce::ToggleButton> button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
        attachment; ///< empty: no such parameter
};

/** The whole front panel on its fixed 1200 x 730 design grid. Every control is created once in the
    constructor; the editor scales the panel with a transform, so nothing is ever laid out again. The
    picture behind the controls is drawn once per scale; only the arpeggiator status box's text is live.
    One clock, running with the display's own frames, drives the refresh of every widget. */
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

    /** The arpeggiator status box's three lines for the given raw parameter values; hostClock tells
        whether a host supplies a tempo or position that the synced clock can follow. */
    static juce::StringArray arpStatusLines (float arpSync, bool hostClock, float arpBpm, float arpPattern);
    /** The status box's lines for the processor's current values. */
    juce::StringArray currentArpStatus() const;
    /** One refresh of everything that follows the processor: the widgets' ticks, then the status box,
        each drawing again only what changed. Returns whether anything did or is still moving. The
        panel's clock calls it about every 33 ms while the panel is on screen and anything moves, every
        100 ms once nothing has for a second. */
    bool refreshTick();
    /** One frame of the display at this time (ms), with whether the panel is on screen: runs a tick
        when one is due and the panel shows. */
    void onDisplayFrame (double nowMs, bool showing);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** Where the status box lies, in design units. */
    static inline const juce::Rectangle<int> statusBox{642, 364, 76, 62};

    /** The step the grid highlights: the arpeggiator's current step while it runs, else -1. */
    int playheadStep() const;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    /** Ctrl+Z undoes, Ctrl+Shift+Z redoes; true when the key was one of them. */
    bool handleUndoKey (const juce::KeyPress& key);
    /** The keys for the previous and next program: '[' and ']', clear of the note keys. */
    static constexpr juce::juce_wchar previousProgramKey = '[', nextProgramKey = ']';

    /** Whether typed keys belong to a text field being edited, not to the notes. */
    static bool textIsBeingEdited();
    /** After a menu: the keyboard focus back on the panel, so typed notes and Ctrl+Z reach it. */
    std::function<void()> refocusAfterMenu();

    /** A .mid dropped on the step grid becomes the pattern. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The on-screen keyboard's refresh timer, which the panel's clock drives. */
    juce::Timer& keyboardRefresh() noexcept;

    /** Puts a control of the window's own (the zoom) in the output box: shown on the panel and reached by
        Tab after the output section's parameters, Enter and Space clicking it. */
    void addOutputControl (juce::Button& control);

    /** Lays the program browser over the panel, on the current program. */
    void openProgramBrowser();

    /** Asks before SAVE replaces a saved user program: shows the question, calls overwrite on yes.
        Tests put their own answer here. */
    std::function<void (const juce::String& question, std::function<void()> overwrite)> confirmOverwrite;
    /** Whether the sound differs from the stored program (parameters or pattern). */
    bool soundDiffersFromStoredProgram() const;

private:
    friend struct PanelInsideView; // the tests' look at the widgets, edit history and refresh pace

    MorvelOneAudioProcessor& processor;
    ProcessorDisplayValues displayValues; ///< what the valves, meter, display and step highlight show
    EditHistory history;
    PatternActions patternActions;
    PatternMenu patternMenu;
    juce::Component::SafePointer<juce::DialogWindow> patternMemoryWindow; ///< closed with the panel
    void openPatternMemory();
    ui::MorvelLookAndFeel lookAndFeel;
    ui::CachedPicture backdrop;
    std::array<float, 4> shownStatus{}; ///< the status box's inputs at the last tick
    std::vector<std::unique_ptr<PanelKnob>> knobs;
    std::vector<std::unique_ptr<ui::ChoiceStrip>> strips;
    std::vector<std::unique_ptr<PanelSwitch>> switches;
    TubeBay tubeBay;
    OledView oled;
    LevelMeter meter;
    ui::NameField presetNameField;
    juce::TextButton prevButton, nextButton, saveButton, randomButton, clearButton;
    juce::ComboBox userSlotBox;
    juce::ToggleButton lockButton{"LOCK"}; ///< program changes keep the pattern while on
    juce::TextButton patternButton{"PATTERN"};
    ui::StepGrid stepGrid;
    MidiDragHandle midiHandle;
    ui::Wheel pitchWheelWidget, modWheelWidget;
    keys::OnScreenKeyboard keyboard;

    // The display's frame callbacks wake the message thread anyway (on Linux the window's frame timer
    // runs at the display's rate whether anyone listens or not): ticking on them costs no wake-ups of
    // its own, where a timer of the panel's own would add some, and none while the panel has no window.
    juce::VBlankAttachment frameClock;
    ui::RefreshPace pace;
    double lastShowingCheckMs = -1.0e9;
    ProgramBrowser browser;
    /** The browser's menu on a user slot: export, import, rename, delete, the user bank out and in. */
    UserSlotActions slotActions{processor.presetManager, browser,
                                [this] (const juce::String& text) { oled.showMessage (text); }};
    ValueBubble valueBubble;
    ValueEntry valueEntry{processor, [this] (const juce::String& text) { oled.showMessage (text); }};
    const juce::Slider* turningKnob = nullptr; ///< the knob being dragged, for the bubble
    Preset storedProgram;                      ///< the current program as stored, for the edited mark
    struct StoredValue
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
    };
    std::vector<StoredValue> storedValues; ///< the stored program's parameter values, normalised
    void rememberStoredProgram (Preset program);
    /** Told of every parameter change, from any thread: the edited mark compares the values again only
        after one. */
    struct ParameterEdits : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { happened.store (true); }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<bool> happened{true};
    };
    ParameterEdits parameterEdits;
    bool parametersDiffer = false;
    bool parametersDifferFromStored() const;
    void refreshEditedMark();
    /** Tooltips only while the mouse moves over the panel: the window polls the mouse on a timer. After
        restMsBeforeNoTooltips without a move it goes (a shown tip with it) until the next move. */
    std::unique_ptr<juce::TooltipWindow> tooltips;
    static constexpr double restMsBeforeNoTooltips = 5000.0;
    double lastMouseMoveMs = 0.0;
    void mouseMovedOver();
    bool onScreen = false;

    bool showingAt (double nowMs);

    void addKnob (const char* parameterId, const char* caption, int x, int y, int size);
    void addSwitch (const char* parameterId, const char* caption, juce::Rectangle<int> bounds);
    void addChoiceStrip (const char* parameterId, int iconStyle, bool vertical, juce::Rectangle<int> bounds,
                         const juce::StringArray& captions);
    void addControlRows (size_t begin, size_t end);
    void installPresetCallbacks();
    void installPatternControls();
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    /** Every control the keys reach, in reading order, section by section. */
    std::vector<juce::Component*> focusOrder();
    /** Gives every control of focusOrder the focus by key (not by click), its place in the order, the
        keys of its kind and its accessible title. */
    void setUpKeyboardFocus();
    /** Each control of the walk its place in the order, as focusOrder gives them. */
    void numberFocusOrder();
    /** Tab and Shift+Tab: the next or previous control that shows, round the panel (round the browser
        while it is open and has the focus). */
    void moveFocus (bool forwards);
    /** F6 and Shift+F6: the first control of the next section, or of this one (the one before from its
        first control). */
    void moveToSection (bool forwards);
    /** Shift+F10 on a control: its right-click menu. True when the focused control has one. */
    bool openFocusedContextMenu();
    std::vector<juce::Component*> focusCycle;
    std::vector<juce::Component*> outputControls; ///< added by the window, after the output's parameters
    keys::ControlKeys controlKeys{[this] (const juce::String& parameterId)
                                  { return processor.parameters.getParameter (parameterId); }};
    keys::FocusRing focusRing;

    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    void installPlayMenus();
    void refreshUserSlotNames();
    void saveToSelectedSlot();
    void setUpKeyboard();
    void clearPattern();
    void randomisePattern();
    std::array<float, 4> statusInputs() const;
    void paintBackdrop (juce::Graphics& g);
    void drawSection (juce::Graphics& g, juce::Rectangle<float> rect, const juce::String& title,
                      juce::Colour accent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelPanel)
};
} // namespace morvel
