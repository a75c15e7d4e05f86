/*
 * Runs an OledView against a real processor: the tests set parameters, programs and the scope
 * ring, call the timer callback directly, and then check the text lines, the trace or the areas
 * repainted. The view polls, so a change counts only at the next tick, and the first tick differs
 * from later ones because it reports the program and shows the lines. The trace is the newest 160
 * samples of a 512-slot ring, mapped to a frame around y = 71. Several tests tick once beforehand
 * to get past the first-tick work.
 */
#include "../../editor/ui/OledView.h"
#include "../../editor/ProcessorDisplayValues.h"
#include "../../editor/ui/Colours.h"
#include "../../params/ParamSpecs.h"
#include "WidgetTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace morvel;

namespace
{
class OledViewTest : public ::testing::Test
{
protected:
    OledViewTest() : oled (values) { oled.setBounds (0, 0, 330, 112); }

    // 330 is the width given to the view in the constructor, so trace points are in the
    // component's own coordinates.
    std::vector<juce::Point<float>> tracePoints() { return pointsOf (oled.scopeTrace (330.0f)); }

    // Keeps the points where a subpath starts or a line ends; both have their position in x1 and
    // y1. Curves would be left out, so this suits paths made of straight lines.
    static std::vector<juce::Point<float>> pointsOf (const juce::Path& trace)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (trace);
        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath ||
                it.elementType == juce::Path::Iterator::lineTo)
                points.emplace_back (it.x1, it.y1);
        return points;
    }

    // The order of these three is needed: values refers to the processor and the view reads
    // values, so each must be built after what it uses and destroyed before it.
    widget_tests::ScratchProcessor processor;
    ProcessorDisplayValues values{processor.get()};
    OledView oled;
};

TEST_F (OledViewTest, ProgramLineNamesFactoryAndUserPrograms)
{
    struct Case
    {
        int program;
        const char* prefix;
        bool factory;
    };
    // Programs 0 to 99 are factory ones, shown counting from 1, and 100 to 199 are user ones with
    // their own count: 106 becomes U007. Factory prefixes stop at the bracket because the category
    // comes from the preset itself.
    for (const auto& c : {Case{0, "FACTORY 001/100  [", true}, Case{99, "FACTORY 100/100  [", true},
                          Case{100, "USER U001/100", false}, Case{106, "USER U007/100", false},
                          Case{199, "USER U100/100", false}})
    {
        SCOPED_TRACE (c.program);
        processor.get().presetManager.selectProgram (c.program);
        const auto line = oled.programLine();
        if (c.factory)
            EXPECT_EQ (line.text,
                       c.prefix + processor.get().presetManager.getPreset (c.program).category + "]");
        else
            EXPECT_EQ (line.text, juce::String (c.prefix));
        // The cast selects the overload of withAlpha that takes 0 to 255, where 217 is about 85
        // percent. As a float the value would be read on a scale of 0 to 1.
        EXPECT_EQ (line.colour, ui::colours::glow.withAlpha (static_cast<juce::uint8> (217)));
    }
}

TEST_F (OledViewTest, ArpLineShowsModeAndRateOnlyWhileTheArpeggiatorIsOn)
{
    struct Case
    {
        float on;
        float mode;
        float rate;
        const char* text;
    };
    // Mode and rate are indices into label lists: mode 2 reads U/D and rate 3 reads 1/16. The last
    // two cases keep both set while the arpeggiator is off, to show that they are then ignored.
    for (const auto& c : {Case{1.0f, 2.0f, 3.0f, "ARP U/D 1/16"}, Case{1.0f, 0.0f, 0.0f, "ARP UP 1/4"},
                          Case{1.0f, 6.0f, 5.0f, "ARP CHORD 1/32"}, Case{1.0f, 5.0f, 4.0f, "ARP PLAY 1/16T"},
                          Case{0.0f, 2.0f, 3.0f, "ARP OFF"}, Case{0.0f, 6.0f, 0.0f, "ARP OFF"}})
    {
        SCOPED_TRACE (c.text);
        processor.setParameter ("arp_on", c.on);
        processor.setParameter ("arp_mode", c.mode);
        processor.setParameter ("arp_rate", c.rate);
        const auto line = oled.arpLine();
        EXPECT_EQ (line.text, juce::String (c.text));
        EXPECT_EQ (line.colour, c.on > 0.5f ? ui::colours::glow
                                            : ui::colours::grey.withAlpha (static_cast<juce::uint8> (153)));
    }
}

