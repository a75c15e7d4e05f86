// The panel's features for playing: MIDI learn menus and tooltips, the options menu, the program
// browser over the panel (its picture as well), all without a window.

#include "../support/MidiLearnInsideView.h"
#include "PanelTestSupport.h"

#include "../../editor/play/BubblePlacement.h"
#include "../../editor/play/ControlMenus.h"
#include "../../params/ParamSpecs.h"
#include "../../presets/Favourites.h"

using namespace morvel;

namespace panel_tests
{
namespace
{
// Turns a parameter's id into its index in the spec table, which is how MidiLearn refers to
// parameters. The id has to exist in the table, as the index is a difference of two pointers into
// it.
int row (const char* id)
{
    return (int) (findParamSpec (id) - paramSpecs().data());
}

// Writes the top level of a menu as plain texts, so that a whole menu can be compared in one line.
// Section headers get "# " in front, disabled and ticked items a note behind, and separators are
// left out.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (!item.isSeparator)
            texts.add ((item.isSectionHeader ? "# " : "") + item.text + (item.isEnabled ? "" : " (off)") +
                       (item.isTicked ? " (ticked)" : ""));
    }
    return texts;
}

// Throws when no knob has this id, so a mistyped id ends the test with that id as the message.
juce::Slider& knobFor (MorvelPanel& panel, const char* id)
{
    for (auto* knob : panelKnobs (panel))
        if (knob->getComponentID() == id)
            return *knob;
    throw std::runtime_error (id);
}
} // namespace

using PlayFeatures = PanelFixture;

// Follows one mapping through its life without opening a menu: learning starts, a controller
// message completes it, it is forgotten, and another mapping is saved as the default for new
// instances.
TEST_F (PlayFeatures, LearnMenuLearnsForgetsAndShowsTheMapping)
{
    EXPECT_EQ (itemTexts (control_menus::learnMenu (processor(), "cutoff")),
               juce::StringArray ({"# CUTOFF", "Learn MIDI CC", "Forget CC (off)", "Save mapping as default",
                                   "Type a value"}));
    control_menus::applyLearnChoice (processor(), "cutoff", control_menus::learnController);
    EXPECT_EQ (processor().midiLearn.learningParameter(), row ("cutoff"));
    EXPECT_TRUE (control_menus::controlTooltip (processor(), "cutoff").contains ("Learning"));
    // Index 1 is the entry right after the header; it offers to cancel while learning is under
    // way.
    EXPECT_EQ (itemTexts (control_menus::learnMenu (processor(), "cutoff"))[1], "Cancel learning");

    // The next controller message moves the control's parameter.
    processor().prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Controller 74 on channel 1 at the first sample of the block.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 0);
    processor().processBlock (buffer, midi);
    // The block has ended the learning as well: the entry reads "Learn MIDI CC" again, and the
    // entry for forgetting is enabled and names the controller.
    EXPECT_EQ (itemTexts (control_menus::learnMenu (processor(), "cutoff")),
               juce::StringArray ({"# CUTOFF  (CC 74)", "Learn MIDI CC", "Forget CC 74",
                                   "Save mapping as default", "Type a value"}));
    EXPECT_TRUE (control_menus::controlTooltip (processor(), "cutoff").endsWith ("MIDI CC 74"));

    control_menus::applyLearnChoice (processor(), "cutoff", control_menus::forgetController);
    EXPECT_EQ (processor().midiLearn.controllerOf (row ("cutoff")), MidiLearn::none);

    // Uses another controller and parameter than before, so the default read back below cannot be
    // left over from the cutoff.
    processor().midiLearn.assign (20, row ("resonance"));
    control_menus::applyLearnChoice (processor(), "resonance", control_menus::saveMappingAsDefault);
    // A second processor on the same bank folder stands for a new instance and must start with the
    // saved mapping.
    MorvelOneAudioProcessor next (bankFolder);
    EXPECT_EQ (MidiLearnInsideView::parameterOf (next.midiLearn, 20), row ("resonance"));
}

