// The editor window: size limits, fixed aspect ratio, the panel scaled as a whole; the status box text.
#include "../editor_widgets/WidgetTestSupport.h"
#include "PanelTestSupport.h"

#include <thread>

using namespace morvel;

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

struct HostSizeCase
{
    int width, height;
    int expectedWidth, expectedHeight; ///< the editor's size: the request within the size limits
};

static void PrintTo (const HostSizeCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class HostResize : public PanelFixture, public ::testing::WithParamInterface<HostSizeCase>
{
};

// A host resizing its window to another shape (jalv's GTK window through the framework's LV2 wrapper,
// which asks for the window's size with setBoundsConstrained): the editor takes that size and the panel
// fits inside it, centred, at its own ratio.
TEST_P (HostResize, PanelFitsInsideTheSizeAHostGivesAndKeepsItsRatio)
{
    const auto& c = GetParam();
    editor().setBoundsConstrained ({0, 0, c.width, c.height});
    ASSERT_EQ (editor().getWidth(), c.expectedWidth);
    ASSERT_EQ (editor().getHeight(), c.expectedHeight);

    const auto drawn = panel().getBoundsInParent(); // the panel's design bounds through its transform
    EXPECT_TRUE (editor().getLocalBounds().contains (drawn)) << drawn.toString();
    EXPECT_NEAR ((double) drawn.getWidth() / (double) drawn.getHeight(), 1200.0 / 730.0, 0.005);
    // It touches two opposite sides and is centred between the other two.
    const bool fillsWidth = std::abs (drawn.getWidth() - c.expectedWidth) <= 1;
    const bool fillsHeight = std::abs (drawn.getHeight() - c.expectedHeight) <= 1;
    EXPECT_TRUE (fillsWidth || fillsHeight);
    EXPECT_NEAR (drawn.getX(), c.expectedWidth - drawn.getRight(), 1);
    EXPECT_NEAR (drawn.getY(), c.expectedHeight - drawn.getBottom(), 1);
    EXPECT_EQ (panel().getTransform().mat00, panel().getTransform().mat11) << "one scale for both axes";
}

INSTANTIATE_TEST_SUITE_P (
    Shapes, HostResize,
    ::testing::Values (HostSizeCase{1500, 730, 1500, 730}, HostSizeCase{1200, 1000, 1200, 1000},
                       HostSizeCase{700, 900, 700, 900}, HostSizeCase{2400, 800, 2400, 800},
                       HostSizeCase{1300, 600, 1300, 600}, HostSizeCase{3000, 1000, 2400, 1000},
                       HostSizeCase{1200, 730, 1200, 730}));

TEST_F (EditorShell, TheResizeCornerKeepsTheDesignRatio)
{
    auto* corner = editor().getChildComponent (1); // driven through its public component interface
    ASSERT_NE (dynamic_cast<juce::ResizableCornerComponent*> (corner), nullptr);
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (1182, 712, 18, 18));
    struct Case
    {
        float dx, dy;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {300.0f, 10.0f, 1500, 912},   // dragged mostly sideways: the height follows
        {10.0f, 170.0f, 1479, 900},   // mostly downwards: the width follows
        {-900.0f, -600.0f, 600, 365}, // below the limits
        {3000.0f, 100.0f, 2400, 1460},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.dx << ", " << c.dy);
        editor().setSize (1200, 730);
        const juce::Point<float> start (9.0f, 9.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent down (juce::Desktop::getInstance().getMainMouseSource(), start,
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     corner, corner, now, start, now, 1, false);
        corner->mouseDown (down);
        const auto dragged = down.withNewPosition (start + juce::Point<float> (c.dx, c.dy));
        corner->mouseDrag (dragged);
        corner->mouseUp (dragged);
        EXPECT_EQ (editor().getWidth(), c.expectedWidth);
        EXPECT_EQ (editor().getHeight(), c.expectedHeight);
    }
}

TEST_F (EditorShell, EditorHoldsThePanelUnderItsResizeCorner)
{
    ASSERT_EQ (editor().getNumChildComponents(), 2);
    EXPECT_EQ (editor().getChildComponent (0), &panel());
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (editor().getChildComponent (1)), nullptr);
    EXPECT_NE (dynamic_cast<ui::MorvelLookAndFeel*> (&panel().getLookAndFeel()), nullptr);
    EXPECT_EQ (&PanelInsideView::widgets (panel()).keyboard.getLookAndFeel(), &panel().getLookAndFeel())
        << "children inherit it";
}

