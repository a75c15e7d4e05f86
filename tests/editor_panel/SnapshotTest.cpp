// Renders the editor without a window at full and half size and writes PNGs under the build folder.
#include "PanelTestSupport.h"

#include "../../editor/ui/Colours.h"

namespace panel_tests
{
namespace
{
juce::File snapshotFolder()
{
    return juce::File (MORVEL_SNAPSHOT_DIR);
}

juce::Image renderEditor (MorvelOneAudioProcessorEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}

/** Mean colour of a rectangle of design units, at the snapshot's scale. */
juce::Colour meanColour (const juce::Image& image, juce::Rectangle<float> designArea, float scale)
{
    const auto area = (designArea * scale).toNearestInt();
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            n += 1;
        }
    return juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}
} // namespace

struct SnapshotCase
{
    int width, height;
    const char* fileName;
};

static void PrintTo (const SnapshotCase& c, std::ostream* os)
{
    *os << c.fileName;
}

class EditorSnapshot : public PanelFixture, public ::testing::WithParamInterface<SnapshotCase>
{
};

TEST_P (EditorSnapshot, RendersTheWholePanelAtScale)
{
    const auto& c = GetParam();
    editor().setSize (c.width, c.height);
    const auto image = renderEditor (editor());
    ASSERT_EQ (image.getWidth(), c.width);
    ASSERT_EQ (image.getHeight(), c.height);
    writePng (image, snapshotFolder().getChildFile (c.fileName));

    const float scale = (float) c.width / 1200.0f;
    // Landmarks of the picture, wherever the window is scaled: the brass plaque, the dark textured
    // front, the light keys and the red outer frame.
    const auto plaque = meanColour (image, {80, 116, 160, 4}, scale);
    EXPECT_GT (plaque.getRed(), 110);
    EXPECT_GT (plaque.getRed(), plaque.getBlue() + 40);

    const auto front = meanColour (image, {20, 720, 200, 3}, scale);
    EXPECT_LT (front.getPerceivedBrightness(), 0.2f);

    const auto whiteKeys = meanColour (image, {300, 690, 600, 16}, scale);
    EXPECT_GT (whiteKeys.getPerceivedBrightness(), 0.7f);

    const auto frameCorner = meanColour (image, {5, 8, 3, 24}, scale);
    EXPECT_GT (frameCorner.getRed(), frameCorner.getGreen() + 60) << frameCorner.toDisplayString (false);

    const auto display = meanColour (image, {700, 60, 100, 10}, scale);
    EXPECT_GT (display.getRed(), display.getBlue()) << "the display glows warm";
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorSnapshot,
                          ::testing::Values (SnapshotCase{1200, 730, "editor_1200x730.png"},
                                             SnapshotCase{600, 365, "editor_600x365.png"}),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param.width); });
} // namespace panel_tests
