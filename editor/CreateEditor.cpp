/*
 * Builds the editor on the heap; the caller takes over the pointer.
 */
#include "CreateEditor.h"

#include "MorvelOneAudioProcessorEditor.h"

namespace morvel
{
juce::AudioProcessorEditor* createMorvelOneEditor (MorvelOneAudioProcessor& processor)
{
    return new MorvelOneAudioProcessorEditor (processor);
}
} // namespace morvel
