// The preset controls: stepping, the user-slot box, saving, the name field, and host program changes.
#include "PanelTestSupport.h"

#include <functional>
#include <set>
#include <thread>

using namespace morvel;

namespace panel_tests
{
using PresetControls = PanelFixture;

// Program numbers here run from 0 to 199. A step takes the program away from `from` in one
// direction and must land on `expected`, so {199, true, 0} means that ">" pressed on the last
// program comes round to the first.
struct StepCase
{
    int from;
    bool forward;
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StepCase. A failing case then reads "> from 199" instead of a dump of the struct's bytes.
static void PrintTo (const StepCase& c, std::ostream* os)
{
    *os << (c.forward ? ">" : "<") << " from " << c.from;
}

// PanelFixture already brings the ::testing::Test base, so the parameter comes from
// WithParamInterface. TestWithParam would add a second Test base.
class PresetStepping : public PanelFixture, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P (PresetStepping, ArrowButtonsWrapAroundTheTwoHundredPrograms)
{
    const auto& c = GetParam();
    // The start program is set on the manager directly, so the button press below is the one step
    // under test.
    processor().presetManager.selectProgram (c.from);
    auto& button = c.forward ? PanelInsideView::widgets (panel()).nextButton
                             : PanelInsideView::widgets (panel()).prevButton;
    // Calling the handler directly runs it before the next line, so no message loop is needed
    // between the press and the checks.
    button.onClick();
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), c.expected);
    // No display tick or refresh runs after the press, so the handler itself must have brought the
    // name field up to date.
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(),
               processor().presetManager.programName (c.expected));
}

// Two cases cross the ends (0 back to 199, 199 on to 0) and two cross between 99 and 100, where
// the user programs begin. The step from 0 to 1 is the plain case.
INSTANTIATE_TEST_SUITE_P (Wrap, PresetStepping,
                          ::testing::Values (StepCase{0, false, 199}, StepCase{199, true, 0},
                                             StepCase{0, true, 1}, StepCase{100, false, 99},
                                             StepCase{99, true, 100}));

TEST_F (PresetControls, ButtonsCarryTheirNamesAndCaptions)
{
    EXPECT_EQ (PanelInsideView::widgets (panel()).prevButton.getName(), "<");
    EXPECT_EQ (PanelInsideView::widgets (panel()).nextButton.getName(), ">");
    EXPECT_EQ (PanelInsideView::widgets (panel()).saveButton.getName(), "SAVE");
    EXPECT_EQ (PanelInsideView::widgets (panel()).randomButton.getName(), "GEN");
    EXPECT_EQ (PanelInsideView::widgets (panel()).clearButton.getName(), "CLR");
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getNumItems(), 100);
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getItemText (0), "U001");
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getItemText (99), "U100");
    // Item indexes start at 0 but ids start at 1, because JUCE keeps id 0 for "nothing selected".
    // The program behind an id is therefore 99 + id: U001 is program 100 and U100 is program 199.
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getItemId (99), 100);
}

TEST_F (PresetControls, UserSlotBoxSelectsTheUserProgram)
{
    // The synchronous notification runs the box's change handler before this call returns. Id 38
    // stands for program 99 + 38 = 137.
    PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (38, juce::sendNotificationSync);
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), 137);
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(),
               processor().presetManager.programName (137));
}

TEST_F (PresetControls, FactoryProgramsLeaveTheSlotBoxAndUserProgramsMoveIt)
{
    processor().presetManager.selectProgram (137);
    panel().refreshPresetControls();
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getSelectedId(), 38);

    // Program 5 lies below 100 and has no user slot, so the box must keep 38. If the refresh set
    // the box with a notification, program 137 would be selected, which the index check below
    // would catch.
    processor().presetManager.selectProgram (5);
    panel().refreshPresetControls();
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getSelectedId(), 38);
    EXPECT_EQ (processor().presetManager.getCurrentIndex(), 5) << "refreshing must not select a program";
}

TEST_F (PresetControls, SaveStoresTheNameFieldIntoTheChosenSlot)
{
    // The slot is chosen silently, so its program is not selected here and the index 104 (99 + 5)
    // expected below has to come from SAVE.
    PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (5, juce::dontSendNotification);
    PanelInsideView::widgets (panel()).presetNameField.setText ("my bass");
    PanelInsideView::widgets (panel()).saveButton.onClick();

    EXPECT_EQ (processor().presetManager.getCurrentIndex(), 104);
    // The name was entered in lower case; both the stored program and the field must show it in
    // capitals after saving.
    EXPECT_EQ (processor().presetManager.programName (104), "MY BASS");
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(), "MY BASS");
    EXPECT_TRUE (bankFolder.getChildFile ("user_presets.xml").existsAsFile());
}

