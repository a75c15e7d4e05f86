/*
 * Draws the header display in layers and limits each timer tick to the parts that changed. A tick
 * compares small snapshots of the live values (program, arpeggiator, message, lock, tuning, trace
 * heights) with those of the last tick and asks for a repaint of the matching rectangle. Painting
 * then reads the live values again, formats the texts and strokes the trace between two cached
 * pictures, the body below and the glass above. The rectangles are the contract between the two
 * halves: whatever paint draws for a part has to lie inside the area its tick repaints, or old
 * pixels stay behind.
 */
#include "OledView.h"

#include "../../params/ParamSpecs.h"
#include "../../params/ValueText.h"
#include "Colours.h"
#include "ProgramLabels.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace morvel
{
namespace
{
// The middle of the scope frame, which paintBackground draws from 54 to 88: 54 + 34 / 2 = 71.
constexpr float scopeZeroY = 71.0f;
constexpr float scopeScale = 34.0f * 0.46f;

/** The arpeggiator's rows, found once: the line's labels are theirs. */
const ParamSpec* arpModeRow()
{
    return &paramSpec (Param::arp_mode);
}

const ParamSpec* arpRateRow()
{
    return &paramSpec (Param::arp_rate);
}

// Rounds a raw parameter value to the nearest choice and limits it to the labels the row has. With
// 4 labels, 1.6 gives 2 and 7.0 gives 3; a negative value gives 0, as does any value when there is
// no row or it has no labels.
int choiceIndex (float raw, const ParamSpec* row)
{
    const auto lastIndex = row != nullptr ? juce::jmax (row->labels.count - 1, 0) : 0;
    return juce::jlimit (0, lastIndex, static_cast<int> (raw + 0.5f));
}

// Without a row the bare number stands in for the label, so the line still shows something.
juce::String choiceLabel (const ParamSpec* row, int index)
{
    return row != nullptr ? choiceText (*row, index) : juce::String (index);
}

juce::Font displayFont()
{
    return OledView::textFont();
}
} // namespace

juce::Font OledView::textFont()
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.5f, juce::Font::bold);
}

// Keeps only a reference to the values, which must therefore outlive the view: both ticks and
// painting read through it.
OledView::OledView (const ui::DisplayValues& valuesToShow) : values (valuesToShow)
{
    startRefreshing();
}

void OledView::setEditedMark (bool edited)
{
    if (edited == editedMark)
        return;
    editedMark = edited;
    repaint (editedMarkArea());
}

void OledView::mouseDown (const juce::MouseEvent& e)
{
    // The menu test comes first, so a right-click on the program line opens the menu and does not
    // browse. The line is clickable 2 units beyond its drawn area on each side, from (10, 34) with
    // a size of 204 by 18.
    if (e.mods.isPopupMenu())
    {
        if (onContextMenu)
            onContextMenu();
    }
    else if (programLineArea.expanded (2).contains (e.getPosition()) && onProgramLineClicked)
    {
        onProgramLineClicked();
    }
}

void OledView::mouseMove (const juce::MouseEvent& e)
{
    // Uses the same enlarged area as mouseDown, so the hand shows exactly where a click counts as
    // one on the program line.
    setMouseCursor (programLineArea.expanded (2).contains (e.getPosition())
                        ? juce::MouseCursor::PointingHandCursor
                        : juce::MouseCursor::NormalCursor);
}

OledView::~OledView()
{
    // Ends the ticks before the snapshots they compare and the callbacks they call are destroyed.
    stopTimer();
}

