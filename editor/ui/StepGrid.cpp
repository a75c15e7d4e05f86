/*
 * Draws the step pattern and lets mouse and keys edit it directly through a pointer that may be
 * null. On each tick, the current bytes and playhead are compared with those last seen, and the
 * columns that differ are repainted; painting copies a stored picture per column where the display
 * scale allows it. The geometry functions serve drawing, repainting and hit testing alike, so a
 * cell is clicked where it is drawn. Edits write to the pattern at once, then report the bytes
 * from before the edit if anything really changed. A screen reader gets the step the keys are on
 * as a line of text.
 */
#include "StepGrid.h"

#include "AssetImage.h"
#include "Colours.h"

#include <array>
#include <cmath>

namespace morvel
{
namespace ui
{
namespace
{
// Vertical place of a row in component units. cellBounds and the row labels use it, while
// paintColumn repeats the same numbers as literals, so a row that moves has to move in both
// places.
struct RowGeometry
{
    const char* label;
    float y;
    float height;
};

// Indexed by StepGrid::Row, so the order must match that enum. Two units lie between rows (24 to
// 26, 42 to 44, 60 to 62), and a click there hits no cell.
constexpr std::array<RowGeometry, StepGrid::numRows> rows{{
    {"STEP", 0.0f, 24.0f},
    {"ACCENT", 26.0f, 16.0f},
    {"SLIDE", 44.0f, 16.0f},
    {"NOTE", 62.0f, 26.0f},
}};

constexpr float labelWidth = 42.0f;
constexpr float cellsLeft = 46.0f;
// The middle of the NOTE cell: 62 + 26 / 2 = 75. The longest bar is 11 units, so it stays between
// 64 and 86, inside the cell's 62 to 88.
constexpr float noteZeroY = 75.0f;
constexpr int maxSemis = 24;

juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

juce::Font monoFont (float height)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::bold);
}

// The LED is 12 units square in a cell 16 high, hence the 2 units above it. The glow is a circle
// of 26 units around the same centre (y + 8), so it spills 5 units above and below the cell.
void drawLedCell (juce::Graphics& g, float x, float y, float width, float centreX, bool lit,
                  const char* litImage, juce::Colour glowColour)
{
    g.setColour (juce::Colour (0xff0d0e10u));
    g.fillRoundedRectangle (x, y, width, 16.0f, 2.5f);
    drawStretched (g, assetImage (lit ? litImage : "led_off_png"), {centreX - 6.0f, y + 2.0f, 12.0f, 12.0f});
    if (lit)
    {
        g.setColour (glowColour.withAlpha (static_cast<juce::uint8> (64)));
        g.fillEllipse (centreX - 13.0f, y - 5.0f, 26.0f, 26.0f);
    }
}

juce::String offsetText (int semis)
{
    return semis > 0 ? "+" + juce::String (semis) : juce::String (semis);
}
} // namespace

// The grid keeps the raw pointer and reads through it on every tick and paint, so a pattern that
// is passed in must outlive the grid.
StepGrid::StepGrid (AcidPattern* patternToEdit, std::function<int()> playhead)
    : pattern (patternToEdit), playheadProvider (std::move (playhead))
{
    startRefreshing();
    setWantsKeyboardFocus (true);
    // A click edits a cell without taking the keyboard focus, so working with the mouse does not
    // make the walked step's frame appear.
    setMouseClickGrabsKeyboardFocus (false);
}

StepGrid::~StepGrid()
{
    // Stopped here, while the members a tick reads still exist.
    stopTimer();
}

void StepGrid::timerCallback()
{
    stopWhileHidden (*this);
    // Changes made elsewhere (presets, the pattern buttons, the playhead) redraw their columns only.
    const auto now = readShownState();
    for (int k = 0; k < numSteps; ++k)
        if (now.columns[(size_t) k] != shown.columns[(size_t) k])
        {
            // Tells an outside clock that something moved, so it keeps its full rate. A playhead
            // going from step 3 to 4 changes two columns: one loses the highlight, the other gains
            // it.
            noteActivity();
            repaint (columnArea (k));
        }
    shown = now;
}

