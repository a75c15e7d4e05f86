// The sequencer section's pattern controls, driven headless: the lock, undo and redo, the pattern menu,
// MIDI clips dragged out and dropped in, and where the new controls sit on the panel.
#include "PanelTestSupport.h"

#include "../../patterns/PatternLibraryFile.h"
#include "../../patterns/PatternMidiClip.h"
#include "../../patterns/PatternTransforms.h"
#include "../../presets/FactoryData.h"
#include "../../tests/support/UniqueScratchFolder.h"

using namespace morvel;

namespace panel_tests
{
namespace
{
// Stores the bytes in an AcidPattern first, the form in which live() hands over the processor's
// pattern, so that expected and live patterns compare as the same kind of text and a mismatch
// prints readably.
std::string text (const PatternBytes& bytes)
{
    AcidPattern pattern;
    pattern.store (bytes);
    return patternToString (pattern);
}

class PatternControls : public PanelFixture
{
protected:
    std::string live() { return patternToString (processor().acidPattern); }
    void click (juce::Button& button)
    {
        // triggerClick only posts a message, so the loop has to run briefly before the button's
        // handler has done its work. Without it the caller would still see the state from before
        // the click.
        button.triggerClick(), juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    bool key (int code, juce::ModifierKeys mods)
    {
        // Hands the key straight to the panel, so no keyboard focus is needed. The result tells
        // whether the panel used the key.
        return panel().handleUndoKey (juce::KeyPress (code, mods, 0));
    }
    bool undo() { return key ('z', juce::ModifierKeys::commandModifier); }
    bool redo() { return key ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier); }

    /** Runs the action of the menu item with this text, in the submenu of that name when one is given. */
    bool runMenuItem (const juce::String& itemText, const juce::String& submenu = {})
    {
        // Builds the menu afresh for each call, so enabled items and library entries reflect what
        // earlier calls changed. An item that is missing, disabled or without an action gives
        // false.
        const auto menu = PanelInsideView::patternMenu (panel()).build();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            // With a submenu name, only entries inside that submenu match. This matters because
            // the same pattern name can stand under loading, renaming and deleting.
            if (submenu.isNotEmpty() && item.text == submenu && item.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                    if (sub.getItem().text == itemText && sub.getItem().action && sub.getItem().isEnabled)
                    {
                        sub.getItem().action();
                        return true;
                    }
            if (submenu.isEmpty() && item.text == itemText && item.action && item.isEnabled)
            {
                item.action();
                return true;
            }
        }
        return false;
    }
    juce::String message() { return panelPart<OledView> (panel()).currentMessage(); }

    /** A mouse event at to, for a press that began at from. */
    static juce::MouseEvent dragTo (juce::Component& component, juce::Point<float> from,
                                    juce::Point<float> to)
    {
        // Press and event share one timestamp, and the press position travels along in the event.
        // The distance from the drag's start is therefore to minus from: (10, 10) to (40, 10) is
        // 30 pixels to the right.
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to,
                                 juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, now, from, now, 1, false);
    }

    void clickGrid (int row, int step)
    {
        auto& grid = panelPart<ui::StepGrid> (panel());
        // Press and release fall on the same point in the middle of the cell, so the grid sees a
        // click and not a drag across steps.
        const auto at = grid.cellBounds (row, step).getCentre();
        grid.mouseDown (mouseAt (grid, at));
        grid.mouseUp (mouseAt (grid, at));
    }
};
} // namespace

