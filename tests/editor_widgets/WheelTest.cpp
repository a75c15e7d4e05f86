/*
 * Drives the wheel by mouse, keys and direct calls, and checks the value it holds, the values it
 * sends to its callback and the marker it paints. The same widget is tested in two kinds: a pitch
 * wheel from -1 to 1 that returns to 0 when let go, and a mod wheel from 0 to 1 that stays where
 * it is put. Wheels are built fresh at a fixed size, so the y positions have known values and the
 * list of sent values starts empty.
 */
#include "../../editor/ui/Wheel.h"
#include "WidgetTestSupport.h"

#include <vector>

using namespace morvel;

using widget_tests::mouseAt;

namespace
{
// The callback holds this object's address, so a WheelUnderTest must stay where it was built and
// not be copied or moved.
struct WheelUnderTest
{
    explicit WheelUnderTest (bool isPitch) : wheel (isPitch, [this] (float v) { sent.push_back (v); })
    {
        // At 146 high the middle is y = 73, on which the positions in the tests rest.
        wheel.setBounds (0, 0, 34, 146);
    }

    // Declared before the wheel, so it exists before the wheel can send anything and outlives it.
    std::vector<float> sent;
    ui::Wheel wheel;
};

TEST (Wheel, MousePositionGivesTheValueOfEitherWheel)
{
    // The top is the highest value and y runs downwards: 36.5 is a quarter of the way down, so mod
    // is 1 - 0.25 = 0.75 and pitch 1 - 2 * 0.25 = 0.5. Positions beyond either end give the end
    // value.
    struct Case
    {
        float y;
        float pitch;
        float mod;
    };
    for (const auto& c : {Case{0.0f, 1.0f, 1.0f}, Case{73.0f, 0.0f, 0.5f}, Case{146.0f, -1.0f, 0.0f},
                          Case{36.5f, 0.5f, 0.75f}, Case{-40.0f, 1.0f, 1.0f}, Case{400.0f, -1.0f, 0.0f}})
    {
        SCOPED_TRACE (c.y);
        WheelUnderTest pitch (true);
        WheelUnderTest mod (false);
        pitch.wheel.mouseDown (mouseAt (pitch.wheel, {17.0f, c.y}));
        mod.wheel.mouseDown (mouseAt (mod.wheel, {17.0f, c.y}));
        EXPECT_FLOAT_EQ (pitch.wheel.getValue(), c.pitch);
        EXPECT_FLOAT_EQ (mod.wheel.getValue(), c.mod);
        // One press sends exactly one value, even at y = 73, where the pitch wheel already stands
        // at 0.
        ASSERT_EQ (pitch.sent.size(), 1u);
        EXPECT_FLOAT_EQ (pitch.sent.back(), c.pitch);
        ASSERT_EQ (mod.sent.size(), 1u);
        EXPECT_FLOAT_EQ (mod.sent.back(), c.mod);
    }
}

TEST (Wheel, PitchWheelSpringsBackAndModWheelStays)
{
    WheelUnderTest pitch (true);
    EXPECT_EQ (pitch.wheel.getValue(), 0.0f);
    pitch.wheel.mouseDown (mouseAt (pitch.wheel, {17.0f, 100.0f}));
    pitch.wheel.mouseDrag (mouseAt (pitch.wheel, {17.0f, -5.0f}));
    pitch.wheel.mouseUp (mouseAt (pitch.wheel, {17.0f, -5.0f}));
    EXPECT_EQ (pitch.wheel.getValue(), 0.0f);
    // Press, drag and release each send one value; the last is the return to 0, so the receiver's
    // bend ends too.
    ASSERT_EQ (pitch.sent.size(), 3u);
    EXPECT_FLOAT_EQ (pitch.sent[1], 1.0f);
    EXPECT_EQ (pitch.sent[2], 0.0f);

    WheelUnderTest mod (false);
    mod.wheel.mouseDown (mouseAt (mod.wheel, {17.0f, 0.0f}));
    mod.wheel.mouseDrag (mouseAt (mod.wheel, {17.0f, 73.0f}));
    mod.wheel.mouseUp (mouseAt (mod.wheel, {17.0f, 73.0f}));
    EXPECT_FLOAT_EQ (mod.wheel.getValue(), 0.5f);
    // The release sends nothing here: only the press and the drag are in the list.
    EXPECT_EQ (mod.sent, (std::vector<float>{1.0f, 0.5f}));
}

TEST (Wheel, MarkerMovesWithTheValue)
{
    // Marker centre: 73 - 136 * p * 0.42 for position p in -1..1.
    const auto markerRow = [] (float position)
    { return static_cast<int> (73.0f - 136.0f * position * 0.42f); };
    // The marker is told from its surroundings by its red; the checks at the places it is not
    // standing show that the background does not pass as well.
    const auto isMarker = [] (juce::Colour c) { return c.getRed() > c.getGreen() + 60; };

    WheelUnderTest pitch (true);
    pitch.wheel.setFromY (0.0f);
    auto image = widget_tests::paintToImage (pitch.wheel);
    EXPECT_TRUE (isMarker (image.getPixelAt (17, markerRow (1.0f))));
    EXPECT_FALSE (isMarker (image.getPixelAt (17, markerRow (0.0f))));

    // The mod range is spread over the same travel: value 0 is position -1, at row 130, and 0.5 is
    // position 0, at row 73.
    WheelUnderTest mod (false);
    image = widget_tests::paintToImage (mod.wheel);
    EXPECT_TRUE (isMarker (image.getPixelAt (17, markerRow (-1.0f))));
    mod.wheel.setFromY (73.0f);
    image = widget_tests::paintToImage (mod.wheel);
    EXPECT_TRUE (isMarker (image.getPixelAt (17, markerRow (0.0f))));
    EXPECT_FALSE (isMarker (image.getPixelAt (17, markerRow (-1.0f))));
}
} // namespace

