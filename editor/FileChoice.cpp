/*
 * Shows a file chooser without blocking and passes the chosen file on later, through a callback.
 */
#include "FileChoice.h"

namespace morvel
{
void chooseFileAsync (std::unique_ptr<juce::FileChooser>& holder, bool forSaving, const juce::String& title,
                      const juce::String& defaultName, const juce::String& patterns,
                      std::function<void (juce::File)> done)
{
    // Replacing the pointer destroys a chooser still held from an earlier call, so two dialogs
    // open at once need a holder each.
    holder = std::make_unique<juce::FileChooser> (
        title, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (defaultName),
        patterns);
    const auto flags =
        (forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                   : juce::FileBrowserComponent::openMode) |
        juce::FileBrowserComponent::canSelectFiles;
    holder->launchAsync (flags,
                         [done = std::move (done)] (const juce::FileChooser& chooser)
                         {
                             // Cancelling gives a null File, which ends here.
                             if (chooser.getResult() != juce::File())
                                 done (chooser.getResult());
                         });
}
} // namespace morvel