TEST_F (PatternControls, SitInsideTheSequencerSectionAndOverlapNothing)
{
    // In the panel's coordinates the section spans x 12 to 732 and y 334 to 548; each control has
    // to lie wholly inside it.
    const juce::Rectangle<int> sequencerSection (12, 334, 720, 214);
    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &PanelInsideView::widgets (panel()).lockButton,
             &PanelInsideView::widgets (panel()).patternButton, &panelPart<MidiDragHandle> (panel())})
    {
        EXPECT_TRUE (control->isVisible());
        EXPECT_TRUE (sequencerSection.contains (control->getBounds())) << control->getBounds().toString();
        // Compares with the visible siblings only, since a hidden child takes up no room on the
        // panel until it is shown.
        for (auto* other : panel().getChildren())
            if (other != control && other->isVisible())
            {
                EXPECT_FALSE (control->getBounds().intersects (other->getBounds()))
                    << control->getBounds().toString() << " meets " << other->getBounds().toString() << " "
                    << other->getComponentID();
            }
    }
    // The MIDI handle sits at the step grid's right end, just above it.
    EXPECT_EQ (panelPart<MidiDragHandle> (panel()).getRight(), panelPart<ui::StepGrid> (panel()).getRight());
    // getBottom is the first row below the handle, so this asks for a gap of exactly two pixels.
    EXPECT_EQ (panelPart<MidiDragHandle> (panel()).getBottom() + 2, panelPart<ui::StepGrid> (panel()).getY());
}

// The pattern must survive both ways of changing the program, the panel's button and the host's
// call, while the program itself still changes. Checking the program number as well rules out a
// lock that simply blocks the change.
TEST_F (PatternControls, LockKeepsThePatternThroughProgramChangesAndSaysSo)
{
    const auto mine = text (stockPattern (4));
    processor().acidPattern.store (stockPattern (4));
    EXPECT_EQ (panelPart<OledView> (panel()).lockLine(), "");

    // One click must reach two places: the preset manager, which decides whether a program change
    // brings its pattern, and the line on the display.
    click (PanelInsideView::widgets (panel()).lockButton);
    EXPECT_TRUE (processor().presetManager.keepsPattern());
    EXPECT_EQ (panelPart<OledView> (panel()).lockLine(), "PATTERN LOCKED");
    click (PanelInsideView::widgets (panel()).nextButton);
    EXPECT_EQ (processor().getCurrentProgram(), 1);
    EXPECT_EQ (live(), mine);
    processor().setCurrentProgram (67); // a host's program change too
    EXPECT_EQ (live(), mine);

    click (PanelInsideView::widgets (panel()).lockButton);
    EXPECT_EQ (panelPart<OledView> (panel()).lockLine(), "");
    click (PanelInsideView::widgets (panel()).nextButton);
    // The host left program 67 selected, so the next button moves to 68, and with the lock off
    // that program's own pattern comes in.
    EXPECT_EQ (live(), text (processor().presetManager.getPreset (68).pattern));
    // A state restored with the lock on shows on the switch at the display's next tick.
    processor().presetManager.setKeepPattern (true);
    juce::MemoryBlock locked;
    processor().getStateInformation (locked);
    // Takes the lock off again after the state was saved and lets the switch follow. The switch is
    // then known to be off, and its turning on below can only come from the restored state.
    processor().presetManager.setKeepPattern (false);
    tickDisplay();
    EXPECT_FALSE (PanelInsideView::widgets (panel()).lockButton.getToggleState());
    processor().setStateInformation (locked.getData(), (int) locked.getSize());
    tickDisplay();
    EXPECT_TRUE (PanelInsideView::widgets (panel()).lockButton.getToggleState());
}

