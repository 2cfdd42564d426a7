// The audio thumbnail: outlines computed on the "Thumbnail Generator" thread and painted into an
// image, checked by the rows they cover; the thread's hand-over (deletion while it works, newer
// requests, resizes without reading the file again); the preview image.
#include "tests/support/MessageLoop.h"

#include "ui/widgets/OvraAudioThumbnail.h"
#include "vq_core/data/VariantBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace AudioThumbnailTest
{
using namespace ovra;

/** A channel of n samples alternating +a and -a (every stride of the outline sees both peaks). */
juce::var alternating (int n, float a)
{
    auto* b = new juce::VariantBuffer (n);
    for (int i = 0; i < n; ++i)
        (*b)[i] = (i % 2 == 0) ? a : -a;
    return juce::var (b);
}

juce::var constant (int n, float v)
{
    auto* b = new juce::VariantBuffer (n);
    for (int i = 0; i < n; ++i)
        (*b)[i] = v;
    return juce::var (b);
}

/** A 16-bit stereo WAV file in memory, its channels given sample by sample. */
juce::MemoryBlock stereoWav (double rate, int n, const std::function<float (int)>& left, const std::function<float (int)>& right)
{
    juce::MemoryBlock wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (wav, false), rate, 2, 16, {}, 0));
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, left (i)), b.setSample (1, i, right (i));
    w->writeFromAudioSampleBuffer (b, 0, n);
    w.reset();
    return wav;
}

bool waitForResult (OvraAudioThumbnail& t, int before)
{
    return test::pumpUntil ([&] { return t.getNumResults() > before && ! t.isRebuildPending(); }, 10000);
}

juce::Image snapshot (OvraAudioThumbnail& t)
{
    test::runMessageLoopFor (20); // the result's repaint
    return t.createComponentSnapshot (t.getLocalBounds(), true, 1.0f);
}

/** The first and last row of column x whose alpha is above half (-1, -1 when none). */
std::pair<int, int> coveredRows (const juce::Image& img, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        if (img.getPixelAt (x, y).getAlpha() > 128)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return { first, last };
}

struct OutlineCase
{
    const char* name;
    float leftPeak;
    float rightPeak; // < 0: mono
    bool fullHeight;
    std::pair<int, int> upper;    // rows covered at the middle column in the upper (or only) area
    std::pair<int, int> lower;    // rows in the lower half (stereo), or (-1, -1)
};

