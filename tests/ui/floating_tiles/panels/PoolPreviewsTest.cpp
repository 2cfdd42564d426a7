// The pool tables' preview pictures by their pixels: the sample map's key and velocity rectangles
// (overlaps brighter, truncated sizes, ranges outside MIDI), the image's scaled copy or film-strip
// top (never sharing the pool's pixels), the MIDI notes as white rectangles, the audio thumbnail,
// the "Missing" placeholder for empty entries and widths no layout should send; and the icon
// factory's ids.

#include "pools/MissingImage.h"
#include "ui/floating_tiles/panels/PoolPreviews.h"
#include "ui/widgets/OvraAudioThumbnail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace PoolPreviewsTest
{
using namespace ovra;

template <class T>
PoolItemHandle<T> entryWith (T data)
{
    auto* e = new PoolEntry<T> (PoolReference());
    e->data = std::move (data);
    return PoolItemHandle<T> (nullptr, e, true);
}

juce::ValueTree sample (int loKey, int hiKey, int loVel, int hiVel)
{
    juce::ValueTree s ("sample");
    s.setProperty ("LoKey", loKey, nullptr);
    s.setProperty ("HiKey", hiKey, nullptr);
    s.setProperty ("LoVel", loVel, nullptr);
    s.setProperty ("HiVel", hiVel, nullptr);
    return s;
}

SampleMapPool::Handle mapOf (std::initializer_list<juce::ValueTree> samples)
{
    juce::ValueTree map ("samplemap");

    for (auto s : samples)
        map.appendChild (s, nullptr);

    return entryWith (map);
}

/** The alpha that n layers of white at alpha 0x33 give on a transparent pixel. */
int layeredAlpha (int n)
{
    return juce::roundToInt (255.0 * (1.0 - std::pow (1.0 - 0x33 / 255.0, n)));
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** The bounds of the pixels with any alpha inside the image's 1-pixel border. */
juce::Rectangle<int> litInsideBorder (const juce::Image& image)
{
    juce::Rectangle<int> r;

    for (int y = 1; y < image.getHeight() - 1; ++y)
        for (int x = 1; x < image.getWidth() - 1; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                r = r.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : r.getUnion ({ x, y, 1, 1 });

    return r;
}

// ---------------------------------------------------------------------------------- sample maps

TEST (PoolPreviews, ASampleCoveringEveryKeyAndVelocityFillsTheRectangleZeroOne256By127)
{
    const auto image = createSampleMapPreviewImage (mapOf ({ sample (0, 127, 0, 127) }), 256.0f);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 256, 128));

    // Layers of white: the image outline, the rectangle's fill and the rectangle's outline.
    struct Case { int x, y, layers; const char* what; };
    const Case cases[] = {
        { 128, 0, 1, "the image outline above the rectangle" },
        { 0, 0, 1, "the image outline's corner" },
        { 128, 1, 2, "the rectangle's top edge over its fill" },
        { 128, 64, 1, "the fill alone" },
        { 0, 64, 3, "the left edges of image and rectangle" },
        { 255, 64, 3, "the right edges" },
        { 128, 127, 3, "the bottom edges (y 1 + 127 - 1)" },
    };

    for (const auto& c : cases)
    {
        const auto pixel = image.getPixelAt (c.x, c.y);
        EXPECT_NEAR (pixel.getAlpha(), layeredAlpha (c.layers), 3) << c.what;
        EXPECT_EQ (pixel.getRed(), 255) << c.what;
    }
}

TEST (PoolPreviews, OverlappingSamplesComeOutBrighterAndSizesAreTruncated)
{
    // Keys 0-63 and 32-95 over all velocities: x 0 and 64, each 128 wide at width 256.
    const auto image = createSampleMapPreviewImage (mapOf ({ sample (0, 63, 0, 127), sample (32, 95, 0, 127) }), 256.0f);

    EXPECT_NEAR (image.getPixelAt (30, 64).getAlpha(), layeredAlpha (1), 3);
    EXPECT_NEAR (image.getPixelAt (96, 64).getAlpha(), layeredAlpha (2), 3) << "both samples";
    EXPECT_NEAR (image.getPixelAt (150, 64).getAlpha(), layeredAlpha (1), 3);
    EXPECT_EQ (image.getPixelAt (220, 64).getAlpha(), 0) << "no sample there";

    // At width 300: keys 10-20 give x 2343/100 -> 23 and w 3300/128 -> 25; velocities 64-100
    // give y 28 and h 37 x 127 / 128 -> 36.
    const auto narrow = createSampleMapPreviewImage (mapOf ({ sample (10, 20, 64, 100) }), 300.9f);
    EXPECT_EQ (narrow.getWidth(), 300) << "the width is truncated";
    EXPECT_EQ (litInsideBorder (narrow), juce::Rectangle<int> (23, 28, 25, 36));
}

TEST (PoolPreviews, RangesOutsideMidiStayInsideThePictureAndOtherChildrenAreSkipped)
{
    juce::ValueTree odd ("sample");
    odd.setProperty ("LoKey", -40, nullptr);
    odd.setProperty ("HiKey", 1e30, nullptr);
    odd.setProperty ("LoVel", "text", nullptr);
    odd.setProperty ("HiVel", std::numeric_limits<double>::quiet_NaN(), nullptr);

    juce::ValueTree other ("property");
    other.setProperty ("LoKey", 0, nullptr);
    other.setProperty ("HiKey", 127, nullptr);
    other.setProperty ("HiVel", 127, nullptr);

    const auto image = createSampleMapPreviewImage (mapOf ({ odd, other, sample (100, 20, 0, 127) }), 128.0f);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 128, 128));

    // The odd sample reads as keys 0-127 over velocities 0-0, which is 127 / 128 of a row below
    // the picture: nothing. The upside-down one covers nothing, and the "property" child is no
    // sample.
    EXPECT_EQ (litInsideBorder (image), juce::Rectangle<int>());
}

