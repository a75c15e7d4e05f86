// The panel by the keys alone: the editor on a desktop window so the focus moves as in a host, keys sent
// through the window as the system sends them. Every parameter is reached by Tab; each key's effect is
// checked on each kind of control, through the same paths as the mouse (the host told, undoable).
#include "../../editor/keyboard/FocusRing.h"
#include "../../editor/play/ValueEntry.h"
#include "../../editor/zoom/ZoomMenu.h"
#include "../../params/ParamSpecs.h"
#include "PanelTestSupport.h"

#include <set>

using namespace morvel;

namespace panel_tests
{
namespace
{
/** What the host has heard so far. */
struct HeardCounts
{
    // Begins and ends match once every gesture that was opened has been closed. The counts run on
    // for a whole test, so a check copies them first and compares the differences.
    int changes = 0, begins = 0, ends = 0;
};

/** Gestures and values the host hears. */
struct HostEar : juce::AudioProcessorListener, HeardCounts
{
    // The parameter index is ignored, so a change of any parameter counts, including the ones a
    // test makes itself with setParameter.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    // The listener interface demands this method; changes of program or latency are not counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};

// Lets the message loop run for that many milliseconds. Menus open, close and report their choice
// through messages, so a test calls this between a key and the check of its result.
void runMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Looks at direct children only and returns the first of that type, or null when there is none, so
// a caller checks the result before using it.
template <typename Part>
Part* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* part = dynamic_cast<Part*> (child))
            return part;
    return nullptr;
}
} // namespace

// Puts the fixture's editor in a real, focused window and listens to the processor as a host
// would. press() sends a key through the window's peer, tabTo() walks the focus to a control with
// it, and the ear counts what the processor reports meanwhile.
class KeyboardWalk : public PanelFixture
{
protected:
    void SetUp() override
    {
        // The peer that press() sends its keys through exists only once the editor is on the
        // desktop, so this comes before any use of getPeer().
        editor().addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar |
                               juce::ComponentPeer::windowHasTitleBar);
        editor().setVisible (true);
        // The window system grants the focus in its own time. The loop asks again after each 20 ms
        // of messages, up to 100 times, so it waits about two seconds before the assertion below
        // fails.
        for (int attempt = 0; attempt < 100 && !editor().getPeer()->isFocused(); ++attempt)
        {
            editor().getPeer()->grabFocus();
            runMessages (20);
        }
        ASSERT_TRUE (editor().getPeer()->isFocused()) << "the test window never got the display's focus";
        // The focus starts on the panel itself and not on a control, so a test's first Tab enters
        // the round at its beginning.
        panel().grabKeyboardFocus();
        ASSERT_EQ (focused(), &panel());
        processor().addListener (&ear);
    }
    // The ear is a member of this class and is destroyed before the base fixture, so the processor
    // must let go of it here. GoogleTest calls this even after a failed assertion in SetUp, when
    // the ear may not have been added; removing an absent listener does nothing.
    void TearDown() override { processor().removeListener (&ear); }

    /** A key as the window hands it on: to the focused component, then up through its parents. */
    bool press (const juce::KeyPress& key) { return editor().getPeer()->handleKeyPress (key); }
    // With text left at 0 the key stands for its code alone. Keys that type a character, or are
    // recognised by it, need the character passed as well. The result tells whether something took
    // the key.
    bool press (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar text = 0)
    {
        return press (juce::KeyPress (keyCode, mods, text));
    }
    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    /** Tab until the control with this component ID has the focus. */
    juce::Component& tabTo (const juce::String& id)
    {
        // The focus is checked before each press, so a control that already has it is returned
        // without moving. The limit of 200 ends the search when the ID is not in the round.
        for (int presses = 0; presses < 200; ++presses)
        {
            // An empty ID would match the first focused control that has none; use the overload
            // below for such controls.
            if (focused() != nullptr && focused()->getComponentID() == id)
                return *focused();
            press (juce::KeyPress::tabKey);
        }
        // An ASSERT macro needs a function that returns void and this one returns a reference, so
        // it throws; GoogleTest reports the exception as a failure of the test.
        throw std::runtime_error (("Tab never reaches " + id).toStdString());
    }
    juce::Component& tabTo (juce::Component& control)
    {
        for (int presses = 0; presses < 200 && focused() != &control; ++presses)
            press (juce::KeyPress::tabKey);
        if (focused() != &control)
            throw std::runtime_error ("Tab never reaches the control");
        return control;
    }

    HostEar ear;
};