void OledView::timerCallback()
{
    const auto index = values.currentProgram();
    // The last index starts at -1, so the first tick reports the loaded program as a change.
    if (index != lastPresetIndex)
    {
        // Stored before the callback runs, so a callback that leads back here does not report the
        // same change twice.
        lastPresetIndex = index;
        noteActivity();
        if (onPresetChanged)
            onPresetChanged();
    }
    stopWhileHidden (*this);

    // Only what changed is drawn again: the two text lines, the trace. The lines' inputs are compared,
    // not their texts: nothing is looked up or formatted while nothing changes.
    const auto lines = lineInputs();
    auto shown = currentMessage();
    // The snapshot starts as all -1, which the 0 or 1 of the arpeggiator flag never equals, so the
    // first tick draws the lines. A message that runs out needs no timer of its own:
    // currentMessage turns empty and differs from the one last shown.
    if (lines != shownLineInputs || shown != shownMessage)
    {
        shownLineInputs = lines;
        shownMessage = std::move (shown);
        noteActivity();
        repaint (textArea());
    }
    // The shown lock starts empty, so a pattern that is already locked is reported by the first
    // tick.
    if (auto lock = lockLine(); lock != shownLock)
    {
        shownLock = std::move (lock);
        repaint (lockArea());
        if (onLockChanged)
            onLockChanged();
    }
    if (auto tuning = tuningLine(); tuning != shownTuning)
    {
        shownTuning = std::move (tuning);
        noteActivity();
        repaint (tuningArea());
    }
    // The trace is drawn again when a point moves by a visible fraction of a unit: a reverb tail far
    // below what the picture can show does not keep the display busy.
    std::array<float, scopePoints> samples{};
    readTrace (samples);
    // Heights are whole steps of 1/32 unit. Full scale gives 15.64 * 32 = 500.48, stored as 500,
    // well within 16 bits; a sample of 0.0005 gives 0.25 and becomes 0, the same as silence.
    std::array<int16_t, scopePoints> heights{};
    for (size_t k = 0; k < samples.size(); ++k)
        heights[k] = static_cast<int16_t> (juce::roundToInt (drawnSample (samples[k]) * scopeScale * 32.0f));
    const auto moved = traceRepaintArea (shownTrace, heights);
    shownTrace = heights;
    if (!moved.isEmpty())
    {
        noteActivity();
        repaint (moved);
    }
}

juce::Rectangle<int> OledView::traceRepaintArea (const std::array<int16_t, scopePoints>& before,
                                                 const std::array<int16_t, scopePoints>& after) const
{
    // These starting values mean that nothing differed: last stays at -1 unless a point moved.
    int first = scopePoints, last = -1;
    for (int k = 0; k < scopePoints; ++k)
        if (before[(size_t) k] != after[(size_t) k])
        {
            first = juce::jmin (first, k);
            last = k;
        }
    if (last < 0)
        return {};

    // A moved point moves the segments on either side of it, old and new, with the widest stroke's
    // half width around them (the joints are bevelled: nothing reaches further).
    first = juce::jmax (first - 1, 0);
    // If only point 40 moved, the range becomes 39 to 41, since the segments to both neighbours
    // changed with it.
    last = juce::jmin (last + 1, scopePoints - 1);
    // Takes the extremes over the old and the new heights, so the repaint erases the old trace as
    // well as drawing the new one.
    int lowest = before[(size_t) first], highest = lowest;
    for (int k = first; k <= last; ++k)
        for (const auto height : {before[(size_t) k], after[(size_t) k]})
        {
            lowest = juce::jmin (lowest, static_cast<int> (height));
            highest = juce::jmax (highest, static_cast<int> (height));
        }
    constexpr float reach = traceHaloWidth / 2.0f + 1.0f; // and a pixel of anti-aliasing
    const auto w = static_cast<float> (getWidth());
    // Heights count upwards but y counts downwards, so the highest point sets the top. With
    // heights from 0 to 320 (10 units) and a reach of 4, the area runs from 71 - 10 - 4 = 57 to 71
    // + 4 = 75.
    const auto top = scopeZeroY - static_cast<float> (highest) / 32.0f - reach;
    const auto bottom = scopeZeroY - static_cast<float> (lowest) / 32.0f + reach;
    const auto left = traceX (first, w) - reach;
    const auto right = traceX (last, w) + reach;
    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom)
        .getSmallestIntegerContainer()
        .getIntersection (scopeArea());
}

