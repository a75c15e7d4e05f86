#pragma once

#include "MorvelPanel.h"
#include "PanelFit.h"
#include "zoom/EditorZoom.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The plug-in window: one front panel, laid out on its design grid and scaled as a whole to fit inside
    whatever size the window has, at the zoom the user chose or the desktop asks for. */
class MorvelOneAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::ComponentListener
{
public:
    explicit MorvelOneAudioProcessorEditor (MorvelOneAudioProcessor& processor);

    /** Where the manual's "?" lies on the panel, in design units: beside the zoom, in the output box. */
    static inline const juce::Rectangle<int> manualButtonBounds{1010, 108, 18, 16};
    ~MorvelOneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void setScaleFactor (float newScale) override;
    void parentHierarchyChanged() override;

    /** One look at the host's window, as the frame clock makes every quarter second: a window the host
        resized without telling the editor (jalv's Qt window when it opens) is filled, and the size rules
        return to the usual ones once the host's window has taken a zoom. */
    void watchHostWindow (double nowMs);

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void describeWindow();
    void watchTopLevel();

    PanelBoundsConstrainer constrainer;                 ///< sizes a host or a window sets
    juce::ComponentBoundsConstrainer cornerConstrainer; ///< the resize corner: the design ratio
    juce::ResizableCornerComponent resizeCorner;
    MorvelPanel panel;
    EditorZoom zoom;
    juce::TextButton manualButton{"?"}; ///< beside the zoom: the manual in the desktop's browser
    juce::Component::SafePointer<juce::Component> watchedTopLevel;
    juce::VBlankAttachment hostWindowClock;
    double lastHostWindowLookMs = 0.0;
    double zoomAwaitingHostSinceMs = -1.0; ///< when a zoom asked the host for its size; -1: none waits
    const bool inHostWindow;               ///< a plug-in's editor, not the standalone's
    const bool followsHostWindow;          ///< the LV2 UI: its host's window is the editor's area

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvelOneAudioProcessorEditor)
};
} // namespace morvel