// Records one full round of Tab, checks its ends, its coverage of the parameters and the order of
// the sections, then walks the recorded round backwards.
TEST_F (KeyboardWalk, TabReachesEveryParameterInReadingOrderAndShiftTabWalksBack)
{
    std::vector<juce::Component*> walk;
    for (int presses = 0; presses < 300; ++presses)
    {
        ASSERT_TRUE (press (juce::KeyPress::tabKey));
        // Back at the first control, the round is complete. Stopping before the push keeps that
        // control from being listed twice and leaves the focus on it, which the backward walk
        // relies on.
        if (!walk.empty() && focused() == walk.front())
            break;
        walk.push_back (focused());
    }
    ASSERT_FALSE (walk.empty());
    EXPECT_EQ (walk.front(), &PanelInsideView::widgets (panel()).presetNameField)
        << "the walk starts at the program's name";
    EXPECT_EQ (walk.back(), &PanelInsideView::widgets (panel()).keyboard)
        << "and ends on the on-screen keyboard";

    // If Tab were caught in a smaller loop, say A B C B C, it would never meet A again: the walk
    // would fill up with repeats and this set would be smaller than it.
    std::set<juce::Component*> distinct (walk.begin(), walk.end());
    EXPECT_EQ (distinct.size(), walk.size()) << "each control once a round";

    // Every parameter, in the order of its section on the panel: output, oscillators, filter,
    // envelopes, modulation, arpeggiator, effects.
    std::vector<juce::String> parameterWalk;
    for (auto* control : walk)
        if (findParamSpec (control->getComponentID().toRawUTF8()) != nullptr)
            parameterWalk.push_back (control->getComponentID());
    // Being a set, this gives a count of 0 or 1, so the loop below tests that each parameter is
    // reached; repeats are caught by the check on distinct controls above.
    std::set<juce::String> reached (parameterWalk.begin(), parameterWalk.end());
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (reached.count (spec.id), 1u) << spec.id << " is not reached by Tab";
    const std::vector<const char*> sectionStarts{"master_vol", "osc1_wave", "filter_mode", "f_attack",
                                                 "lfo1_shape", "arp_mode",  "fx_od_on"};
    // Each section's first control must lie no earlier in the walk than the one before it. Only
    // these starting points are compared, so controls may be rearranged within a section without
    // failing here.
    size_t last = 0;
    for (const auto* id : sectionStarts)
    {
        const auto at = std::find (parameterWalk.begin(), parameterWalk.end(), juce::String (id));
        ASSERT_NE (at, parameterWalk.end()) << id;
        const auto place = (size_t) (at - parameterWalk.begin());
        EXPECT_GE (place, last) << id << " comes before the section above it";
        last = place;
    }
    // The sequencer's own controls sit in its section: after the arpeggiator, before the effects.
    const auto placeOf = [&walk] (juce::Component* c)
    { return std::find (walk.begin(), walk.end(), c) - walk.begin(); };
    // An ID that is not in the walk gives the walk's length, one past the last place. A missing
    // pattern button likewise gets that length from placeOf and so fails the check that it comes
    // before fx_od_on.
    const auto placeOfId = [&walk] (const char* id)
    {
        return std::find_if (walk.begin(), walk.end(),
                             [id] (juce::Component* c) { return c->getComponentID() == id; }) -
               walk.begin();
    };
    for (auto* pattern : std::initializer_list<juce::Component*>{
             &PanelInsideView::widgets (panel()).randomButton,
             &PanelInsideView::widgets (panel()).clearButton, &PanelInsideView::widgets (panel()).lockButton,
             &PanelInsideView::widgets (panel()).patternButton})
    {
        EXPECT_GT (placeOf (pattern), placeOfId ("arp_bpm"));
        EXPECT_LT (placeOf (pattern), placeOfId ("fx_od_on"));
    }

    // Shift+Tab: the same round backwards.
    ASSERT_EQ (focused(), walk.front());
    // The decrement sits in the condition because size_t cannot go below 0: for three controls the
    // body sees 2, 1, 0. The first Shift+Tab therefore goes from the front to the last control,
    // and the final one returns to the front.
    for (size_t i = walk.size(); i-- > 0;)
    {
        ASSERT_TRUE (press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier));
        ASSERT_EQ (focused(), walk[i]) << "step " << i << " back";
    }
}

