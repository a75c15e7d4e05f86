#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
/** The framework's reader loads the settings file as soon as the application asks for it, and a damaged
    file that the reader cannot finish would freeze the application at every start. Such a file is moved
    aside unchanged (to "<name>.unreadable"), so the application starts with default settings and the
    user's file is kept. Returns whether it was moved. */
bool setAsideUnreadableSettings (const juce::File& settings);
} // namespace morvel
