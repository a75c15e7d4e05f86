/*
 * Drives a step grid through mouse events, paints and timer ticks sent straight to it, and checks
 * the pattern it edits and the pixels it draws. The grid and the tests share one pattern: clicks
 * and drags write into it, the tests read it back, or they store values first and look at the
 * picture. The playhead reaches the grid through a callback that reads a plain variable. Repaint
 * checks need one tick before the recorder is cleared, so that later ticks are compared with a
 * known state. Expected positions assume the 700 by 90 size set by the fixture.
 */
#include "../../editor/ui/StepGrid.h"
#include "../../editor/ui/Colours.h"
#include "WidgetTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace morvel;

using widget_tests::mouseAt;

namespace
{
// Googletest builds a new fixture for each test, so the pattern, the playhead and whatever the
// grid remembers do not carry over from one test to the next.
class StepGridTest : public ::testing::Test
{
protected:
    // The grid keeps a pointer to the pattern and a callback that captures this, so a test can
    // move the playhead by assigning to the member.
    StepGridTest() : grid (&pattern, [this] { return playhead; }) { grid.setBounds (0, 0, 700, 90); }

    juce::Point<float> centreOf (int row, int step) const { return grid.cellBounds (row, step).getCentre(); }

    // Sends a press and a release at the same spot, without a drag between them. The click count
    // is handed over as given, so a real double click takes two calls, the first with 1 and the
    // second with 2.
    void click (int row, int step, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                int clicks = 1)
    {
        const auto event = mouseAt (grid, centreOf (row, step), mods, clicks);
        grid.mouseDown (event);
        grid.mouseUp (event);
    }

    /** Presses on a NOTE cell at y 75, moves by dy (negative is up) and returns the offset before release. */
    int dragNote (int step, float dy)
    {
        // The NOTE cell spans y 62 to 88, so 75 is its middle. Only the press has to hit the cell;
        // the drag may leave it, as with a dy of -100.
        const juce::Point<float> start (centreOf (ui::StepGrid::noteRow, step).x, 75.0f);
        grid.mouseDown (mouseAt (grid, start));
        grid.mouseDrag (mouseAt (grid, start.translated (0.0f, dy)));
        // Read while the button is still down, which shows that the offset is written during the
        // drag and not at release.
        const auto result = pattern.stepSemis[(size_t) step].load();
        grid.mouseUp (mouseAt (grid, start.translated (0.0f, dy)));
        return result;
    }