TEST_F (KeyboardWalk, TheFocusRingFramesTheFocusedControlUntilTheMouseIsUsed)
{
    auto* ring = childOfType<keys::FocusRing> (panel());
    ASSERT_NE (ring, nullptr);
    // SetUp has already given the panel the focus by a direct call, and that must not bring up the
    // ring.
    EXPECT_EQ (ring->encircled(), nullptr) << "no ring before the keys move the focus";
    for (const char* id : {"cutoff", "mono", "osc1_wave"})
    {
        auto& control = tabTo (id);
        ASSERT_EQ (ring->encircled(), &control) << id;
        // Bounds are relative to each component's parent, and the ring is a direct child of the
        // panel. An ID added to this list must belong to a direct child too, or the two rectangles
        // are not comparable.
        EXPECT_TRUE (ring->getBounds().contains (control.getBounds())) << id;
        EXPECT_TRUE (ring->isVisible()) << id;
    }
    panel().mouseDown (mouseAt (panel(), {5.0f, 5.0f}));
    EXPECT_EQ (ring->encircled(), nullptr) << "a click puts the ring away";
}

/** One key on one kind of control: where the parameter goes from where it starts. */
struct KeyCase
{
    // Used only in the failure trace.
    const char* kind;
    const char* id;
    float start; ///< in the parameter's unit
    juce::KeyPress key;
    // Not read when normalisedStep is set; those cases put 0 here.
    float expected; ///< in the parameter's unit; for a knob's fine and coarse steps, see normalisedStep
    // Because 0 means "not given", a key that should leave the value alone is written with
    // expected equal to start, as for osc2_semi at 24 with Up.
    float normalisedStep = 0.0f; ///< when not 0: the expected move along the knob's travel instead
};

// Runs each case on the same editor: set the start value, focus the control, press the key,
// compare the value, then check the gestures and undo the key.
TEST_F (KeyboardWalk, EachKeyMovesEachKindOfControlAsTheMouseDoesTellingTheHostAndUndoably)
{
    using K = juce::KeyPress;
    const auto plain = [] (int code) { return K (code); };
    // osc2_semi has 48 steps from -24 to 24, a tenth of which is 4.8, and the cases expect 5. On a
    // strip of four choices Page Up still moves by one. Up raises the index of osc1_wave (1 to 2)
    // but lowers that of filter_mode (2 to 1), since the latter's first choice is at the top.
    const std::vector<KeyCase> cases{
        // A continuous knob (a skewed range): steps along its travel, ends, default.
        {"knob", "cutoff", 2200.0f, plain (K::upKey), 0.0f, 0.01f},
        {"knob", "cutoff", 2200.0f, plain (K::rightKey), 0.0f, 0.01f},
        {"knob", "cutoff", 2200.0f, plain (K::downKey), 0.0f, -0.01f},
        {"knob", "cutoff", 2200.0f, plain (K::leftKey), 0.0f, -0.01f},
        {"knob", "cutoff", 2200.0f, plain (K::pageUpKey), 0.0f, 0.1f},
        {"knob", "cutoff", 2200.0f, plain (K::pageDownKey), 0.0f, -0.1f},
        {"knob", "cutoff", 2200.0f, plain (K::homeKey), 25.0f},
        {"knob", "cutoff", 2200.0f, plain (K::endKey), 18000.0f},
        {"knob", "cutoff", 9000.0f, plain (K::deleteKey), 2200.0f},
        {"knob", "cutoff", 9000.0f, plain (K::backspaceKey), 2200.0f},
        // A stepped knob (-24..24 semitones): one step, a tenth of its steps, ends, default.
        {"stepped knob", "osc2_semi", 0.0f, plain (K::upKey), 1.0f},
        {"stepped knob", "osc2_semi", 0.0f, plain (K::leftKey), -1.0f},
        {"stepped knob", "osc2_semi", 0.0f, plain (K::pageUpKey), 5.0f},
        {"stepped knob", "osc2_semi", 0.0f, plain (K::pageDownKey), -5.0f},
        {"stepped knob", "osc2_semi", 24.0f, plain (K::upKey), 24.0f},
        {"stepped knob", "osc2_semi", 0.0f, plain (K::homeKey), -24.0f},
        {"stepped knob", "osc2_semi", 0.0f, plain (K::endKey), 24.0f},
        {"stepped knob", "osc2_semi", -7.0f, plain (K::deleteKey), 0.0f},
        // A switch.
        {"switch", "mono", 0.0f, plain (K::returnKey), 1.0f},
        {"switch", "mono", 1.0f, plain (K::spaceKey), 0.0f},
        {"switch", "mono", 0.0f, plain (K::endKey), 1.0f},
        {"switch", "mono", 1.0f, plain (K::homeKey), 0.0f},
        {"switch", "mono", 1.0f, plain (K::deleteKey), 0.0f},
        {"switch", "mono", 0.0f, plain (K::upKey), 1.0f},
        // A strip across (SAW SQR TRI SIN): the arrows point the way the choice moves.
        {"strip", "osc1_wave", 1.0f, plain (K::rightKey), 2.0f},
        {"strip", "osc1_wave", 1.0f, plain (K::leftKey), 0.0f},
        {"strip", "osc1_wave", 1.0f, plain (K::upKey), 2.0f},
        {"strip", "osc1_wave", 3.0f, plain (K::rightKey), 3.0f},
        {"strip", "osc1_wave", 0.0f, plain (K::leftKey), 0.0f},
        {"strip", "osc1_wave", 0.0f, plain (K::pageUpKey), 1.0f},
        {"strip", "osc1_wave", 1.0f, plain (K::endKey), 3.0f},
        {"strip", "osc1_wave", 2.0f, plain (K::homeKey), 0.0f},
        {"strip", "osc1_wave", 2.0f, plain (K::deleteKey), 0.0f},
        // A strip down (LP24 at the top): Down moves the choice down.
        {"vertical strip", "filter_mode", 0.0f, plain (K::downKey), 1.0f},
        {"vertical strip", "filter_mode", 2.0f, plain (K::upKey), 1.0f},
        {"vertical strip", "filter_mode", 2.0f, plain (K::rightKey), 3.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.kind) + " " + c.id + " key " + c.key.getTextDescription().toStdString());
        setParameter (c.id, c.start);
        // getValue() is the position from 0 to 1 along the range. Moves and undo are compared
        // there, so one tolerance serves hertz, semitones and choices alike.
        const float startNormalised = parameter (c.id).getValue();
        tabTo (c.id);
        // Copies just the counts out of the ear. It has to follow setParameter, whose own change
        // the ear may hear as well.
        const HeardCounts heard = ear;
        ASSERT_TRUE (press (c.key)) << "the key was not taken";
        // On the skewed cutoff a step is a fixed share of the travel, not of the hertz: Up from
        // 2200 adds 0.01 to the normalised value, Page Up 0.1. The other cases compare in the
        // parameter's unit with a tolerance that grows with the value, about 18 for 18000 and
        // 0.002 for 1.
        if (c.normalisedStep != 0.0f)
            EXPECT_NEAR (parameter (c.id).getValue() - startNormalised, c.normalisedStep, 1.0e-4f);
        else
            EXPECT_NEAR (parameterValue (c.id), c.expected, 1.0e-3f * (1.0f + std::abs (c.expected)));

        // Three cases start at an end and push against it: osc2_semi at 24, osc1_wave at 3 and at
        // 0. Nothing moves, so there is no gesture to expect and no step of this key to undo.
        const bool moved = std::abs (parameter (c.id).getValue() - startNormalised) > 1.0e-6f;
        if (!moved)
            continue;
        // The host hears whole gestures, as for a drag or a click (the history's own step applies the
        // value once more inside a second one); Ctrl+Z takes the key back.
        EXPECT_GE (ear.begins - heard.begins, 1);
        // Every gesture that was begun has also ended; a host left with an open one would take the
        // control as still held.
        EXPECT_EQ (ear.ends - heard.ends, ear.begins - heard.begins);
        EXPECT_GE (ear.changes - heard.changes, 1);
        // commandModifier is Ctrl on Windows and Linux and Command on macOS.
        ASSERT_TRUE (press ('z', juce::ModifierKeys::commandModifier, 'z'));
        EXPECT_NEAR (parameter (c.id).getValue(), startNormalised, 1.0e-6f) << "undo";
    }
}

