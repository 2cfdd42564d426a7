#pragma once

// Our own small animations, and a stand-in player whose five functions record what they are
// asked, for the behaviour that does not depend on how the real player draws.

#include "ui/lottie/RLottieManager.h"

#include <gtest/gtest.h>

namespace ovra::test
{
/** A red 60 x 30 rectangle in the middle of a 100 x 50 stage, 120 frames at 30 frames a second. */
inline juce::String redRectangleAnimation (int frames = 120, int frameRate = 30)
{
    return "{\"v\":\"5.5.2\",\"fr\":" + juce::String (frameRate) + ",\"ip\":0,\"op\":" + juce::String (frames)
           + ",\"w\":100,\"h\":50,\"nm\":\"t\",\"ddd\":0,\"assets\":[],"
             "\"layers\":[{\"ddd\":0,\"ind\":1,\"ty\":4,\"nm\":\"s\",\"sr\":1,\"ks\":{\"o\":{\"a\":0,\"k\":100},"
             "\"r\":{\"a\":0,\"k\":0},\"p\":{\"a\":0,\"k\":[50,25,0]},\"a\":{\"a\":0,\"k\":[0,0,0]},"
             "\"s\":{\"a\":0,\"k\":[100,100,100]}},\"ao\":0,\"shapes\":[{\"ty\":\"rc\",\"d\":1,\"s\":{\"a\":0,\"k\":[60,30]},"
             "\"p\":{\"a\":0,\"k\":[0,0]},\"r\":{\"a\":0,\"k\":0},\"nm\":\"r\"},{\"ty\":\"fl\",\"c\":{\"a\":0,\"k\":[1,0,0,1]},"
             "\"o\":{\"a\":0,\"k\":100},\"r\":1,\"nm\":\"f\"}],\"ip\":0,\"op\":"
           + juce::String (frames) + ",\"st\":0,\"bm\":0}]}";
}

/** The system's player, or a skipped test when it is not installed. */
#define OVRA_REQUIRE_LOTTIE_PLAYER()                                                                     \
    if (! ::ovra::OvraRLottieManager::getShared().isReady())                                             \
    GTEST_SKIP() << "no Lottie player: " << ::ovra::OvraRLottieManager::getShared().getErrorText()

/** A manager without a library: its player folder is an empty folder. */
struct PlayerInFolder : public RLottieManager
{
    explicit PlayerInFolder (juce::File f) : folder (std::move (f)) {}
    juce::File getPlayerFolder() const override { return folder; }
    juce::String getPlayerFileName() const override { return "librlottie.so.0-1"; }
    juce::File folder;
};

/** A manager whose functions are ours: every animation has numFrames frames at frameRate, and
    each render fills the buffer with one colour and is counted. */
struct FakePlayer : public PlayerInFolder
{
    FakePlayer (int frames, double rate) : PlayerInFolder (juce::File())
    {
        current() = this;
        setErrorText ({});
        numFrames = frames;
        rateValue = rate;
        fromData = [] (const char* json, const char* key, const char* path) -> void*
        {
            current()->loads.add (juce::String (key) + "|" + path + "|" + juce::String::fromUTF8 (json).substring (0, 1));
            return current();
        };
        destroy = [] (void*) { ++current()->destroyed; };
        render = [] (void*, size_t frame, uint32_t* buffer, size_t w, size_t h, size_t bytesPerLine)
        {
            current()->rendered.add ((int) frame);
            for (size_t y = 0; y < h; ++y)
                for (size_t x = 0; x < w; ++x)
                    buffer[y * bytesPerLine / 4 + x] = 0xff00ff00u;
        };
        frameRate = [] (const void*) { return current()->rateValue; };
        totalFrames = [] (const void*) { return (size_t) current()->numFrames; };
    }

    ~FakePlayer() override { current() = nullptr; }

    static FakePlayer*& current()
    {
        static FakePlayer* p = nullptr;
        return p;
    }

    int numFrames = 0;
    double rateValue = 0.0;
    juce::StringArray loads;
    juce::Array<int> rendered;
    int destroyed = 0;
};
} // namespace ovra::test