// With no pattern the flags and offsets stay 0, and a playhead of -1 matches no column. The bytes
// are loaded one by one, so a change caught halfway is completed by the next tick.
StepGrid::ShownState StepGrid::readShownState() const
{
    ShownState state;
    const auto playhead = playheadProvider ? playheadProvider() : -1;
    for (int k = 0; k < numSteps; ++k)
    {
        auto& column = state.columns[(size_t) k];
        column.playing = k == playhead;
        if (pattern != nullptr)
        {
            column.flags = pattern->stepFlags[(size_t) k].load();
            column.semis = pattern->stepSemis[(size_t) k].load();
        }
    }
    return state;
}

// For a grid 686 wide the column pitch is 40 and the cell 37: step 0 has its cell at 47.5 to 84.5,
// its glow at 33.45 to 98.55, and its area runs from 32 to 100. Areas are wider than the pitch and
// overlap, so repainting one column also draws the neighbours that reach into it.
juce::Rectangle<int> StepGrid::columnArea (int step) const
{
    // A gated step's glow reaches 0.55 of the button's width beyond the button on either side.
    const auto cellWidth = columnWidth() - 3.0f;
    const auto xk = cellBounds (stepRow, step).getX();
    const auto m = juce::jmin (31.0f, cellWidth);
    const auto left = juce::jmin (xk, xk + cellWidth / 2.0f - m / 2.0f - 0.55f * m);
    const auto right = juce::jmax (xk + cellWidth, xk + cellWidth / 2.0f + m / 2.0f + 0.55f * m);
    return juce::Rectangle<float> (left, 0.0f, right - left, static_cast<float> (getHeight()))
        .getSmallestIntegerContainer()
        .expanded (1, 0);
}

float StepGrid::columnWidth() const
{
    return (static_cast<float> (getWidth()) - cellsLeft) / static_cast<float> (numSteps);
}

// The 1.5 units on either side leave a gap of 3 between neighbouring cells. The row is held to a
// valid index; the step is only multiplied out.
juce::Rectangle<float> StepGrid::cellBounds (int row, int step) const
{
    const auto c = columnWidth();
    const auto& geometry = rows[(size_t) juce::jlimit (0, numRows - 1, row)];
    return {cellsLeft + static_cast<float> (step) * c + 1.5f, geometry.y, c - 3.0f, geometry.height};
}

void StepGrid::paint (juce::Graphics& g)
{
    // Restarts the grid's own timer if a tick stopped it while the grid was hidden.
    keepRefreshing();
    g.setFont (boldFont (9.0f));
    g.setColour (colours::grey);
    for (const auto& row : rows)
        g.drawText (row.label, juce::Rectangle<float> (0.0f, row.y, labelWidth, row.height),
                    juce::Justification::centredRight);

    if (pattern == nullptr)
        return;

    // Read once per paint, so a playhead moving meanwhile cannot highlight two steps in the same
    // pass.
    const auto playhead = playheadProvider ? playheadProvider() : -1;
    for (int k = 0; k < numSteps; ++k)
    {
        // A tick redraws a column or two; the others draw nothing there.
        const auto area = columnArea (k);
        if (!g.clipRegionIntersects (area))
            continue;
        // One reading of the bytes serves the comparison, the stored key and the drawing; reading
        // them again later could file a picture under a state it does not show.
        ShownColumn column;
        column.flags = pattern->stepFlags[(size_t) k].load();
        column.semis = pattern->stepSemis[(size_t) k].load();
        column.playing = k == playhead;
        // Copied pictures sit on whole pixels only at a whole scale: at another the column is drawn.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // A scale of 2.0 takes the stored pictures, 1.5 draws directly. The tolerance allows for
        // rounding in the reported scale.
        if (std::abs (scale - std::round (scale)) > 1.0e-4f)
        {
            paintColumn (g, k, column);
            continue;
        }
        auto& cached = columnPictures[(size_t) k][column.playing ? 1 : 0];
        // Only the slot in use is checked. After an edit the other one, playing or not, still
        // holds the old look, and is caught by this same comparison when its turn comes.
        if (!cached.valid || cached.drawn != column)
        {
            cached.picture.invalidate();
            cached.drawn = column;
            cached.valid = true;
        }
        // Restores the origin after each column; the next column's area and the walked step's
        // frame are given in the grid's own coordinates.
        juce::Graphics::ScopedSaveState placed (g);
        g.setOrigin (area.getPosition());
        g.setOpacity (1.0f);
        cached.picture.draw (g, area.getWidth(), area.getHeight(),
                             [this, k, column, area] (juce::Graphics& picture)
                             {
                                 // Undoes the shift to the area's corner, so paintColumn can work
                                 // in grid coordinates: with an area starting at 32, a cell at
                                 // 47.5 lands at 15.5 in the picture.
                                 picture.setOrigin (-area.getPosition());
                                 paintColumn (picture, k, column);
                             });
    }
    if (hasKeyboardFocus (false))
    {
        // The walked step's frame, over the column's picture: drawn only while the keys edit the grid.
        g.setColour (colours::amber);
        // Reduced by half the line's thickness, the frame ends exactly at the column area's edge,
        // so a repaint of that area covers it whole.
        g.drawRoundedRectangle (columnArea (cursorStep).toFloat().reduced (1.0f), 3.0f, 2.0f);
    }
}

