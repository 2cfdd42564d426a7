// One animation through the player: loading from either text form, its frames, the canvas it
// renders into and draws at the logical size, and the player's handle released through the manager.

#include "codec/zstd/Base64ZstdString.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/lottie/LottieTestSupport.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <climits>

namespace RLottieAnimationTest
{
using namespace ovra;
using namespace ovra::test;

int countPainted (const juce::Image& image)
{
    int painted = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    return painted;
}

TEST (RLottieAnimation, TheSystemPlayerLoadsJsonAndItsCompactFormAndRendersAFrame)
{
    OVRA_REQUIRE_LOTTIE_PLAYER();
    auto* m = &OvraRLottieManager::getShared();
    const auto json = redRectangleAnimation();

    for (const auto& data : { json, encodeBase64ZstdString (json) })
    {
        RLottieAnimation a (m, decodeBase64ZstdString (data));
        a.setScaleFactor (2.0f);
        a.setSize (100, 50);
        ASSERT_TRUE (a.isValid()) << data.substring (0, 20);
        EXPECT_EQ (a.getNumFrames(), 120);
        EXPECT_EQ (a.getFrameRate(), 30.0);

        a.setFrame (10);
        juce::Image target (juce::Image::ARGB, 100, 50, true);
        {
            juce::Graphics g (target);
            a.render (g);
        }

        // The 60 x 30 rectangle of the 100 x 50 stage, at twice the size in the canvas.
        const auto canvas = a.getCanvas();
        EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
        EXPECT_NEAR (countPainted (canvas), 120 * 60, 600);
        EXPECT_EQ (canvas.getPixelAt (100, 50).getRed(), 255);
        EXPECT_EQ (canvas.getPixelAt (5, 5).getAlpha(), 0);
        EXPECT_NEAR (countPainted (target), 60 * 30, 150) << "drawn at half the canvas size";
    }
}

TEST (RLottieAnimation, WithoutThePlayerTheErrorNamesTheFileSoughtAndAnimationsAreEmpty)
{
    ScopedTempDir empty;
    PlayerInFolder m (empty.dir);
    EXPECT_EQ (m.init(), "The file " + empty.dir.getChildFile ("librlottie.so.0-1").getFullPathName() + " can't be found.");

    RLottieAnimation a (&m, redRectangleAnimation());
    a.setSize (100, 50);
    EXPECT_FALSE (a.isValid());
    EXPECT_EQ (a.getNumFrames(), 0);
    EXPECT_EQ (a.getFrameRate(), 0.0);
}

TEST (RLottieAnimation, KeyFramesCanvasAndRendering)
{
    FakePlayer player (2, 10.0);
    const auto json = redRectangleAnimation (2, 10);

    {
        RLottieAnimation a (&player, json);
        ASSERT_EQ (player.loads.size(), 1);
        EXPECT_EQ (player.loads[0], juce::String (json.hashCode()) + "|D:\\|{") << "the text's hash as key, the fixed path";

        // Frames are limited to 0 .. the number of frames.
        for (auto [asked, expected] : std::initializer_list<std::pair<int, int>> { { -5, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { INT_MAX, 2 } })
        {
            a.setFrame (asked);
            EXPECT_EQ (a.getCurrentFrame(), expected) << asked;
        }

        // The canvas: the logical size times the scale, made again only when that changes.
        a.setScaleFactor (2.0f);
        a.setSize (100, 50);
        EXPECT_EQ (a.getCanvas().getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
        const auto* pixels = a.getCanvas().getPixelData();
        a.setSize (100, 50);
        EXPECT_EQ (a.getCanvas().getPixelData(), pixels) << "the same size keeps the canvas";

        for (float hostile : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            a.setScaleFactor (hostile);
            EXPECT_EQ (a.getScaleFactor(), 2.0f) << hostile;
        }

        // Drawn at half its size; the same frame is rendered once.
        a.setFrame (1);
        juce::Image target (juce::Image::ARGB, 200, 100, true);
        for (int i = 0; i < 2; ++i)
        {
            juce::Graphics g (target);
            a.render (g);
        }
        EXPECT_EQ (player.rendered, juce::Array<int> ({ 1 }));
        EXPECT_NEAR (countPainted (target), 100 * 50, 150) << "a quarter of the target";
        EXPECT_EQ (target.getPixelAt (50, 25), juce::Colour (0xff00ff00));
        EXPECT_EQ (target.getPixelAt (150, 75).getAlpha(), 0);

        // A canvas too large for memory is not made.
        a.setSize (1000000000, 50);
        EXPECT_FALSE (a.getCanvas().isValid());
        EXPECT_FALSE (a.isValid());
        EXPECT_EQ (player.destroyed, 0);
    }

    EXPECT_EQ (player.destroyed, 1) << "the handle goes back to the player";

    // A manager that has gone is not called.
    auto gone = std::make_unique<FakePlayer> (2, 10.0);
    auto orphan = std::make_unique<RLottieAnimation> (gone.get(), json);
    gone.reset();
    EXPECT_NO_FATAL_FAILURE (orphan.reset());
}

TEST (RLottieAnimation, TheMainControllersManagerIsTheProcesssPlayer)
{
    AudioTestController mc (false);
    auto first = getRLottieManager (mc);
    EXPECT_EQ (first.get(), &OvraRLottieManager::getShared());
    EXPECT_EQ (getRLottieManager (mc).get(), first.get());
}
} // namespace RLottieAnimationTest
