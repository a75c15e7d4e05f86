// The picture behind the controls: textured front, frame, header, sections, status box, keyboard well.
// All of it but the status box's text is drawn once into a cached image; paints copy from there.
#include "MorvelPanel.h"

#include "../processor/MorvelOneAudioProcessor.h"

#include "ui/AssetImage.h"
#include "ui/Colours.h"

namespace morvel
{
namespace
{
using ui::MorvelLookAndFeel;

/** The surface texture, anchored at the panel origin so every tiled fill lines up seamlessly. */
void setPanelTexture (juce::Graphics& g)
{
    // Either branch replaces the context's current fill, so callers must set their own colour
    // again before drawing anything that should not be textured.
    const auto texture = ui::assetImage ("panel_jpg");
    if (texture.isValid())
        g.setTiledImageFill (texture, 0, 0, 1.0f);
    else
        g.setColour (juce::Colour (0xff19191b));
}

juce::Colour black (int alpha)
{
    // Alpha runs from 0 to 255, so black (115) is about 45% opaque. The cast picks the byte
    // overload of withAlpha; a plain int would be ambiguous between that and the float one.
    return juce::Colours::black.withAlpha ((juce::uint8) alpha);
}

// Leaves its colour and font set in the context. The last argument of drawText turns the ellipsis
// off, so a box has to be wide enough for its text.
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Colour colour, float size,
                juce::Rectangle<float> box, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (MorvelLookAndFeel::boldSans (size));
    g.drawText (text, box, justification, false);
}
} // namespace

// Works from its arguments alone; switch parameters count as on above 0.5. For example (1, true,
// 120, 0) gives "SYNC:HOST", "120.0 BPM" and "PTN:OFF", in the order paint draws them from top to
// bottom.
juce::StringArray MorvelPanel::arpStatusLines (float arpSync, bool hostClock, float arpBpm, float arpPattern)
{
    // The switch asks for the host's clock; the clock follows it only where a host supplies one.
    return {arpSync > 0.5f && hostClock ? "SYNC:HOST" : "SYNC:INT", juce::String (arpBpm, 1) + " BPM",
            arpPattern > 0.5f ? "PTN:ACID" : "PTN:OFF"};
}

// Reads the same four values that statusInputs compares on each refresh tick. A further input here
// must be added there too, or its change would not repaint the box.
juce::StringArray MorvelPanel::currentArpStatus() const
{
    return arpStatusLines (processor.rawValueOf (Param::arp_sync), processor.hostSuppliesClock.load(),
                           processor.rawValueOf (Param::arp_bpm), processor.rawValueOf (Param::arp_pattern));
}

void MorvelPanel::paint (juce::Graphics& g)
{
    // The valves and the display cover every pixel of their boxes but the rounded corners, and they
    // repaint the most: the panel need not draw under them.
    for (const auto* cover :
         {static_cast<juce::Component*> (&tubeBay), static_cast<juce::Component*> (&oled)})
    {
        const auto box = cover->getBounds();
        // Two overlapping cuts form a cross. In a 100 by 60 box they remove x 8 to 92 by y 2 to
        // 58, and x 2 to 98 by y 8 to 52, leaving a 2 pixel rim and the corners to be painted.
        g.excludeClipRegion (box.reduced (8, 2));
        g.excludeClipRegion (box.reduced (2, 8));
    }
    g.setOpacity (1.0f);
    // The picture is kept between paints, so whatever follows a parameter has to be drawn after
    // this call, as the status text is.
    backdrop.draw (g, designWidth, designHeight,
                   [this] (juce::Graphics& picture) { paintBackdrop (picture); });

    // Repaints elsewhere on the panel stop here and format no text.
    if (!g.clipRegionIntersects (statusBox))
        return;
    const auto status = currentArpStatus();
    g.setColour (ui::colours::glow);
    g.setFont (MorvelLookAndFeel::boldMono (10.0f));
    // The lines start at y 370, 388 and 406, each 14 high. Only x and width follow statusBox, so
    // moving the box up or down means changing 370 as well.
    for (int line = 0; line < status.size(); ++line)
        g.drawText (status[line],
                    juce::Rectangle<float> ((float) statusBox.getX(), 370.0f + 18.0f * (float) line,
                                            (float) statusBox.getWidth(), 14.0f),
                    juce::Justification::centred, false);
}