TEST_F (PresetControls, NameFieldTakesAtMostTwentyTwoCharacters)
{
    auto& field = PanelInsideView::widgets (panel()).presetNameField;
    field.showEditor();
    auto* editor = field.getEditor();
    ASSERT_NE (editor, nullptr);
    // The field opens holding the current program's name, which would use up part of the length
    // limit if it were not emptied first.
    editor->setText ({}, false);
    // Typed and pasted text also goes through insertTextAtCaret, where a TextEditor applies its
    // input limit. Of the 26 letters the first 22 stay, A to V, and the text is read while the
    // editor is still open.
    editor->insertTextAtCaret ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ (field.getText(), "ABCDEFGHIJKLMNOPQRSTUV");
}

// The name is renamed in place and SAVE stores what the field holds; Escape gives the old name back.
TEST_F (PresetControls, ARenameKeptWithEnterIsSavedAndOneCancelledIsNot)
{
    struct Case
    {
        int key;
        juce::String saved;
        int slotId; ///< an empty slot: saved without a question
    };
    // Taken before the loop because the first pass saves "MY BASS" and leaves it in the field; the
    // second pass needs the starting name again, both to set the field and as the result expected
    // after Escape.
    const auto programName = PanelInsideView::widgets (panel()).presetNameField.getText();
    ASSERT_TRUE (programName.isNotEmpty());
    for (const auto& c :
         {Case{juce::KeyPress::returnKey, "MY BASS", 7}, Case{juce::KeyPress::escapeKey, programName, 8}})
    {
        auto& field = PanelInsideView::widgets (panel()).presetNameField;
        field.setText (programName);
        EXPECT_EQ (field.getEditor(), nullptr) << "no text editor while nobody edits";
        // Pressing and releasing at the same point makes a plain click, which is what opens the
        // editor in the field.
        field.mouseDown (mouseAt (field, {10.0f, 13.0f}));
        field.mouseUp (mouseAt (field, {10.0f, 13.0f}));
        auto* editor = field.getEditor();
        ASSERT_NE (editor, nullptr);
        editor->selectAll();
        editor->insertTextAtCaret ("my bass");
        editor->keyPressed (juce::KeyPress (c.key));
        // A TextEditor reports Return and Escape through a posted message, so the message loop has
        // to run before the field can have closed its editor.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (field.getEditor(), nullptr);

        PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (c.slotId, juce::dontSendNotification);
        PanelInsideView::widgets (panel()).saveButton.onClick();
        // Slots 7 and 8 are programs 106 and 107. Using a different slot for each pass keeps the
        // second save from landing on the one just filled.
        EXPECT_EQ (processor().presetManager.programName (99 + c.slotId), c.saved) << c.key;
        EXPECT_EQ (field.getText(), c.saved);
    }
}

TEST_F (PresetControls, HostProgramChangeReachesTheNameFieldWithinOneTick)
{
    tickDisplay(); // the display's first tick always reports
    processor().setCurrentProgram (7);
    EXPECT_NE (PanelInsideView::widgets (panel()).presetNameField.getText(), juce::String()) << "sanity";
    tickDisplay();
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(), processor().getProgramName (7));

    processor().setCurrentProgram (137);
    tickDisplay();
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(),
               processor().getProgramName (137));
    // 137 - 99 = 38: a user program chosen by the host moves the slot box as well as the name.
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getSelectedId(), 38);
}

TEST_F (PresetControls, RestoredProgramNumberReachesTheNameFieldWithinOneTick)
{
    tickDisplay();
    // A text that differs from the program's name shows that the tick really rewrites the field
    // after the number changes.
    PanelInsideView::widgets (panel()).presetNameField.setText ("EDITED");
    processor().presetManager.setCurrentIndex (150); // what a state restore does: no program applied
    tickDisplay();
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(),
               processor().getProgramName (150));
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getSelectedId(), 51);
}

namespace
{
// Collects what a host would be told during one action. Parameter indexes go into a set, so
// repeated reports of one parameter count once and the size can be compared with the number of
// parameters. Program changes are counted one by one, so a doubled notification shows up as 2.
struct HostHears : juce::AudioProcessorListener
{
    std::set<int> parameters;
    int programChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        parameters.insert (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Hosts are also told here about changes other than the program, such as latency, so the
        // flag decides what counts.
        programChanges += details.programChanged ? 1 : 0;
    }
};
} // namespace

