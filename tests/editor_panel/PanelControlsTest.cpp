// Every parameter has exactly one control on the panel, attached both ways; knobs reset to defaults.
#include "PanelTestSupport.h"

#include "../../params/ParamSpecs.h"

#include <map>

using namespace morvel;

namespace panel_tests
{
namespace
{
/** The parameter controls among the panel's children, by the parameter ID each one carries. The pattern
    lock is a switch of the panel's own, not a parameter. */
std::multimap<juce::String, juce::Component*> parameterControls (MorvelPanel& panel)
{
    // A multimap keeps a second control carrying the same ID as a separate entry, so count() can
    // report 2 where a plain map would silently hide the duplicate.
    std::multimap<juce::String, juce::Component*> controls;
    for (auto* child : panel.getChildren())
        if (child == &PanelInsideView::widgets (panel).lockButton)
            continue;
        else if (dynamic_cast<juce::Slider*> (child) != nullptr ||
                 dynamic_cast<juce::ToggleButton*> (child) != nullptr ||
                 dynamic_cast<ui::ChoiceStrip*> (child) != nullptr)
            controls.emplace (child->getComponentID(), child);
    return controls;
}

/** A value well inside the range and away from the default, snapped to what the parameter can hold. */
float probeValue (juce::RangedAudioParameter& p)
{
    // The default is normalised to 0..1 here, so the probe lands on the far side of it: a default
    // of 0.7 gives 0.2, while 0.5 or less gives 0.8.
    const float normalised = p.getDefaultValue() > 0.5f ? 0.2f : 0.8f;
    return p.convertFrom0to1 (normalised);
}
} // namespace

using PanelControls = PanelFixture;

TEST_F (PanelControls, EveryParameterHasExactlyOneControl)
{
    const auto controls = parameterControls (panel());
    // The total catches a control whose ID belongs to no parameter, which the per-ID counts below
    // would never look up.
    EXPECT_EQ (controls.size(), paramSpecs().size());
    for (const auto& spec : paramSpecs())
        EXPECT_EQ (controls.count (spec.id), 1u) << spec.id;
}

TEST_F (PanelControls, EveryControlFollowsItsParameterAndDrivesIt)
{
    for (const auto& [id, component] : parameterControls (panel()))
    {
        SCOPED_TRACE (id);
        auto& p = parameter (id.toRawUTF8());
        const float probe = probeValue (p);

        if (auto* slider = dynamic_cast<juce::Slider*> (component))
        {
            // First direction, parameter to control. The tolerance grows with the value: a probe
            // of 9000 allows about 0.9, while one near zero still allows 0.0001.
            setParameter (id.toRawUTF8(), probe);
            EXPECT_NEAR (slider->getValue(), probe, 1e-4 * (1.0 + std::abs (probe)));
            // Second direction, control to parameter, from the middle of the knob's travel. The
            // synchronous notification makes listeners run inside setValue, so the parameter can
            // be read on the next line.
            const double moved = slider->proportionOfLengthToValue (0.5);
            slider->setValue (moved, juce::sendNotificationSync);
            // The expected value takes the same trip through 0..1 as the parameter's own, so a
            // position between two steps is compared after snapping.
            EXPECT_NEAR (parameterValue (id.toRawUTF8()), p.convertFrom0to1 (p.convertTo0to1 ((float) moved)),
                         1e-3 * (1.0 + std::abs (moved)));
        }
        else if (auto* button = dynamic_cast<juce::ToggleButton*> (component))
        {
            // Starting from the current state guarantees a real change in both directions: the
            // parameter flips the button, then the button flips the parameter back.
            const bool wasOn = parameterValue (id.toRawUTF8()) > 0.5f;
            setParameter (id.toRawUTF8(), wasOn ? 0.0f : 1.0f);
            EXPECT_EQ (button->getToggleState(), !wasOn);
            button->setToggleState (wasOn, juce::sendNotificationSync);
            EXPECT_EQ (parameterValue (id.toRawUTF8()) > 0.5f, wasOn);
        }
        else if (auto* strip = dynamic_cast<ui::ChoiceStrip*> (component))
        {
            const int last = strip->getNumChoices() - 1;
            setParameter (id.toRawUTF8(), (float) last);
            EXPECT_EQ (strip->getSelectedIndex(), last);
            // Choices count from zero, so a parameter with a maximum of 3 needs four segments.
            EXPECT_EQ (strip->getNumChoices(), (int) findParamSpec (id.toRawUTF8())->max + 1);
        }
    }
}

TEST_F (PanelControls, EveryChoiceStripCaptionsItsSegmentsWithTheModelsLabels)
{
    int strips = 0;
    for (const auto& [id, component] : parameterControls (panel()))
        if (auto* strip = dynamic_cast<ui::ChoiceStrip*> (component))
        {
            SCOPED_TRACE (id);
            ++strips;
            const auto* spec = findParamSpec (id.toRawUTF8());
            // These two checks assert rather than expect because the loop below dereferences spec
            // and indexes the captions by the spec's label count.
            ASSERT_NE (spec, nullptr);
            ASSERT_EQ (strip->getNumChoices(), spec->labels.count);
            for (int i = 0; i < spec->labels.count; ++i)
                EXPECT_EQ (strip->caption (i), juce::String (spec->labels.at (i))) << i;
        }
    // The fixed count stops the test from passing when the loop finds no strips; it has to change
    // whenever a choice strip is added or removed.
    EXPECT_EQ (strips, 11);
}

TEST_F (PanelControls, ParameterControlsDoNotOverlap)
{
    std::vector<juce::Component*> controls;
    for (const auto& entry : parameterControls (panel()))
        controls.push_back (entry.second);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        // Children's bounds are relative to the panel, so they compare directly with its local
        // bounds, whose origin is zero.
        EXPECT_TRUE (panel().getLocalBounds().contains (controls[i]->getBounds()))
            << controls[i]->getComponentID();
        // Starting at i + 1 visits each pair once and never compares a control with itself.
        // Controls that merely share an edge do not intersect.
        for (size_t k = i + 1; k < controls.size(); ++k)
            EXPECT_FALSE (controls[i]->getBounds().intersects (controls[k]->getBounds()))
                << controls[i]->getComponentID() << " and " << controls[k]->getComponentID();
    }
}