TEST_F (OledViewTest, ArpLineNamesEveryModeAndRateByTheParametersLabels)
{
    const auto* mode = findParamSpec ("arp_mode");
    const auto* rate = findParamSpec ("arp_rate");
    ASSERT_NE (mode, nullptr);
    ASSERT_NE (rate, nullptr);
    processor.setParameter ("arp_on", 1.0f);
    // Goes through every pair of indices, with the counts and the texts taken from the parameter
    // specs. A label added there is covered here without a change, and a second copy of the labels
    // in the view would fail as soon as it differed.
    for (int m = 0; m < mode->labels.count; ++m)
        for (int r = 0; r < rate->labels.count; ++r)
        {
            processor.setParameter ("arp_mode", (float) m);
            processor.setParameter ("arp_rate", (float) r);
            EXPECT_EQ (oled.arpLine().text,
                       juce::String ("ARP ") + mode->labels.at (m) + " " + rate->labels.at (r));
        }
}

TEST_F (OledViewTest, ReportsEveryProgramChangeAtTheNextTick)
{
    int reports = 0;
    oled.onPresetChanged = [&reports] { ++reports; };

    oled.timerCallback();
    EXPECT_EQ (reports, 1) << "the first tick always reports";
    oled.timerCallback();
    EXPECT_EQ (reports, 1);

    // The program is changed once by selectProgram and once by setCurrentIndex. The view has to
    // notice both by comparing at its tick, and a second tick without a change must not report
    // again.
    processor.get().presetManager.selectProgram (137);
    oled.timerCallback();
    EXPECT_EQ (reports, 2);
    processor.get().presetManager.setCurrentIndex (3);
    oled.timerCallback();
    oled.timerCallback();
    EXPECT_EQ (reports, 3);

    // A view without a listener must tick through a program change without calling the empty
    // function, which would throw.
    oled.onPresetChanged = nullptr;
    processor.get().presetManager.setCurrentIndex (4);
    oled.timerCallback();
    EXPECT_EQ (reports, 3);
}

TEST_F (OledViewTest, TraceShowsTheNewestSamplesOldestFirstAcrossTheFrame)
{
    auto& fx = processor.fxRack();
    // The nine-step pattern runs from -0.8 to 0.8. Neighbouring slots differ, so a trace that
    // starts one slot off, or runs backwards, gives wrong heights.
    for (size_t i = 0; i < fx.scopeRing.size(); ++i)
        fx.scopeRing[i].store (static_cast<float> (i % 9) * 0.2f - 0.8f);
    fx.scopeWriteIndex.store (100);

    const auto points = tracePoints();
    ASSERT_EQ (points.size(), 160u);
    for (size_t k = 0; k < points.size(); ++k)
    {
        // The write index is the next slot to be written, so the newest sample is in slot 99. The
        // oldest of 160 is at 100 - 160, which is 452 after adding 512; k = 60 wraps round to slot
        // 0.
        const auto slot = (100 + 352 + k) % 512;
        const auto sample = static_cast<float> (slot % 9) * 0.2f - 0.8f;
        // Full scale is 34 * 0.46 = 15.64 units either side of the zero line at 71, with positive
        // samples upwards. A sample of -0.8 lands at 71 + 12.51 = 83.51.
        EXPECT_NEAR (points[k].y, 71.0f - sample * 34.0f * 0.46f, 1.0e-4f) << k;
    }
    EXPECT_FLOAT_EQ (points.front().x, 12.0f);
    EXPECT_FLOAT_EQ (points.back().x, 318.0f);
}