// Spreads the points evenly from 12 to width - 12, the inside of the scope frame. At a width of
// 342 the 159 steps are 2 units each: point 0 lies at 12, point 159 at 330.
float OledView::traceX (int point, float width) noexcept
{
    return 12.0f + static_cast<float> (point) * (width - 24.0f) / static_cast<float> (scopePoints - 1);
}

std::array<int, 6> OledView::lineInputs() const
{
    const auto arp = values.arpeggiator();
    const auto arpOn = arp.on > 0.5f;
    // Every input of the program line, the arpeggiator line and the standing message has to be in
    // here, or its change would not be drawn. Mode and rate count as 0 while the arpeggiator is
    // off, so turning them then causes no repaint.
    return {values.currentProgram(),
            arpOn ? 1 : 0,
            arpOn ? choiceIndex (arp.mode, arpModeRow()) : 0,
            arpOn ? choiceIndex (arp.rate, arpRateRow()) : 0,
            values.learningRow(),
            values.audioOutputMissing() ? 1 : 0};
}

juce::Rectangle<int> OledView::textArea() const
{
    // Holds the program, arpeggiator and message texts, which start at y 36 and are 14 high, with
    // a unit to spare above and below.
    return {10, 35, juce::jmax (getWidth() - 20, 0), 16};
}

// The lock and the tuning stand in the scope frame's top corners: the program buttons lie over the
// display's lower edge.
juce::Rectangle<int> OledView::lockArea() const
{
    return {juce::jmax (getWidth() / 2, 14), 55, juce::jmax (getWidth() / 2 - 14, 0), 11};
}

juce::Rectangle<int> OledView::tuningArea() const
{
    // Ends 2 units before the lock's half begins. At a width of 400 the tuning has 14 to 198 and
    // the lock 200 to 386.
    return {14, 55, juce::jmax (getWidth() / 2 - 16, 0), 11};
}

juce::Rectangle<float> OledView::messageTextArea() const
{
    return {12.0f, 36.0f, static_cast<float> (getWidth()) - 24.0f, 14.0f};
}

juce::Rectangle<int> OledView::scopeArea() const
{
    // The frame and the trace with its widest halo, which reaches 15.64 + 3 units from the zero line.
    return {8, 51, juce::jmax (getWidth() - 16, 0), 41};
}

void OledView::readTrace (std::array<float, scopePoints>& samples) const
{
    values.newestOutput (samples.data(), scopePoints);
}

float OledView::drawnSample (float sample) noexcept
{
    // The finite test has to come first: a NaN compares false with both limits and would pass
    // through the limiter into the rounding and the path. An infinite sample is drawn on the zero
    // line too, not at full scale.
    return std::isfinite (sample) ? juce::jlimit (-1.0f, 1.0f, sample) : 0.0f;
}

OledView::Line OledView::programLine() const
{
    const auto program = values.currentProgram();
    const auto colour = ui::colours::glow.withAlpha (static_cast<juce::uint8> (217));

    // Programs 0 to 99 are factory ones and those from 100 up are user slots. Program 0 reads 001,
    // and program 100 is user slot 0 and shows its label. Only a factory program has its category
    // looked up.
    if (program >= 100)
        return {"USER " + ui::userSlotLabel (program - 100) + "/100", colour};

    const auto category = values.programCategory (program);
    return {"FACTORY " + juce::String (program + 1).paddedLeft ('0', 3) + "/100  [" + category + "]", colour};
}

OledView::Line OledView::arpLine() const
{
    if (const auto arp = values.arpeggiator(); arp.on > 0.5f)
    {
        // Goes through the same choiceIndex as lineInputs, so the label drawn belongs to the index
        // the tick compared.
        const auto mode = choiceIndex (arp.mode, arpModeRow());
        const auto rate = choiceIndex (arp.rate, arpRateRow());
        return {"ARP " + choiceLabel (arpModeRow(), mode) + " " + choiceLabel (arpRateRow(), rate),
                ui::colours::glow};
    }
    return {"ARP OFF", ui::colours::grey.withAlpha (static_cast<juce::uint8> (153))};
}