TEST_F (KeyboardWalk, EnterOnAStripOpensItsChoicesAndEnterOnAButtonClicksIt)
{
    // The cast to a reference throws if the control with this ID is not a ChoiceStrip, which fails
    // the test at once.
    auto& strip = dynamic_cast<ui::ChoiceStrip&> (tabTo ("osc1_wave"));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    ASSERT_TRUE (press (juce::KeyPress::returnKey));
    runMessages();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << "the choices' menu";
    // The open menu is modal. It is dismissed, and the messages run, before the next keys are sent
    // to the editor.
    juce::PopupMenu::dismissAllActiveMenus();
    runMessages();
    juce::StringArray items;
    // The items come from the strip's own menu builder, not from the popup on screen. The menu is
    // kept in a local because the iterator refers to it while it runs. A ticked item gets a star,
    // so the expected list also shows SAW as the current choice.
    const auto choices = strip.choicesMenu();
    for (juce::PopupMenu::MenuItemIterator it (choices); it.next();)
        items.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (items, juce::StringArray ({"SAW*", "SQR", "TRI", "SIN"}));

    // CLEAR, by Enter and by Space: the same click as the mouse's.
    for (const int key : {(int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey})
    {
        // The step is set without Gate and with two other flags, so ending with exactly Gate shows
        // that all of its flags were replaced. It is set again for the second key, which would
        // otherwise find the pattern already cleared.
        processor().acidPattern.stepFlags[3].store (StepFlag::Accent | StepFlag::Slide);
        tabTo (PanelInsideView::widgets (panel()).clearButton);
        ASSERT_TRUE (press (key));
        runMessages();
        EXPECT_EQ (processor().acidPattern.stepFlags[3].load(), StepFlag::Gate) << "cleared, by key " << key;
    }
}

TEST_F (KeyboardWalk, TheZoomFollowsTheOutputControlsAndEnterOrSpaceOpensItsMenu)
{
    auto* zoom = findInside<ZoomButton> (editor());
    ASSERT_NE (zoom, nullptr);
    std::vector<int> chosen;
    // Takes the place of the button's handler, so a choice is recorded here and the editor keeps
    // its size during the walk.
    zoom->onChoice = [&chosen] (int item) { chosen.push_back (item); };

    tabTo ("tube_warmth");
    ASSERT_TRUE (press (juce::KeyPress::tabKey));
    EXPECT_EQ (focused(), zoom) << "after the output section's controls";
    ASSERT_TRUE (press (juce::KeyPress::tabKey));
    EXPECT_EQ (focused()->getTitle(), "Manual (opens in the browser)") << "then the manual's \"?\"";
    ASSERT_TRUE (press (juce::KeyPress::tabKey));
    EXPECT_EQ (focused()->getComponentID(), "osc1_wave") << "then the oscillators";
    // Two steps back from osc1_wave: the first lands on the manual's button, the second on the
    // zoom.
    ASSERT_TRUE (press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (focused(), zoom) << "and back";

    for (const int key : {(int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey})
    {
        SCOPED_TRACE (key);
        tabTo (*zoom);
        auto& modal = *juce::ModalComponentManager::getInstance();
        ASSERT_EQ (modal.getNumModalComponents(), 0);
        ASSERT_TRUE (press (key));
        runMessages();
        ASSERT_EQ (modal.getNumModalComponents(), 1) << "the zoom's menu";
        // Its first level, chosen by the keys: the menu is the zoom's.
        auto* menu = modal.getModalComponent (0);
        // Given to the menu component directly, since press() sends keys to the editor's window.
        // Down highlights the first item and Return picks it.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessages();
        EXPECT_EQ (modal.getNumModalComponents(), 0);
    }
    // One choice for Enter and one for Space, both the menu's first item.
    EXPECT_EQ (chosen, (std::vector<int>{75, 75}));
}

// Follows one step, index 2, through its flags and its offset, edits the last step as well, then
// undoes the two newest edits.
TEST_F (KeyboardWalk, TheStepGridIsWalkedWithArrowsAndEditedWithItsLetters)
{
    // Begins with an empty pattern, so each flag and offset read below was put there by a key.
    processor().acidPattern.store (PatternBytes{});
    auto& grid = dynamic_cast<ui::StepGrid&> (tabTo (panelPart<ui::StepGrid> (panel())));
    ASSERT_EQ (grid.walkedStep(), 0);
    const auto flagsOf = [this] (int step)
    { return processor().acidPattern.stepFlags[(size_t) step].load(); };
    const auto semisOf = [this] (int step)
    { return (int) processor().acidPattern.stepSemis[(size_t) step].load(); };

    press (juce::KeyPress::leftKey);
    EXPECT_EQ (grid.walkedStep(), 0) << "the walk stops at the first step";
    press (juce::KeyPress::rightKey);
    press (juce::KeyPress::rightKey);
    EXPECT_EQ (grid.walkedStep(), 2);
    ASSERT_TRUE (press (juce::KeyPress ('g', {}, 'g')));
    EXPECT_EQ (flagsOf (2), StepFlag::Gate);
    // Sent as a capital with Shift, and later as a plain 'a' that switches the accent off again:
    // the letters work in either case and toggle.
    ASSERT_TRUE (press (juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 'A')));
    ASSERT_TRUE (press (juce::KeyPress ('s', {}, 's')));
    EXPECT_EQ (flagsOf (2), StepFlag::Gate | StepFlag::Accent | StepFlag::Slide);
    // The key code is that of '=' and the typed character is '+', as on a keyboard where plus is
    // Shift and equals.
    for (int i = 0; i < 3; ++i)
        press (juce::KeyPress ('=', juce::ModifierKeys::shiftModifier, '+'));
    EXPECT_EQ (semisOf (2), 3);
    press (juce::KeyPress ('-', {}, '-'));
    EXPECT_EQ (semisOf (2), 2);
    // The spoken step counts from 1, so index 2 is read as "Step 3".
    EXPECT_EQ (grid.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
               "Step 3: gate, accent, slide, +2 st");
    // Page Up adds an octave: 2 + 12 = 14. The next would give 26 and is held at 24, and the one
    // after that changes nothing.
    press (juce::KeyPress::pageUpKey);
    EXPECT_EQ (semisOf (2), 14);
    press (juce::KeyPress::pageUpKey);
    press (juce::KeyPress::pageUpKey);
    EXPECT_EQ (semisOf (2), 24) << "offsets stop at two octaves";
    // Delete resets the offset and leaves the flags, as the check after the next key shows: Gate
    // and Slide are still set.
    press (juce::KeyPress::deleteKey);
    EXPECT_EQ (semisOf (2), 0);
    press (juce::KeyPress ('a', {}, 'a'));
    EXPECT_EQ (flagsOf (2), StepFlag::Gate | StepFlag::Slide);
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (processor().keyboardState.isNoteOn (1, note)) << "the grid's letters play no note";

    press (juce::KeyPress::endKey);
    EXPECT_EQ (grid.walkedStep(), 15);
    press (juce::KeyPress ('g', {}, 'g'));
    EXPECT_EQ (flagsOf (15), StepFlag::Gate);
    press (juce::KeyPress::homeKey);
    EXPECT_EQ (grid.walkedStep(), 0);
    // The End and Home keys passed over these steps; walking must not edit them.
    for (int step = 3; step < 15; ++step)
        EXPECT_EQ (flagsOf (step), 0);

    // Every key one undoable edit, newest first.
    press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z'));
    // The Home key came after the last 'g' but is no edit, so the first undo clears the gate of
    // step 15. The second takes back the 'a' that removed the accent from step 2.
    EXPECT_EQ (flagsOf (15), 0);
    press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 'z'));
    EXPECT_EQ (flagsOf (2), StepFlag::Gate | StepFlag::Accent | StepFlag::Slide);
}