TEST_F (OledViewTest, SilenceIsFlatAndLoudSamplesStayInsideTheFrame)
{
    struct Case
    {
        float sample;
        float y;
    };
    auto& fx = processor.fxRack();
    // Samples beyond full scale are held at -1 or 1, so 7.5 draws at the same height as 1. NaN and
    // infinity draw as silence: a coordinate that is not finite must not reach the path.
    for (const auto& c : {Case{0.0f, 71.0f}, Case{1.0f, 71.0f - 15.64f}, Case{7.5f, 71.0f - 15.64f},
                          Case{-3.0f, 71.0f + 15.64f}, Case{std::numeric_limits<float>::quiet_NaN(), 71.0f},
                          Case{-std::numeric_limits<float>::infinity(), 71.0f}})
    {
        SCOPED_TRACE (c.sample);
        for (auto& s : fx.scopeRing)
            s.store (c.sample);
        for (const auto& point : tracePoints())
            EXPECT_NEAR (point.y, c.y, 1.0e-4f);
    }
}

// The trace as drawn leaves out points that add nothing visible: every point of the trace lies within
// the tolerance of the drawn line, whose corners are points of the trace.
TEST_F (OledViewTest, TheDrawnTraceStaysWithinItsToleranceOfEveryPoint)
{
    struct Case
    {
        const char* what;
        float (*sample) (int slot);
    };
    // The cases span both extremes for leaving out points: silence and the ramp need just their
    // two ends, while the alternating swings have a corner at each point. The spike in slot 400
    // must survive although all around it is flat.
    const Case cases[] = {
        {"silence", [] (int) { return 0.0f; }},
        {"a ramp", [] (int slot) { return (float) slot / 256.0f - 1.0f; }},
        {"a sine", [] (int slot) { return 0.9f * std::sin (0.07f * (float) slot); }},
        {"a chord",
         [] (int slot)
         {
             return 0.3f * (std::sin (0.068f * (float) slot) + std::sin (0.086f * (float) slot + 1.0f) +
                            std::sin (0.102f * (float) slot + 2.0f));
         }},
        {"alternating full swings", [] (int slot) { return slot % 2 == 0 ? 1.0f : -1.0f; }},
        {"one spike", [] (int slot) { return slot == 400 ? 0.7f : 0.0f; }},
    };
    auto& fx = processor.fxRack();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (size_t slot = 0; slot < fx.scopeRing.size(); ++slot)
            fx.scopeRing[slot].store (c.sample ((int) slot));
        // With the write index at 0 the trace shows slots 352 to 511, so slot 400 is its point 48.
        // A spike below slot 352 would not be seen at all.
        fx.scopeWriteIndex.store (0);
        const auto all = tracePoints();
        const auto drawn = pointsOf (oled.drawnTrace (330.0f));
        ASSERT_GE (drawn.size(), 2u);
        EXPECT_EQ (drawn.front(), all.front());
        EXPECT_EQ (drawn.back(), all.back());
        size_t segment = 0;
        for (const auto& point : all)
        {
            // Both lists run in order of rising x, so the segment only moves forward. It stops at
            // the one whose end is not left of the point, and the size check keeps segment + 1 a
            // valid index.
            while (segment + 2 < drawn.size() && drawn[segment + 1].x < point.x)
                ++segment;
            const auto a = drawn[segment], b = drawn[segment + 1];
            // The height of the drawn line at the point's x, by linear interpolation. The distance
            // checked is thus vertical, with a little added to the tolerance for float rounding.
            const auto y = a.y + (point.x - a.x) / (b.x - a.x) * (b.y - a.y);
            EXPECT_NEAR (y, point.y, OledView::drawnTraceTolerance + 1.0e-4f) << point.x;
        }
        // Compared exactly: the drawn trace may only choose from the points, not move or average
        // them.
        for (const auto& corner : drawn)
            EXPECT_NE (std::find (all.begin(), all.end(), corner), all.end());
    }
    // The slots shown rise from 0.375 to 0.996. They stay below 1, so no clamping bends the line.
    for (size_t slot = 0; slot < fx.scopeRing.size(); ++slot)
        fx.scopeRing[slot].store ((float) slot / 256.0f - 1.0f);
    EXPECT_EQ (pointsOf (oled.drawnTrace (330.0f)).size(), 2u) << "a straight line is one segment";
}

