/*
 * Decodes the embedded image data through JUCE's cache, so repeated calls can share one image.
 */
#include "StandaloneIcon.h"

#include "MorvelStandaloneIcon.h"

namespace morvel
{
juce::Image standaloneIcon()
{
    return juce::ImageCache::getFromMemory (MorvelStandaloneIcon::morvelone128_png,
                                            MorvelStandaloneIcon::morvelone128_pngSize);
}
} // namespace morvel