// Tracks the program index relative to its start: +1 from the panel, +2 from a knob, back to +1
// from the grid, +2 again by undo, then down to the start and past it.
TEST_F (KeyboardWalk, BracketsStepThroughTheProgramsFromAnywhereButATextBeingTyped)
{
    const int start = processor().presetManager.getCurrentIndex();
    ASSERT_TRUE (press (juce::KeyPress (']', {}, ']')));
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), start + 1) << "from the panel";
    tabTo ("cutoff");
    ASSERT_TRUE (press (juce::KeyPress (']', {}, ']')));
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), start + 2) << "from a knob";
    tabTo (panelPart<ui::StepGrid> (panel()));
    ASSERT_TRUE (press (juce::KeyPress ('[', {}, '[')));
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), start + 1) << "from the step grid";
    // The field must follow a step made by key, not only one made with the panel's own controls.
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(),
               processor().presetManager.getPreset (start + 1).name);
    ASSERT_TRUE (press ('z', juce::ModifierKeys::commandModifier, 'z'));
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), start + 2)
        << "a program step is undone as the arrows' is";

    panel().grabKeyboardFocus();
    press (juce::KeyPress ('[', {}, '['));
    press (juce::KeyPress ('[', {}, '['));
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), start);
    // This step back gives the last program only when the test starts on program 0.
    press (juce::KeyPress ('[', {}, '['));
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), PresetManager::numPrograms - 1)
        << "round the bank";

    // Neither is a note key.
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (processor().keyboardState.isNoteOn (1, note));

    // In the name field they are letters of the name.
    tabTo (PanelInsideView::widgets (panel()).presetNameField);
    // Having the focus is not yet typing. Return starts the edit, and from then on the brackets
    // belong to the text.
    ASSERT_TRUE (press (juce::KeyPress::returnKey));
    ASSERT_TRUE (MorvelPanel::textIsBeingEdited());
    const int whileTyping = processor().presetManager.getCurrentIndex();
    press (juce::KeyPress (']', {}, ']'));
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), whileTyping);
    EXPECT_TRUE (PanelInsideView::widgets (panel()).presetNameField.getText().endsWith ("]"));
}