void StepGrid::resized()
{
    // The columns move with the width: every picture is drawn again where it now lies.
    for (auto& step : columnPictures)
        for (auto& cached : step)
            cached.valid = false;
}

// Its result may depend only on the arguments and the grid's size, since those are what makes
// paint discard a stored picture. Any further state read here would need adding to ShownColumn or
// to the invalidation.
void StepGrid::paintColumn (juce::Graphics& g, int k, ShownColumn column) const
{
    const auto cellWidth = columnWidth() - 3.0f;
    const auto stepBits = column.flags;
    const auto semis = static_cast<int> (column.semis);
    const auto xk = cellBounds (stepRow, k).getX();
    const auto cx = xk + cellWidth / 2.0f;
    const auto gated = (stepBits & StepFlag::Gate) != 0;
    const auto playing = column.playing;

    // STEP button with its glow.
    const auto m = juce::jmin (31.0f, cellWidth);
    const auto t = xk + cellWidth / 2.0f - m / 2.0f;
    const juce::Rectangle<float> button (t, 0.0f, m, 24.0f);
    if (gated)
    {
        const auto glowColour = playing
                                    ? juce::Colour (0xffffb347u).withAlpha (static_cast<juce::uint8> (191))
                                    : colours::red.withAlpha (static_cast<juce::uint8> (115));
        g.setGradientFill (juce::ColourGradient (glowColour, t + m / 2.0f, 12.0f, glowColour.withAlpha (0.0f),
                                                 t + m / 2.0f + 0.95f * m, 12.0f, true));
        // Reaches 0.55 m beyond the button on both sides, 17.05 units for a button of 31.
        // columnArea uses the same factor; if they differ, the glow is cut off or left behind on a
        // repaint.
        g.fillEllipse (t - 0.55f * m, -10.8f, 2.1f * m, 45.6f);
    }
    drawStretched (g, assetImage (gated ? (playing ? "btn_amber_jpg" : "btn_red_jpg") : "btn_off_jpg"),
                   button);
    // Drawn for a step without a gate too, whose button stays the unlit one, so the playhead
    // remains visible as it crosses silent steps.
    if (playing)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (56)));
        g.fillRoundedRectangle (t + 3.0f, 3.0f, juce::jmax (m - 6.0f, 0.0f), 18.0f, 3.0f);
    }
    g.setFont (boldFont (10.0f));
    g.setColour (gated ? juce::Colour (0xff3a0f08u) : colours::grey);
    g.drawText (juce::String (k + 1), button, juce::Justification::centred);

    // ACCENT and SLIDE LEDs.
    drawLedCell (g, xk, 26.0f, cellWidth, cx, (stepBits & StepFlag::Accent) != 0, "led_red_png",
                 colours::red);
    drawLedCell (g, xk, 44.0f, cellWidth, cx, (stepBits & StepFlag::Slide) != 0, "led_amber_png",
                 colours::glow);

    // NOTE cell: zero line, offset bar and value.
    g.setColour (juce::Colour (0xff17181bu));
    g.fillRoundedRectangle (xk, 62.0f, cellWidth, 26.0f, 3.0f);
    if (cellWidth > 4.0f)
    {
        g.setColour (juce::Colour (0xff34373du));
        g.fillRect (xk + 2.0f, noteZeroY, cellWidth - 4.0f, 1.0f);
    }
    if (semis != 0)
    {
        // 24 semitones fill 11 units, so +12 gives 5.5. A negative offset gives a negative height,
        // which is why the lower bar starts at the zero line and negates it.
        const auto barHeight = static_cast<float> (semis) * 11.0f / 24.0f;
        g.setColour (semis > 0 ? colours::glow : colours::red);
        if (semis > 0)
            g.fillRect (xk + 4.0f, noteZeroY - barHeight, cellWidth - 8.0f, barHeight);
        else
            g.fillRect (xk + 4.0f, noteZeroY, cellWidth - 8.0f, -barHeight);
    }
    g.setFont (monoFont (9.0f));
    g.setColour (semis != 0 ? colours::cream : colours::grey);
    // The value sits on the side of the zero line that its bar leaves free, so nothing crosses it.
    const auto labelTop = semis < 0 ? 62.5f : noteZeroY + 1.0f;
    g.drawText (offsetText (semis), juce::Rectangle<float> (xk, labelTop, cellWidth, 12.0f),
                juce::Justification::centred);
}

