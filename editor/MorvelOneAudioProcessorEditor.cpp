#include "MorvelOneAudioProcessorEditor.h"

#include "../processor/MorvelOneAudioProcessor.h"
#include "ui/FrameRates.h"

namespace morvel
{
MorvelOneAudioProcessorEditor::MorvelOneAudioProcessorEditor (MorvelOneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), resizeCorner (this, &cornerConstrainer), panel (p)
{
    // Before the host gives the editor a window: that window's frame rate is read from its display.
    ui::settleDesktopFrameRates();
    // The margins and the panel cover every pixel: the window behind is never painted under a repaint.
    setOpaque (true);
    addAndMakeVisible (panel);
    for (auto* rules : {static_cast<juce::ComponentBoundsConstrainer*> (&constrainer), &cornerConstrainer})
    {
        rules->setSizeLimits (MorvelPanel::designWidth / 2, MorvelPanel::designHeight / 2,
                              MorvelPanel::designWidth * 2, MorvelPanel::designHeight * 2);
        rules->setFixedAspectRatio ((double) MorvelPanel::designWidth / (double) MorvelPanel::designHeight);
    }
    setConstrainer (&constrainer);
    // The framework's own corner would share the host's rules; this one keeps the ratio while dragged.
    setResizable (true, false);
    resizeCorner.setAlwaysOnTop (true);
    addAndMakeVisible (resizeCorner);
    setSize (MorvelPanel::designWidth, MorvelPanel::designHeight);
}

MorvelOneAudioProcessorEditor::~MorvelOneAudioProcessorEditor()
{
    setConstrainer (nullptr); // the base and the window outlive the member it points to
}

void MorvelOneAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Only the margins around the panel show; its own picture is opaque (a pixel in from its edges,
    // which may fall between pixels).
    g.excludeClipRegion (panel.getBoundsInParent().reduced (1));
    g.fillAll (juce::Colour (0xff121316));
}

void MorvelOneAudioProcessorEditor::resized()
{
    // The panel keeps its design bounds; only its scale and place follow the window.
    panel.setBounds (0, 0, MorvelPanel::designWidth, MorvelPanel::designHeight);
    const auto fit = fitPanel (getWidth(), getHeight(), MorvelPanel::designWidth, MorvelPanel::designHeight);
    panel.setTransform (juce::AffineTransform::scale (fit.scale).translated ((float) fit.x, (float) fit.y));
    constexpr int cornerSize = 18;
    resizeCorner.setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
}
} // namespace morvel