void OledView::showMessage (const juce::String& text)
{
    // A new message replaces the one showing and starts its own 3000 ms. The repaint is asked for
    // here, so it does not wait for the next tick.
    message = text;
    messageUntil = juce::Time::getMillisecondCounter() + 3000;
    repaint (textArea());
}

juce::String OledView::currentMessage() const
{
    return juce::Time::getMillisecondCounter() < messageUntil ? message : juce::String();
}

juce::String OledView::lockLine() const
{
    return values.keepsPattern() ? "PATTERN LOCKED" : "";
}

juce::String OledView::standingMessage() const
{
    // A waiting learn goes before a missing audio output. Row 0 is a valid parameter; only a
    // negative row means that nothing is being learned.
    if (values.learningRow() >= 0)
        return "MOVE A CONTROL FOR " + values.learningName().toUpperCase();
    if (values.audioOutputMissing())
        return ui::noAudioDeviceText;
    return {};
}

juce::String OledView::tuningLine() const
{
    // The per-note expression mode shares the corner with the tuning.
    const auto tuning = values.tuningName().toUpperCase();
    const auto mpe = values.mpeStatus();
    // With one of the two empty, joining them gives the other alone; two spaces separate them only
    // when both are there.
    return tuning.isEmpty() || mpe.isEmpty() ? tuning + mpe : tuning + "  " + mpe;
}

juce::Path OledView::scopeTrace (float width) const
{
    // A tolerance of 0 keeps all 160 points.
    return tracePath (width, 0.0f);
}

juce::Path OledView::drawnTrace (float width) const
{
    return tracePath (width, drawnTraceTolerance);
}

juce::Path OledView::tracePath (float width, float tolerance) const
{
    // One read of the write position, so every sample is taken relative to the same place.
    std::array<float, scopePoints> samples{};
    readTrace (samples);
    std::array<juce::Point<float>, scopePoints> points;
    for (int k = 0; k < scopePoints; ++k)
        points[(size_t) k] = {traceX (k, width), scopeZeroY - drawnSample (samples[(size_t) k]) * scopeScale};

    // A point that lies within the tolerance of the line through its neighbours' ends adds nothing that
    // shows: the line runs on to the next point that does. Fewer segments stroke for less.
    const auto withinTolerance = [&points, tolerance] (size_t from, size_t to)
    {
        // Written as a negation so that a NaN tolerance also keeps every point.
        if (!(tolerance > 0.0f))
            return false; // every point
        const auto a = points[from], b = points[to];
        for (auto k = from + 1; k < to; ++k)
        {
            // How far point k lies from a to b, as a fraction of the horizontal distance. The
            // line's height there is compared with the point's own, so the deviation is measured
            // vertically.
            const auto along = (points[k].x - a.x) / (b.x - a.x);
            if (std::abs (a.y + along * (b.y - a.y) - points[k].y) > tolerance)
                return false;
        }
        return true;
    };
    juce::Path trace;
    trace.preallocateSpace (3 * scopePoints + 3);
    trace.startNewSubPath (points[0]);
    // The anchor is the last point kept. The line from it is stretched to k for as long as all
    // points between stay within tolerance; when one does not, k - 1 is kept and becomes the new
    // anchor. Silence leaves a single segment from the first point to the last. At tolerance 0
    // each k keeps k - 1, and the closing lineTo adds point 159.
    size_t anchor = 0;
    for (size_t k = 2; k < points.size(); ++k)
        if (!withinTolerance (anchor, k))
        {
            anchor = k - 1;
            trace.lineTo (points[anchor]);
        }
    trace.lineTo (points.back());
    return trace;
}

