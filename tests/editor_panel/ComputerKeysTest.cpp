// The computer keys on the panel: typed keys that rise to the panel from whatever on it has the focus
// reach the on-screen keyboard's note keys, and Ctrl+Z still undoes.
#include "PanelTestSupport.h"

using namespace morvel;

namespace panel_tests
{
namespace
{
/** The panel as its children's keys reach it: the listener the panel puts on itself and on the keyboard. */
juce::KeyListener& keysOf (MorvelPanel& panel)
{
    return (juce::KeyListener&) panel; // a private base
}
} // namespace

TEST_F (PanelFixture, NoteKeysRisingToThePanelGoToTheOnScreenKeyboard)
{
    auto& keys = keysOf (panel());
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        juce::Component* origin;
        bool taken;
    };
    const std::vector<Case> cases{
        {"a note key from the panel", juce::KeyPress ('a'), &panel(), true},
        {"a note key from a focused button", juce::KeyPress ('w'),
         &PanelInsideView::widgets (panel()).randomButton, true},
        {"a note key from a knob", juce::KeyPress ('j'), panelKnobs (panel()).front(), true},
        {"a key of no note", juce::KeyPress ('q'), &panel(), false},
        {"the keyboard's own key (it took it first)", juce::KeyPress ('a'),
         &PanelInsideView::widgets (panel()).keyboard, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (keys.keyPressed (c.key, c.origin), c.taken) << c.what;
    EXPECT_FALSE (MorvelPanel::textIsBeingEdited()) << "no text field has the focus";
}

TEST_F (PanelFixture, CtrlZRisingToThePanelUndoesTheLastEdit)
{
    const auto before = processor().acidPattern.load();
    PanelInsideView::widgets (panel()).clearButton.onClick();
    ASSERT_NE (processor().acidPattern.load(), before);
    EXPECT_TRUE (keysOf (panel()).keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0),
                                              &PanelInsideView::widgets (panel()).patternButton));
    EXPECT_EQ (processor().acidPattern.load(), before);
}
} // namespace panel_tests