// Every way the panel changes the program (the arrows, the user-slot box, the browser's audition and
// choice) goes through the processor's program changer: the host hears the program change and every
// value, a host's request still waiting from its audio thread never lands over it, and only the
// preset row's own controls are undo steps (the browser auditions without filling the history).
TEST_F (PresetControls, EveryPanelPathChangesTheProgramAsOneProgramChange)
{
    struct Case
    {
        const char* name;
        // `prepare` runs before the host's request and before the listener is attached, so opening
        // and searching the browser is not counted; `act` is the single action being measured.
        std::function<void()> prepare, act;
        int undoSteps;
        bool changes = true; ///< false: the program playing stays, and the host's request lands later
    };
    // Each case opens the editor afresh, so that its history holds only the case's own steps.
    auto search = [this]() -> juce::TextEditor&
    { return *widget_tests::childOf<juce::TextEditor> (panelPart<ProgramBrowser> (panel())); };
    // The search box is looked up on every key because reopenEditor() replaces the panel between
    // cases, and a kept reference would dangle.
    auto browserKey = [&search] (int code) { search().keyPressed (juce::KeyPress (code)); };
    // The browser keeps its search from one opening to the next; opened again, it marks the program
    // playing where the search shows it.
    auto openBrowserSearching = [&] (const char* text)
    {
        panel().openProgramBrowser();
        search().setText (text, true);
        // The editor's text-change message is posted, so the loop must run for the search to take
        // effect before Escape and the second opening.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        browserKey (juce::KeyPress::escapeKey);
        panel().openProgramBrowser();
    };
    const Case cases[] = {
        {"next arrow", [] {}, [this] { PanelInsideView::widgets (panel()).nextButton.onClick(); }, 1},
        {"previous arrow", [] {}, [this] { PanelInsideView::widgets (panel()).prevButton.onClick(); }, 1},
        {"user-slot box", [] {},
         [this]
         { PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (5, juce::sendNotificationSync); },
         1},
        {"browser: an arrow key auditions", [&] { openBrowserSearching (""); },
         [&] { browserKey (juce::KeyPress::downKey); }, 0},
        {"browser: a search, then Enter chooses", [&] { openBrowserSearching ("bass"); },
         [&] { browserKey (juce::KeyPress::returnKey); }, 0},
        {"browser: Enter on the program playing", [&] { openBrowserSearching (""); },
         [&] { browserKey (juce::KeyPress::returnKey); }, 0, false},
    };
    // Differs from the start program 0, so the last case can tell the request landing (20) from
    // nothing happening (0).
    constexpr int hostRequest = 20;
    processor().prepareToPlay (48000.0, 64);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the editor is reopened, so this change leaves no step in the new history.
        // Every case starts from 0, which is why a non-zero program later means that the action
        // changed it.
        processor().programChanger.select (0);
        reopenEditor();
        tickDisplay();
        c.prepare();
        ASSERT_FALSE (PanelInsideView::history (panel()).canUndo());
        std::thread audio (
            [this]
            {
                juce::AudioBuffer<float> buffer (2, 64);
                juce::MidiBuffer midi;
                processor().processBlock (buffer, midi);
                processor().setCurrentProgram (hostRequest);
            });
        // Joining first means the request has already been made when the action runs, and the two
        // threads never touch the processor at the same time.
        audio.join();

        HostHears heard;
        processor().addListener (&heard);
        c.act();
        // Removed before the message loop runs below, so the host's own request landing in the
        // last case is not counted as the panel's doing. It also keeps the processor from holding
        // a pointer to a local that is about to go.
        processor().removeListener (&heard);
        const int chosen = processor().getCurrentProgram();
        EXPECT_EQ (chosen != 0, c.changes);
        EXPECT_EQ (heard.programChanges, c.changes ? 1 : 0);
        EXPECT_EQ (heard.parameters.size(), c.changes ? (size_t) processor().getParameters().size() : 0u);
        // Checked before refreshTick(), so the action itself must have updated the name.
        EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(),
                   processor().getProgramName (chosen));
        panel().refreshTick();
        EXPECT_FALSE (panelPart<OledView> (panel()).hasEditedMark()) << "the tree holds the program's sound";

        // Gives a request still waiting the time to land. After a real change the chosen program
        // must survive this, for example 1 after the next arrow; in the last case the program
        // becomes 20.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
        juce::MemoryBlock state;
        processor().getStateInformation (state);
        EXPECT_EQ (processor().getCurrentProgram(), c.changes ? chosen : hostRequest);
        auto& history = PanelInsideView::history (panel());
        EXPECT_EQ (history.canUndo(), c.undoSteps > 0);
        if (c.undoSteps > 0)
        {
            // One undo must bring back program 0 and empty the history, so the program change and
            // all its parameter values have to be grouped as a single step.
            EXPECT_TRUE (history.undo());
            EXPECT_FALSE (history.canUndo()) << "one step";
            EXPECT_EQ (processor().getCurrentProgram(), 0);
        }
    }
}
} // namespace panel_tests
