// The editor window: size limits, fixed aspect ratio, the panel scaled as a whole; the status box text.
#include "PanelTestSupport.h"

namespace panel_tests
{
using EditorShell = PanelFixture;

struct ScaleCase
{
    int width, height;
    float scale;
};

static void PrintTo (const ScaleCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class EditorScaling : public PanelFixture, public ::testing::WithParamInterface<ScaleCase>
{
};

TEST_P (EditorScaling, PanelKeepsItsDesignBoundsAndScalesWithTheWidth)
{
    const auto& c = GetParam();
    editor().setSize (c.width, c.height);
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 1200, 730));
    const auto transform = panel().getTransform();
    EXPECT_FLOAT_EQ (transform.mat00, c.scale);
    EXPECT_FLOAT_EQ (transform.mat11, c.scale);
    EXPECT_FLOAT_EQ (transform.mat02, 0.0f);
    EXPECT_FLOAT_EQ (transform.mat12, 0.0f);
    // A design position reaches the same place of the window.
    const auto corner = panel().localPointToGlobal (juce::Point<int> (1200, 730)) -
                        editor().localPointToGlobal (juce::Point<int>());
    EXPECT_NEAR (corner.x, c.width, 1);
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorScaling,
                          ::testing::Values (ScaleCase{1200, 730, 1.0f}, ScaleCase{600, 365, 0.5f},
                                             ScaleCase{2400, 1460, 2.0f}, ScaleCase{900, 548, 0.75f}));

TEST_F (EditorShell, ResizableWithinLimitsAtTheDesignAspectRatio)
{
    EXPECT_EQ (editor().getWidth(), 1200);
    EXPECT_EQ (editor().getHeight(), 730);
    EXPECT_TRUE (editor().isResizable());
    auto* constrainer = editor().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 365);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1460);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1200.0 / 730.0);

    // A too small request is brought to the limits and the ratio.
    juce::Rectangle<int> bounds (0, 0, 300, 100);
    constrainer->checkBounds (bounds, editor().getBounds(), {0, 0, 10000, 10000}, false, false, true, true);
    EXPECT_EQ (bounds.getWidth(), 600);
    EXPECT_EQ (bounds.getHeight(), 365);
}

TEST_F (EditorShell, EditorHoldsThePanelUnderItsResizeCorner)
{
    ASSERT_EQ (editor().getNumChildComponents(), 2);
    EXPECT_EQ (editor().getChildComponent (0), &panel());
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (editor().getChildComponent (1)), nullptr);
    EXPECT_NE (dynamic_cast<ui::MorvelLookAndFeel*> (&panel().getLookAndFeel()), nullptr);
    EXPECT_EQ (&panel().keyboard.getLookAndFeel(), &panel().getLookAndFeel()) << "children inherit it";
}

TEST_F (EditorShell, KeyboardAndWheelsFeedTheProcessor)
{
    EXPECT_EQ (panel().keyboard.getRangeStart(), 36);
    EXPECT_EQ (panel().keyboard.getRangeEnd(), 96);

    auto& pitch = panel().pitchWheelWidget;
    pitch.mouseDown (mouseAt (pitch, {17.0f, 0.0f}));
    EXPECT_FLOAT_EQ (processor().pitchWheel.load(), 1.0f);
    pitch.mouseUp (mouseAt (pitch, {17.0f, 0.0f}));
    EXPECT_FLOAT_EQ (processor().pitchWheel.load(), 0.0f);

    auto& mod = panel().modWheelWidget;
    mod.mouseDown (mouseAt (mod, {17.0f, 73.0f}));
    mod.mouseUp (mouseAt (mod, {17.0f, 73.0f}));
    EXPECT_FLOAT_EQ (processor().modWheel.load(), 0.5f);
}

TEST_F (EditorShell, StepGridPlayheadOnlyWhileTheArpeggiatorRuns)
{
    auto& arpeggiator = const_cast<Arpeggiator&> (processor().engine.getArpeggiator());
    arpeggiator.currentStep.store (5);
    setParameter ("arp_on", 0.0f);
    EXPECT_EQ (panel().playheadStep(), -1);
    setParameter ("arp_on", 1.0f);
    EXPECT_EQ (panel().playheadStep(), 5);
}

struct StatusCase
{
    float sync, bpm, pattern;
    const char* lines[3];
};

TEST (ArpStatusBox, ShowsSyncTempoAndPattern)
{
    const StatusCase cases[] = {
        {1.0f, 128.0f, 0.0f, {"SYNC:HOST", "128.0 BPM", "PTN:OFF"}},
        {0.0f, 50.0f, 1.0f, {"SYNC:INT", "50.0 BPM", "PTN:ACID"}},
        {0.0f, 220.0f, 0.0f, {"SYNC:INT", "220.0 BPM", "PTN:OFF"}},
        {0.6f, 133.26f, 0.6f, {"SYNC:HOST", "133.3 BPM", "PTN:ACID"}},
    };
    for (const auto& c : cases)
    {
        const auto lines = MorvelPanel::arpStatusLines (c.sync, c.bpm, c.pattern);
        ASSERT_EQ (lines.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (lines[i], c.lines[i]);
    }
}
} // namespace panel_tests