    // Declared before the grid, as is the playhead: members are destroyed in reverse order, so the
    // grid goes first and its pointer and callback stay valid for its whole life.
    AcidPattern pattern;
    int playhead = -1;
    ui::StepGrid grid;
};

// Pins the layout in numbers: 46 units on the left stay free, the remaining 654 are split into 16
// columns of 40.875, and a cell leaves 1.5 units on either side. Cell 3 therefore starts at 46 +
// 122.625 + 1.5 = 170.125 and is 37.875 wide.
TEST_F (StepGridTest, CellGeometryFollowsTheWidth)
{
    const auto column = (700.0f - 46.0f) / 16.0f;
    const auto cell = grid.cellBounds (ui::StepGrid::noteRow, 3);
    EXPECT_FLOAT_EQ (cell.getX(), 46.0f + 3.0f * column + 1.5f);
    EXPECT_FLOAT_EQ (cell.getWidth(), column - 3.0f);
    EXPECT_FLOAT_EQ (cell.getY(), 62.0f);
    EXPECT_FLOAT_EQ (cell.getHeight(), 26.0f);
    EXPECT_FLOAT_EQ (grid.cellBounds (ui::StepGrid::accentRow, 0).getY(), 26.0f);
    EXPECT_FLOAT_EQ (grid.cellBounds (ui::StepGrid::slideRow, 0).getY(), 44.0f);
}

// Compares whole patterns instead of the one flag, so a click that also touched another step,
// another flag or an offset would fail.
TEST_F (StepGridTest, ClickingARowFlipsOnlyItsFlagOfThatStep)
{
    struct Case
    {
        int row;
        uint8_t bit;
    };
    for (const auto& c :
         {Case{ui::StepGrid::stepRow, StepFlag::Gate}, Case{ui::StepGrid::accentRow, StepFlag::Accent},
          Case{ui::StepGrid::slideRow, StepFlag::Slide}})
    {
        SCOPED_TRACE (c.row);
        PatternBytes before;
        // With gate and slide set and accent clear, the first click switches gate and slide off
        // but accent on, so both directions of the flip are covered.
        before.stepFlags.fill (StepFlag::Gate | StepFlag::Slide);
        before.stepSemis.fill (5);
        pattern.store (before);

        click (c.row, 6);
        auto expected = before;
        // XOR flips just this row's bit. The cast is needed because the operands are promoted to
        // int.
        expected.stepFlags[6] = static_cast<uint8_t> (expected.stepFlags[6] ^ c.bit);
        EXPECT_EQ (pattern.load(), expected);

        // A second click on the same cell has to bring back the exact starting pattern.
        click (c.row, 6);
        EXPECT_EQ (pattern.load(), before);
    }
}

// The second press of a double click counts as a click of its own on a flag row, so the flag ends
// where it began. The NOTE row differs: there a double click resets the offset.
TEST_F (StepGridTest, DoubleClickOnAFlagRowTogglesTwice)
{
    click (ui::StepGrid::accentRow, 2, juce::ModifierKeys::leftButtonModifier, 1);
    click (ui::StepGrid::accentRow, 2, juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ (pattern.stepFlags[2].load(), 0);
}

TEST_F (StepGridTest, ClicksOutsideEveryCellChangeNothing)
{
    const auto column = (700.0f - 46.0f) / 16.0f;
    // Cell 0 ends at 85.375 and cell 1 starts at 88.375; this x is 86.375, inside the gap of 3
    // units between them.
    const auto gapBetweenSteps0And1 = 46.0f + column - 0.5f;
    // In order: the free strip on the left, the gap between two columns, the gap just above the
    // accent row, which starts at 26, and the strip below the NOTE row, which ends at 88.
    for (const auto position :
         {juce::Point<float> (20.0f, 12.0f), juce::Point<float> (gapBetweenSteps0And1, 12.0f),
          juce::Point<float> (100.0f, 25.0f), juce::Point<float> (100.0f, 89.0f)})
    {
        grid.mouseDown (mouseAt (grid, position));
        // Moving 60 units up would be 20 semitones if the press had started a drag, so this also
        // shows that a press outside the cells starts none.
        grid.mouseDrag (mouseAt (grid, position.translated (0.0f, -60.0f)));
        grid.mouseUp (mouseAt (grid, position));
    }
    EXPECT_EQ (pattern.load(), PatternBytes{});
}

TEST_F (StepGridTest, DraggingANoteCellSetsTheOffsetThreeUnitsPerSemitone)
{
    struct Case
    {
        int start;
        float dy;
        int expected;
    };
    for (const auto& c : {Case{0, -72.0f, 24}, Case{0, -100.0f, 24}, Case{0, 75.0f, -24}, Case{0, -4.0f, 1},
                          Case{0, -1.0f, 0}, Case{0, -1.5f, 1}, Case{0, 1.5f, -1}, Case{0, 4.0f, -1},
                          Case{10, -42.0f, 24}, Case{-3, 6.0f, -5}, Case{12, 0.0f, 12}})
    {
        SCOPED_TRACE (testing::Message() << c.start << " moved " << c.dy);
        // The offset is stored anew for each case, because a drag counts from the value the step
        // has when it is pressed.
        pattern.stepSemis[9].store (static_cast<int8_t> (c.start));
        EXPECT_EQ (dragNote (9, c.dy), c.expected);
        // The neighbour must stay untouched, even when the drag runs far out of the cell.
        EXPECT_EQ (pattern.stepSemis[8].load(), 0);
    }
}

// The offset is worked out from the press position and the value at the press, not added up from
// one move to the next.
TEST_F (StepGridTest, DragFollowsTheMouseBackAndStopsAtRelease)
{
    const juce::Point<float> start (centreOf (ui::StepGrid::noteRow, 0).x, 70.0f);
    grid.mouseDown (mouseAt (grid, start));
    grid.mouseDrag (mouseAt (grid, start.translated (0.0f, -200.0f)));
    EXPECT_EQ (pattern.stepSemis[0].load(), 24);
    // Back to 9 units above the press gives 3 at once. If the move had been added to the limited
    // 24, the overshoot of the previous drag would still show.
    grid.mouseDrag (mouseAt (grid, start.translated (0.0f, -9.0f)));
    EXPECT_EQ (pattern.stepSemis[0].load(), 3);
    grid.mouseUp (mouseAt (grid, start));

    // A move without a new press: 30 units would be 10 semitones, but the release has ended the
    // drag.
    grid.mouseDrag (mouseAt (grid, start.translated (0.0f, -30.0f)));
    EXPECT_EQ (pattern.stepSemis[0].load(), 3);
}

TEST_F (StepGridTest, RightClickOrDoubleClickResetsTheOffset)
{
    struct Case
    {
        juce::ModifierKeys mods;
        int clicks;
    };
    for (const auto& c :
         {Case{juce::ModifierKeys::rightButtonModifier, 1}, Case{juce::ModifierKeys::leftButtonModifier, 2}})
    {
        pattern.stepSemis[4].store (-17);
        const auto at = centreOf (ui::StepGrid::noteRow, 4);
        grid.mouseDown (mouseAt (grid, at, c.mods, c.clicks));
        // Checked before any release, so the reset has to happen on the press itself.
        EXPECT_EQ (pattern.stepSemis[4].load(), 0);
        // A reset does not start a drag.
        grid.mouseDrag (mouseAt (grid, at.translated (0.0f, -30.0f)));
        EXPECT_EQ (pattern.stepSemis[4].load(), 0);
        grid.mouseUp (mouseAt (grid, at));
    }
}

// Truncates the coordinates, so a point anywhere within a pixel picks that pixel.
juce::Colour pixel (const juce::Image& image, float x, float y)
{
    return image.getPixelAt (static_cast<int> (x), static_cast<int> (y));
}

// A bar is 11 units long for 24 semitones, measured from the zero line: +12 gives 5.5 and -5 gives
// 2.29. Each bar is probed just inside its end, just beyond it and on the other side of the line.
TEST_F (StepGridTest, OffsetBarsRiseForPositiveAndFallForNegativeOffsets)
{
    pattern.stepSemis[0].store (12);
    pattern.stepSemis[1].store (-5);
    pattern.stepSemis[2].store (24);
    const auto image = widget_tests::paintToImage (grid);
    // Six units in from the left edge of the cell, where the bar is probed away from the cell's
    // middle.
    const auto barX = [this] (int step)
    { return grid.cellBounds (ui::StepGrid::noteRow, step).getX() + 6.0f; };
    const juce::Colour cellColour (0xff17181bu);

    // +12 reaches 5.5 units above the zero line at 75.
    EXPECT_EQ (pixel (image, barX (0), 70.0f), ui::colours::glow);
    EXPECT_EQ (pixel (image, barX (0), 68.0f), cellColour);
    EXPECT_EQ (pixel (image, barX (0), 77.0f), cellColour);
    // -5 reaches 2.29 units below.
    EXPECT_EQ (pixel (image, barX (1), 76.0f), ui::colours::red);
    EXPECT_EQ (pixel (image, barX (1), 78.0f), cellColour);
    EXPECT_EQ (pixel (image, barX (1), 73.0f), cellColour);
    // +24 reaches 11 units above.
    EXPECT_EQ (pixel (image, barX (2), 64.0f), ui::colours::glow);
    EXPECT_EQ (pixel (image, barX (2), 63.0f), cellColour);
    // Zero: just the zero line.
    EXPECT_EQ (pixel (image, barX (3), 75.0f), juce::Colour (0xff34373du));
    EXPECT_EQ (pixel (image, barX (3), 72.0f), cellColour);
}

TEST_F (StepGridTest, NoteValuesStayClearOfTheZeroLineAndTheirBars)
{
    // Covers no bar, a bar in either direction and both full-length bars, since the value must
    // stay readable next to each of them.
    const int values[] = {0, 12, -5, 24, -24};
    for (int i = 0; i < 5; ++i)
        pattern.stepSemis[(size_t) i].store ((int8_t) values[i]);
    const auto image = widget_tests::paintToImage (grid);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (values[i]);
        const auto cell = grid.cellBounds (ui::StepGrid::noteRow, i);
        int textPixels = 0, textOnTheLine = 0;
        for (int x = (int) cell.getX() + 8; x < (int) cell.getRight() - 8; ++x)
            for (int y = 62; y < 88; ++y)
            {
                const auto c = image.getPixelAt (x, y);
                // The text colours are light and neutral; the bars are orange or red, the line dark.
                const bool text =
                    c.getPerceivedBrightness() > 0.35f && std::abs (c.getRed() - c.getBlue()) < 60;
                textPixels += text ? 1 : 0;
                textOnTheLine += text && y == 75 ? 1 : 0;
            }
        // Without this lower bound, a cell with no text at all would pass the check of the zero
        // line below.
        EXPECT_GT (textPixels, 3);
        EXPECT_EQ (textOnTheLine, 0);
    }
}

// Paints the same gated pattern twice with only the playhead changed, so a pixel that differs can
// only come from the highlight.
TEST_F (StepGridTest, OnlyThePlayheadStepIsHighlighted)
{
    PatternBytes gated;
    gated.stepFlags.fill (StepFlag::Gate);
    pattern.store (gated);

    playhead = -1;
    const auto idle = widget_tests::paintToImage (grid);
    playhead = 5;
    const auto playing = widget_tests::paintToImage (grid);

    // A point in the step row, 9 pixels left of the button's centre and near its top, at which the
    // two pictures are compared.
    const auto insetPoint = [this] (int step)
    {
        const auto cell = grid.cellBounds (ui::StepGrid::stepRow, step);
        return juce::Point<int> (static_cast<int> (cell.getCentreX()) - 9, 5);
    };
    for (int step = 0; step < ui::StepGrid::numSteps; ++step)
    {
        const auto p = insetPoint (step);
        SCOPED_TRACE (step);
        if (step == 5)
            EXPECT_NE (playing.getPixelAt (p.x, p.y), idle.getPixelAt (p.x, p.y));
        else
            EXPECT_EQ (playing.getPixelAt (p.x, p.y), idle.getPixelAt (p.x, p.y));
    }
}
} // namespace