TEST_F (PlayFeatures, EveryControlHasATooltipWithNameValueAndUnit)
{
    // A known value, so the digits and the unit can be looked for in the text.
    setParameter ("cutoff", 800.0f);
    const auto cutoff = control_menus::controlTooltip (processor(), "cutoff");
    EXPECT_TRUE (cutoff.startsWith ("Cutoff: ")) << cutoff;
    EXPECT_TRUE (cutoff.contains ("800")) << cutoff;
    EXPECT_TRUE (cutoff.contains ("Hz")) << cutoff;
    EXPECT_TRUE (cutoff.contains ("Right-click to learn")) << cutoff;

    int controls = 0;
    for (auto* knob : panelKnobs (panel()))
    {
        ++controls;
        // The colon and blank stand between the control's name and its value, so finding them
        // shows that the tooltip has both parts.
        EXPECT_TRUE (knob->getTooltip().contains (": ")) << knob->getComponentID();
    }
    for (auto* panelSwitch : panelSwitches (panel()))
        EXPECT_TRUE (panelSwitch->getTooltip().contains (": ")) << panelSwitch->getComponentID();
    for (auto* strip : panelStrips (panel()))
    {
        // The strips come as a type without a tooltip of its own, so the interface has to be asked
        // for; the assertion guards the call after it.
        auto* client = dynamic_cast<juce::TooltipClient*> (strip);
        ASSERT_NE (client, nullptr) << strip->getComponentID();
        EXPECT_TRUE (client->getTooltip().contains (": ")) << strip->getComponentID();
    }
    // Without this an empty list of knobs would pass, as the loop would check nothing.
    EXPECT_GT (controls, 0);
    // These controls belong to no single parameter, so some text is all that is asked of them.
    for (auto* other : std::initializer_list<juce::SettableTooltipClient*>{
             &PanelInsideView::widgets (panel()).presetNameField,
             &PanelInsideView::widgets (panel()).prevButton, &PanelInsideView::widgets (panel()).nextButton,
             &PanelInsideView::widgets (panel()).userSlotBox, &PanelInsideView::widgets (panel()).saveButton,
             &PanelInsideView::widgets (panel()).randomButton,
             &PanelInsideView::widgets (panel()).clearButton})
        EXPECT_TRUE (other->getTooltip().isNotEmpty());
}

TEST_F (PlayFeatures, ARightClickOnAKnobOpensItsMenuAndLeavesTheValue)
{
    // Casting to a reference throws if the knob is not of the learnable kind, which ends the test
    // here.
    auto& knob = dynamic_cast<ui::Learnable<juce::Slider>&> (knobFor (panel(), "resonance"));
    ASSERT_TRUE (knob.onContextMenu != nullptr);
    int menus = 0;
    // Swapped only after checking that the panel had set one.
    knob.onContextMenu = [&menus] { ++menus; }; // the real one opens a window
    const auto before = parameterValue ("resonance");
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    knob.mouseDown (mouseAt (knob, {10.0f, 10.0f}, right));
    // The pointer moves 70 pixels up with the right button held, far enough to turn the knob if
    // the press had been taken as a drag.
    knob.mouseDrag (mouseAt (knob, {10.0f, -60.0f}, right));
    knob.mouseUp (mouseAt (knob, {10.0f, -60.0f}, right));
    EXPECT_EQ (parameterValue ("resonance"), before);
    // Press, drag and release together open the menu once.
    EXPECT_EQ (menus, 1);
    // A left drag still turns it.
    knob.mouseDown (mouseAt (knob, {10.0f, 10.0f}));
    // The same movement with the left button must change the value, which shows that the distance
    // was large enough above.
    knob.mouseDrag (mouseAt (knob, {10.0f, -60.0f}));
    knob.mouseUp (mouseAt (knob, {10.0f, -60.0f}));
    EXPECT_NE (parameterValue ("resonance"), before);
}