// Opens the entry three times on one knob: for a valid value, for text that is no value, and for
// an entry given up with Escape.
TEST_F (KeyboardWalk, EnterOnAKnobTypesAValueInTheUnitsItsDisplayShows)
{
    auto& knob = tabTo ("cutoff");
    ASSERT_TRUE (press (juce::KeyPress::returnKey));
    auto* entry = childOfType<ValueEntry> (panel());
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->isVisible());
    EXPECT_EQ (focused(), entry);
    EXPECT_EQ (entry->getText(), parameter ("cutoff").getCurrentValueAsText()) << "opens on the value's text";
    EXPECT_EQ (entry->getHighlightedText(), entry->getText()) << "selected, so typing replaces it";

    // Sends each character through the window as its own key press, so the text takes the same way
    // as real typing, past the panel's shortcuts. The first character replaces the selected text.
    const auto type = [this] (const juce::String& text)
    {
        for (const auto character : text)
            press (juce::KeyPress ((int) character, {}, character));
    };
    const HeardCounts heard = ear;
    // Read before typing; the undo, the refused text and the Escape must all come back to this
    // value.
    const float before = parameterValue ("cutoff");
    type ("350 Hz");
    ASSERT_TRUE (press (juce::KeyPress::returnKey));
    runMessages();
    EXPECT_FLOAT_EQ (parameterValue ("cutoff"), 350.0f);
    EXPECT_FALSE (entry->isVisible());
    EXPECT_EQ (focused(), &knob) << "the focus goes back to the knob";
    EXPECT_GE (ear.begins - heard.begins, 1);
    EXPECT_EQ (ear.ends - heard.ends, ear.begins - heard.begins);
    press ('z', juce::ModifierKeys::commandModifier, 'z');
    EXPECT_FLOAT_EQ (parameterValue ("cutoff"), before) << "a typed value is undone as a turn is";

    // Text that is no value changes nothing and says so; Escape leaves the value as it was.
    press (juce::KeyPress::returnKey);
    // The Return above opened the entry again; the next one commits this text.
    type ("loud");
    press (juce::KeyPress::returnKey);
    runMessages();
    EXPECT_FLOAT_EQ (parameterValue ("cutoff"), before);
    EXPECT_EQ (panelPart<OledView> (panel()).currentMessage(), "NOT A VALUE FOR CUTOFF: loud");
    press (juce::KeyPress::returnKey);
    type ("900");
    press (juce::KeyPress::escapeKey);
    runMessages();
    EXPECT_FALSE (entry->isVisible());
    EXPECT_FLOAT_EQ (parameterValue ("cutoff"), before);
}