// The window's frame timer runs at its display's rate, at 100 Hz where the display reports none (a
// virtual display like the tests' own): once an editor exists every display has a rate.
TEST_F (EditorShell, AnEditorLeavesNoDisplayWithoutAFrameRate)
{
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        ASSERT_TRUE (display.verticalFrequencyHz.has_value());
        EXPECT_GE (*display.verticalFrequencyHz, 1.0);
    }
}

TEST_F (EditorShell, KeyboardAndWheelsFeedTheProcessor)
{
    EXPECT_EQ (PanelInsideView::widgets (panel()).keyboard.getRangeStart(), 36);
    EXPECT_EQ (PanelInsideView::widgets (panel()).keyboard.getRangeEnd(), 96);

    auto& pitch = PanelInsideView::widgets (panel()).pitchWheelWidget;
    pitch.mouseDown (mouseAt (pitch, {17.0f, 0.0f}));
    EXPECT_FLOAT_EQ (processor().pitchWheel.load(), 1.0f);
    pitch.mouseUp (mouseAt (pitch, {17.0f, 0.0f}));
    EXPECT_FLOAT_EQ (processor().pitchWheel.load(), 0.0f);

    auto& mod = PanelInsideView::widgets (panel()).modWheelWidget;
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
    float sync;
    bool hostClock;
    float bpm, pattern;
    const char* lines[3];
};

