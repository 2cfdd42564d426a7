// Images from outside are decoded by libpng and libjpeg with handlers that jump back out of the
// library: good files decode to the pixels they hold, damaged and hostile ones are refused with a
// reason and never crash.
#include "pools/CheckedImageReader.h"
#include "tests/support/DamagedFixtures.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>

namespace CheckedImageReaderTest
{
using namespace ovra;
namespace damaged = ovra::test::damaged;

/** A file of the image fuzz corpus (tests/fuzz/corpus/Image, written by tests/fuzz/make-image-corpus). */
juce::MemoryBlock corpusFile (const char* name)
{
    juce::MemoryBlock b;
    ovra::test::sourceDir().getChildFile ("tests/fuzz/corpus/Image").getChildFile (name).loadFileAsData (b);
    return b;
}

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

/** The pixels tests/fuzz/make-image-corpus encodes into valid.gif and
    valid-interlaced-transparent.gif, from the same formulas: an independent reference, where
    JUCE's GIF decoder reads before its code buffer (an error under the address sanitizer). */
juce::Image gifModel (bool interlacedFile)
{
    const int w = interlacedFile ? 70 : 37, h = interlacedFile ? 45 : 23;
    juce::Image image (juce::Image::ARGB, w, h, true);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (! interlacedFile)
            {
                static const juce::uint32 palette[] = { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff };
                image.setPixelAt (x, y, juce::Colour (palette[((x * 3 + y * 5) / 4 + (x * y) % 3) % 4]));
                continue;
            }

            const int i = (x * x + 7 * y + (x ^ y)) % 256;

            if (i == 5) // the transparent index
                image.setPixelAt (x, y, juce::Colour (0x00000000));
            else
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((i * 37) % 256), (juce::uint8) ((i * 91) % 256), (juce::uint8) (255 - i)));
        }

    return image;
}

TEST (CheckedImageReader, GoodFilesDecodeToTheirPixels)
{
    // PNG and JPEG against JUCE's own readers (libpng and libjpeg behind them), GIFs against the
    // pixels their encoder was given.
    juce::PNGImageFormat png;
    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        juce::Image model; // invalid: JUCE's reader is the reference
    };
    const Case cases[] = {
        { "png, opaque", damaged::validPng(), {} },
        { "png, translucent", encode (png, translucent()), {} },
        { "jpeg", damaged::validJpeg(), {} },
        { "gif, global palette", corpusFile ("valid.gif"), gifModel (false) },
        { "gif, interlaced, local palette, transparent index", corpusFile ("valid-interlaced-transparent.gif"), gifModel (true) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::String problem = "stale";
        const auto image = CheckedImageReader::read (c.bytes.getData(), c.bytes.getSize(), problem);
        ASSERT_TRUE (image.isValid()) << problem;
        EXPECT_TRUE (problem.isEmpty());

        const auto reference = c.model.isValid() ? c.model : juce::ImageFileFormat::loadFrom (c.bytes.getData(), c.bytes.getSize());
        ASSERT_EQ (image.getBounds(), reference.getBounds());

        if (! c.model.isValid())
        {
            EXPECT_EQ (image.hasAlphaChannel(), reference.hasAlphaChannel());
        }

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

/** valid.gif with its image descriptor claiming another size. */
juce::MemoryBlock gifClaiming (int w, int h)
{
    auto b = corpusFile ("valid.gif");
    auto* d = static_cast<juce::uint8*> (b.getData());
    const int at = 13 + 3 * 4 + 1 + 4; // header, screen, 4-colour palette, ',', left and top
    d[at] = (juce::uint8) w;
    d[at + 1] = (juce::uint8) (w >> 8);
    d[at + 2] = (juce::uint8) h;
    d[at + 3] = (juce::uint8) (h >> 8);
    return b;
}

/** valid.gif with its first block of codes shortened to 10 bytes (the blocks still end right). */
juce::MemoryBlock cutGifCodes()
{
    auto b = corpusFile ("valid.gif");
    const auto* d = static_cast<const juce::uint8*> (b.getData());
    const size_t firstBlock = 13 + 3 * 4 + 10 + 1; // the size byte after the minimum code size
    juce::MemoryOutputStream out;
    out.write (d, firstBlock);
    out.writeByte (10);
    out.write (d + firstBlock + 1, 10);
    out.writeByte (0);
    out.writeByte (';');
    return out.getMemoryBlock();
}

/** valid.png with copies of one zTXt chunk after its header, each inflating to inflatedBytes. */
juce::MemoryBlock pngWithTexts (int copies, size_t inflatedBytes)
{
    juce::MemoryOutputStream body;
    body.write ("Comment\0\0", 9); // keyword, its end, compression method 0
    {
        juce::GZIPCompressorOutputStream zip (body, 9);
        const juce::HeapBlock<char> zeros (inflatedBytes, true);
        zip.write (zeros.get(), inflatedBytes);
    }

    juce::MemoryOutputStream chunk;
    chunk.writeIntBigEndian ((int) body.getDataSize());
    chunk.write ("zTXt", 4);
    chunk.write (body.getData(), body.getDataSize());
    const auto* typed = static_cast<const juce::uint8*> (chunk.getData()) + 4;
    juce::uint32 crc = 0xffffffffu;

    for (size_t i = 0; i < body.getDataSize() + 4; ++i)
    {
        crc ^= typed[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    chunk.writeIntBigEndian ((int) (crc ^ 0xffffffffu));

    const auto png = damaged::validPng();
    juce::MemoryOutputStream out;
    out.write (png.getData(), 33); // signature and header chunk
    for (int i = 0; i < copies; ++i)
        out.write (chunk.getData(), chunk.getDataSize());
    out.write (static_cast<const char*> (png.getData()) + 33, png.getSize() - 33);
    return out.getMemoryBlock();
}

TEST (CheckedImageReader, CompressedTextsAreBoundedInSumNotOnlyEach)
{
    // A text of 1 MB is a picture like any other; 400 of 8 MB each (3.2 GB for libpng to hold)
    // are refused before libpng sees them.
    juce::String problem;
    const auto withText = pngWithTexts (1, 1 << 20);
    EXPECT_TRUE (CheckedImageReader::read (withText.getData(), withText.getSize(), problem).isValid()) << problem;

    const auto hostile = pngWithTexts (400, 8 << 20);
    ASSERT_LT (hostile.getSize(), 8u << 20) << "the fixture is small";
    EXPECT_FALSE (CheckedImageReader::read (hostile.getData(), hostile.getSize(), problem).isValid());
    EXPECT_TRUE (problem.contains ("inflate to more than 16 MB")) << problem;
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
        { "gif cut in its pixels", { corpusFile ("gif-cut-in-pixels.gif"), "the GIF data is damaged: the data ends early" } },
        { "gif whose codes end early", { cutGifCodes(), "the GIF data is damaged: its pixels end early" } },
        { "gif claiming 16384 x 16384", { gifClaiming (16384, 16384), "the GIF data is damaged: it has more than 64 megapixels" } },
        { "gif claiming 0 x 5", { gifClaiming (0, 5), "the GIF data is damaged: it has no pixels" } },
        // libpng would allocate the 2 GB before finding the bytes missing.
        { "png with a chunk claiming 2 GB", { corpusFile ("png-chunk-claims-2GB.png"), "a chunk claims more bytes than the file holds" } },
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