// Calls applyTypedValue directly, without keys, to cover how text becomes a value and which text
// is refused.
TEST_F (KeyboardWalk, TypedValuesReadTheDisplaysUnitsAndStayInRange)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // Units are converted to the parameter's own: "2.2k" gives 2200, "350 ms" gives 0.35 for
    // a_attack and "55%" gives 0.55. A value beyond the range is held at its end, as "50 kHz" at
    // 18000 and "+40 st" at 24. Choices are read by name in either case, "bp" giving index 2.
    const Case cases[] = {
        {"cutoff", "2.2k", 2200.0f},     {"cutoff", "350hz", 350.0f},    {"cutoff", "50 kHz", 18000.0f},
        {"osc2_semi", "-12 st", -12.0f}, {"osc2_semi", "+40 st", 24.0f}, {"a_attack", "350 ms", 0.35f},
        {"osc1_wave", "SQR", 1.0f},      {"arp_on", "On", 1.0f},         {"master_vol", "55%", 0.55f},
        {"env_amt", "-40 %", -0.4f},     {"filter_mode", "bp", 2.0f},    {"osc1_oct", "+2 oct", 2.0f},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (applyTypedValue (processor(), c.id, c.text)) << c.id << " '" << c.text << "'";
        EXPECT_NEAR (parameterValue (c.id), c.value, 1.0e-4f * (1.0f + std::abs (c.value)))
            << c.id << " '" << c.text << "'";
    }
    // A value that none of the refused texts contains, so a refusal that still wrote something
    // would show.
    setParameter ("cutoff", 900.0f);
    for (const char* refused : {"loud", "", "350 ms", "nan", "inf Hz"})
    {
        EXPECT_FALSE (applyTypedValue (processor(), "cutoff", refused)) << "'" << refused << "'";
        EXPECT_NEAR (parameterValue ("cutoff"), 900.0f, 0.5f);
    }
    // -12 itself lies within the range of osc2_semi; it is the foreign unit that makes the text
    // refused.
    EXPECT_FALSE (applyTypedValue (processor(), "osc2_semi", "-12 ct"));
    EXPECT_FALSE (applyTypedValue (processor(), "no_such_parameter", "1"));
}

// Takes one control of each kind: a knob, a switch and a strip.
TEST_F (KeyboardWalk, ShiftF10OpensTheFocusedControlsMenu)
{
    for (const char* id : {"cutoff", "mono", "osc1_wave"})
    {
        tabTo (id);
        ASSERT_TRUE (press (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier)) << id;
        runMessages();
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << id;
        // Without closing this menu the next control's count would include it.
        juce::PopupMenu::dismissAllActiveMenus();
        runMessages();
    }
}