TEST (AudioThumbnail, OutlinesCoverTheirAreaByTheirPeaks)
{
    // 200 x 100 pixels, fill opaque, no outline stroke: the covered rows are the filled outline.
    const OutlineCase cases[] = {
        { "mono at full scale fills the whole height", 1.0f, -1.0f, false, { 0, 99 }, { -1, -1 } },
        { "mono peaking at 0.5 fills the middle half", 0.5f, -1.0f, false, { 25, 74 }, { -1, -1 } },
        { "mono peaking at 0.5, scaled to full height", 0.5f, -1.0f, true, { 0, 99 }, { -1, -1 } },
        { "stereo draws left above right, each in half", 1.0f, 0.5f, false, { 0, 49 }, { 62, 87 } },
        { "values beyond full scale stay inside their area", 1.0e30f, -1.0f, false, { 0, 99 }, { -1, -1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OvraAudioThumbnail t;
        t.setColour (OvraAudioThumbnail::fillColourId, juce::Colours::red);
        t.setColour (OvraAudioThumbnail::outlineColourId, juce::Colours::transparentBlack);
        t.setScaleToFullHeight (c.fullHeight);
        t.setSize (200, 100);
        t.setBuffer (alternating (8000, c.leftPeak), c.rightPeak < 0.0f ? juce::var() : alternating (8000, c.rightPeak));
        ASSERT_TRUE (waitForResult (t, 0));

        const auto img = snapshot (t);
        const auto rows = coveredRows (img, 100);

        if (c.lower.first < 0)
        {
            EXPECT_NEAR (rows.first, c.upper.first, 1);
            EXPECT_NEAR (rows.second, c.upper.second, 1);
        }
        else
        {
            // Left: rows of the upper half only; right: the lower half.
            int lastUpper = -1, firstLower = -1, lastLower = -1;
            for (int y = 0; y < 100; ++y)
                if (img.getPixelAt (100, y).getAlpha() > 128)
                {
                    if (y < 50)
                        lastUpper = y;
                    else
                    {
                        if (firstLower < 0)
                            firstLower = y;
                        lastLower = y;
                    }
                }
            EXPECT_EQ (rows.first, c.upper.first);
            EXPECT_NEAR (lastUpper, c.upper.second, 1);
            EXPECT_NEAR (firstLower, c.lower.first, 1);
            EXPECT_NEAR (lastLower, c.lower.second, 1);
        }
    }
}

TEST (AudioThumbnail, SilenceAndConstantBuffersAreALineThroughTheMiddle)
{
    for (const float value : { 0.0f, 0.5f })
    {
        SCOPED_TRACE (value);
        OvraAudioThumbnail t;
        t.setColour (OvraAudioThumbnail::fillColourId, juce::Colours::transparentBlack);
        t.setColour (OvraAudioThumbnail::outlineColourId, juce::Colours::blue);
        t.setSize (200, 100);
        t.setBuffer (constant (4000, value), {});
        ASSERT_TRUE (waitForResult (t, 0));

        const auto img = snapshot (t);
        const auto line = img.getPixelAt (100, 50).getAlpha() + img.getPixelAt (100, 49).getAlpha();
        EXPECT_GT (line, 128);
        EXPECT_EQ (img.getPixelAt (100, 20).getAlpha(), 0);
        EXPECT_EQ (img.getPixelAt (100, 80).getAlpha(), 0);
    }
}

TEST (AudioThumbnail, FillAndOutlineColoursAndTheDimmedZones)
{
    OvraAudioThumbnail t;
    t.setColour (OvraAudioThumbnail::fillColourId, juce::Colour (0xffff0000));
    t.setColour (OvraAudioThumbnail::outlineColourId, juce::Colour (0xff0000ff));
    t.setSize (100, 100);
    t.setBuffer (alternating (4000, 0.5f), {});
    t.setDisplayedRange (10, 80);
    EXPECT_EQ (t.getDimLeft(), 10);
    EXPECT_EQ (t.getDimRight(), 20);
    ASSERT_TRUE (waitForResult (t, 0));

    const auto img = snapshot (t);

    // Inside: the fill colour (id 2); the top edge of the outline is stroked in colour id 1.
    EXPECT_EQ (img.getPixelAt (50, 50), juce::Colour (0xffff0000));
    EXPECT_GT (img.getPixelAt (50, 25).getBlue(), 64);

    // 0-9 and 80-99 at 30 % of the alpha, 10-79 at full alpha (away from the outline's stroked
    // ends at 0 and 100).
    for (int x : { 3, 5, 9, 80, 90, 96 })
        EXPECT_NEAR (img.getPixelAt (x, 50).getAlpha(), 77, 2) << x;
    for (int x : { 10, 50, 78 })
        EXPECT_EQ (img.getPixelAt (x, 50).getAlpha(), 255) << x;
}

TEST (AudioThumbnail, TheOutlineStrideIsTwoSamplesPerPixelAndHostileSamplesAreNoNumbers)
{
    EXPECT_EQ (OvraAudioThumbnail::getStride (44100, 441.0f), 200);
    EXPECT_EQ (OvraAudioThumbnail::getStride (10, 441.0f), 1);
    EXPECT_EQ (OvraAudioThumbnail::getStride (100, 0.0f), 1);
    EXPECT_EQ (OvraAudioThumbnail::getStride (100, std::numeric_limits<float>::quiet_NaN()), 1);

    std::vector<float> samples (44100, 0.25f);
    samples[300] = std::numeric_limits<float>::quiet_NaN();
    samples[500] = std::numeric_limits<float>::infinity();
    samples[700] = -std::numeric_limits<float>::infinity();

    juce::Path p;
    OvraAudioThumbnail::calculatePath (p, 441.0f, samples.data(), (int) samples.size());

    juce::Path::Iterator it (p);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.elementType, juce::Path::Iterator::startNewSubPath);
    ASSERT_TRUE (it.next());
    EXPECT_FLOAT_EQ (it.x1, 200.0f);
    EXPECT_FLOAT_EQ (it.y1, -0.25f);

    const auto bounds = p.getBounds();
    EXPECT_TRUE (std::isfinite (bounds.getY()) && std::isfinite (bounds.getBottom()));
    EXPECT_GE (bounds.getY(), -1.0f);
    EXPECT_LE (bounds.getBottom(), 1.0f);

    // Asked to stop: the outline ends at once, unclosed.
    juce::Path stopped;
    OvraAudioThumbnail::calculatePath (stopped, 441.0f, samples.data(), (int) samples.size(), [] { return true; });
    EXPECT_EQ (stopped.getBounds(), juce::Rectangle<float>());
}

TEST (AudioThumbnail, TheSameEmptyBufferTwiceSchedulesNoRebuild)
{
    OvraAudioThumbnail t;
    t.setRebuildOnResize (false);
    t.setSize (100, 50);
    t.setBuffer (juce::var (new juce::VariantBuffer()), {});
    t.setBuffer (juce::var (new juce::VariantBuffer()), {});
    EXPECT_FALSE (t.isRebuildPending());
    EXPECT_TRUE (t.isClear());
}

TEST (AudioThumbnail, ANewRequestDuringAComputationReplacesItsResult)
{
    for (int round = 0; round < 5; ++round)
    {
        OvraAudioThumbnail t;
        t.setColour (OvraAudioThumbnail::outlineColourId, juce::Colours::transparentBlack);
        t.setSize (400, 100);
        t.setBuffer (alternating (4000000, 1.0f), {});
        t.handleAsyncUpdate(); // the long computation starts now
        t.setBuffer (alternating (4000, 0.5f), {});
        ASSERT_TRUE (test::pumpUntil ([&] { return ! t.isRebuildPending() && t.getNumResults() > 0; }, 20000));
        test::runMessageLoopFor (30);

        // Whichever finished first, what stays is the newer buffer's outline: the middle half.
        ASSERT_TRUE (test::pumpUntil ([&] { return std::abs (t.getLeftPath().getBounds().getY() - 25.0f) < 0.5f; }, 20000));
        EXPECT_NEAR (t.getLeftPath().getBounds().getBottom(), 75.0f, 0.5f);
    }
}

TEST (AudioThumbnail, AThumbnailDeletedWhileItsThreadComputesIsNeverTouched)
{
    // The samples outlive every thumbnail that reads them; the thumbnails go while their thread
    // works (AddressSanitizer and ThreadSanitizer builds see any touch of a dead one).
    const auto samples = alternating (3000000, 0.8f);

    for (int round = 0; round < 20; ++round)
    {
        auto t = std::make_unique<OvraAudioThumbnail>();
        t->setSize (500, 80);
        t->setBuffer (samples, round % 2 == 0 ? samples : juce::var());
        t->handleAsyncUpdate();

        if (round % 3 == 0)
            juce::Thread::yield();

        t.reset();
    }

    // Readers too: one deleted before, one while reading.
    const auto wav = stereoWav (44100.0, 500000, [] (int i) { return std::sin (i * 0.01f); },
                                [] (int i) { return 0.5f * std::sin (i * 0.02f); });

    for (int round = 0; round < 6; ++round)
    {
        auto t = std::make_unique<OvraAudioThumbnail>();
        t->setSize (300, 80);
        juce::WavAudioFormat format;
        t->setReader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));

        if (round % 2 == 1)
            t->handleAsyncUpdate();

        t.reset();
    }
}

