// Renders the editor without a window at full and half size and writes PNGs under the build folder.
#include "PanelTestSupport.h"

#include "../../editor/ui/Colours.h"

using namespace morvel;

namespace panel_tests
{
namespace
{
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

using EditorPicture = PanelFixture;

// A window of another shape: the whole panel is drawn inside it, centred, and the sides go on with the
// panel's textured front (its texture tiled from the panel's origin), so the window is filled.
TEST_F (EditorPicture, AWiderWindowShowsTheWholePanelBetweenMarginsOfItsFront)
{
    editor().setBoundsConstrained ({0, 0, 1500, 730});
    const auto image = renderEditor (editor());
    ASSERT_EQ (image.getWidth(), 1500);
    writePng (image, snapshotFolder().getChildFile ("editor_1500x730.png"));

    const juce::Colour flatBackground (0xff121316);
    int flat = 0, columns = 0;
    for (const auto x : {0, 1, 50, 100, 148, 1352, 1400, 1450, 1498, 1499})
        for (int y = 0; y < 700; y += 7, ++columns) // above the resize corner
        {
            const auto pixel = image.getPixelAt (x, y);
            EXPECT_LT (pixel.getPerceivedBrightness(), 0.3f) << x << ", " << y;
            flat += pixel == flatBackground ? 1 : 0;
        }
    EXPECT_LT (flat, columns / 10) << "the margins are the panel's texture, not a flat fill";
    // The red corner marks of the frame, left and right, at the panel's own scale.
    for (const auto markX : {150 + 6, 150 + 1193})
    {
        const auto mark = image.getPixelAt (markX, 20);
        EXPECT_GT (mark.getRed(), mark.getGreen() + 60) << markX;
    }
}

// The picture behind the controls is kept between paints: after a change of scale it must be the
// picture of the new scale, not the old one stretched or cut.
TEST_F (EditorPicture, APictureAfterAResizeIsTheFreshPictureOfTheNewSize)
{
    editor().setSize (1200, 730);
    renderEditor (editor());
    editor().setSize (600, 365);
    const auto resized = renderEditor (editor());

    const auto secondBank = bankFolder.getChildFile ("second");
    secondBank.createDirectory();
    MorvelOneAudioProcessor freshProcessor (secondBank);
    juce::Image direct;
    {
        MorvelOneAudioProcessorEditor freshEditor (freshProcessor);
        freshEditor.setSize (600, 365);
        direct = renderEditor (freshEditor);
        freshProcessor.editorBeingDeleted (&freshEditor);
    }

    ASSERT_EQ (resized.getBounds(), direct.getBounds());
    // The valves warm with the time since each editor opened; everything else must match exactly.
    const auto valves = juce::Rectangle<int> (310, 20, 252, 112) / 2;
    int differing = 0;
    for (int y = 0; y < direct.getHeight(); ++y)
        for (int x = 0; x < direct.getWidth(); ++x)
            if (!valves.contains (x, y) && resized.getPixelAt (x, y) != direct.getPixelAt (x, y))
                ++differing;
    EXPECT_EQ (differing, 0);
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorSnapshot,
                          ::testing::Values (SnapshotCase{1200, 730, "editor_1200x730.png"},
                                             SnapshotCase{600, 365, "editor_600x365.png"}),
                          [] (const auto& testInfo) { return std::to_string (testInfo.param.width); });
} // namespace panel_tests