// Collects one round of Tab, then asks each control in it for what a screen reader would announce.
TEST_F (KeyboardWalk, EveryControlCarriesItsAccessibleNameRoleAndValue)
{
    std::vector<juce::Component*> walk;
    for (int presses = 0; presses < 300; ++presses)
    {
        press (juce::KeyPress::tabKey);
        if (!walk.empty() && focused() == walk.front())
            break;
        walk.push_back (focused());
    }
    for (auto* control : walk)
    {
        // JUCE hands out a handler only for a component inside a window on the desktop, which
        // SetUp has arranged.
        auto* handler = control->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << control->getComponentID();
        const auto id = control->getComponentID();
        SCOPED_TRACE (id.isNotEmpty() ? id.toStdString() : handler->getTitle().toStdString());
        EXPECT_TRUE (handler->getTitle().isNotEmpty()) << "a name to announce";
        const auto role = handler->getRole();
        if (control == &panelPart<OledView> (panel()))
        {
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(),
                       panelPart<OledView> (panel()).programLine().text);
        }
        // Controls without a parameter need only a name and a role. The loop moves on here because
        // everything below looks up the parameter by this ID.
        if (findParamSpec (id.toRawUTF8()) == nullptr)
        {
            EXPECT_NE (role, juce::AccessibilityRole::unspecified);
            continue;
        }
        EXPECT_EQ (handler->getTitle(), juce::String (findParamSpec (id.toRawUTF8())->name));
        auto& p = parameter (id.toRawUTF8());
        if (dynamic_cast<juce::Slider*> (control) != nullptr)
        {
            EXPECT_EQ (role, juce::AccessibilityRole::slider);
            ASSERT_NE (handler->getValueInterface(), nullptr);
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), p.getCurrentValueAsText());
        }
        else if (dynamic_cast<juce::ToggleButton*> (control) != nullptr)
        {
            EXPECT_EQ (role, juce::AccessibilityRole::toggleButton);
            // A switch counts as on from the middle of its normalised range upwards.
            EXPECT_EQ (handler->getCurrentState().isChecked(), p.getValue() >= 0.5f);
        }
        else
        {
            EXPECT_EQ (role, juce::AccessibilityRole::comboBox);
            ASSERT_NE (handler->getValueInterface(), nullptr);
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), p.getCurrentValueAsText());
        }
    }
}

TEST_F (KeyboardWalk, EnterOnTheDisplayOpensTheBrowserAndTabStaysInsideIt)
{
    auto& browser = panelPart<ProgramBrowser> (panel());
    tabTo (panelPart<OledView> (panel()));
    ASSERT_TRUE (press (juce::KeyPress::returnKey));
    ASSERT_TRUE (browser.isVisible());
    // Puts the focus on the browser itself, so the six Tabs below start from a known place inside
    // it.
    browser.grabKeyboardFocus();
    for (int presses = 0; presses < 6; ++presses)
    {
        press (juce::KeyPress::tabKey);
        EXPECT_TRUE (browser.isParentOf (focused()) || focused() == &browser) << "Tab " << presses + 1;
    }
}

TEST_F (KeyboardWalk, F6JumpsFromSectionToSection)
{
    // Ten presses: nine different stops and then the first again, which shows that F6 goes round.
    // The empty string stands for the name field and "pitch wheel" for the wheel; both are
    // compared by component and the rest by ID.
    const std::vector<juce::String> forwards{
        "",           "master_vol", "osc1_wave", "filter_mode", "f_attack",
        "lfo1_shape", "arp_mode",   "fx_od_on",  "pitch wheel", ""};
    for (const auto& expected : forwards)
    {
        ASSERT_TRUE (press (juce::KeyPress::F6Key));
        if (expected.isEmpty())
            EXPECT_EQ (focused(), &PanelInsideView::widgets (panel()).presetNameField);
        else if (expected == "pitch wheel")
            EXPECT_EQ (focused(), &PanelInsideView::widgets (panel()).pitchWheelWidget);
        else
            EXPECT_EQ (focused()->getComponentID(), expected);
    }
    // cutoff lies inside the filter section but is not its first control, so Shift+F6 has
    // somewhere to go before it leaves the section.
    tabTo ("cutoff");
    press (juce::KeyPress::F6Key, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (focused()->getComponentID(), "filter_mode") << "to the start of its own section";
    press (juce::KeyPress::F6Key, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (focused()->getComponentID(), "osc1_wave") << "and from there to the one before";
    // The ring follows a jump by F6 just as it follows Tab.
    EXPECT_EQ (childOfType<keys::FocusRing> (panel())->encircled(), focused());
}
} // namespace panel_tests