TEST (AudioThumbnail, AResizeRebuildsFromTheDecodedAudioWithoutReadingTheFileAgain)
{
    const auto wav = stereoWav (48000.0, 96000, [] (int i) { return (i % 2) ? 0.5f : -0.5f; },
                                [] (int i) { return (i % 2) ? 0.25f : -0.25f; });

    OvraAudioThumbnail t;
    t.setSize (300, 100);
    juce::WavAudioFormat format;
    t.setReader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    EXPECT_DOUBLE_EQ (t.getLengthInSeconds(), 2.0);
    ASSERT_TRUE (waitForResult (t, 0));
    EXPECT_EQ (t.getNumFileReads(), 1);
    EXPECT_NEAR (t.getLeftPath().getBounds().getRight(), 300.0f, 0.5f);
    EXPECT_NEAR (t.getRightPath().getBounds().getY(), 50.0f + 18.75f, 0.5f); // a quarter peak in the lower half

    const int before = t.getNumResults();
    t.setSize (600, 100);
    ASSERT_TRUE (waitForResult (t, before));
    EXPECT_EQ (t.getNumFileReads(), 1);
    EXPECT_NEAR (t.getLeftPath().getBounds().getRight(), 600.0f, 0.5f);

    // Without rebuildOnResize a resize only repaints.
    t.setRebuildOnResize (false);
    t.setSize (200, 100);
    EXPECT_FALSE (t.isRebuildPending());

    t.clear();
    EXPECT_TRUE (t.isClear());
    EXPECT_TRUE (t.getLeftPath().isEmpty());
}