// Builds one framed section in layers, each over the last: texture, shading, borders, accent
// dashes, title, screws. The texture keeps the panel's origin, so it runs on unbroken from the
// surface around it.
void MorvelPanel::drawSection (juce::Graphics& g, juce::Rectangle<float> rect, const juce::String& title,
                               juce::Colour accent)
{
    const float x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();

    setPanelTexture (g);
    g.fillRoundedRectangle (rect, 5.0f);
    // Both ends are translucent, from about 5% white at the top to 28% black at the bottom, so the
    // texture stays visible beneath.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 13), x, y,
                                             black (71), x, y + h, false));
    g.fillRoundedRectangle (rect, 5.0f);

    g.setColour (accent.withAlpha ((juce::uint8) 204));
    g.drawRoundedRectangle (rect, 5.0f, 1.2f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
    // Inset by 1.5 on every side: a 470 by 178 section gets a 467 by 175 inner line. The max calls
    // keep a rectangle smaller than 3 from giving a negative size.
    g.drawRoundedRectangle (x + 1.5f, y + 1.5f, std::max (w - 3.0f, 0.0f), std::max (h - 3.0f, 0.0f), 4.0f,
                            0.8f);

    g.setColour (accent);
    g.fillRect (x + 10.0f, y + 8.0f, 10.0f, 1.6f);
    // Starting 20 from the right edge with a width of 10, this dash ends 10 short of it and
    // mirrors the left one.
    g.fillRect (x + w - 20.0f, y + 8.0f, 10.0f, 1.6f);

    drawLabel (g, title, ui::colours::cream, 10.5f, {x, y + 1.0f, w, 17.0f}, juce::Justification::centred);

    g.setColour (juce::Colour (0xff0c0d0f));
    // fillEllipse takes the top left corner, hence the 1.8 radius subtracted from a centre 5 in
    // from the side and 5 above the bottom.
    for (const float screwX : {x + 5.0f, x + w - 5.0f})
        g.fillEllipse (screwX - 1.8f, y + h - 5.0f - 1.8f, 3.6f, 3.6f);
}

