#include "MorvelOneAudioProcessorEditor.h"

#include "../processor/MorvelOneAudioProcessor.h"
#include "ManualHelp.h"
#include "ui/AssetImage.h"
#include "ui/FrameRates.h"
#include "zoom/HostWindow.h"
#include "zoom/ZoomLevels.h"
#include "zoom/ZoomSetting.h"

namespace morvel
{
namespace
{
constexpr double hostWindowLookIntervalMs = 250.0;
constexpr double zoomWaitMs = 1500.0;
const juce::Rectangle<int> minimumEditorSize (MorvelPanel::designWidth / 2, MorvelPanel::designHeight / 2);

/** None where there is no user bank folder: the zoom is then not remembered. */
juce::File zoomFileBesideTheBank (const juce::File& bankFolder)
{
    return bankFolder == juce::File() ? juce::File() : zoomSettingFile (bankFolder);
}
} // namespace

MorvelOneAudioProcessorEditor::MorvelOneAudioProcessorEditor (MorvelOneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), resizeCorner (this, &cornerConstrainer), panel (p),
      zoom (*this, zoomFileBesideTheBank (p.presetManager.getBankFolder())),
      inHostWindow (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone),
      followsHostWindow (p.wrapperType == juce::AudioProcessor::wrapperType_LV2)
{
    // Before the host gives the editor a window: that window's frame rate is read from its display.
    ui::settleDesktopFrameRates();
    // The margins and the panel cover every pixel: the window behind is never painted under a repaint.
    setOpaque (true);
    addAndMakeVisible (panel);
    zoom.button.setBounds (ZoomButton::panelBounds);
    panel.addOutputControl (zoom.button);
    manualButton.setBounds (manualButtonBounds);
    manualButton.setTooltip ("The manual, in your browser");
    manualButton.setTitle ("Manual (opens in the browser)");
    manualButton.onClick = [this] { manual_help::openManual (this); };
    panel.addOutputControl (manualButton);
    for (auto* rules : {static_cast<juce::ComponentBoundsConstrainer*> (&constrainer), &cornerConstrainer})
    {
        rules->setSizeLimits (minimumEditorSize.getWidth(), minimumEditorSize.getHeight(),
                              MorvelPanel::designWidth * 2, MorvelPanel::designHeight * 2);
        rules->setFixedAspectRatio ((double) MorvelPanel::designWidth / (double) MorvelPanel::designHeight);
    }
    setConstrainer (&constrainer);
    // The framework's own corner would share the host's rules; this one keeps the ratio while dragged.
    setResizable (true, false);
    resizeCorner.setAlwaysOnTop (true);
    addAndMakeVisible (resizeCorner);
    zoom.onZoom = [this] { zoomAwaitingHostSinceMs = juce::Time::getMillisecondCounterHiRes(); };
    const auto start = editorSizeAtZoom (zoom.startLevel());
    setSize (start.getWidth(), start.getHeight());
    hostWindowClock =
        juce::VBlankAttachment (this, [this] { watchHostWindow (juce::Time::getMillisecondCounterHiRes()); });
}

MorvelOneAudioProcessorEditor::~MorvelOneAudioProcessorEditor()
{
    if (watchedTopLevel != nullptr)
        watchedTopLevel->removeComponentListener (this);
    setConstrainer (nullptr); // the base and the window outlive the member it points to
}

void MorvelOneAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Only the margins around the panel show (a window of another shape than the panel's): the panel's
    // front goes on in them, its texture tiled from the same origin, so the window is filled to its edges.
    // The panel's own picture is opaque a pixel in from its edges, which may fall between pixels.
    g.excludeClipRegion (panel.getBoundsInParent().reduced (1));
    g.fillAll (juce::Colour (0xff121316));
    const auto texture = ui::assetImage ("panel_jpg");
    if (texture.isValid())
    {
        g.setFillType (juce::FillType (texture, panel.getTransform()));
        g.fillAll();
    }
}

void MorvelOneAudioProcessorEditor::resized()
{
    // The panel keeps its design bounds; only its scale and place follow the window.
    panel.setBounds (0, 0, MorvelPanel::designWidth, MorvelPanel::designHeight);
    const auto fit = fitPanel (getWidth(), getHeight(), MorvelPanel::designWidth, MorvelPanel::designHeight);
    panel.setTransform (juce::AffineTransform::scale (fit.scale).translated ((float) fit.x, (float) fit.y));
    constexpr int cornerSize = 18;
    resizeCorner.setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
    zoom.button.showScale (fit.scale, zoomLevelForWidth (getWidth()));
    describeWindow();
}

bool MorvelOneAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return zoom.keyPressed (key);
}

void MorvelOneAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    // The wrappers set the editor's bounds again right after this call: the zoom follows afterwards.
    juce::Component::SafePointer<MorvelOneAudioProcessorEditor> self (this);
    juce::MessageManager::callAsync (
        [self, newScale]
        {
            if (self != nullptr)
                self->zoom.hostScaleChanged (newScale);
        });
}

void MorvelOneAudioProcessorEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    watchTopLevel();
}

void MorvelOneAudioProcessorEditor::watchTopLevel()
{
    auto* top = getTopLevelComponent();
    if (top == watchedTopLevel.getComponent())
        return;
    if (watchedTopLevel != nullptr)
        watchedTopLevel->removeComponentListener (this);
    watchedTopLevel = top != this ? top : nullptr;
    if (watchedTopLevel != nullptr)
        watchedTopLevel->addComponentListener (this);
    describeWindow();
}

void MorvelOneAudioProcessorEditor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The wrapper's window was resized, which wrote its size rules anew.
    if (wasResized)
        describeWindow();
}

void MorvelOneAudioProcessorEditor::describeWindow()
{
    // While a zoom waits for the host's window, the smallest size is the zoom's: a toolkit that sizes its
    // window by what it holds (suil's GTK wrapper) grows it then.
    if (!inHostWindow)
        return;
    HostWindow::describeLimits (*this, zoomAwaitingHostSinceMs >= 0.0 ? getLocalBounds() : minimumEditorSize);
}

void MorvelOneAudioProcessorEditor::watchHostWindow (double nowMs)
{
    if (nowMs - lastHostWindowLookMs < hostWindowLookIntervalMs)
        return;
    lastHostWindowLookMs = nowMs;
    if (!inHostWindow)
        return;
    if (zoomAwaitingHostSinceMs >= 0.0)
    {
        const auto hostWindow = HostWindow::hostWindowSizeFor (*this);
        const bool taken =
            hostWindow && hostWindow->getWidth() == getWidth() && hostWindow->getHeight() == getHeight();
        if (taken || nowMs - zoomAwaitingHostSinceMs > zoomWaitMs)
        {
            zoomAwaitingHostSinceMs = -1.0;
            describeWindow();
            // A host that kept its window as it was (jalv's Qt window on a larger zoom, its GTK window on a
            // smaller one): the editor fills the window it has.
            if (followsHostWindow && !taken && hostWindow && !hostWindow->isEmpty())
                setSize (hostWindow->getWidth(), hostWindow->getHeight());
        }
        return;
    }
    const auto hostArea = HostWindow::hostAreaFor (*this);
    if (followsHostWindow && hostArea && !hostArea->isEmpty() &&
        (std::abs (hostArea->getWidth() - getWidth()) > 1 ||
         std::abs (hostArea->getHeight() - getHeight()) > 1))
        setSize (hostArea->getWidth(), hostArea->getHeight());
}
} // namespace morvel
