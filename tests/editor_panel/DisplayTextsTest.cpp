// The display's texts as a person sees them: drawn in the snapshot, whole, and not under a control.
#include "PanelTestSupport.h"

#include "../../params/ParamSpecs.h"

#include <functional>

using namespace morvel;

namespace panel_tests
{
namespace
{
// At scale 1 one image pixel is one editor unit, so editor coordinates can be used directly to
// look up pixels.
juce::Image snapshot (MorvelOneAudioProcessorEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** The columns (editor x) inside area where the two images differ clearly. */
juce::Range<int> differingColumns (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // The bounds start crossed over, so that finding no difference leaves last below first. For an
    // area of x 10 to 29 they start at 30 and 9; differences at 12 and 25 give the range 12 to 26,
    // whose length is 14.
    int first = area.getRight(), last = area.getX() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto delta = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                               std::abs (p.getBlue() - q.getBlue());
            // The sum over three channels runs from 0 to 765. A change of 20 in each channel makes
            // 60 and is ignored, while 21 in each makes 63 and counts.
            if (delta > 60)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
        }
    return last < first ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

// One text and how to bring it up: show puts the processor into the state, text asks the display
// for its wording, and area gives its place in the display's own coordinates. The justification
// tells the test from which side of the area the text is laid out.
struct DisplayTextCase
{
    const char* name;
    std::function<void (MorvelOneAudioProcessor&)> show;
    std::function<juce::String (OledView&)> text;
    std::function<juce::Rectangle<float> (OledView&)> area;
    juce::Justification justification;
    juce::String expected;
};

// The order of the rows matters, because the test wants each text empty before its show runs. The
// two rows that read tuningLine can follow each other since the loop resets the tuning in between.
std::vector<DisplayTextCase> displayTextCases()
{
    const auto messageArea = [] (OledView& d) { return d.messageTextArea(); };
    return {
        {"lock", [] (MorvelOneAudioProcessor& p) { p.presetManager.setKeepPattern (true); },
         [] (OledView& d) { return d.lockLine(); }, [] (OledView& d) { return d.lockArea().toFloat(); },
         juce::Justification::centredRight, "PATTERN LOCKED"},
        {"learn",
         [] (MorvelOneAudioProcessor& p)
         { p.midiLearn.startLearning ((int) (findParamSpec ("cutoff") - paramSpecs().data())); },
         [] (OledView& d) { return d.standingMessage(); }, messageArea, juce::Justification::centredLeft,
         "MOVE A CONTROL FOR CUTOFF"},
        {"tuning",
         [] (MorvelOneAudioProcessor& p)
         {
             // A scale in Scala form: a comment, the description, the number of notes, then one
             // pitch in cents per line, from 63.15789 for step 1 to 1200.00000 for step 19. The
             // display is expected to show the description "19-TET", not the name "19edo".
             juce::String scl = "! 19edo.scl\n19-TET\n19\n";
             for (int step = 1; step <= 19; ++step)
                 scl << juce::String (1200.0 * step / 19.0, 5) << "\n";
             // A failure here leaves only this lambda; the test itself stops at its own check of
             // the text just after show.
             ASSERT_EQ (p.tuning.load (scl, {}, "19edo"), "");
         },
         [] (OledView& d) { return d.tuningLine(); }, [] (OledView& d) { return d.tuningArea().toFloat(); },
         juce::Justification::centredLeft, "19-TET"},
        {"per-note expression",
         [] (MorvelOneAudioProcessor& p)
         {
             // Starts from the current settings so that only the mode and the member range change.
             auto mpe = p.mpeOptions.get();
             mpe.enabled = true;
             mpe.memberBendRange = 24.0f;
             p.mpeOptions.set (mpe);
             // The options reach the engine with a block of audio, so the case hands them over
             // itself instead of waiting for one.
             p.engine.setMpeSettings (p.mpeOptions.get());
         },
         [] (OledView& d) { return d.tuningLine(); }, [] (OledView& d) { return d.tuningArea().toFloat(); },
         juce::Justification::centredLeft, "MPE 24 ST"},
        {"no audio device", [] (MorvelOneAudioProcessor& p) { p.audioOutputMissing.store (true); },
         [] (OledView& d) { return d.standingMessage(); }, messageArea, juce::Justification::centredLeft,
         "NO AUDIO DEVICE - OPTIONS > AUDIO/MIDI SETTINGS"},
    };
}
} // namespace

// For each case, takes a snapshot without the text and one with it, works out where the text
// should lie, and checks that it fits, that no visible control overlaps it and that the pixels
// there changed. The geometry and the pixels are checked separately because a text can have room
// and still not be drawn.
TEST_F (PanelFixture, EveryDisplayTextIsDrawnWholeWhereNoControlCoversIt)
{
    editor().setSize (MorvelPanel::designWidth, MorvelPanel::designHeight);
    for (const auto& c : displayTextCases())
    {
        SCOPED_TRACE (c.name);
        auto& display = panelPart<OledView> (panel());
        EXPECT_EQ (c.text (display), "") << "shown before its state";
        const auto before = snapshot (editor());
        c.show (processor());
        ASSERT_EQ (c.text (display), c.expected);
        // Comes before the second snapshot so that the display has taken up the new state when it
        // is drawn.
        tickDisplay();
        const auto after = snapshot (editor());

        // The text as the display lays it out: its full width at the display's font, inside its area.
        const auto area = c.area (display);
        const auto width = OledView::textFont().getStringWidthFloat (c.expected);
        ASSERT_LE (width, area.getWidth()) << "the text does not fit its place";
        // With an area from 100 to 200 and a text 80 wide, a right-justified text starts at 120
        // and a left-justified one at 100.
        const auto textX =
            c.justification.testFlags (juce::Justification::right) ? area.getRight() - width : area.getX();
        const auto textInDisplay = juce::Rectangle<float> (textX, area.getY(), width, area.getHeight());
        // Adding the display's position gives coordinates of its parent, the same ones the bounds
        // of the panel's children use below. Rounding outwards keeps partly covered pixels at the
        // edges.
        const auto textInPanel =
            (textInDisplay + display.getPosition().toFloat()).getSmallestIntegerContainer();
        for (auto* child : panel().getChildren())
        {
            if (child != &display && child->isVisible())
            {
                EXPECT_FALSE (child->getBounds().intersects (textInPanel))
                    << child->getName() << " " << child->getComponentID() << " covers the text at "
                    << child->getBounds().toString();
            }
        }

        // Every part of it is seen: the snapshot changes across (nearly) its whole width.
        const auto textInEditor = editor().getLocalArea (&panel(), textInPanel);
        // The snapshots are of the editor, so the area is converted from the panel's coordinates
        // before pixels are compared.
        const auto columns = differingColumns (before, after, textInEditor);
        // The range runs from the first changed column to the last, so gaps between letters do not
        // shorten it. The tenth left over allows for blank space at the ends: a text 100 wide
        // needs 90.
        EXPECT_GE (columns.getLength(), juce::roundToInt (0.9f * (float) textInEditor.getWidth()))
            << "changed columns " << columns.getStart() << ".." << columns.getEnd() << " of "
            << textInEditor.toString();

        // Back to the panel at rest for the next case.
        processor().presetManager.setKeepPattern (false);
        // These are undone whichever case ran, and the tick lets the display return to rest before
        // the next "before" snapshot.
        processor().midiLearn.stopLearning();
        processor().tuning.reset();
        processor().audioOutputMissing.store (false);
        tickDisplay();
    }
}

TEST_F (PanelFixture, TheLearnPromptNamesEveryParameterInItsPlace)
{
    auto& display = panelPart<OledView> (panel());
    for (size_t row = 0; row < paramSpecs().size(); ++row)
    {
        // The row in paramSpecs is the parameter's number for learning. Starting again replaces
        // the previous prompt, so no stop is needed between rows.
        processor().midiLearn.startLearning ((int) row);
        const auto text = display.standingMessage();
        EXPECT_EQ (text, "MOVE A CONTROL FOR " + juce::String (paramSpecs()[row].name).toUpperCase());
        // Drawn at no less than the fitting's 85 % of the font's width.
        EXPECT_LE (0.85f * OledView::textFont().getStringWidthFloat (text),
                   display.messageTextArea().getWidth())
            << text;
    }
    processor().midiLearn.stopLearning();
    EXPECT_EQ (display.standingMessage(), "");
}
} // namespace panel_tests

namespace panel_tests
{
namespace
{
/** Whether the combo box's label draws text whole: at no less than its fitting's smallest scale. */
bool slotBoxShowsWhole (juce::ComboBox& box, const juce::String& text, float& needed)
{
    // The box's text is drawn by a child Label, so the font, border and scale that decide the fit
    // are taken from there.
    const juce::Label* label = nullptr;
    for (auto* child : box.getChildren())
        if (auto* found = dynamic_cast<juce::Label*> (child))
            label = found;
    if (label == nullptr)
        return false;
    // A label scale of 0 means that JUCE's default minimum applies.
    const auto scale = label->getMinimumHorizontalScale() > 0.0f
                           ? label->getMinimumHorizontalScale()
                           : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    const auto room = label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
    // A text 200 wide at a smallest scale of 0.7 needs 140 and fits a room of 140 or more. The
    // figure is handed back for the failure message.
    needed = label->getFont().getStringWidthFloat (text) * scale;
    return needed <= (float) room;
}
} // namespace

TEST_F (PanelFixture, AfterSaveTheSlotBoxAndTheDisplayShowTheSlotInOneFormThatFits)
{
    struct Case
    {
        int slotId;
        juce::String typed, boxText, displayText;
    };
    // An ordinary name, the widest one and none at all; without a name the box must show the slot
    // alone.
    const std::vector<Case> cases{
        {1, "my bass", "U001 MY BASS", "USER U001/100"},
        {100, "wwwwwwwwwwwwwwwwwwwwww", "U100 WWWWWWWWWWWWWWWWWWWWWW", "USER U100/100"}, // the longest name
        {37, "", "U037", "USER U037/100"},
    };
    // Answers the question about overwriting at once, so saving onto a used slot does not wait for
    // a person.
    panel().confirmOverwrite = [] (const juce::String&, std::function<void()> overwrite) { overwrite(); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.boxText);
        // No notification is sent, so choosing the slot does not itself run the box's change
        // handler; the save has to bring the program there.
        PanelInsideView::widgets (panel()).userSlotBox.setSelectedId (c.slotId, juce::dontSendNotification);
        PanelInsideView::widgets (panel()).presetNameField.setText (c.typed);
        PanelInsideView::widgets (panel()).saveButton.onClick();
        // Slot 1 is program 100 and slot 37 is program 136. The checks below mean nothing if the
        // save went elsewhere, so a mismatch ends the test.
        ASSERT_EQ (processor().presetManager.getCurrentIndex(), 99 + c.slotId);
        EXPECT_EQ (PanelInsideView::widgets (panel()).userSlotBox.getText(), c.boxText);
        float needed = 0.0f;
        EXPECT_TRUE (slotBoxShowsWhole (PanelInsideView::widgets (panel()).userSlotBox,
                                        PanelInsideView::widgets (panel()).userSlotBox.getText(), needed))
            << "needs " << needed;

        auto& display = panelPart<OledView> (panel());
        const auto line = display.programLine().text;
        EXPECT_EQ (line, c.displayText);
        EXPECT_TRUE (line.contains (c.boxText.substring (0, 4))) << "the same slot form in both";
        EXPECT_LE (OledView::textFont().getStringWidthFloat (line),
                   (float) OledView::programLineArea.getWidth());
    }
}
} // namespace panel_tests
