// The eleven embedded images decode at their sizes and formats and look like what they stand for.
#include "PanelTestSupport.h"

#include "../../editor/ui/AssetImage.h"

#include "MorvelAssets.h"

#include <cstring>

using namespace morvel;

namespace panel_tests
{
namespace
{
// One row of the table below. hasAlpha also tells the expected encoding: PNG when true, JPEG when
// false.
struct AssetCase
{
    const char* resource;
    int width, height;
    bool hasAlpha;
    juce::uint8 red, green, blue; ///< rough mean colour of the opaque pixels
    int tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AssetCase.
void PrintTo (const AssetCase& c, std::ostream* os)
{
    *os << c.resource;
}

/** Mean colour of the pixels that are at least half opaque. */
juce::Colour meanOpaqueColour (const juce::Image& image)
{
    // Sums are kept in double and each counted pixel weighs the same, whatever its alpha: 127 is
    // skipped, 128 counts in full. Images without alpha read as 255 throughout, so all their
    // pixels count.
    double r = 0, g = 0, b = 0, n = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (c.getAlpha() < 128)
                continue;
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            n += 1;
        }
    // With no opaque pixel there is nothing to divide by, and the result is transparent black.
    // Otherwise fractions are cut off: 133.9 becomes 133.
    return n > 0 ? juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n))
                 : juce::Colour();
}

bool isPng (const char* data)
{
    return std::memcmp (data + 1, "PNG", 3) == 0; // the first byte is 0x89, not text
}
bool isJpeg (const char* data)
{
    // The casts matter where char is signed: 0xff would then read as -1 and never equal 255.
    return (juce::uint8) data[0] == 0xff && (juce::uint8) data[1] == 0xd8;
}
} // namespace

class AssetImages : public ::testing::TestWithParam<AssetCase>
{
};

TEST_P (AssetImages, DecodeAtTheirSizeAndLookTheirPart)
{
    const auto& c = GetParam();
    int size = 0;
    const char* data = MorvelAssets::getNamedResource (c.resource, size);
    // Fatal, because the signature checks below read through the pointer.
    ASSERT_NE (data, nullptr);
    EXPECT_TRUE (c.hasAlpha ? isPng (data) : isJpeg (data));

    const auto image = ui::assetImage (c.resource);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
    EXPECT_EQ (image.hasAlphaChannel(), c.hasAlpha);

    const auto mean = meanOpaqueColour (image);
    // The tolerance applies to each channel alone: for panel_jpg, red 25 with tolerance 6 accepts
    // 19 to 31. A failure prints the measured mean.
    EXPECT_NEAR (mean.getRed(), c.red, c.tolerance) << mean.toDisplayString (false);
    EXPECT_NEAR (mean.getGreen(), c.green, c.tolerance) << mean.toDisplayString (false);
    EXPECT_NEAR (mean.getBlue(), c.blue, c.tolerance) << mean.toDisplayString (false);

    if (c.hasAlpha)
    {
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "corners are transparent";
    }
}

// The lambda names each test after its resource, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Eleven, AssetImages,
                          ::testing::Values (AssetCase{"btn_amber_jpg", 96, 96, false, 150, 100, 40, 60},
                                             AssetCase{"btn_off_jpg", 96, 96, false, 30, 30, 30, 25},
                                             AssetCase{"btn_red_jpg", 96, 96, false, 140, 55, 45, 60},
                                             AssetCase{"knob_png", 256, 256, true, 133, 114, 85, 25},
                                             AssetCase{"led_amber_png", 64, 64, true, 200, 140, 40, 60},
                                             AssetCase{"led_off_png", 64, 64, true, 50, 30, 25, 30},
                                             AssetCase{"led_red_png", 64, 64, true, 190, 60, 35, 60},
                                             AssetCase{"panel_jpg", 512, 512, false, 25, 25, 27, 6},
                                             AssetCase{"plaque_png", 560, 224, true, 177, 148, 90, 25},
                                             AssetCase{"tubes_cold_jpg", 588, 262, false, 40, 30, 22, 20},
                                             AssetCase{"tubes_hot_jpg", 588, 262, false, 65, 42, 25, 25}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.resource); });

// Copies of a juce::Image share their pixels, so equal pointers mean one decoded image. Both
// handles stay alive for the comparison, which rules out a second decode landing at a freed
// address.
TEST (AssetImageCache, DecodesOnceAndHandsOutTheSameImage)
{
    const auto first = ui::assetImage ("knob_png");
    const auto second = ui::assetImage ("knob_png");
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
}

// The table's tolerances overlap for this pair (red up to 60 cold, from 40 hot), so only this
// direct comparison tells them apart. Warmth is red minus blue: the table's nominal values give 40
// - 22 = 18 cold and 65 - 25 = 40 hot.
TEST (AssetImageCache, HotValvesAreWarmerAndBrighterThanCold)
{
    const auto cold = meanOpaqueColour (ui::assetImage ("tubes_cold_jpg"));
    const auto hot = meanOpaqueColour (ui::assetImage ("tubes_hot_jpg"));
    EXPECT_GT (hot.getPerceivedBrightness(), cold.getPerceivedBrightness());
    EXPECT_GT (hot.getRed() - hot.getBlue(), cold.getRed() - cold.getBlue());
}
} // namespace panel_tests