// Builds four undoable steps of different kinds: a grid click, CLEAR, a knob drag and a program
// change. It then walks them back in reverse order and forward again, comparing with the values
// noted after each edit.
TEST_F (PatternControls, UndoAndRedoPatternEditsParameterChangesAndProgramChanges)
{
    // Stored straight into the processor and so not recorded: after four undos the history is
    // empty and this pattern is the starting point.
    processor().acidPattern.store (stockPattern (1));
    const auto start = live();

    clickGrid (ui::StepGrid::stepRow, 1); // one grid click
    const auto afterClick = live();
    // Each edit must really change something; otherwise the comparisons after undo and redo would
    // pass without proving anything.
    ASSERT_NE (afterClick, start);
    click (PanelInsideView::widgets (panel()).clearButton);
    const auto cleared = live();
    ASSERT_NE (cleared, afterClick);

    // Searches the panel's children by component ID. A missing child and a child that is not a
    // slider both end as a null pointer, which the assertion below catches before it is used.
    auto* cutoff = dynamic_cast<juce::Slider*> (
        [&]() -> juce::Component*
        {
            for (auto* child : panel().getChildren())
                if (child->getComponentID() == "cutoff")
                    return child;
            return nullptr;
        }());
    ASSERT_NE (cutoff, nullptr);
    const float cutoffBefore = parameterValue ("cutoff");
    // A drag on the knob, as the mouse makes it: one gesture.
    const auto centre = cutoff->getLocalBounds().getCentre().toFloat();
    cutoff->mouseDown (mouseAt (*cutoff, centre));
    // Moves 30 pixels up between press and release. The whole drag must count as one step, so a
    // single undo below has to bring back cutoffBefore.
    cutoff->mouseDrag (dragTo (*cutoff, centre, centre.translated (0.0f, -30.0f)));
    cutoff->mouseUp (dragTo (*cutoff, centre, centre.translated (0.0f, -30.0f)));
    const float cutoffAfter = parameterValue ("cutoff");
    ASSERT_NE (cutoffAfter, cutoffBefore);

    const int programBefore = processor().getCurrentProgram();
    click (PanelInsideView::widgets (panel())
               .nextButton); // a program change: every parameter and the pattern in one step
    // The program's pattern has to differ from the cleared one, or the undo below could not show
    // that the pattern came back.
    ASSERT_NE (live(), cleared);

    // One undo takes back the whole program change: the program number, the pattern and the
    // cutoff, which returns to the value the drag left and not to the one before the drag.
    EXPECT_TRUE (undo());
    EXPECT_EQ (processor().getCurrentProgram(), programBefore);
    EXPECT_EQ (live(), cleared);
    EXPECT_EQ (parameterValue ("cutoff"), cutoffAfter);
    EXPECT_TRUE (undo());
    EXPECT_EQ (parameterValue ("cutoff"), cutoffBefore);
    EXPECT_TRUE (undo());
    EXPECT_EQ (live(), afterClick);
    EXPECT_TRUE (undo());
    EXPECT_EQ (live(), start);
    EXPECT_FALSE (PanelInsideView::history (panel()).canUndo());

    EXPECT_TRUE (redo());
    EXPECT_EQ (live(), afterClick);
    // This redo repeats CLEAR and the next one the knob drag, so the cutoff is compared only after
    // both.
    EXPECT_TRUE (redo());
    EXPECT_TRUE (redo());
    EXPECT_EQ (parameterValue ("cutoff"), cutoffAfter);
    EXPECT_TRUE (redo());
    EXPECT_EQ (processor().getCurrentProgram(), programBefore + 1);
    EXPECT_FALSE (PanelInsideView::history (panel()).canRedo());

    // Other keys are not ours.
    EXPECT_FALSE (key ('z', juce::ModifierKeys()));
    EXPECT_FALSE (key ('y', juce::ModifierKeys::commandModifier));
}

// Two limits of the history: a parameter set without a gesture leaves no step, and 130 recorded
// edits are cut down to the newest maxSteps.
TEST_F (PatternControls, HostChangesAreNotRecordedAndTheHistoryHoldsAHundredSteps)
{
    setParameter ("cutoff", 900.0f); // a host's automation: no gesture
    EXPECT_FALSE (PanelInsideView::history (panel()).canUndo());

    processor().acidPattern.store (stockPattern (0));
    for (int i = 0; i < 130; ++i)
        PanelInsideView::patternActions (panel()).apply (PatternActions::Transform::rotateLeft);
    int undone = 0;
    // undo() runs before canUndo() is asked, so the undo that empties the history ends the loop
    // uncounted. With three steps held the counter reaches 2, hence the + 1 in the comparison.
    while (undo() && PanelInsideView::history (panel()).canUndo())
        ++undone;
    EXPECT_EQ (undone + 1, EditHistory::maxSteps);
}