void StepGrid::mouseDown (const juce::MouseEvent& e)
{
    if (pattern == nullptr)
        return;
    // Taken before anything is changed: mouseUp compares with it and hands it on as the state
    // before the edit.
    patternAtMouseDown = pattern->load();

    for (int row = 0; row < numRows; ++row)
    {
        for (int k = 0; k < numSteps; ++k)
        {
            if (!cellBounds (row, k).contains (e.position))
                continue;

            // Cleared for each cell hit, so that moving the mouse after a flag click or a reset
            // does not drag an offset. Only a plain press on a NOTE cell sets it again.
            dragStep = -1;
            const auto step = (size_t) k;
            if (row == noteRow)
            {
                if (e.mods.isRightButtonDown() || e.getNumberOfClicks() > 1)
                {
                    pattern->stepSemis[step].store (0);
                }
                else
                {
                    dragStep = k;
                    dragStartY = e.position.y;
                    dragStartValue = pattern->stepSemis[step].load();
                }
            }
            else
            {
                const auto bit = row == stepRow     ? StepFlag::Gate
                                 : row == accentRow ? StepFlag::Accent
                                                    : StepFlag::Slide;
                pattern->stepFlags[step].store (static_cast<uint8_t> (pattern->stepFlags[step].load() ^ bit));
            }
            repaint();
            return;
        }
    }
}

void StepGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStep < 0 || pattern == nullptr)
        return;

    // Measured from the press, not from the last event, so rounding does not add up. Moving up
    // from 80 to 70 gives 10 / 3, rounded to 3, and an offset of +5 becomes +8.
    const auto delta = static_cast<int> (std::round ((dragStartY - e.position.y) / unitsPerSemitone));
    // Limited before the cast, because a long drag can exceed what int8_t holds.
    const auto semis = juce::jlimit (-maxSemis, maxSemis, static_cast<int> (dragStartValue) + delta);
    pattern->stepSemis[(size_t) dragStep].store (static_cast<int8_t> (semis));
    repaint();
}

