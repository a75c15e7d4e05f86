#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace morvel
{
/** Opens the desktop's file chooser at defaultName in the user's home folder (asking before an
    overwrite when saving); holder keeps it alive until it closes. done gets the chosen file and is not
    called when the user cancels. */
void chooseFileAsync (std::unique_ptr<juce::FileChooser>& holder, bool forSaving, const juce::String& title,
                      const juce::String& defaultName, const juce::String& patterns,
                      std::function<void (juce::File)> done);
} // namespace morvel