// The expected patterns come from calling the same transforms directly, so this checks that the
// menu items reach the right transform and that each is one undo step, not the arithmetic of the
// transforms.
TEST_F (PatternControls, MenuTransformsAndPastedText)
{
    processor().acidPattern.store (stockPattern (0));
    ASSERT_TRUE (runMenuItem ("Rotate left"));
    EXPECT_EQ (live(), text (PatternTransforms::rotateLeft (stockPattern (0))));
    ASSERT_TRUE (runMenuItem ("Double (steps 1-8 to 9-16)"));
    EXPECT_EQ (live(),
               text (PatternTransforms::doubleFirstHalf (PatternTransforms::rotateLeft (stockPattern (0)))));
    EXPECT_TRUE (undo());
    EXPECT_TRUE (undo());
    EXPECT_EQ (live(), text (stockPattern (0)));

    auto& actions = PanelInsideView::patternActions (panel());
    EXPECT_EQ (actions.copyText().toStdString(), text (stockPattern (0)));
    // Blanks before and a line break after the text are accepted, as they easily come along when
    // text is copied from elsewhere.
    EXPECT_TRUE (actions.pasteText ("  " + juce::String (text (stockPattern (3))) + "\n").wasOk());
    EXPECT_EQ (live(), text (stockPattern (3)));
    // Two steps instead of sixteen: the text is refused as a whole, and the live pattern stays at
    // the one pasted before.
    EXPECT_EQ (actions.pasteText ("1:0;1:0").getErrorMessage(), "THE CLIPBOARD HOLDS NO PATTERN");
    EXPECT_EQ (live(), text (stockPattern (3)));
}

TEST_F (PatternControls, LibraryThroughTheMenu)
{
    auto& menu = PanelInsideView::patternMenu (panel());
    juce::String answer;
    // Stands in for the name dialog and answers at once. The answer is captured by reference, so
    // setting it before a menu call decides the name which that call receives.
    menu.askForName = [&answer] (const juce::String&, const juce::String&,
                                 std::function<void (juce::String)> done) { done (answer); };

    processor().acidPattern.store (stockPattern (2));
    answer = "my line";
    ASSERT_TRUE (runMenuItem ("Save to library..."));
    // The library keeps the name in upper case: "my line" is listed as MY LINE from here on.
    EXPECT_EQ (message(), "SAVED MY LINE");
    EXPECT_TRUE (bankFolder.getChildFile ("user_patterns.xml").existsAsFile());

    // Menu names count from 1 and stockPattern from 0, so STOCK 7 is index 6. Loading it first
    // also replaces the live pattern, so the next load has to bring the saved one back from the
    // library.
    ASSERT_TRUE (runMenuItem ("STOCK 7", "Load from library"));
    EXPECT_EQ (live(), text (stockPattern (6)));
    ASSERT_TRUE (runMenuItem ("MY LINE", "Load from library"));
    EXPECT_EQ (live(), text (stockPattern (2)));
    // False means that the item is either not offered or disabled.
    EXPECT_FALSE (runMenuItem ("STOCK 1", "Delete from library")); // stock patterns stay

    answer = "acid two";
    ASSERT_TRUE (runMenuItem ("MY LINE", "Rename in library"));
    ASSERT_TRUE (runMenuItem ("ACID TWO", "Delete from library"));
    EXPECT_EQ (message(), "DELETED ACID TWO");
    // Renaming must replace the entry and not add a second one: after ACID TWO is deleted, no MY
    // LINE may remain in the file.
    EXPECT_TRUE (readUserPatterns (bankFolder.getChildFile ("user_patterns.xml")).empty());
}