namespace
{
// Steps are copied from pictures of the state they were drawn in: after the playhead, the flags, the
// offsets and the size changed back and forth, the grid shows what a grid drawn afresh shows, at a whole
// scale (copied) as at another (drawn).
TEST_F (StepGridTest, ThePictureAfterChangesIsWhatAFreshGridDraws)
{
    // Paints through a scaling transform into an image of the scaled size, as on a display with
    // that scale. It calls paint on the grid passed in, so whatever that grid kept from earlier
    // paints takes part.
    const auto paintAt = [] (ui::StepGrid& g, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) g.getWidth() * scale),
                           juce::roundToInt ((float) g.getHeight() * scale), true);
        juce::Graphics context (image);
        context.addTransform (juce::AffineTransform::scale (scale));
        g.paint (context);
        return image;
    };
    // Mixes the contents: each third step is only gated, the others are accented too, and the
    // offsets run from -8 to 7, so neighbouring steps look different and a mixed-up copy would
    // show.
    PatternBytes bytes;
    for (size_t k = 0; k < bytes.stepFlags.size(); ++k)
    {
        bytes.stepFlags[k] =
            static_cast<uint8_t> (k % 3 == 0 ? StepFlag::Gate : StepFlag::Gate | StepFlag::Accent);
        bytes.stepSemis[k] = static_cast<int8_t> ((int) k - 8);
    }
    for (const auto scale : {1.0f, 2.0f, 1.5f})
    {
        SCOPED_TRACE (scale);
        pattern.store (bytes);
        grid.setBounds (0, 0, 700, 90);
        // Step 3 comes up twice, with another step and no playhead in between, so a picture of it
        // that was kept from the first visit has to be still right at the second.
        for (const auto step : {3, 4, -1, 3})
        {
            playhead = step;
            paintAt (grid, scale);
        }
        // These edits are painted once and later undone, which gives the grid a chance to keep
        // pictures of a state that no longer holds.
        pattern.stepSemis[4].store (12);
        pattern.stepFlags[3].store (0);
        paintAt (grid, scale);
        // At 640 wide a column shrinks from 40.875 to 37.125 units, so pictures made for one width
        // do not fit the other.
        grid.setBounds (0, 0, 640, 90);
        paintAt (grid, scale);
        pattern.store (bytes);
        grid.setBounds (0, 0, 700, 90);
        playhead = 4;

        // The fresh grid gets a playhead of its own, declared before the grid because its callback
        // holds a reference to it. It shares the pattern, so both grids draw the same state.
        int freshPlayhead = 4;
        ui::StepGrid fresh (&pattern, [&freshPlayhead] { return freshPlayhead; });
        fresh.setBounds (grid.getBounds());
        const auto shown = paintAt (grid, scale);
        const auto drawn = paintAt (fresh, scale);
        // Counting the differing pixels gives one failure with a total instead of one for each
        // pixel.
        int differing = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                differing += shown.getPixelAt (x, y) != drawn.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

// Painting before the click matters: it lets the grid keep a picture of the gated step, which the
// next paint must not show again.
TEST_F (StepGridTest, UngatingAStepChangesItsButtonAtTheNextPaint)
{
    pattern.stepFlags[7].store (StepFlag::Gate);
    const auto button = grid.cellBounds (ui::StepGrid::stepRow, 7);
    const auto x = static_cast<int> (button.getCentreX()) - 10;
    const auto gated = widget_tests::paintToImage (grid).getPixelAt (x, 12);

    click (ui::StepGrid::stepRow, 7);
    const auto ungated = widget_tests::paintToImage (grid).getPixelAt (x, 12);
    EXPECT_NE (gated, ungated);
    EXPECT_GT (gated.getRed(), ungated.getRed()) << "a gated button is lit red";

    click (ui::StepGrid::stepRow, 7);
    // Gating the step again has to give exactly the first colour back.
    EXPECT_EQ (widget_tests::paintToImage (grid).getPixelAt (x, 12), gated);
}
} // namespace