// ---------------------------------------------------------------------------------- images

TEST (PoolPreviews, ImagesAreScaledToTheWidthShownWholeOrCutToAFilmStripsTop)
{
    struct Case { int w, h; float width; juce::Rectangle<int> expected; const char* what; };
    const Case cases[] = {
        { 100, 2000, 300.0f, { 0, 0, 100, 200 }, "a film strip: its top 2 W rows" },
        { 1000, 1600, 2000.0f, { 0, 0, 1000, 1600 }, "a film strip shorter than 2 W: all of it" },
        { 400, 300, 600.0f, { 0, 0, 400, 300 }, "narrower than the width: height min(300, 500)" },
        { 400, 300, 200.0f, { 0, 0, 200, 150 }, "wider: scaled to the width" },
        { 300, 1000, 400.0f, { 0, 0, 150, 500 }, "tall: height 500" },
        { 999, 1, 10.0f, { 0, 0, 10, 1 }, "a line: at least one pixel high" },
    };

    for (const auto& c : cases)
    {
        juce::Image source (juce::Image::ARGB, c.w, c.h, true);
        source.setPixelAt (0, 0, juce::Colours::red);
        auto preview = createImagePreviewImage (entryWith (source), c.width);
        EXPECT_EQ (preview.getBounds(), c.expected) << c.what;

        // A preview is the pool's picture copied: drawing on it leaves the pool's image alone.
        preview.clear (preview.getBounds(), juce::Colours::blue);
        EXPECT_EQ (source.getPixelAt (0, 0), juce::Colours::red) << c.what;
    }

    // The film strip's top is the strip's pixels, unscaled.
    juce::Image strip (juce::Image::RGB, 100, 2000, true);
    for (int y = 0; y < 2000; y += 7)
        strip.setPixelAt (y % 100, y, juce::Colours::white);

    const auto top = createImagePreviewImage (entryWith (strip), 300.0f);
    EXPECT_TRUE (sameImages (top, strip.getClippedImage ({ 0, 0, 100, 200 })));
}

// ---------------------------------------------------------------------------------- MIDI files