TEST_F (PlayFeatures, OptionsMenuResetsTheTuningAndTogglesProgramChange)
{
    EXPECT_EQ (itemTexts (control_menus::optionsMenu (processor()))[0], "# TUNING: 12-TET");
    // A scale in Scala's text form: a description line, the number of notes, then one pitch in
    // cents per note. An empty result means that it was loaded.
    ASSERT_TRUE (
        processor()
            .tuning.load ("19\n19\n" + juce::String::repeatedString ("63.157894736\n", 19), "", "nineteen")
            .isEmpty());
    const auto loaded = itemTexts (control_menus::optionsMenu (processor()));
    // The header shows the name given to load() in upper case.
    EXPECT_EQ (loaded[0], "# TUNING: NINETEEN");
    EXPECT_TRUE (loaded.contains ("Reset to 12-TET"));
    EXPECT_TRUE (loaded.contains ("Program change selects programs"));
    // The choices are applied by their item id, just as if picked, so no menu window opens.
    control_menus::applyOptionChoice (processor(), control_menus::resetTuning, panel());
    EXPECT_FALSE (processor().tuning.isLoaded());
    // The switch starts out off, as the entry above without "(ticked)" shows, so one choice turns
    // it on.
    control_menus::applyOptionChoice (processor(), control_menus::toggleProgramChange, panel());
    EXPECT_TRUE (processor().midiProgramChange.isEnabled());
    EXPECT_TRUE (itemTexts (control_menus::optionsMenu (processor()))
                     .contains ("Program change selects programs (ticked)"));
}

TEST_F (PlayFeatures, OptionsMenuTurnsOnPerNoteExpressionAndSetsItsBendRange)
{
    // The first id is the on and off switch itself; the bend ranges in the submenu have ids
    // counted on from it.
    const auto firstMpe = control_menus::firstMpeItem;
    EXPECT_TRUE (itemTexts (control_menus::optionsMenu (processor())).contains ("MPE (per-note expression)"));
    EXPECT_EQ (panelPart<OledView> (panel()).tuningLine(), "") << "off: nothing shown";
    control_menus::applyOptionChoice (processor(), firstMpe, panel());
    EXPECT_TRUE (processor().mpeOptions.isEnabled());
    EXPECT_TRUE (
        itemTexts (control_menus::optionsMenu (processor())).contains ("MPE (per-note expression) (ticked)"));
    // Turned on without choosing a range, the display names 48 semitones.
    EXPECT_EQ (panelPart<OledView> (panel()).tuningLine(), "MPE 48 ST");

    // The bend range submenu's 24 semitones reach the engine with the next block.
    juce::PopupMenu::Item found;
    const auto menu = control_menus::optionsMenu (processor());
    // The second argument makes the iterator go into submenus, where the bend ranges are.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == "24 semitones")
            found = it.getItem();
    ASSERT_EQ (found.itemID, firstMpe + 11);
    control_menus::applyOptionChoice (processor(), found.itemID, panel());
    EXPECT_EQ (processor().mpeOptions.get().memberBendRange, 24.0f);
    processor().prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor().processBlock (buffer, midi);
    EXPECT_EQ (panelPart<OledView> (panel()).tuningLine(), "MPE 24 ST");
    // The same choice again turns the option off.
    control_menus::applyOptionChoice (processor(), firstMpe, panel());
    EXPECT_FALSE (processor().mpeOptions.isEnabled());
}