// Draws in the font that is already set, so the caller has to choose it first. The program text
// ends at 212 and the arpeggiator text begins at width - 140, so their boxes stay apart from a
// width of 352 up.
void OledView::paintStatusLines (juce::Graphics& g)
{
    const auto program = programLine();
    g.setColour (program.colour);
    g.drawText (program.text, juce::Rectangle<float> (12.0f, 36.0f, 200.0f, 14.0f),
                juce::Justification::centredLeft);
    const auto arp = arpLine();
    g.setColour (arp.colour);
    g.drawText (arp.text,
                juce::Rectangle<float> (static_cast<float> (getWidth() - 140), 36.0f, 128.0f, 14.0f),
                juce::Justification::centredRight);
}

void OledView::paint (juce::Graphics& g)
{
    keepRefreshing();
    const auto w = static_cast<float> (getWidth());

    // Images are drawn with the opacity the graphics context has at that moment, so it is set to
    // full before the picture is copied.
    g.setOpacity (1.0f);
    background.draw (g, getWidth(), getHeight(),
                     [this] (juce::Graphics& picture) { paintBackground (picture); });

    // Each live part is skipped when the clip region misses its area, so a tick that moved only
    // the trace lays out no text.
    if (editedMark && g.clipRegionIntersects (editedMarkArea()))
    {
        g.setFont (displayFont());
        g.setColour (ui::colours::amber);
        g.drawText ("EDITED", editedMarkArea().toFloat(), juce::Justification::centredRight);
    }

    // Program and arpeggiator lines, or a message in their place.
    if (g.clipRegionIntersects (textArea()))
    {
        g.setFont (displayFont());
        // A timed message goes before a standing one, and either replaces both status lines.
        auto shown = currentMessage();
        if (shown.isEmpty())
            shown = standingMessage();
        if (shown.isNotEmpty())
        {
            g.setColour (ui::colours::glow);
            // Squeezes a long text to 85 % of its width at most before cutting it short, and keeps
            // it on one line.
            g.drawFittedText (shown, messageTextArea().toNearestInt(), juce::Justification::centredLeft, 1,
                              0.85f);
        }
        else
            paintStatusLines (g);
    }
    if (const auto lock = lockLine(); lock.isNotEmpty() && g.clipRegionIntersects (lockArea()))
    {
        g.setFont (displayFont());
        g.setColour (ui::colours::glow.withAlpha (static_cast<juce::uint8> (217)));
        g.drawText (lock, lockArea().toFloat(), juce::Justification::centredRight);
    }
    if (const auto tuning = tuningLine(); tuning.isNotEmpty() && g.clipRegionIntersects (tuningArea()))
    {
        g.setFont (displayFont());
        g.setColour (ui::colours::glow.withAlpha (static_cast<juce::uint8> (217)));
        g.drawFittedText (tuning, tuningArea(), juce::Justification::centredLeft, 1, 0.85f);
    }

    // Trace: two soft halos under a bright core.
    if (g.clipRegionIntersects (scopeArea()))
    {
        // Bevelled joints keep every stroke within its half width of the trace, where a tick's repaint
        // reaches; a mitred one would spike past it at a sharp peak.
        const auto trace = drawnTrace (w);
        const auto stroke = [&g, &trace] (float width)
        { g.strokePath (trace, juce::PathStrokeType (width, juce::PathStrokeType::beveled)); };
        // The strokes go from wide to narrow, so the opaque core ends up on top. The widest has to
        // stay traceHaloWidth, from which traceRepaintArea takes its reach; a wider one would
        // leave traces of itself behind.
        g.setColour (juce::Colour (0xffff6b35u).withAlpha (static_cast<juce::uint8> (46)));
        stroke (traceHaloWidth);
        g.setColour (juce::Colour (0xffff6b35u).withAlpha (static_cast<juce::uint8> (76)));
        stroke (3.5f);
        g.setColour (juce::Colour (0xffff9a5au));
        stroke (1.4f);
    }

    // Glass and bezel lie over the trace but never change: copied from a picture of their own.
    g.setOpacity (1.0f);
    glassAndBezel.draw (g, getWidth(), getHeight(),
                        [this] (juce::Graphics& picture) { paintGlass (picture); });
}

