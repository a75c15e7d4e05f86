// The standalone application: the framework's own standalone window and plug-in holder, with a JACK
// device of ours that also carries a JACK MIDI input (the framework's MIDI inputs on Linux are ALSA's
// only, and its JACK device keeps its client to itself).

#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_core/system/juce_TargetPlatform.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <iostream>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "../../editor/ui/DisplayTexts.h"
#include "../../editor/ui/FrameRates.h"
#include "../../processor/MorvelOneAudioProcessor.h"
#include "AudioOutputWatch.h"
#include "JackAudioDeviceType.h"
#include "StandaloneCommandLine.h"
#include "StandaloneIcon.h"
#include "StandaloneOptionsMenu.h"
#include "StandaloneSettingsGuard.h"

namespace morvel
{
namespace
{
/** The framework's standalone window with the processor's MIDI options in its Options menu, where a
    standalone user looks for them. */
class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

private:
    MorvelOneAudioProcessor* ourProcessor()
    {
        auto* holder = getPluginHolder();
        return holder != nullptr ? dynamic_cast<MorvelOneAudioProcessor*> (holder->processor.get()) : nullptr;
    }

    void buttonClicked (juce::Button*) override
    {
        // The framework's headers here define Component as juce::Component.
        Component::SafePointer<StandaloneWindow> self (this);
        standaloneOptionsMenu (ourProcessor())
            .showMenuAsync (juce::PopupMenu::Options(),
                            [self] (int choice)
                            {
                                if (self == nullptr || choice == 0)
                                    return;
                                if (!applyStandaloneOption (self->ourProcessor(), choice))
                                    self->handleMenuResult (choice);
                            });
    }
};

class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp()
        : information (standaloneInformationFor (getCommandLineParameterArray(), getApplicationName(),
                                                 getApplicationVersion()))
    {
        if (information.isNotEmpty())
            return; // a question on the command line touches no file
        // The framework's standalone keeps its settings in this file; users' device choices stay valid.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        setAsideUnreadableSettings (options.getDefaultFile());
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (information.isNotEmpty())
        {
            std::cout << information << std::flush;
            setApplicationReturnValue (0);
            quit();
            return;
        }
        // The window is made before the editor in it: its frame rate is settled here.
        ui::settleDesktopFrameRates();
        mainWindow = std::make_unique<StandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        if (auto* holder = mainWindow->getPluginHolder())
        {
            installJackDevices (*holder);
            watchOutput (*holder);
        }
        mainWindow->setVisible (true);
        if (auto* peer = mainWindow->getPeer())
            peer->setIcon (standaloneIcon());
    }

    void shutdown() override
    {
        // A JACK device hands MIDI to the player's collector until it closes: it closes first. The
        // settings keep the device chosen.
        outputWatch = nullptr;
        if (mainWindow != nullptr)
            if (auto* holder = mainWindow->getPluginHolder())
                holder->deviceManager.closeAudioDevice();
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    void installJackDevices (juce::StandalonePluginHolder& holder)
    {
        auto jack = std::make_unique<JackAudioDeviceType> (getApplicationName(),
                                                           holder.player.getMidiMessageCollector());
        jack->scanForDevices();
        holder.deviceManager.addAudioDeviceType (std::move (jack));
        // The holder opened its device before our type was there: a saved JACK setup opens now.
        const auto saved = holder.settings != nullptr ? holder.settings->getXmlValue ("audioSetup") : nullptr;
        if (saved != nullptr && saved->getStringAttribute ("deviceType") == "JACK")
            holder.reloadAudioDeviceState (holder.processor->getMainBusNumInputChannels() > 0, {}, nullptr);
        // A first start plays at once: through a running JACK server, else the default the holder opened.
        chooseJackOnFirstStart (holder.deviceManager, saved != nullptr);
    }

    void watchOutput (juce::StandalonePluginHolder& holder)
    {
        auto* synth = dynamic_cast<MorvelOneAudioProcessor*> (holder.processor.get());
        if (synth == nullptr)
            return;
        outputWatch =
            std::make_unique<AudioOutputWatch> (holder.deviceManager, synth->audioOutputMissing,
                                                [] { std::cerr << ui::noAudioDeviceText << std::endl; });
    }

    const juce::String information;
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneWindow> mainWindow;
    std::unique_ptr<AudioOutputWatch> outputWatch;
};
} // namespace
} // namespace morvel

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new morvel::StandaloneApp();
}