// Returning false lets the key travel on to other components, as with Command and Alt
// combinations. Shift is not filtered out: some layouts need it for '+', and letters are lowered
// first.
bool StepGrid::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (pattern == nullptr || mods.isCommandDown() || mods.isAltDown())
        return false;
    const int code = key.getKeyCode();
    const auto typed = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const auto walkTo = [this] (int step)
    {
        // Walking stops at the ends instead of wrapping; Left on the first step changes nothing
        // but still counts as handled.
        cursorStep = juce::jlimit (0, numSteps - 1, step);
        repaint();
    };
    if (code == juce::KeyPress::leftKey)
        walkTo (cursorStep - 1);
    else if (code == juce::KeyPress::rightKey)
        walkTo (cursorStep + 1);
    else if (code == juce::KeyPress::homeKey)
        walkTo (0);
    else if (code == juce::KeyPress::endKey)
        walkTo (numSteps - 1);
    else if (typed == 'g')
        editWalkedStep (StepFlag::Gate, 0, false);
    else if (typed == 'a')
        editWalkedStep (StepFlag::Accent, 0, false);
    else if (typed == 's')
        editWalkedStep (StepFlag::Slide, 0, false);
    else if (typed == '+' || typed == '=' || code == juce::KeyPress::upKey ||
             code == juce::KeyPress::numberPadAdd)
        editWalkedStep (0, 1, false);
    else if (typed == '-' || code == juce::KeyPress::downKey || code == juce::KeyPress::numberPadSubtract)
        editWalkedStep (0, -1, false);
    else if (code == juce::KeyPress::pageUpKey)
        editWalkedStep (0, 12, false);
    else if (code == juce::KeyPress::pageDownKey)
        editWalkedStep (0, -12, false);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        editWalkedStep (0, 0, true);
    else
        return false;
    return true;
}

// The neutral arguments let one function serve all edits: flipping 0 leaves the flags, adding 0
// leaves the offset. +20 with Page Up gives 32, held to 24. It reads the pattern unchecked, so
// callers must rule out null, as keyPressed does.
void StepGrid::editWalkedStep (uint8_t flagsToFlip, int semitones, bool resetOffset)
{
    const auto before = pattern->load();
    const auto step = (size_t) cursorStep;
    pattern->stepFlags[step].store (static_cast<uint8_t> (pattern->stepFlags[step].load() ^ flagsToFlip));
    const auto semis = resetOffset ? 0 : pattern->stepSemis[step].load() + semitones;
    pattern->stepSemis[step].store (static_cast<int8_t> (juce::jlimit (-maxSemis, maxSemis, semis)));
    repaint();
    // A key that changes nothing, such as Up at +24, is not reported.
    if (onEdited && pattern->load() != before)
        onEdited (before);
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

// The step indexes the pattern directly and must be 0 to 15. The offset is named even without
// flags, as in "Step 5: off, -2 st"; without a pattern the text ends at "off".
juce::String StepGrid::describeStep (int step) const
{
    juce::String text = "Step " + juce::String (step + 1) + ": ";
    if (pattern == nullptr)
        return text + "off";
    const auto stepBits = pattern->stepFlags[(size_t) step].load();
    juce::StringArray parts;
    if ((stepBits & StepFlag::Gate) != 0)
        parts.add ("gate");
    if ((stepBits & StepFlag::Accent) != 0)
        parts.add ("accent");
    if ((stepBits & StepFlag::Slide) != 0)
        parts.add ("slide");
    if (parts.isEmpty())
        parts.add ("off");
    const int semis = pattern->stepSemis[(size_t) step].load();
    parts.add ((semis > 0 ? "+" : "") + juce::String (semis) + " st");
    return text + parts.joinIntoString (", ");
}

namespace
{
// Presents the grid as one group with a read-only text value. The text is built from the pattern
// at each request, so no copy has to be kept in step with edits.
class StepGridAccessibility : public juce::AccessibilityHandler
{
public:
    explicit StepGridAccessibility (StepGrid& grid)
        : juce::AccessibilityHandler (grid, juce::AccessibilityRole::group, {},
                                      {std::make_unique<WalkedStep> (grid)})
    {
    }

private:
    class WalkedStep : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit WalkedStep (StepGrid& g) : grid (g) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            return grid.describeStep (grid.walkedStep());
        }
        void setValueAsString (const juce::String&) override {}

    private:
        StepGrid& grid;
    };
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> StepGrid::createAccessibilityHandler()
{
    return std::make_unique<StepGridAccessibility> (*this);
}

// Reports a whole gesture once, however many values a drag passed through. A drag that returns to
// its starting offset leaves the bytes equal and reports nothing.
void StepGrid::mouseUp (const juce::MouseEvent&)
{
    dragStep = -1;
    if (pattern != nullptr && onEdited && pattern->load() != patternAtMouseDown)
        onEdited (patternAtMouseDown);
}
} // namespace ui
} // namespace morvel