TEST (PoolPreviews, AMidiFilesNotesAreWhiteRectanglesAtTheirPlacesInWidthBy200)
{
    // A quarter of 960 ticks: note 127 over its first quarter, 95 over the second, 63 over the
    // second half. At width 256 they span x 0-64, 64-128 and 128-256, at the heights (127 - n) /
    // 128 x 200: y 0, 50 and 100, each 200 / 128 high.
    juce::MidiMessageSequence track;
    const int notes[][3] = { { 127, 0, 240 }, { 95, 240, 480 }, { 63, 480, 960 } };

    for (const auto& n : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, n[0], (juce::uint8) 100), n[1]);
        track.addEvent (juce::MidiMessage::noteOff (1, n[0]), n[2]);
    }

    track.updateMatchedPairs();
    SharedMidiFile file;
    file.getFile().setTicksPerQuarterNote (960);
    file.getFile().addTrack (track);

    const auto image = createMidiFilePreviewImage (entryWith (file), 256.0f);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 256, 200));

    // Each of the rows 0, 50 and 100 is white over exactly its note's span; every other
    // whole row is transparent.
    struct Row { int y, from, to; };
    for (const auto& r : { Row { 0, 0, 64 }, Row { 50, 64, 128 }, Row { 100, 128, 256 } })
    {
        for (int x = 0; x < 256; ++x)
        {
            const auto pixel = image.getPixelAt (x, r.y);
            const bool inside = x >= r.from && x < r.to;
            ASSERT_EQ (pixel.getARGB(), inside ? 0xffffffffu : 0u) << "row " << r.y << ", x " << x;
        }
    }

    int lit = 0;
    for (int y : { 3, 20, 49, 52, 99, 102, 150, 199 })
        for (int x = 0; x < 256; ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_EQ (lit, 0) << "no note between the three";
    EXPECT_GT (image.getPixelAt (32, 1).getAlpha(), 0) << "a note is 1.56 rows high";
}

// ---------------------------------------------------------------------------------- audio files

TEST (PoolPreviews, AnAudioEntryIsDrawnByTheThumbnailAt150PixelsHigh)
{
    juce::AudioBuffer<float> buffer (2, 4410);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, 0.8f * std::sin ((float) i * 0.05f));
        buffer.setSample (1, i, 0.3f * std::sin ((float) i * 0.01f));
    }

    const auto image = createAudioFilePreviewImage (entryWith (buffer), 320.0f);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 320, 150));
    EXPECT_TRUE (sameImages (image, OvraAudioThumbnail::createPreviewImage (&buffer, 320)));
    EXPECT_FALSE (sameImages (image, createMissingImage (320, 150)));
}

// ---------------------------------------------------------------------------------- placeholder

TEST (PoolPreviews, EmptyEntriesGiveTheMissingPlaceholderOfWidthBy150)
{
    const auto missing = createMissingImage (240, 150);

    EXPECT_TRUE (sameImages (createSampleMapPreviewImage ({}, 240.0f), missing));
    EXPECT_TRUE (sameImages (createImagePreviewImage ({}, 240.0f), missing));
    EXPECT_TRUE (sameImages (createImagePreviewImage (entryWith (juce::Image()), 240.0f), missing)) << "an image without pixels";
    EXPECT_TRUE (sameImages (createAudioFilePreviewImage ({}, 240.0f), missing));
    EXPECT_TRUE (sameImages (createMidiFilePreviewImage ({}, 240.0f), missing));
}

TEST (PoolPreviews, WidthsThatAreNoPixelCountGiveOneWidthTooLargeTheLargest)
{
    struct Case { float width; int expected; };
    const Case cases[] = {
        { 240.7f, 240 },
        { 1.0f, 1 },
        { 0.5f, 1 },
        { 0.0f, 1 },
        { -300.0f, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 1 },
        { -std::numeric_limits<float>::infinity(), 1 },
        { std::numeric_limits<float>::infinity(), 1 },
        { 1e30f, PoolTableHelpers::maxPreviewWidth },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PoolTableHelpers::getPreviewWidth (c.width), c.expected) << c.width;
        EXPECT_EQ (createSampleMapPreviewImage (mapOf ({ sample (0, 127, 0, 127) }), c.width).getWidth(), c.expected) << c.width;
        EXPECT_EQ (createImagePreviewImage ({}, c.width).getWidth(), c.expected) << c.width;
    }
}

// ---------------------------------------------------------------------------------- icons

TEST (PoolPreviews, TheIconFactoryListsPreviewAndReloadAfterAnyRequest)
{
    for (const char* first : { "unknown", "Reload", "preview" })
    {
        PoolTableHelpers::Factory f;
        EXPECT_EQ (f.getId(), "Pool Table Icons");
        EXPECT_TRUE (f.getIdList().isEmpty());

        f.createPath (first);
        EXPECT_EQ (f.getIdList(), juce::StringArray ({ "preview", "reload" })) << first;
    }

    PoolTableHelpers::Factory f;
    EXPECT_FALSE (f.createPath ("Preview").isEmpty());
    EXPECT_FALSE (f.createPath ("reload").isEmpty());
    EXPECT_TRUE (f.createPath ("delete").isEmpty());
    EXPECT_NE (f.createPath ("preview").getBounds(), f.createPath ("reload").getBounds());
    EXPECT_EQ (f.getIdList().size(), 2);
}
} // namespace PoolPreviewsTest
