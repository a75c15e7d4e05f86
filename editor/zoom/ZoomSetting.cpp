/*
 * Keeps the zoom level as one attribute of a small XML file; reading and writing both ask
 * isZoomLevel, so a percentage outside the levels is neither stored nor returned.
 */
#include "ZoomSetting.h"

#include "../../presets/ReplaceFileSafely.h"
#include "../../presets/UntrustedXml.h"
#include "ZoomLevels.h"

namespace morvel
{
namespace
{
constexpr const char* rootTag = "MorvelOneZoom";
}

juce::File zoomSettingFile (const juce::File& bankFolder)
{
    return bankFolder.getChildFile ("zoom.xml");
}

std::optional<int> readZoomSetting (const juce::File& file)
{
    if (!file.existsAsFile())
        return std::nullopt;
    const auto root = parseUntrustedXmlFile (file);
    if (root == nullptr || !root->hasTagName (rootTag))
        return std::nullopt;
    const auto text = root->getStringAttribute ("percent").trim();
    // Digits alone, three at most, leave no sign, point or overflow for getIntValue: "125" passes
    // on to the level check, "1250" and "-50" do not.
    if (text.isEmpty() || text.length() > 3 || !text.containsOnly ("0123456789"))
        return std::nullopt;
    const int percent = text.getIntValue();
    if (!isZoomLevel (percent))
        return std::nullopt;
    return percent;
}

bool writeZoomSetting (const juce::File& file, int percent)
{
    if (!isZoomLevel (percent) || file == juce::File())
        return false;
    juce::XmlElement root (rootTag);
    root.setAttribute ("percent", percent);
    file.getParentDirectory().createDirectory();
    return replaceFileWithXml (file, root);
}
} // namespace morvel
