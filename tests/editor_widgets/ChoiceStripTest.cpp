/*
 * Checks the strip that shows a choice parameter as a row or column of segments: its geometry,
 * clicks, captions and icons. Each test builds a strip on a parameter of a scratch processor,
 * gives it bounds, then drives it with synthetic mouse presses or parameter changes. Results are
 * read from both sides, the parameter's value and the strip's selected index, which must agree.
 * Bounds have to be set before cells are measured or clicked, and the processor must outlive the
 * strips that refer to its parameters.
 */
#include "../../editor/ui/ChoiceStrip.h"
#include "WidgetTestSupport.h"

using namespace morvel;

using widget_tests::mouseAt;

namespace
{
// The reference points into the processor, which keeps ownership. The id must be one the processor
// knows; a wrong one is reported by name.
juce::RangedAudioParameter& parameterOf (MorvelOneAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

/** Records gestures and value changes reaching a parameter. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    // Only the kind of event is kept, because the tests compare the order of calls and read the
    // value from the parameter itself.
    void parameterValueChanged (int, float) override { events.add ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    juce::StringArray events;
};

// The choices share the strip's length equally, and each box sits 1 unit inside its cell. For
// "fx_dly_sync", 84 / 5 gives cells of 16.8 and boxes of 14.8; a horizontal strip 18 high gives
// boxes of 16. Captions are 10.5 high in boxes of 16 and 18 but drop to 9.5 in the box of 14.8.
TEST (ChoiceStrip, CellsBoxesAndCaptionSizesOfThePanelStrips)
{
    struct Case
    {
        const char* id;
        bool vertical;
        int width, height;
        int choices;
        float boxHeight;
        float fontHeight;
    };
    widget_tests::ScratchProcessor processor;
    for (const auto& c : {Case{"filter_mode", true, 48, 80, 4, 18.0f, 10.5f},
                          Case{"lfo1_dest", false, 125, 18, 4, 16.0f, 10.5f},
                          Case{"fx_dly_sync", true, 30, 84, 5, 14.8f, 9.5f},
                          Case{"arp_mode", false, 262, 20, 7, 18.0f, 10.5f}})
    {
        SCOPED_TRACE (c.id);
        ui::ChoiceStrip strip (parameterOf (processor.get(), c.id), ui::ChoiceStrip::textCaptions, c.vertical,
                               {});
        strip.setBounds (0, 0, c.width, c.height);
        ASSERT_EQ (strip.getNumChoices(), c.choices);

        // The last cell must end exactly on the strip's edge, so that rounding leaves no gap
        // there, even where the length does not divide evenly.
        const auto last = strip.cellBounds (c.choices - 1);
        EXPECT_FLOAT_EQ (c.vertical ? last.getBottom() : last.getRight(),
                         static_cast<float> (c.vertical ? c.height : c.width));
        const auto box = strip.boxBounds (1);
        // Compared with a tolerance because heights such as 84 / 5 have no exact float value.
        EXPECT_NEAR (box.getHeight(), c.boxHeight, 1.0e-4f);
        EXPECT_FLOAT_EQ (box.getX(), strip.cellBounds (1).getX() + 1.0f);
        EXPECT_FLOAT_EQ (ui::ChoiceStrip::captionFontHeight (box), c.fontHeight);
    }
}

TEST (ChoiceStrip, ClickingASegmentSetsThatChoiceAsOneGesture)
{
    widget_tests::ScratchProcessor processor;
    auto& parameter = parameterOf (processor.get(), "filter_mode");
    ui::ChoiceStrip strip (parameter, ui::ChoiceStrip::textCaptions, true, {"LP24", "LP12", "BP", "HP"});
    strip.setBounds (0, 0, 48, 80);

    GestureRecorder recorder;
    parameter.addListener (&recorder);
    // Four choices over 80 units make cells 20 high, so y = 50 falls in cell 2, "BP".
    strip.mouseDown (mouseAt (strip, {24.0f, 50.0f}));
    // The recorder is destroyed before the processor, so it has to be detached while both still
    // exist.
    parameter.removeListener (&recorder);

    EXPECT_EQ (processor.parameterValue ("filter_mode"), 2.0f);
    EXPECT_EQ (parameter.getCurrentValueAsText(), "BP");
    EXPECT_EQ (strip.getSelectedIndex(), 2);
    // A host records automation by gesture, so one click must give a single begin and end with one
    // value change between them.
    EXPECT_EQ (recorder.events, juce::StringArray ({"begin", "value", "end"}));
}

TEST (ChoiceStrip, HitCellsIncludeTheInsetAndStartAtTheCellEdge)
{
    struct Case
    {
        juce::Point<float> position;
        int expected; // -1: outside every cell, nothing changes
    };
    widget_tests::ScratchProcessor processor;
    // Cells include their top edge but not their bottom one: y = 19.9 is cell 0, 20.0 is cell 1
    // and 80.0 is outside. The point at x = 0.5 lies in the 1-unit inset beside the drawn box and
    // still counts.
    for (const auto& c : {Case{{24.0f, 0.0f}, 0}, Case{{0.5f, 19.9f}, 0}, Case{{24.0f, 20.0f}, 1},
                          Case{{47.5f, 40.5f}, 2}, Case{{24.0f, 79.9f}, 3}, Case{{24.0f, 80.0f}, -1},
                          Case{{24.0f, -1.0f}, -1}, Case{{48.0f, 30.0f}, -1}})
    {
        SCOPED_TRACE (testing::Message() << c.position.x << ", " << c.position.y);
        // The processor is shared by all the cases, so each starts again from choice 1, the value
        // a miss must leave in place.
        processor.setParameter ("filter_mode", 1.0f);
        ui::ChoiceStrip strip (parameterOf (processor.get(), "filter_mode"), ui::ChoiceStrip::textCaptions,
                               true, {});
        strip.setBounds (0, 0, 48, 80);
        strip.mouseDown (mouseAt (strip, c.position));
        EXPECT_EQ (processor.parameterValue ("filter_mode"),
                   c.expected < 0 ? 1.0f : static_cast<float> (c.expected));
    }
}

TEST (ChoiceStrip, ShowsTheParameterFromConstructionAndFollowsItsChanges)
{
    widget_tests::ScratchProcessor processor;
    processor.setParameter ("arp_rate", 4.0f);
    // Built after the value was set, so the strip has to read the parameter itself; no change
    // arrives to tell it about choice 4.
    ui::ChoiceStrip strip (parameterOf (processor.get(), "arp_rate"), ui::ChoiceStrip::textCaptions, false,
                           {"1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"});
    EXPECT_EQ (strip.getSelectedIndex(), 4);

    processor.setParameter ("arp_rate", 1.0f);
    EXPECT_EQ (strip.getSelectedIndex(), 1);
}

TEST (ChoiceStrip, CaptionsFallBackToTheIndexAndIconStripsPaint)
{
    widget_tests::ScratchProcessor processor;
    // Two captions are given for five choices, so choices 2 to 4 show their index as text.
    ui::ChoiceStrip captions (parameterOf (processor.get(), "fx_dly_sync"), ui::ChoiceStrip::textCaptions,
                              true, {"FREE", "1/8"});
    EXPECT_EQ (captions.caption (0), "FREE");
    EXPECT_EQ (captions.caption (1), "1/8");
    EXPECT_EQ (captions.caption (2), "2");
    EXPECT_EQ (captions.caption (4), "4");

    // Every icon of both styles draws inside its box, in the lit colour when selected.
    for (const auto& [id, style] : {std::pair{"osc1_wave", ui::ChoiceStrip::oscillatorWaves},
                                    std::pair{"lfo1_shape", ui::ChoiceStrip::lfoShapes}})
    {
        SCOPED_TRACE (id);
        ui::ChoiceStrip icons (parameterOf (processor.get(), id), style, false, {});
        icons.setBounds (0, 0, 125, 20);
        const auto image = widget_tests::paintToImage (icons);
        for (int i = 0; i < icons.getNumChoices(); ++i)
        {
            // The box is shrunk by 4 units at each side and 3 at top and bottom, so that a bright
            // border cannot pass for an icon.
            const auto box = icons.boxBounds (i).reduced (4.0f, 3.0f).getSmallestIntegerContainer();
            bool inked = false;
            for (int y = box.getY(); y < box.getBottom() && !inked; ++y)
                for (int x = box.getX(); x < box.getRight() && !inked; ++x)
                    inked = image.getPixelAt (x, y).getBrightness() > 0.35f;
            EXPECT_TRUE (inked) << "segment " << i;
        }
    }
}
} // namespace