// Paints from back to front in fixed design coordinates, so a later fill covers what lies under it
// and the order of the blocks matters.
void MorvelPanel::paintBackdrop (juce::Graphics& g)
{
    using namespace ui::colours;
    const auto centred = juce::Justification::centred;
    const auto left = juce::Justification::centredLeft;

    setPanelTexture (g);
    // Without a colour argument, fillAll uses the current fill, here the texture.
    g.fillAll();

    g.setColour (red.withAlpha ((juce::uint8) 217));
    g.drawRoundedRectangle (5.0f, 5.0f, 1190.0f, 720.0f, 10.0f, 1.8f);
    g.setColour (red);
    // The corner bars end flush with the frame: 1192 + 3 is its right edge, 1195, and 697 + 28 its
    // bottom, 725.
    for (const auto corner : {juce::Point<float> (5, 5), {1192, 5}, {5, 697}, {1192, 697}})
        g.fillRect (corner.x, corner.y, 3.0f, 28.0f);

    // Header bar with the plaque and the output box.
    g.setColour (black (115));
    g.fillRoundedRectangle (12.0f, 12.0f, 1176.0f, 128.0f, 6.0f);
    g.setColour (red.withAlpha ((juce::uint8) 140));
    g.drawRoundedRectangle (12.0f, 12.0f, 1176.0f, 128.0f, 6.0f, 1.0f);

    g.setColour (black (140));
    // This shadow reaches 2.5 further right and 4 further down than the plaque, and only that
    // margin shows past the image's box.
    g.fillRoundedRectangle (28.5f, 26.0f, 270.0f, 109.0f, 8.0f);
    g.setOpacity (1.0f); // images take the context's opacity, which the shadow colour just lowered
    ui::drawStretched (g, ui::assetImage ("plaque_png"), {28.0f, 24.0f, 268.0f, 107.0f});

    setPanelTexture (g);
    g.fillRoundedRectangle (912.0f, 20.0f, 264.0f, 112.0f, 5.0f);
    // A quarter-strength black over the texture darkens the output box without hiding the grain.
    g.setColour (black (64));
    g.fillRoundedRectangle (912.0f, 20.0f, 264.0f, 112.0f, 5.0f);
    g.setColour (red.withAlpha ((juce::uint8) 204));
    g.drawRoundedRectangle (912.5f, 20.5f, 263.0f, 111.0f, 5.0f, 1.2f);
    drawLabel (g, "OUTPUT", grey, 8.5f, {1140.0f, 122.0f, 44.0f, 10.0f}, centred);

    // Second row.
    drawSection (g, {12.0f, 148.0f, 470.0f, 178.0f}, "OSCILLATORS", red);
    // The four headings start 114 apart: 22, 136, 250 and 364. The last is narrower and left
    // aligned.
    drawLabel (g, "OSC 1", amber, 9.5f, {22.0f, 165.0f, 100.0f, 11.0f}, centred);
    drawLabel (g, "OSC 2", amber, 9.5f, {136.0f, 165.0f, 100.0f, 11.0f}, centred);
    drawLabel (g, "OSC 3", amber, 9.5f, {250.0f, 165.0f, 100.0f, 11.0f}, centred);
    drawLabel (g, "SUB / NOISE", amber, 9.5f, {364.0f, 165.0f, 70.0f, 11.0f}, left);

    drawSection (g, {490.0f, 148.0f, 224.0f, 178.0f}, "LADDER FILTER", amber);

    drawSection (g, {722.0f, 148.0f, 212.0f, 178.0f}, "ENVELOPES", red);
    drawLabel (g, "FILTER ENV", amber, 9.5f, {730.0f, 169.0f, 120.0f, 11.0f}, left);
    drawLabel (g, "AMP ENV", amber, 9.5f, {730.0f, 237.0f, 120.0f, 11.0f}, left);

    drawSection (g, {942.0f, 148.0f, 246.0f, 178.0f}, "MODULATION", amber);
    drawLabel (g, "LFO 1", amber, 9.5f, {952.0f, 169.0f, 60.0f, 11.0f}, left);
    drawLabel (g, "LFO 2", amber, 9.5f, {952.0f, 239.0f, 60.0f, 11.0f}, left);

    // Third row.
    drawSection (g, {12.0f, 334.0f, 720.0f, 214.0f}, "80S ACID SEQUENCER / ARPEGGIATOR", red);
    drawLabel (g, "MODE", grey, 8.5f, {22.0f, 358.0f, 60.0f, 11.0f}, left);
    drawLabel (g, "RATE", grey, 8.5f, {22.0f, 394.0f, 60.0f, 11.0f}, left);

    g.setColour (juce::Colour (0xff1c0804));
    // Only the box's ground and outline belong to the cached picture; paint writes the text over
    // them.
    g.fillRoundedRectangle (statusBox.toFloat(), 4.0f);
    g.setColour (amber.withAlpha ((juce::uint8) 178));
    g.drawRoundedRectangle (statusBox.toFloat(), 4.0f, 1.0f);

    drawSection (g, {740.0f, 334.0f, 448.0f, 214.0f}, "EFFECTS RACK", red);
    // The units stand 4 apart, as 748 + 92 = 840 and the next starts at 844; a change of one width
    // shifts those after it.
    for (const auto unit : {juce::Rectangle<float> (748, 358, 92, 184),
                            {844, 358, 92, 184},
                            {940, 358, 140, 184},
                            {1084, 358, 98, 184}})
    {
        g.setColour (black (107));
        g.fillRoundedRectangle (unit, 4.0f);
        g.setColour (amber.withAlpha ((juce::uint8) 140));
        g.drawRoundedRectangle (unit, 4.0f, 1.0f);
    }

    // Keyboard well and wheel captions.
    g.setColour (black (178));
    g.fillRoundedRectangle (12.0f, 556.0f, 1176.0f, 164.0f, 6.0f);
    g.setColour (juce::Colour (0xff2f3238));
    g.drawRoundedRectangle (12.0f, 556.0f, 1176.0f, 164.0f, 6.0f, 1.0f);
    // The captions are centred on x 41 and 79; their boxes overlap by 4 pixels.
    drawLabel (g, "PITCH", grey, 8.0f, {20.0f, 712.0f, 42.0f, 10.0f}, centred);
    drawLabel (g, "MOD", grey, 8.0f, {58.0f, 712.0f, 42.0f, 10.0f}, centred);
}
} // namespace morvel
