/*
 * Checks a name field that draws its text itself and holds a juce::TextEditor only during an edit.
 * A click creates the editor, typing goes into it, and Enter, focus loss or Escape ends the edit
 * through the message loop, after which the editor is gone. The tests therefore run the loop
 * before they look at the outcome. While unfocused, the field must match a real text editor pixel
 * for pixel, so that opening an edit does not make the name jump.
 */
#include "../../editor/ui/NameField.h"
#include "../../editor/ui/MorvelLookAndFeel.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
using widget_tests::mouseAt;

const juce::Colour textColour (0xffffb347);

// A template, so that the name field and the plain text editor it is compared with get exactly the
// same settings. A setting given to only one of them would show up as differing pixels.
template <typename Field>
void style (Field& field)
{
    field.setSize (314, 26);
    field.setFont (ui::MorvelLookAndFeel::boldMono (17.0f));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::textColourId, textColour);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setIndents (2, 2);
}

void runMessages()
{
    // The editor reports Enter, Escape and focus loss through the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Members are destroyed in reverse order: the framework must come first, as the components need it
// alive, and the look and feel must outlive the window that uses it.
struct NameFieldRig : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI framework;
    ui::MorvelLookAndFeel lookAndFeel;
    juce::Component window;
    ui::NameField field;

    NameFieldRig()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (400, 100);
        style (field);
        field.setTopLeftPosition (10, 10);
        field.setMaximumLength (22);
        field.setText ("ACID LEAD");
        window.addAndMakeVisible (field);
    }
    ~NameFieldRig() override { window.setLookAndFeel (nullptr); }

    /** A click on the name at a point of its own. */
    juce::TextEditor& clickAt (juce::Point<float> position)
    {
        field.mouseDown (mouseAt (field, position));
        field.mouseUp (mouseAt (field, position));
        // The returned reference is valid only until the edit ends, because the field then deletes
        // its editor. Tests must not touch it after running the messages that follow Enter, Escape
        // or focus loss.
        auto* editor = field.getEditor();
        EXPECT_NE (editor, nullptr);
        return *editor;
    }
};

TEST_F (NameFieldRig, DrawsItsNameAsAnUnfocusedTextEditorDoes)
{
    for (const char* text :
         {"ACID LEAD", "", "W I D E  GAPS", "\xc3\x84\xc3\x96 \xc3\xa9t\xc3\xa9 22 CHARS LONG!"})
    {
        SCOPED_TRACE (text);
        juce::TextEditor reference;
        style (reference);
        reference.setText (juce::String::fromUTF8 (text), false);
        // As a child of the window the reference inherits the same look and feel as the field. It
        // is a local of the loop body, so it is taken out again before it is destroyed.
        window.addAndMakeVisible (reference);
        field.setText (juce::String::fromUTF8 (text));

        const auto expected = reference.createComponentSnapshot (reference.getLocalBounds());
        const auto shown = field.createComponentSnapshot (field.getLocalBounds());
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += expected.getPixelAt (x, y) != shown.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
        window.removeChildComponent (&reference);
    }
}

TEST_F (NameFieldRig, AClickOpensAnEditorWithTheCaretWhereItLanded)
{
    EXPECT_EQ (field.getEditor(), nullptr) << "no text editor until the name is clicked";
    auto& editor = clickAt ({3.0f + 10.5f * 4.0f, 13.0f}); // on the fifth character
    EXPECT_EQ (editor.getBounds(), field.getLocalBounds());
    EXPECT_EQ (editor.getText(), "ACID LEAD");
    // The expected caret comes from the editor's own hit test at the same point, x = 45, so the
    // check does not depend on exact glyph widths. The next check rules out a caret simply left at
    // the start.
    EXPECT_EQ (editor.getCaretPosition(), editor.getTextIndexAt (3 + 42, 13));
    EXPECT_GT (editor.getCaretPosition(), 0);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty()) << "a single click selects nothing";
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), textColour);
    EXPECT_EQ (editor.getFont().getHeight(), 17.0f);
    EXPECT_EQ (editor.getLeftIndent(), 2);
}

TEST_F (NameFieldRig, EnterOrFocusLossKeepsWhatWasTypedEscapePutsTheNameBack)
{
    struct Case
    {
        const char* ending;
        juce::String expected;
    };
    for (const auto& c :
         {Case{"enter", "MY BASS"}, Case{"focus loss", "MY BASS"}, Case{"escape", "ACID LEAD"}})
    {
        SCOPED_TRACE (c.ending);
        // The field is shared by the three cases, so each one puts back the name that Escape has
        // to restore.
        field.setText ("ACID LEAD");
        auto& editor = clickAt ({5.0f, 13.0f});
        editor.selectAll();
        editor.insertTextAtCaret ("MY BASS");
        EXPECT_EQ (field.getText(), "MY BASS") << "while editing: what is typed";
        const juce::String ending (c.ending);
        if (ending == "enter")
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else if (ending == "escape")
            editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            editor.focusLost (juce::Component::focusChangedByMouseClick);
        // Until this runs, the editor has only posted the end of the edit. Afterwards the editor
        // reference is dangling and only the field may be asked.
        runMessages();
        EXPECT_EQ (field.getEditor(), nullptr) << "the editor goes with the edit";
        EXPECT_EQ (field.getText(), c.expected);
    }
}

TEST_F (NameFieldRig, TypingStopsAtTheMaximumLength)
{
    auto& editor = clickAt ({5.0f, 13.0f});
    editor.setText ({}, false);
    editor.insertTextAtCaret ("ABCDEFGHIJKLMNOPQRSTUV"); // 22
    // The key press still counts as handled although the text is full; a false here would let the
    // key travel on to parent components.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('W', {}, 'W')));
    EXPECT_EQ (editor.getText(), "ABCDEFGHIJKLMNOPQRSTUV") << "a 23rd typed character is refused";
    editor.setText ({}, false);
    // Thirty of these take 60 bytes in UTF-8. The limit counts characters, not bytes, and inserted
    // text that is too long is cut to 22 and not refused.
    editor.insertTextAtCaret (juce::String::repeatedString ("\xc3\xa9", 30)); // one character each
    EXPECT_EQ (editor.getText().length(), 22);
}

TEST_F (NameFieldRig, ANewNameDuringAnEditReplacesTheTypedText)
{
    auto& editor = clickAt ({5.0f, 13.0f});
    editor.insertTextAtCaret ("X");
    // The new name must also replace the one that Escape goes back to. Were only the editor's text
    // changed, Escape would bring back ACID LEAD.
    field.setText ("SUB BASS"); // a program change from the host
    EXPECT_EQ (editor.getText(), "SUB BASS");
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessages();
    EXPECT_EQ (field.getText(), "SUB BASS");
}
} // namespace