TEST_F (PlayFeatures, ClickingTheProgramLineOpensTheBrowserWhichAuditionsAndChooses)
{
    auto& browser = panelPart<ProgramBrowser> (panel());
    EXPECT_FALSE (browser.isVisible());
    auto& display = panelPart<OledView> (panel());
    // Clicks the middle of the program line as the display itself defines it, so the test follows
    // the line if the layout moves.
    display.mouseDown (mouseAt (display, OledView::programLineArea.getCentre().toFloat()));
    ASSERT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.markedProgram(), 0);
    EXPECT_EQ (browser.list().rows().size(), (size_t) (200 + 10)) << "200 programs under 10 titles";

    // Keys go to the browser's text box, so the arrow, return and escape keys have to work while
    // the user is typing a search.
    auto key = [&] (int code)
    { widget_tests::childOf<juce::TextEditor> (browser)->keyPressed (juce::KeyPress (code)); };
    key (juce::KeyPress::downKey);
    // The down key selects the program at once, with the browser still open, so it can be heard
    // before it is chosen. The test asks that the program has moved, not which one comes next in
    // the list.
    const int auditioned = processor().getCurrentProgram();
    EXPECT_NE (auditioned, 0);
    EXPECT_EQ (browser.highlightedProgram(), auditioned);
    EXPECT_EQ (PanelInsideView::widgets (panel()).presetNameField.getText(),
               processor().getProgramName (auditioned));
    key (juce::KeyPress::returnKey);
    EXPECT_FALSE (browser.isVisible());
    // Return only closes the browser; the program already selected stays.
    EXPECT_EQ (processor().getCurrentProgram(), auditioned);

    // Favourites marked there are kept beside the user bank.
    panel().openProgramBrowser();
    browser.toggleFavourite (42);
    // Read from the file while the browser is still open, so a mark is written at once and not on
    // closing.
    EXPECT_EQ (readFavourites (favouritesFile (bankFolder)), std::set<int>{42});
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (PlayFeatures, SnapshotWithTheBrowserOpen)
{
    editor().setSize (1200, 730);
    panel().openProgramBrowser();
    // The text box reports its change through a posted message, so the loop below has to run
    // before the list is filtered for the picture.
    widget_tests::childOf<juce::TextEditor> (panelPart<ProgramBrowser> (panel()))->setText ("bass", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto image = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
    const auto file = snapshotFolder().getChildFile ("editor_browser_1200x730.png");
    file.getParentDirectory().createDirectory();
    // An output stream on an existing file writes after its present content, so an old picture has
    // to go first.
    file.deleteFile();
    {
        // The stream lives in a block of its own, so the file is complete and closed when the
        // block ends.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }
    // The browser's dark body lies where it was placed, over the panel.
    const auto body = image.getPixelAt (320 + 300, 136 + 440);
    EXPECT_LT (body.getPerceivedBrightness(), 0.15f) << body.toDisplayString (false);
    const auto small = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
    editor().setSize (600, 365);
    const auto half = editor().createComponentSnapshot (editor().getLocalBounds(), true, 1.0f);
    // At half the editor's size the same spot lies at half the coordinates, (310, 288).
    const auto scaledBody = half.getPixelAt ((320 + 300) / 2, (136 + 440) / 2);
    EXPECT_LT (scaledBody.getPerceivedBrightness(), 0.15f) << "the browser scales with the editor";
    (void) small;
}
} // namespace panel_tests

namespace panel_tests
{
// Asks for a place for each knob's bubble and then tests that place separately with isFree, at
// both ends of the range, because the text and with it the bubble's size depend on the value.
TEST_F (PlayFeatures, EveryKnobsValueBubbleGoesWhereItCoversNoOtherControl)
{
    for (auto* knob : panelKnobs (panel()))
    {
        auto& slider = *knob;
        SCOPED_TRACE (slider.getComponentID().toStdString());
        // The longest text the knob shows: at either end of its range.
        for (const double value : {slider.getMinimum(), slider.getMaximum()})
        {
            const auto text = slider.getTextFromValue (value);
            const auto size = panelPart<ValueBubble> (panel()).sizeFor (text);
            const auto area = bubble_placement::freePlacement (slider, size).area;
            EXPECT_TRUE (bubble_placement::isFree (slider, area)) << text << " at " << area.toString();
        }
    }

    // Turning a knob shows its value there.
    auto& cutoff = knobFor (panel(), "cutoff");
    // The checks run before the button is released, while the drag is still showing the bubble.
    cutoff.mouseDown (mouseAt (cutoff, {20.0f, 20.0f}));
    cutoff.mouseDrag (mouseAt (cutoff, {20.0f, -20.0f}));
    EXPECT_TRUE (panelPart<ValueBubble> (panel()).isVisible());
    EXPECT_EQ (panelPart<ValueBubble> (panel()).getText(), cutoff.getTextFromValue (cutoff.getValue()));
    EXPECT_TRUE (bubble_placement::isFree (cutoff, panelPart<ValueBubble> (panel()).getBounds()));
    cutoff.mouseUp (mouseAt (cutoff, {20.0f, -20.0f}));
}
} // namespace panel_tests

namespace panel_tests
{
TEST_F (PlayFeatures, SaveAsksBeforeReplacingASavedSlotAndTheSlotMenuShowsNames)
{
    std::vector<juce::String> questions;
    bool answer = false;
    // Takes the place of the question on screen. It keeps each question, and not calling overwrite
    // is what cancelling means here.
    panel().confirmOverwrite = [&] (const juce::String& question, std::function<void()> overwrite)
    {
        questions.push_back (question);
        if (answer)
            overwrite();
    };
    // Ids count from 1 and item indexes from 0, so id 5 is item 4, shown as U005 and stored as
    // program 104. No notification is sent, so choosing the slot does nothing by itself.
    PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (5, juce::dontSendNotification);
    PanelInsideView::widgets (panel()).presetNameField.setText ("my bass");
    PanelInsideView::widgets (panel()).saveButton.onClick();
    EXPECT_TRUE (questions.empty()) << "an empty slot is saved at once";
    // The slot shows its number and name once it is filled; an empty one shows the number alone.
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getItemText (4), "U005 MY BASS");
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getItemText (0), "U001");

    PanelInsideView::widgets (panel()).presetNameField.setText ("other");
    PanelInsideView::widgets (panel()).saveButton.onClick();
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0], "U005 holds \"MY BASS\". Overwrite it?");
    EXPECT_EQ (processor().getProgramName (104), "MY BASS") << "cancelled: kept";

    answer = true;
    PanelInsideView::widgets (panel()).saveButton.onClick();
    EXPECT_EQ (processor().getProgramName (104), "OTHER");
    EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getItemText (4), "U005 OTHER");

    // A new editor shows the saved names too.
    MorvelOneAudioProcessorEditor second (processor());
    EXPECT_EQ (PanelInsideView::widgets (panelOf (second)).userSlotBox.getItemText (4), "U005 OTHER");
    // A host makes this call before it deletes an editor; this one was created by hand, so the
    // test has to do it before the editor goes out of scope.
    processor().editorBeingDeleted (&second);
}