TEST (Wheel, KeysMoveTheModWheelAsAKnobAndBendThePitchWheelWhileHeld)
{
    using K = juce::KeyPress;
    struct Case
    {
        bool pitch;
        float start;
        int key;
        float expected;
    };
    // On the mod wheel an arrow key moves by 0.01 and a page key by 0.1, held within the range:
    // 0.995 + 0.01 ends at 1. On the pitch wheel the up and page down keys go straight to the full
    // bend.
    const Case cases[] = {
        {false, 0.5f, K::upKey, 0.51f},    {false, 0.5f, K::leftKey, 0.49f},
        {false, 0.5f, K::pageUpKey, 0.6f}, {false, 0.5f, K::pageDownKey, 0.4f},
        {false, 0.995f, K::upKey, 1.0f},   {false, 0.5f, K::homeKey, 0.0f},
        {false, 0.5f, K::endKey, 1.0f},    {false, 0.5f, K::deleteKey, 0.0f},
        {true, 0.0f, K::upKey, 1.0f},      {true, 0.0f, K::pageDownKey, -1.0f},
        {true, 1.0f, K::deleteKey, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pitch ? "pitch " : "mod ") + K (c.key).getTextDescription());
        WheelUnderTest under (c.pitch);
        under.wheel.setValue (c.start);
        // Drops anything sent while the start value was set, so what is checked below comes from
        // the key.
        under.sent.clear();
        EXPECT_TRUE (under.wheel.keyPressed (K (c.key)));
        EXPECT_NEAR (under.wheel.getValue(), c.expected, 1.0e-6f);
        ASSERT_FALSE (under.sent.empty()) << "the value is sent as the mouse sends it";
        EXPECT_NEAR (under.sent.back(), c.expected, 1.0e-6f);
    }

    WheelUnderTest pitch (true);
    EXPECT_FALSE (pitch.wheel.keyPressed (K ('a', {}, 'a'))) << "note keys pass on";
    pitch.wheel.keyPressed (K (K::upKey));
    // The argument false reports a key released; it must undo the bend of the up key just pressed,
    // and the return is sent as well.
    EXPECT_TRUE (pitch.wheel.keyStateChanged (false)) << "the key let go";
    EXPECT_FLOAT_EQ (pitch.wheel.getValue(), 0.0f) << "springs back";
    EXPECT_FLOAT_EQ (pitch.sent.back(), 0.0f);

    WheelUnderTest mod (false);
    // 0.25 is exact as a float and as a double, so the accessible value can be compared without a
    // wider tolerance.
    mod.wheel.setValue (0.25f);
    // Made as the framework makes it for a window (a component off screen is given none).
    const auto handler = mod.wheel.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_DOUBLE_EQ (handler->getValueInterface()->getCurrentValue(), 0.25);
}