// Depends on the size alone, because the result is kept as a picture: anything read from the live
// values here would not follow their changes.
void OledView::paintGlass (juce::Graphics& g) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // Glass reflection.
    juce::Path glass;
    glass.startNewSubPath (2.0f, 2.0f);
    // The slanted edge runs from 62 % of the width at the top to 38 % at the bottom: at a width of
    // 400, from 248 to 152. The white fades to nothing towards the middle of the display.
    glass.lineTo (0.62f * w, 2.0f);
    glass.lineTo (0.38f * w, h - 2.0f);
    glass.lineTo (2.0f, h - 2.0f);
    glass.closeSubPath();
    g.setGradientFill (juce::ColourGradient (
        juce::Colours::white.withAlpha (static_cast<juce::uint8> (18)), 0.0f, 0.0f,
        juce::Colours::white.withAlpha (static_cast<juce::uint8> (0)), w / 2.0f, h / 2.0f, false));
    g.fillPath (glass);

    // Bezel.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (153)));
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), 4.5f, 2.0f);
}

// Cached like the glass, so it too may depend only on the size.
void OledView::paintBackground (juce::Graphics& g) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // Body and rim.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a0c06u), 0.0f, 0.0f,
                                             juce::Colour (0xff150504u), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (ui::colours::red);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 5.0f, 1.4f);

    // Scan lines.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (46)));
    if (h > 2.0f && w - 3.0f > 3.0f)
        for (float y = 2.0f; y < h; y += 3.0f)
            g.fillRect (3.0f, y, w - 6.0f, 1.0f);

    // Scope frame and graticule (the text lines above them are drawn live).
    g.setColour (juce::Colour (0xff3a1209u));
    g.drawRect (juce::Rectangle<float> (12.0f, 54.0f, w - 24.0f, 34.0f), 1.0f);
    g.setColour (juce::Colour (0xff7a2410u).withAlpha (static_cast<juce::uint8> (56)));
    // The vertical lines stand at x 16, 22, 28 and so on, and run from 55 to 87, just inside the
    // frame's 1 unit outline.
    for (float x = 16.0f; x < w - 12.0f; x += 6.0f)
        g.fillRect (x, 55.0f, 1.0f, 32.0f);
    if (w - 24.0f > 0.0f)
        g.fillRect (12.0f, scopeZeroY, w - 24.0f, 1.0f);
}
namespace
{
// Offers assistive technology the mouse's two actions through the same callbacks: press does what
// a click on the program line does, showMenu what a right-click does. It holds the view by
// reference, as does its text value, so neither may outlive the view.
class OledAccessibility : public juce::AccessibilityHandler
{
public:
    explicit OledAccessibility (OledView& view)
        : juce::AccessibilityHandler (view, juce::AccessibilityRole::staticText,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press,
                                                      [&view]
                                                      {
                                                          if (view.onProgramLineClicked)
                                                              view.onProgramLineClicked();
                                                      })
                                          .addAction (juce::AccessibilityActionType::showMenu,
                                                      [&view]
                                                      {
                                                          if (view.onContextMenu)
                                                              view.onContextMenu();
                                                      }),
                                      {std::make_unique<ShownText> (view)})
    {
    }

private:
    class ShownText : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ShownText (OledView& v) : view (v) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            // Asks the view at each call and stores nothing, so the text read out is the current
            // one even between two ticks.
            const auto message = view.currentMessage();
            if (message.isNotEmpty())
                return message;
            return view.programLine().text + (view.hasEditedMark() ? ", edited" : "");
        }
        void setValueAsString (const juce::String&) override {}

    private:
        OledView& view;
    };
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> OledView::createAccessibilityHandler()
{
    return std::make_unique<OledAccessibility> (*this);
}
} // namespace morvel
