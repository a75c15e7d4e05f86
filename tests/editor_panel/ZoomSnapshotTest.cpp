// The editor drawn at each zoom and in the shapes jalv's windows give it: the panel fills the window,
// scales with it, and its text, knobs and display are drawn at the window's scale, not enlarged.
// The PNGs go to the snapshot folder's "zoom" folder (scripts/make-zoom-pictures.sh puts them in docs/).
#include "PanelTestSupport.h"

#include "../../editor/PanelFit.h"

using namespace morvel;

namespace panel_tests
{
namespace
{
juce::File zoomFolder()
{
    if (const auto* folder = std::getenv ("MORVEL_SNAPSHOT_FOLDER"); folder != nullptr && *folder != 0)
        return juce::File (folder).getChildFile ("zoom");
    return juce::File (MORVEL_SNAPSHOT_DIR).getChildFile ("zoom");
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** Brightness of a pixel, 0 to 255. */
double level (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
}

/** Edge energy of an area: the sum of squared differences of neighbouring pixels. A sharp edge puts its
    whole step between two pixels; the same edge enlarged from a smaller picture spreads it over several,
    which halves this sum or more for each doubling. */
double edgeEnergy (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom() - 1; ++y)
        for (int x = area.getX(); x < area.getRight() - 1; ++x)
        {
            const double here = level (image, x, y);
            sum +=
                juce::square (level (image, x + 1, y) - here) + juce::square (level (image, x, y + 1) - here);
        }
    return sum;
}

juce::Image render (MorvelOneAudioProcessorEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** Mean brightness and spread of a column or row of pixels. */
std::pair<double, double> lineStatistics (const juce::Image& image, juce::Rectangle<int> line)
{
    double sum = 0.0, squares = 0.0, n = 0.0;
    for (int y = line.getY(); y < line.getBottom(); ++y)
        for (int x = line.getX(); x < line.getRight(); ++x)
        {
            const double v = level (image, x, y);
            sum += v;
            squares += v * v;
            n += 1.0;
        }
    const double mean = sum / n;
    return {mean, std::sqrt (juce::jmax (0.0, squares / n - mean * mean))};
}
} // namespace

struct ZoomShape
{
    int width, height;
    const char* name;
};

static void PrintTo (const ZoomShape& s, std::ostream* os)
{
    *os << s.name;
}

class ZoomSnapshot : public PanelFixture, public ::testing::WithParamInterface<ZoomShape>
{
};

TEST_P (ZoomSnapshot, ThePanelFillsTheWindowAndScalesWithIt)
{
    const auto& shape = GetParam();
    editor().setSize (shape.width, shape.height);
    const auto image = render (editor());
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (shape.width, shape.height));
    writePng (image, zoomFolder().getChildFile (juce::String (shape.name) + ".png"));

    // The panel's design bounds through its transform: as large as the window allows, centred.
    const auto drawn = panel().getBoundsInParent();
    const auto fit = fitPanel (shape.width, shape.height, 1200, 730);
    EXPECT_NEAR (drawn.getWidth(), 1200.0 * fit.scale, 1.0);
    EXPECT_TRUE (drawn.getWidth() >= shape.width - 1 || drawn.getHeight() >= shape.height - 1)
        << "touches two opposite sides: " << drawn.toString();

    // The picture reaches the window's four edges: each edge line is the panel's textured front (dark,
    // varied), never the flat background of an empty margin.
    const juce::Colour flatBackground (0xff121316);
    const juce::Rectangle<int> edges[] = {{0, 0, shape.width, 1},
                                          {0, shape.height - 1, shape.width, 1},
                                          {0, 0, 1, shape.height},
                                          {shape.width - 1, 0, 1, shape.height}};
    for (const auto& edge : edges)
    {
        const auto [mean, spread] = lineStatistics (image, edge);
        EXPECT_GT (spread, 0.5) << "a flat margin at " << edge.toString();
        EXPECT_LT (mean, 120.0) << edge.toString();
        int flat = 0;
        for (int y = edge.getY(); y < edge.getBottom(); ++y)
            for (int x = edge.getX(); x < edge.getRight(); ++x)
                flat += image.getPixelAt (x, y) == flatBackground ? 1 : 0;
        EXPECT_LT (flat, (edge.getWidth() * edge.getHeight()) / 10) << edge.toString();
    }

    // Landmarks where the scale puts them: the red frame's top left corner mark and the brass plaque.
    const auto at = [&] (float x, float y)
    {
        return image.getPixelAt (juce::roundToInt ((float) fit.x + x * fit.scale),
                                 juce::roundToInt ((float) fit.y + y * fit.scale));
    };
    const auto mark = at (6.5f, 20.0f);
    EXPECT_GT (mark.getRed(), mark.getGreen() + 60) << mark.toDisplayString (false);
    const auto plaque = at (100.0f, 118.0f);
    EXPECT_GT (plaque.getRed(), plaque.getBlue() + 40) << plaque.toDisplayString (false);
}

INSTANTIATE_TEST_SUITE_P (
    Shapes, ZoomSnapshot,
    ::testing::Values (ZoomShape{900, 548, "zoom-075"}, ZoomShape{1200, 730, "zoom-100"},
                       ZoomShape{1500, 912, "zoom-125"}, ZoomShape{1800, 1095, "zoom-150"},
                       ZoomShape{2400, 1460, "zoom-200"}, ZoomShape{600, 365, "jalv-gtk3-600x365"},
                       ZoomShape{910, 490, "jalv-qt5-910x512"}, ZoomShape{910, 512, "window-910x512"}),
    [] (const auto& testInfo)
    { return juce::String (testInfo.param.name).replaceCharacter ('-', '_').toStdString(); });

using ZoomSharpness = PanelFixture;

// Text, knobs and the display at 200 % have the edges of a picture drawn at 200 %: enlarging the 100 %
// picture to the same size (what a cached picture of the wrong scale would show) leaves them markedly
// softer.
TEST_F (ZoomSharpness, TextKnobsAndTheDisplayAreDrawnAtTheScaleNotEnlarged)
{
    editor().setSize (1200, 730);
    const auto small = render (editor());
    editor().setSize (2400, 1460);
    const auto large = render (editor());
    const auto enlarged = small.rescaled (2400, 1460, juce::Graphics::highResamplingQuality);

    struct Area
    {
        const char* what;
        juce::Rectangle<int> design;
    };
    const Area areas[] = {
        {"the oscillators' title", {190, 150, 110, 15}}, {"knob captions", {20, 240, 110, 12}},
        {"the cutoff knob", {556, 176, 58, 58}},         {"the display's program name", {580, 26, 200, 22}},
        {"the step grid's numbers", {60, 460, 200, 16}},
    };
    for (const auto& area : areas)
    {
        const auto pixels = area.design * 2;
        const double drawn = edgeEnergy (large, pixels);
        const double blown = edgeEnergy (enlarged, pixels);
        EXPECT_GT (drawn, 1.4 * blown) << area.what << ": " << drawn << " against " << blown;
    }
}
} // namespace panel_tests