namespace
{
// Works through the changes in order on one grid, so each case starts from the state the previous
// one left. When the playhead moves from 5 to 6, both columns count: one loses the highlight and
// the other gains it.
TEST_F (StepGridTest, ATickRepaintsOnlyTheColumnsThatChanged)
{
    auto& repaints = widget_tests::RepaintRecorder::attachTo (grid);
    // The first tick takes in the starting state; what it repaints is dropped, so that the cases
    // see only their own changes.
    grid.timerCallback();
    repaints.clear();

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"gate of step 3", [this] { pattern.stepFlags[3].store (StepFlag::Gate); }, {3}},
        {"offset of step 12", [this] { pattern.stepSemis[12].store (7); }, {12}},
        {"the playhead arrives at step 5", [this] { playhead = 5; }, {5}},
        {"the playhead moves on", [this] { playhead = 6; }, {5, 6}},
        {"the arpeggiator stops", [this] { playhead = -1; }, {6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        repaints.clear();
        c.change();
        grid.timerCallback();
        for (int k = 0; k < ui::StepGrid::numSteps; ++k)
        {
            // Distance 0 asks whether the column itself changed, distance 1 whether it or a direct
            // neighbour did. With no columns listed the answer is always false, so the case
            // without a change allows no button to be repainted.
            const auto near = [&c] (int step, int distance)
            {
                return std::any_of (c.columns.begin(), c.columns.end(),
                                    [step, distance] (int changed)
                                    { return std::abs (changed - step) <= distance; });
            };
            // A glow reaches into the neighbouring columns, no further.
            const auto cell = grid.cellBounds (ui::StepGrid::stepRow, k).toNearestInt().reduced (1);
            // Direct neighbours of a changed column are checked neither way, as the glow may or
            // may not reach their button.
            if (!near (k, 1))
            {
                EXPECT_FALSE (repaints.areas().intersectsRectangle (cell)) << "step " << k;
            }
            if (near (k, 0))
            {
                // The column's glow too, which reaches beyond the button.
                EXPECT_TRUE (repaints.areas().containsRectangle (grid.columnArea (k)));
                const auto buttonCentre = grid.cellBounds (ui::StepGrid::stepRow, k).getCentreX();
                // 1.05 * 31 is 32.55 units from the centre, well beyond half a column of about
                // 20.4, so the repainted area has to reach into the column on the left.
                EXPECT_LE ((float) grid.columnArea (k).getX(), buttonCentre - 1.05f * 31.0f);
            }
        }
    }
}
} // namespace
