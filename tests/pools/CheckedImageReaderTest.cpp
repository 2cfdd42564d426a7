// Images from outside are decoded by libpng and libjpeg with handlers that jump back out of the
// library: good files decode to JUCE's own pixels, damaged and hostile ones are refused with a
// reason and never crash.
#include "pools/CheckedImageReader.h"
#include "tests/support/DamagedFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace CheckedImageReaderTest
{
using namespace ovra;
namespace damaged = ovra::test::damaged;

juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image translucent()
{
    juce::Image image (juce::Image::ARGB, 33, 17, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::green.withAlpha (0.5f));
    g.fillEllipse (0.0f, 0.0f, 33.0f, 17.0f);
    return image;
}

/** The largest difference of a channel between two images of the same size. */
int maxDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(), p.getAlpha() - q.getAlpha() })
                worst = juce::jmax (worst, std::abs (d));
        }
    return worst;
}

TEST (CheckedImageReader, GoodFilesDecodeToWhatJuceReads)
{
    juce::PNGImageFormat png;
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "png, opaque", damaged::validPng() },
        { "png, translucent", encode (png, translucent()) },
        { "jpeg", damaged::validJpeg() },
    };

    for (const auto& [label, bytes] : cases)
    {
        SCOPED_TRACE (label);
        juce::String problem = "stale";
        const auto image = CheckedImageReader::read (bytes.getData(), bytes.getSize(), problem);
        ASSERT_TRUE (image.isValid()) << problem;
        EXPECT_TRUE (problem.isEmpty());

        const auto reference = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        ASSERT_EQ (image.getBounds(), reference.getBounds());
        EXPECT_EQ (image.hasAlphaChannel(), reference.hasAlphaChannel());
        EXPECT_LE (maxDifference (image, reference), 1);
    }
}

/** A PNG whose header claims another size, with its header checksum made right again. */
juce::MemoryBlock withClaimedSize (juce::MemoryBlock b, juce::uint32 w, juce::uint32 h)
{
    auto* d = static_cast<juce::uint8*> (b.getData());
    for (int i = 0; i < 4; ++i)
    {
        d[16 + i] = (juce::uint8) (w >> (24 - 8 * i));
        d[20 + i] = (juce::uint8) (h >> (24 - 8 * i));
    }
    // CRC-32 of the chunk type and data (17 bytes from offset 12).
    juce::uint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i)
    {
        crc ^= d[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i)
        d[29 + i] = (juce::uint8) (crc >> (24 - 8 * i));
    return b;
}

TEST (CheckedImageReader, DamagedAndHostileFilesAreRefusedWithTheirReason)
{
    auto flipped = damaged::validPng();
    flipped[flipped.getSize() / 2] = (char) (flipped[flipped.getSize() / 2] ^ 0xff);

    const std::pair<const char*, std::pair<juce::MemoryBlock, const char*>> cases[] = {
        { "png cut by 40 bytes", { damaged::pngCutBy40(), "the PNG data is damaged" } },
        { "png without its end chunk", { damaged::pngWithoutEnd(), "the PNG data is damaged" } },
        { "png with a flipped byte", { flipped, "the PNG data is damaged" } },
        { "png claiming 8000 x 8000 from 300 bytes", { withClaimedSize (damaged::validPng(), 8000, 8000), "more pixels than its bytes" } },
        { "png claiming 16384 x 16384", { withClaimedSize (damaged::validPng(), 16384, 16384), "more than 64 megapixels" } },
        { "png claiming 2^31 pixels a side", { withClaimedSize (damaged::validPng(), 0x7fffffff, 10), "the PNG data is damaged" } },
        { "png of 0 x 0", { withClaimedSize (damaged::validPng(), 0, 0), "the PNG data is damaged" } },
        { "jpeg cut at 200 bytes", { damaged::jpegCutAt200(), "the JPEG data is damaged" } },
        { "jpeg cut at 3 bytes", { damaged::cut (damaged::validJpeg(), 3), "the JPEG data is damaged" } },
        { "gif header only", { juce::MemoryBlock ("GIF89a\x01\x00", 8), "the GIF data is damaged" } },
        { "text", { juce::MemoryBlock ("not an image", 12), "not a PNG, JPEG or GIF" } },
        { "empty", { juce::MemoryBlock(), "empty" } },
    };

    for (const auto& [label, c] : cases)
    {
        SCOPED_TRACE (label);
        juce::String problem;
        const auto image = CheckedImageReader::read (c.first.getData(), c.first.getSize(), problem);
        EXPECT_FALSE (image.isValid());
        EXPECT_TRUE (problem.contains (c.second)) << problem;
    }
}
} // namespace CheckedImageReaderTest