// One reset case, in the parameter's real units: cutoff is moved to 9000 and must come back to
// 2200.
struct DefaultCase
{
    const char* id;
    // Must differ from expectedDefault, or the reset would have nothing to undo; osc3_semi
    // therefore moves to 0, as its default is 12.
    float awayFrom;
    float expectedDefault;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DefaultCase; failures then show the ID instead of raw bytes.
static void PrintTo (const DefaultCase& c, std::ostream* os)
{
    *os << c.id;
}

class KnobReset : public PanelFixture, public ::testing::WithParamInterface<DefaultCase>
{
protected:
    // Searches only the panel's knobs, and throws for an ID without one, which GoogleTest reports
    // as a failure of that test.
    juce::Slider& knob (const char* id)
    {
        for (auto* k : panelKnobs (panel()))
            if (k->getComponentID() == id)
                return *k;
        throw std::runtime_error (std::string ("no knob ") + id);
    }
};

TEST_P (KnobReset, DoubleClickReturnsToTheDefault)
{
    const auto& c = GetParam();
    auto& slider = knob (c.id);
    setParameter (c.id, c.awayFrom);
    // Proves the knob really left its default, so the check after the double-click cannot pass on
    // an unchanged value.
    ASSERT_NE (parameterValue (c.id), c.expectedDefault);

    // The handler is called directly, so no window or event loop has to deliver the click.
    slider.mouseDoubleClick (mouseAt (slider, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (parameterValue (c.id), c.expectedDefault, 1e-4f * (1.0f + std::abs (c.expectedDefault)));
}

TEST_P (KnobReset, AltClickReturnsToTheDefault)
{
    const auto& c = GetParam();
    auto& slider = knob (c.id);
    setParameter (c.id, c.awayFrom);

    const auto mods =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // The press carries both the left button and Alt, and the matching release completes the click
    // before the value is read.
    slider.mouseDown (mouseAt (slider, {10.0f, 10.0f}, mods));
    slider.mouseUp (mouseAt (slider, {10.0f, 10.0f}, mods));
    EXPECT_NEAR (parameterValue (c.id), c.expectedDefault, 1e-4f * (1.0f + std::abs (c.expectedDefault)));
}

TEST_P (KnobReset, CtrlClickReturnsToTheDefault)
{
    const auto& c = GetParam();
    auto& slider = knob (c.id);
    setParameter (c.id, c.awayFrom);

    // Same gesture as the Alt case with Ctrl alone, so either modifier failing shows up as its own
    // test.
    const auto mods =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    slider.mouseDown (mouseAt (slider, {10.0f, 10.0f}, mods));
    slider.mouseUp (mouseAt (slider, {10.0f, 10.0f}, mods));
    EXPECT_NEAR (parameterValue (c.id), c.expectedDefault, 1e-4f * (1.0f + std::abs (c.expectedDefault)));
}

// The last argument names each test after its parameter, so IDs here must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Defaults, KnobReset,
    ::testing::Values (DefaultCase{"cutoff", 9000.0f, 2200.0f}, DefaultCase{"osc2_semi", -7.0f, 0.0f},
                       DefaultCase{"osc3_semi", 0.0f, 12.0f}, DefaultCase{"env_amt", -0.9f, 0.4f},
                       DefaultCase{"f_attack", 2.0f, 0.002f}, DefaultCase{"arp_bpm", 200.0f, 128.0f},
                       DefaultCase{"arp_oct", 4.0f, 1.0f}, DefaultCase{"master_vol", 0.1f, 0.7f}),
    [] (const auto& testInfo) { return std::string (testInfo.param.id); });

TEST_F (PanelControls, KnobsAndSwitchesAreAllAttached)
{
    // Attached: each follows its parameter's value (EveryControlFollowsItsParameterAndDrivesIt shows
    // they also drive it).
    for (auto* k : panelKnobs (panel()))
    {
        // Nothing is moved first, so this checks what the controls show on a newly opened editor.
        auto& p = parameter (k->getComponentID().toRawUTF8());
        EXPECT_FLOAT_EQ ((float) k->getValue(), p.convertFrom0to1 (p.getValue())) << k->getComponentID();
        EXPECT_TRUE (k->isDoubleClickReturnEnabled()) << k->getComponentID();
    }
    // A switch compares its state with the normalised value, which counts as on from 0.5 upwards.
    for (auto* s : panelSwitches (panel()))
        EXPECT_EQ (s->getToggleState(), parameter (s->getComponentID().toRawUTF8()).getValue() >= 0.5f)
            << s->getComponentID();
}
} // namespace panel_tests