TEST_F (OledViewTest, PaintDrawsTheTraceOnTheZeroLine)
{
    const auto image = widget_tests::paintToImage (oled);
    // The bright core of a flat trace lies on the zero line; the display body is dark amber.
    const auto onTrace = image.getPixelAt (165, 71);
    // Row 100 lies below the trace and its halo, which reach down to 71 + 15.64 + 3 = 89.64 at
    // most, so this pixel shows the body alone.
    const auto body = image.getPixelAt (165, 100);
    EXPECT_GT (onTrace.getRed(), 200);
    EXPECT_LT (body.getRed(), 0x40);
    EXPECT_EQ (body.getAlpha(), 255);
}
} // namespace

namespace
{
TEST_F (OledViewTest, ATickRepaintsOnlyTheLinesOrTheTraceThatChanged)
{
    auto& repaints = widget_tests::RepaintRecorder::attachTo (oled);
    auto& fx = processor.fxRack();
    const auto text = oled.textArea();
    const auto scope = oled.scopeArea();
    // The checks below tell text repaints from trace repaints by area, which means nothing if the
    // two overlap.
    ASSERT_FALSE (text.intersects (scope));

    oled.timerCallback(); // the first tick shows the lines
    EXPECT_TRUE (repaints.areas().containsRectangle (text));
    repaints.clear();

    oled.timerCallback(); // silence and nothing else changed
    EXPECT_TRUE (repaints.areas().isEmpty());

    // Storing to slot 300 and moving the write index to 301 makes this the newest sample. The rest
    // of the ring is silent, so shifting the window alters no other point and only the last
    // segment, at the right edge, changes.
    fx.scopeRing[300].store (0.25f);
    fx.scopeWriteIndex.store (301);
    oled.timerCallback();
    EXPECT_FALSE (repaints.areas().isEmpty());
    EXPECT_TRUE (scope.contains (repaints.areas().getBounds())) << "the newest point's segment alone";
    EXPECT_LT (repaints.areas().getBounds().getWidth(), scope.getWidth() / 4);
    EXPECT_FALSE (repaints.areas().intersectsRectangle (text));
    repaints.clear();

    // A trace that stays outside -1..1 or not finite is as unchanged as a flat one.
    fx.scopeRing[300].store (std::numeric_limits<float>::quiet_NaN());
    // This tick may repaint, since the point drops from 0.25 to the zero line. The one after must
    // not: NaN is unequal to itself, so comparing raw samples would see a change at every tick.
    oled.timerCallback();
    repaints.clear();
    oled.timerCallback();
    EXPECT_TRUE (repaints.areas().isEmpty());

    // Flips whatever the parameter's current value is, so the test does not depend on its default.
    processor.setParameter ("arp_on", processor.parameterValue ("arp_on") > 0.5f ? 0.0f : 1.0f);
    oled.timerCallback();
    EXPECT_TRUE (repaints.areas().containsRectangle (text));
    EXPECT_FALSE (repaints.areas().intersectsRectangle (scope));
}

// Whatever the trace does, every pixel that a tick's change of it alters lies in what the tick repaints:
// a smaller repaint would leave the old trace behind.
TEST_F (OledViewTest, ATickRepaintsEveryPixelTheTracesChangeAlters)
{
    auto& fx = processor.fxRack();
    // Fills the whole ring and sets the write index to 0, so slots 352 to 511 are shown and the
    // functions can be written by slot number.
    const auto fill = [&fx] (auto sampleAt)
    {
        for (size_t slot = 0; slot < fx.scopeRing.size(); ++slot)
            fx.scopeRing[slot].store (sampleAt ((int) slot));
        fx.scopeWriteIndex.store (0);
    };
    struct Case
    {
        const char* what;
        std::function<float (int)> before, after;
    };
    // The peaks and full swings test the repaint area at steep lines and sharp corners, where the
    // stroke reaches furthest from the points themselves.
    const Case cases[] = {
        {"one point rises", [] (int) { return 0.0f; }, [] (int slot) { return slot == 450 ? 0.6f : 0.0f; }},
        {"sharp peaks every other point", [] (int) { return 0.0f; },
         [] (int slot) { return slot % 2 == 0 ? 1.0f : -1.0f; }},
        {"a sine moves on", [] (int slot) { return 0.8f * std::sin (0.2f * (float) slot); },
         [] (int slot) { return 0.8f * std::sin (0.2f * (float) slot + 1.0f); }},
        {"full swing to silence", [] (int slot) { return slot % 3 == 0 ? -1.0f : 1.0f; },
         [] (int) { return 0.0f; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fill (c.before);
        oled.timerCallback();
        const auto shown = widget_tests::paintToImage (oled);
        // Attached only after the first state has been ticked and painted, so the recorded areas
        // belong to the change alone.
        auto& repaints = widget_tests::RepaintRecorder::attachTo (oled);
        fill (c.after);
        oled.timerCallback();
        const auto changed = widget_tests::paintToImage (oled);
        ASSERT_FALSE (repaints.areas().isEmpty());
        // Counts pixels that differ between the two pictures but lie in no recorded area; on a
        // screen these would keep showing the old trace.
        int outside = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                if (shown.getPixelAt (x, y) != changed.getPixelAt (x, y) &&
                    !repaints.areas().containsPoint ({x, y}))
                    ++outside;
        EXPECT_EQ (outside, 0);
        // Takes the cached image off the component so the next case paints its first picture
        // without a recorder. The component owns that image and deletes it here, so repaints must
        // not be used after this.
        oled.setCachedComponentImage (nullptr);
    }
}

TEST_F (OledViewTest, TheScopeAreaHoldsTheWholeTraceWithItsHalo)
{
    auto& fx = processor.fxRack();
    // Full scale either way puts the trace at its outermost heights, y = 55.36 and 86.64. If the
    // area holds the stroke there, it holds it for each height between, as samples are clamped.
    for (const auto sample : {1.0f, -1.0f})
    {
        SCOPED_TRACE (sample);
        for (auto& s : fx.scopeRing)
            s.store (sample);
        // The widest stroke (6 units) around the trace's bounds.
        const auto reach = oled.scopeTrace (330.0f).getBounds().expanded (3.0f);
        EXPECT_TRUE (oled.scopeArea().toFloat().contains (reach)) << reach.toString();
    }
}

TEST_F (OledViewTest, ItsTimerStopsWhileItIsNotOnScreenAndRunsAgainWhenItPaints)
{
    ASSERT_TRUE (oled.isTimerRunning());
    // The tick notices that the view is not showing and stops the timer; a later paint is what
    // starts it again. This is also why the other tests call the callback themselves and do not
    // wait for the timer.
    oled.timerCallback(); // not on any screen in this test
    EXPECT_FALSE (oled.isTimerRunning());
    widget_tests::paintToImage (oled);
    EXPECT_TRUE (oled.isTimerRunning());
    // The paint left the timer running, so it is stopped to keep ticks from arriving after the
    // test's checks.
    oled.stopTimer();
}
} // namespace

namespace
{
// The lines are redrawn when what they show changes, and only then.
TEST_F (OledViewTest, TheLinesRedrawWithTheArpeggiatorsModeAndRateOnlyWhileItIsOn)
{
    auto& repaints = widget_tests::RepaintRecorder::attachTo (oled);
    const auto text = oled.textArea();
    struct Step
    {
        const char* id;
        float value;
        bool redraws;
    };
    // Each step builds on the one before. Setting mode 2 again changes nothing, and while the
    // arpeggiator is off the line reads ARP OFF whatever the mode and rate. Steps two and four
    // need the starting mode and rate to differ from 2 and 4.
    const Step steps[] = {
        {"arp_on", 1.0f, true},    {"arp_mode", 2.0f, true}, {"arp_mode", 2.0f, false},
        {"arp_rate", 4.0f, true},  {"arp_on", 0.0f, true},   {"arp_mode", 5.0f, false},
        {"arp_rate", 1.0f, false}, {"arp_on", 1.0f, true},
    };
    processor.setParameter ("arp_on", 0.0f);
    // Uses up the first tick, which shows the lines in any case, so that the steps see only their
    // own changes.
    oled.timerCallback();
    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << step.id << " " << step.value);
        repaints.clear();
        processor.setParameter (step.id, step.value);
        oled.timerCallback();
        EXPECT_EQ (repaints.areas().containsRectangle (text), step.redraws);
        // The ring stays silent throughout, so the lines are the only possible source of activity
        // and it must agree with the redraw.
        EXPECT_EQ (oled.takeActivity(), step.redraws);
    }
}
} // namespace