TEST (ArpStatusBox, ShowsWhatTheClockFollowsTempoAndPattern)
{
    const StatusCase cases[] = {
        {1.0f, true, 128.0f, 0.0f, {"SYNC:HOST", "128.0 BPM", "PTN:OFF"}},
        {0.0f, true, 50.0f, 1.0f, {"SYNC:INT", "50.0 BPM", "PTN:ACID"}},
        {0.0f, false, 220.0f, 0.0f, {"SYNC:INT", "220.0 BPM", "PTN:OFF"}},
        {0.6f, true, 133.26f, 0.6f, {"SYNC:HOST", "133.3 BPM", "PTN:ACID"}},
        // Asked to follow a host where none supplies a clock (the standalone): it runs on its own.
        {1.0f, false, 120.0f, 0.0f, {"SYNC:INT", "120.0 BPM", "PTN:OFF"}},
    };
    for (const auto& c : cases)
    {
        const auto lines = MorvelPanel::arpStatusLines (c.sync, c.hostClock, c.bpm, c.pattern);
        ASSERT_EQ (lines.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (lines[i], c.lines[i]);
    }
}

/** Plays one block through the processor, with or without a host play head. */
static void playBlock (MorvelOneAudioProcessor& processor, juce::AudioPlayHead* playHead)
{
    processor.setPlayHead (playHead);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.setPlayHead (nullptr);
}

struct TransportPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

TEST_F (EditorShell, StatusBoxFollowsTheHostClockOnlyWhereAHostSuppliesOne)
{
    setParameter ("arp_sync", 1.0f);

    struct Case
    {
        const char* what;
        bool givePlayHead, tempo, position, playing;
        const char* syncLine;
    };
    const Case cases[] = {
        {"no play head (the standalone's audio device alone)", false, false, false, false, "SYNC:INT"},
        {"a play head with time only (the standalone's player)", true, false, false, true, "SYNC:INT"},
        {"a host tempo", true, true, false, false, "SYNC:HOST"},
        {"a host playing with a position", true, false, true, true, "SYNC:HOST"},
        {"a stopped host position without tempo", true, false, true, false, "SYNC:INT"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TransportPlayHead playHead;
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples (0);
        if (c.tempo)
            info.setBpm (97.0);
        if (c.position)
            info.setPpqPosition (4.0);
        info.setIsPlaying (c.playing);
        playHead.position = info;
        playBlock (processor(), c.givePlayHead ? &playHead : nullptr);
        EXPECT_EQ (panel().currentArpStatus()[0], juce::String (c.syncLine));
    }

    setParameter ("arp_sync", 0.0f);
    EXPECT_EQ (panel().currentArpStatus()[0], juce::String ("SYNC:INT")) << "the switch off: its own clock";
}

// On the panel one clock drives every widget's refresh: no widget runs a timer of its own, not even
// after it paints (which restarts the timer of a widget on its own).
TEST_F (EditorShell, ThePanelsClockDrivesTheWidgets)
{
    editor().createComponentSnapshot (editor().getLocalBounds());
    panel().refreshTick();
    EXPECT_FALSE (panelPart<OledView> (panel()).isTimerRunning());
    EXPECT_FALSE (panelPart<ui::StepGrid> (panel()).isTimerRunning());
    EXPECT_FALSE (panel().keyboardRefresh().isTimerRunning()) << "the on-screen keyboard's own timer";
}

// A program change asked for on the audio thread waits for the message thread: while the editor is
// open, its display's next frame applies it; once the editor is gone, the processor's own timer does.
TEST_F (EditorShell, AProgramAskedForOnTheAudioThreadLandsOnTheNextFrameOrLaterOnTheTimer)
{
    const auto askOnTheAudioThread = [this] (int program)
    {
        std::thread audio (
            [this, program]
            {
                juce::AudioBuffer<float> buffer (2, 64);
                juce::MidiBuffer midi;
                processor().processBlock (buffer, midi);
                processor().setCurrentProgram (program);
            });
        audio.join();
    };
    processor().prepareToPlay (48000.0, 64);
    askOnTheAudioThread (14);
    ASSERT_EQ (processor().getCurrentProgram(), 0) << "waiting";
    panel().onDisplayFrame (juce::Time::getMillisecondCounterHiRes(), true);
    EXPECT_EQ (processor().getCurrentProgram(), 14) << "on the frame, not on a timer";

    askOnTheAudioThread (20);
    closeEditor();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (processor().getCurrentProgram() != 20 && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (processor().getCurrentProgram(), 20);
}

// The tooltip window polls the mouse on a timer of its own: it exists only while the mouse is over the
// panel.
TEST_F (EditorShell, TooltipsExistOnlyWhileTheMouseIsOverThePanel)
{
    EXPECT_EQ (panelTooltips (panel()), nullptr) << "the mouse is elsewhere";
    auto& knob = *panelKnobs (panel()).front();
    panel().mouseEnter (mouseAt (knob, {5.0f, 5.0f}));
    ASSERT_NE (panelTooltips (panel()), nullptr);
    EXPECT_EQ (panelTooltips (panel())->getParentComponent(), &panel());
    panel().onDisplayFrame (juce::Time::getMillisecondCounterHiRes(), true); // no real mouse is over it
    EXPECT_EQ (panelTooltips (panel()), nullptr);
}

// A key pressed from outside the editor (MIDI, the computer keys) shows on the panel's next tick.
TEST_F (EditorShell, TheKeyboardShowsPressedKeysOnThePanelsTick)
{
    auto& repaints = widget_tests::RepaintRecorder::attachTo (PanelInsideView::widgets (panel()).keyboard);
    panel().refreshTick();
    repaints.clear();
    processor().keyboardState.noteOn (1, 60, 1.0f);
    EXPECT_TRUE (repaints.areas().isEmpty()) << "nothing before the tick";
    panel().refreshTick();
    EXPECT_FALSE (repaints.areas().isEmpty());
    repaints.clear();
    panel().refreshTick();
    EXPECT_TRUE (repaints.areas().isEmpty()) << "drawn once";
    processor().keyboardState.noteOff (1, 60, 0.0f);
    panel().refreshTick();
    EXPECT_FALSE (repaints.areas().isEmpty());
}

// The status box lies outside every widget: the panel's tick redraws it when a value changes.
TEST_F (EditorShell, StatusBoxRedrawsWhenItsValuesChange)
{
    struct Recorder : juce::CachedComponentImage
    {
        juce::RectangleList<int> areas;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            areas.add ({0, 0, 1200, 730});
            return false;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.add (area);
            return false;
        }
        void releaseResources() override {}
    };
    auto* recorder = new Recorder; // owned by the panel
    panel().setCachedComponentImage (recorder);
    auto tick = [this] { panel().refreshTick(); };

    tick();
    recorder->areas.clear();
    tick();
    EXPECT_FALSE (recorder->areas.intersectsRectangle (MorvelPanel::statusBox)) << "nothing changed";

    const bool patternOn = parameterValue ("arp_pattern") > 0.5f;
    for (const auto& [id, value] :
         {std::pair<const char*, float>{"arp_bpm", parameterValue ("arp_bpm") + 1.0f},
          {"arp_pattern", patternOn ? 0.0f : 1.0f},
          {"arp_pattern", patternOn ? 1.0f : 0.0f}})
    {
        SCOPED_TRACE (id);
        recorder->areas.clear();
        setParameter (id, value);
        tick();
        EXPECT_TRUE (recorder->areas.containsRectangle (MorvelPanel::statusBox));
    }
    panel().setCachedComponentImage (nullptr);
}
} // namespace panel_tests
