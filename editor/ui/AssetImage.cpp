#include "AssetImage.h"

#include "MorvelAssets.h"

#include <map>
#include <string>

namespace morvel
{
namespace ui
{
namespace
{
// Kept here rather than only in the image cache, which drops unused images after a few seconds. Freed
// with the framework at shutdown: a plain static would hold images past the framework's own lifetime.
struct DecodedAssets : juce::DeletedAtShutdown
{
    ~DecodedAssets() override { clearSingletonInstance(); }

    std::map<std::string, juce::Image> images;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DecodedAssets)
};
} // namespace

JUCE_IMPLEMENT_SINGLETON (DecodedAssets)

juce::Image assetImage (const char* resourceName)
{
    auto& decoded = DecodedAssets::getInstance()->images;

    const auto found = decoded.find (resourceName);
    if (found != decoded.end())
        return found->second;

    juce::Image image;
    int size = 0;
    if (const auto* data = MorvelAssets::getNamedResource (resourceName, size); data != nullptr && size > 0)
        image = juce::ImageCache::getFromMemory (data, size);

    decoded.emplace (resourceName, image);
    return image;
}

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (!image.isValid() || area.isEmpty())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace ui
} // namespace morvel