TEST (AudioThumbnail, AFileReadInChunksDrawsTheOutlineOfItsDecodedSamples)
{
    // Lengths that end inside a window and cross the read's chunks, noise so every window differs.
    for (const int n : { 200003, 65536 * 3 + 17, 1001 })
    {
        SCOPED_TRACE (n);
        juce::Random r (n);
        std::vector<float> noise ((size_t) n * 2);
        for (auto& v : noise)
            v = r.nextFloat() * 1.6f - 0.8f;

        const auto wav = stereoWav (44100.0, n, [&] (int i) { return noise[(size_t) i]; }, [&] (int i) { return 0.5f * noise[(size_t) (n + i)]; });

        // The reference: the decoded file in full, through calculatePath.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> decoder (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
        juce::AudioBuffer<float> decoded (2, n);
        decoder->read (&decoded, 0, n, 0, true, true);

        for (const int width : { 300, 7 })
        {
            OvraAudioThumbnail t;
            t.setSize (width, 100);
            t.setReader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
            ASSERT_TRUE (waitForResult (t, 0));

            juce::Path expectedLeft, expectedRight;
            OvraAudioThumbnail::calculatePath (expectedLeft, (float) width, decoded.getReadPointer (0), n);
            OvraAudioThumbnail::calculatePath (expectedRight, (float) width, decoded.getReadPointer (1), n);
            OvraAudioThumbnail::scalePathToArea (expectedLeft, { 0.0f, 0.0f, (float) width, 50.0f }, decoded.getReadPointer (0), n, false);
            OvraAudioThumbnail::scalePathToArea (expectedRight, { 0.0f, 50.0f, (float) width, 50.0f }, decoded.getReadPointer (1), n, false);

            EXPECT_EQ (t.getLeftPath().toString(), expectedLeft.toString()) << width;
            EXPECT_EQ (t.getRightPath().toString(), expectedRight.toString()) << width;

            // The file's outlines are made when painted: the picture is the one of the decoded
            // samples handed over as buffers.
            OvraAudioThumbnail fromBuffers;
            fromBuffers.setSize (width, 100);
            fromBuffers.setBuffer (juce::var (new juce::VariantBuffer (decoded.getWritePointer (0), n)),
                                   juce::var (new juce::VariantBuffer (decoded.getWritePointer (1), n)));
            ASSERT_TRUE (waitForResult (fromBuffers, 0));

            const auto fileImage = snapshot (t), bufferImage = snapshot (fromBuffers);
            int differing = 0, painted = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < width; ++x)
                {
                    differing += fileImage.getPixelAt (x, y) != bufferImage.getPixelAt (x, y) ? 1 : 0;
                    painted += fileImage.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                }
            EXPECT_EQ (differing, 0) << width;
            EXPECT_GT (painted, width * 10) << width;
        }
    }
}

TEST (AudioThumbnail, APreviewImageIsTheBufferAt150PixelsWithGuideLines)
{
    juce::AudioBuffer<float> stereo (2, 20000);
    for (int i = 0; i < stereo.getNumSamples(); ++i)
        stereo.setSample (0, i, (i % 2) ? 1.0f : -1.0f), stereo.setSample (1, i, (i % 2) ? 0.5f : -0.5f);

    const auto img = OvraAudioThumbnail::createPreviewImage (&stereo, 240);
    ASSERT_TRUE (img.isValid());
    EXPECT_EQ (img.getWidth(), 240);
    EXPECT_EQ (img.getHeight(), 150);
    EXPECT_EQ (img.getPixelAt (120, 10).getAlpha(), 255);  // left channel, full scale in the upper half
    EXPECT_EQ (img.getPixelAt (120, 80).getAlpha(), 0);    // right at 0.5: the lower half's edge is quieter
    EXPECT_EQ (img.getPixelAt (120, 112).getAlpha(), 255);

    juce::AudioBuffer<float> silent (1, 1000);
    silent.clear();
    const auto mono = OvraAudioThumbnail::createPreviewImage (&silent, 100);
    EXPECT_EQ (mono.getHeight(), 150);
    EXPECT_GT (mono.getPixelAt (50, 150 / 4).getAlpha(), 0); // the guide line at a quarter

    EXPECT_FALSE (OvraAudioThumbnail::createPreviewImage (&stereo, 0).isValid());
    EXPECT_FALSE (OvraAudioThumbnail::createPreviewImage (&stereo, -5).isValid());
    EXPECT_EQ (OvraAudioThumbnail::createPreviewImage (nullptr, 50).getHeight(), 150);
}
} // namespace AudioThumbnailTest