TEST_F (PatternControls, ClipsExportedImportedDroppedAndDragged)
{
    // A folder of its own keeps the clips of test runs going on at the same time apart; it is
    // removed at the end.
    const auto scratch = uniqueScratchFolder ("morvel-pattern-controls");
    const auto clipFile = scratch.getChildFile ("out.mid");
    auto& menu = PanelInsideView::patternMenu (panel());
    menu.chooseClipFile = [&clipFile] (bool, std::function<void (juce::File)> done) { done (clipFile); };

    processor().acidPattern.store (stockPattern (3));
    ASSERT_TRUE (runMenuItem ("Export MIDI clip..."));
    EXPECT_EQ (message(), "CLIP WRITTEN");
    // A standard MIDI file begins with the four characters of its header chunk's name.
    EXPECT_EQ (clipFile.loadFileAsString().substring (0, 4), "MThd");
    // The clip's notes start from the chosen root key: C2 from the menu here.
    ASSERT_TRUE (runMenuItem ("C2", "Clip root key (C3)"));
    // Note numbers here put C2 at 36, and an octave higher C3 at 48.
    EXPECT_EQ (PanelInsideView::patternActions (panel()).exportRoot(), 36);
    ASSERT_TRUE (runMenuItem ("Export MIDI clip..."));
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (clipFile.loadFileAsData (data));
        const auto fromNotes = readPatternClip (data.getData(), data.getSize(), 3, 36);
        ASSERT_TRUE (fromNotes.pattern.has_value());
        EXPECT_EQ (text (*fromNotes.pattern), text (stockPattern (3)));
        juce::MemoryInputStream in (data, false);
        juce::MidiFile file;
        ASSERT_TRUE (file.readFrom (in));
        // Starts one above the highest MIDI note, 127, so a track without a single note-on fails
        // the comparison below instead of passing unnoticed.
        int lowest = 128;
        for (const auto* event : *file.getTrack (0))
            if (event->message.isNoteOn())
                lowest = std::min (lowest, event->message.getNoteNumber());
        EXPECT_EQ (lowest, 36); // stock pattern 3 never goes below its root
    }

    // Puts another pattern in place first, so that the import visibly changes the live one and the
    // undo has something to return to.
    processor().acidPattern.store (stockPattern (5));
    ASSERT_TRUE (runMenuItem ("Import MIDI clip..."));
    EXPECT_EQ (live(), text (stockPattern (3)));
    EXPECT_TRUE (undo());
    EXPECT_EQ (live(), text (stockPattern (5)));

    // A file that is not MIDI: one line on the display, the pattern as it was.
    const auto bad = scratch.getChildFile ("bad.mid");
    // Pattern text under a MIDI file's name gets past the check of the name while dragging and
    // must be refused when its content is read.
    ASSERT_TRUE (bad.replaceWithText ("3:0;0:0"));
    EXPECT_TRUE (panel().isInterestedInFileDrag ({bad.getFullPathName()}));
    // No file of this name was written: the answer while dragging depends on the name, not on the
    // content.
    EXPECT_FALSE (panel().isInterestedInFileDrag ({scratch.getChildFile ("a.wav").getFullPathName()}));
    // The grid's bounds are relative to its parent, and the drop position is given in the panel's
    // coordinates, so the centre can be passed on as it is.
    const auto onGrid = panelPart<ui::StepGrid> (panel()).getBounds().getCentre();
    panel().filesDropped ({bad.getFullPathName()}, onGrid.x, onGrid.y);
    EXPECT_EQ (message(), "NOT A MIDI FILE");
    EXPECT_EQ (live(), text (stockPattern (5)));

    // Dropped beside the grid it does nothing; on the grid it is the pattern.
    panel().filesDropped ({clipFile.getFullPathName()}, 5, 5);
    EXPECT_EQ (live(), text (stockPattern (5)));
    panel().filesDropped ({clipFile.getFullPathName()}, onGrid.x, onGrid.y);
    EXPECT_EQ (live(), text (stockPattern (3)));

    // Dragging the handle hands one file over: the current pattern as a clip.
    juce::StringArray dragged;
    auto& handle = panelPart<MidiDragHandle> (panel());
    // Replaces the system's drag and drop: it notes the files offered and reports success, so
    // nothing leaves the test.
    handle.startExternalDrag = [&dragged] (const juce::StringArray& files)
    {
        dragged = files;
        return true;
    };
    const auto drag = dragTo (handle, {10.0f, 10.0f}, {40.0f, 10.0f});
    handle.mouseDrag (drag);
    handle.mouseUp (drag);
    // The list must hold exactly one path before the file behind it is opened.
    ASSERT_EQ (dragged.size(), 1);
    juce::MemoryBlock data;
    ASSERT_TRUE (juce::File (dragged[0]).loadFileAsData (data));
    const auto reading = readPatternClip (data.getData(), data.getSize(), 3);
    ASSERT_TRUE (reading.pattern.has_value());
    EXPECT_EQ (text (*reading.pattern), text (stockPattern (3)));
    scratch.deleteRecursively();
}
} // namespace panel_tests
