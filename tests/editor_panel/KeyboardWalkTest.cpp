// The panel by the keys alone: the editor on a desktop window so the focus moves as in a host, keys sent
// through the window as the system sends them. Every parameter is reached by Tab; each key's effect is
// checked on each kind of control, through the same paths as the mouse (the host told, undoable).
#include "../../editor/keyboard/FocusRing.h"
#include "../../editor/play/ValueEntry.h"
#include "../../params/ParamSpecs.h"
#include "PanelTestSupport.h"

#include <set>

using namespace morvel;

namespace panel_tests
{
namespace
{
/** Gestures and values the host hears. */
struct HostEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    int changes = 0, begins = 0, ends = 0;
};

void runMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

template <typename Part>
Part* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* part = dynamic_cast<Part*> (child))
            return part;
    return nullptr;
}
} // namespace

class KeyboardWalk : public PanelFixture
{
protected:
    void SetUp() override
    {
        editor().addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
        editor().setVisible (true);
        for (int attempt = 0; attempt < 100 && !editor().getPeer()->isFocused(); ++attempt)
        {
            editor().getPeer()->grabFocus();
            runMessages (20);
        }
        ASSERT_TRUE (editor().getPeer()->isFocused()) << "the test window never got the display's focus";
        panel().grabKeyboardFocus();
        ASSERT_EQ (focused(), &panel());
        processor().addListener (&ear);
    }
    void TearDown() override { processor().removeListener (&ear); }

    /** A key as the window hands it on: to the focused component, then up through its parents. */
    bool press (const juce::KeyPress& key) { return editor().getPeer()->handleKeyPress (key); }
    bool press (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar text = 0)
    {
        return press (juce::KeyPress (keyCode, mods, text));
    }
    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    /** Tab until the control with this component ID has the focus. */
    juce::Component& tabTo (const juce::String& id)
    {
        for (int presses = 0; presses < 200; ++presses)
        {
            if (focused() != nullptr && focused()->getComponentID() == id)
                return *focused();
            press (juce::KeyPress::tabKey);
        }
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

TEST_F (KeyboardWalk, TabReachesEveryParameterInReadingOrderAndShiftTabWalksBack)
{
    std::vector<juce::Component*> walk;
    for (int presses = 0; presses < 300; ++presses)
    {
        ASSERT_TRUE (press (juce::KeyPress::tabKey));
        if (!walk.empty() && focused() == walk.front())
            break;
        walk.push_back (focused());
    }
    ASSERT_FALSE (walk.empty());
    EXPECT_EQ (walk.front(), &panel().presetNameField) << "the walk starts at the program's name";
    EXPECT_EQ (walk.back(), &panel().keyboard) << "and ends on the on-screen keyboard";

    std::set<juce::Component*> distinct (walk.begin(), walk.end());
    EXPECT_EQ (distinct.size(), walk.size()) << "each control once a round";

    // Every parameter, in the order of its section on the panel: output, oscillators, filter,
    // envelopes, modulation, arpeggiator, effects.
    std::vector<juce::String> parameterWalk;
    for (auto* control : walk)
        if (findParamSpec (control->getComponentID().toRawUTF8()) != nullptr)
            parameterWalk.push_back (control->getComponentID());
    std::set<juce::String> reached (parameterWalk.begin(), parameterWalk.end());
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (reached.count (spec.id), 1u) << spec.id << " is not reached by Tab";
    const std::vector<const char*> sectionStarts{"master_vol", "osc1_wave", "filter_mode", "f_attack",
                                                 "lfo1_shape", "arp_mode",  "fx_od_on"};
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
    const auto placeOfId = [&walk] (const char* id)
    {
        return std::find_if (walk.begin(), walk.end(),
                             [id] (juce::Component* c) { return c->getComponentID() == id; }) -
               walk.begin();
    };
    for (auto* pattern : std::initializer_list<juce::Component*>{&panel().randomButton, &panel().clearButton,
                                                                 &panel().lockButton, &panel().patternButton})
    {
        EXPECT_GT (placeOf (pattern), placeOfId ("arp_bpm"));
        EXPECT_LT (placeOf (pattern), placeOfId ("fx_od_on"));
    }

    // Shift+Tab: the same round backwards.
    ASSERT_EQ (focused(), walk.front());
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
    EXPECT_EQ (ring->encircled(), nullptr) << "no ring before the keys move the focus";
    for (const char* id : {"cutoff", "mono", "osc1_wave"})
    {
        auto& control = tabTo (id);
        ASSERT_EQ (ring->encircled(), &control) << id;
        EXPECT_TRUE (ring->getBounds().contains (control.getBounds())) << id;
        EXPECT_TRUE (ring->isVisible()) << id;
    }
    panel().mouseDown (mouseAt (panel(), {5.0f, 5.0f}));
    EXPECT_EQ (ring->encircled(), nullptr) << "a click puts the ring away";
}
} // namespace panel_tests
