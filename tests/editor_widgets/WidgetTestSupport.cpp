/*
 * Sets up what the widget tests share: the GUI framework for the run, a processor on a scratch
 * folder, made-up mouse events, a recorder of repaint requests and painting into an image. Events
 * and paints go straight to a component, so no window is needed. Scratch folders are made before
 * their users start and deleted after those are gone.
 */
#include "WidgetTestSupport.h"
#include "../support/UniqueScratchFolder.h"

#include <cstdlib>

using namespace morvel;

namespace widget_tests
{
namespace
{
/** The GUI framework for the whole run, with the per-user folders pointed at a scratch place. */
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        scratchHome = uniqueScratchFolder ("morvel-widgets-home");
        scratchHome.createDirectory();
        // Set before the framework starts, so that settings looked up from then on land in the
        // scratch folder; the 1 replaces a value already set.
        setenv ("XDG_CONFIG_HOME", scratchHome.getFullPathName().toRawUTF8(), 1);
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        // The framework shuts down first, while its folder still exists.
        gui.reset();
        scratchHome.deleteRecursively();
    }

private:
    juce::File scratchHome;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// Registers during static initialisation, before main runs the tests. Googletest owns and deletes
// the object.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
} // namespace

ScratchProcessor::ScratchProcessor() : folder (uniqueScratchFolder ("morvel-widgets-bank"))
{
    folder.createDirectory();
    processor = std::make_unique<MorvelOneAudioProcessor> (folder);
}

ScratchProcessor::~ScratchProcessor()
{
    // The processor was given this folder, so it has to go before the folder does.
    processor.reset();
    folder.deleteRecursively();
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range the host side
// uses. An unknown id fails the test and returns from this helper only.
void ScratchProcessor::setParameter (const char* id, float realValue)
{
    auto* parameter = processor->parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

float ScratchProcessor::parameterValue (const char* id)
{
    return processor->parameters.getRawParameterValue (id)->load();
}

// The press position and time equal the current ones even for a drag, so a widget has to remember
// for itself where the drag began.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys modifiers, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                             &component, now, position, now, clicks, false);
}

// The component takes ownership of the recorder, so the reference is valid only while the
// component keeps it. The component is made visible because JUCE ignores repaint requests of
// hidden ones.
RepaintRecorder& RepaintRecorder::attachTo (juce::Component& component)
{
    component.setVisible (true);
    auto* recorder = new RepaintRecorder (component);
    component.setCachedComponentImage (recorder);
    recorder->clear();
    return *recorder;
}

bool RepaintRecorder::invalidateAll()
{
    recorded.add (owner.getLocalBounds());
    return false; // nothing further up to tell
}

bool RepaintRecorder::invalidate (const juce::Rectangle<int>& area)
{
    recorded.add (area);
    return false;
}

// Calls paint alone, so child components are not drawn. The image starts out transparent, at one
// pixel per unit.
juce::Image paintToImage (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paint (g);
    return image;
}
} // namespace widget_tests