// The mark must follow the comparison with the stored program, not the fact that something was
// touched: it comes with a changed parameter or pattern step and goes when the program is
// reselected or saved.
TEST_F (PlayFeatures, TheNameIsMarkedWhileTheSoundDiffersFromTheStoredProgram)
{
    auto& display = panelPart<OledView> (panel());
    processor().presetManager.selectProgram (3);
    panel().refreshPresetControls();
    EXPECT_FALSE (display.hasEditedMark());

    setParameter ("cutoff", 611.0f);
    // The mark is worked out on the panel's tick, so each change needs one before the display is
    // asked.
    panel().refreshTick();
    EXPECT_TRUE (display.hasEditedMark());

    processor().presetManager.selectProgram (3); // reselected: the stored sound again
    panel().refreshTick();
    EXPECT_FALSE (display.hasEditedMark());

    auto pattern = processor().acidPattern.load();
    // Picks an offset that is sure to differ from the stored one: 5 becomes 6, and any other value
    // becomes 5.
    pattern.stepSemis[3] = (int8_t) (pattern.stepSemis[3] == 5 ? 6 : 5);
    processor().acidPattern.store (pattern);
    panel().refreshTick();
    EXPECT_TRUE (display.hasEditedMark()) << "the pattern is part of the program";

    // A slot that is still empty, so the save goes through without the question about overwriting.
    PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (9, juce::dontSendNotification);
    PanelInsideView::widgets (panel()).saveButton.onClick();
    panel().refreshTick();
    EXPECT_FALSE (display.hasEditedMark()) << "saved: the stored program is this sound";
}
} // namespace panel_tests
