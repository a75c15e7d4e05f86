/*
 * Gives each panel test its own processor and editor over a scratch bank folder, and removes all
 * three afterwards. Tests speak in real parameter values, which are converted to the normalised
 * range on the way in, and they send input by calling component handlers with events built here.
 */
#include "PanelTestSupport.h"
#include "../support/UniqueScratchFolder.h"

#include <cstdlib>

using namespace morvel;

namespace panel_tests
{
PanelFixture::PanelFixture() : bankFolder (uniqueScratchFolder ("morvel-panel-test"))
{
    bankFolder.createDirectory();
    processorInstance = std::make_unique<MorvelOneAudioProcessor> (bankFolder);
    reopenEditor();
}

void PanelFixture::reopenEditor()
{
    // Destroys the old editor first; assignment alone would build the new one while the old still
    // existed.
    editorInstance.reset();
    editorInstance = std::make_unique<MorvelOneAudioProcessorEditor> (*processorInstance);
    // The editor opens at the desktop's zoom, which a test's virtual screen makes small: the panel's tests
    // look at it at its design size.
    editorInstance->setSize (MorvelPanel::designWidth, MorvelPanel::designHeight);
}

PanelFixture::~PanelFixture()
{
    // The editor was built on a reference to the processor, so it goes first, and the folder goes
    // once neither remains.
    editorInstance.reset();
    processorInstance.reset();
    bankFolder.deleteRecursively();
}

juce::RangedAudioParameter& PanelFixture::parameter (const char* id)
{
    auto* found = processor().parameters.getParameter (id);
    if (found == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *found;
}

void PanelFixture::setParameter (const char* id, float realValue)
{
    auto& p = parameter (id);
    p.setValueNotifyingHost (p.convertTo0to1 (realValue));
}

juce::File snapshotFolder()
{
    // A variable that is set but empty counts as unset.
    if (const auto* folder = std::getenv ("MORVEL_SNAPSHOT_FOLDER"); folder != nullptr && *folder != 0)
        return juce::File (folder);
    return juce::File (MORVEL_SNAPSHOT_DIR);
}

float PanelFixture::parameterValue (const char* id)
{
    return processor().parameters.getRawParameterValue (id)->load();
}

void PanelFixture::tickDisplay()
{
    // Calls the timer's callback directly, so no message loop or waiting is needed.
    static_cast<juce::Timer&> (panelPart<OledView> (panel())).timerCallback();
}

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys modifiers, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks, false);
}
} // namespace panel_tests
