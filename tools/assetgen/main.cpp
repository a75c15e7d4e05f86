// Draws the eleven front-panel images into a folder, and the application icon in the sizes of the
// desktop's icon theme into its icons/ subfolder: morvel-assetgen <output folder>
#include "Artwork.h"

#include <iostream>

namespace morvel
{
namespace
{
bool writeImage (const juce::File& file, const juce::Image& image)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    // The extension alone selects the encoder: .png gives PNG and other names give JPEG. JPEG
    // cannot store transparency, so pictures with an alpha channel need a .png name.
    juce::ImageFileFormat& format =
        file.hasFileExtension ("png") ? static_cast<juce::ImageFileFormat&> (png) : jpeg;

    // FileOutputStream continues at the end of an existing file, so an old picture must be removed
    // first or the new data would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !format.writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}
} // namespace
} // namespace morvel

// Returns 0 when everything was written, 1 when a folder or file failed, and 2 for a wrong
// argument count.
int main (int argc, char** argv)
{
    using namespace morvel;
    if (argc != 2)
    {
        std::cerr << "usage: morvel-assetgen <output folder>\n";
        return 2;
    }
    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const juce::Colour red (0xffe8401c), amber (0xffffb020), offRed (0xff4a1e14);
    // The array is filled before the first write, so the drawing is complete by then.
    const std::pair<const char*, juce::Image> images[] = {
        {"btn_amber.jpg", artwork::stepButton (juce::Colour (0xffe8901c), true)},
        {"btn_off.jpg", artwork::stepButton (juce::Colour (0xff232224), false)},
        {"btn_red.jpg", artwork::stepButton (juce::Colour (0xffc8301a), true)},
        {"knob.png", artwork::bronzeKnob()},
        {"led_amber.png", artwork::led (amber, true)},
        {"led_off.png", artwork::led (offRed, false)},
        {"led_red.png", artwork::led (red, true)},
        {"panel.jpg", artwork::brushedPanel()},
        {"plaque.png", artwork::brassPlaque()},
        {"tubes_cold.jpg", artwork::valves (0.0f)},
        {"tubes_hot.jpg", artwork::valves (1.0f)},
    };

    bool ok = true;
    // writeImage() stands before && ok, so one failure does not stop the remaining files from
    // being written.
    for (const auto& [name, image] : images)
        ok = writeImage (folder.getChildFile (name), image) && ok;

    // Kept out of the folder's top level, whose images are all compiled into the deliverables.
    const auto icons = folder.getChildFile ("icons");
    ok = icons.createDirectory() && ok;
    // Each size is composed afresh: for 48, appIcon() uses the factor 303 / 48 = 6, draws at 288
    // pixels and averages down.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = writeImage (icons.getChildFile ("morvel-one-" + juce::String (size) + ".png"),
                         artwork::appIcon (size)) &&
             ok;
    return ok ? 0 : 1;
}
