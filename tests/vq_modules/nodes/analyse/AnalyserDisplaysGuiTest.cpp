// The displays of the "fft" and "oscilloscope" nodes over a real network: a 1 kHz sine paints
// its spectrum peak at the x of 1 kHz and shows as a waveform of its amplitude; opening a display
// sizes the node's ring; a display whose node is gone paints nothing; and displays painting on
// the message thread while the audio thread renders (a ThreadSanitizer run checks the hand-over).
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/DisplayTestRig.h"

#include "vq_modules/nodes/analyse/AnalyserDisplays.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace AnalyserDisplaysGuiTest
{
using namespace vennet;
using namespace vennet::displaytest;
using analyse::Helpers::AnalyserDataProvider;

constexpr double rate = 44100.0;
const juce::Colour background (0xff333333);

float sine (int i, double hz, float gain) { return gain * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate); }

AnalyserDataProvider* providerOf (NodeBase* node)
{
    if (auto* f = dynamic_cast<OvraDspNodeBase<analyse::fft>*> (node))
        return &f->getObject();

    if (auto* o = dynamic_cast<OvraDspNodeBase<analyse::oscilloscope>*> (node))
        return &o->getObject();

    return nullptr;
}

bool isDrawn (juce::Colour c) { return c != background && c.getAlpha() > 0; }

/** The column whose drawn curve reaches highest, and that height (the topmost drawn row);
    columns drawn at the bottom of the image without signal (the grid lines) are left out. */
std::pair<int, int> highestColumn (const juce::Image& image, const juce::Image& withoutSignal = {})
{
    int best = -1, bestTop = image.getHeight();

    for (int x = 0; x < image.getWidth(); ++x)
    {
        if (withoutSignal.isValid() && isDrawn (withoutSignal.getPixelAt (x, image.getHeight() - 1)))
            continue;

        for (int y = 0; y < bestTop; ++y)
        {
            if (isDrawn (image.getPixelAt (x, y)))
            {
                best = x;
                bestTop = y;
                break;
            }
        }
    }

    return { best, bestTop };
}

TEST (AnalyserDisplaysGui, ASineShowsItsSpectrumPeakAtItsFrequencyAndItsWaveform)
{
    DisplayRig h (0, rate);
    ASSERT_TRUE (h.compiled);
    auto* fftNode = h.add ("f", "analyse.fft");
    auto* scopeNode = h.add ("o", "analyse.oscilloscope");
    ASSERT_NE (fftNode, nullptr);
    ASSERT_NE (scopeNode, nullptr);
    h.prepare();
    EXPECT_EQ (providerOf (fftNode)->getSampleRate(), rate);

    auto fftDisplay = h.displayOf (fftNode);
    auto scopeDisplay = h.displayOf (scopeNode);
    ASSERT_NE (dynamic_cast<analyse::Helpers::FFT::Display*> (fftDisplay.get()), nullptr);
    ASSERT_NE (dynamic_cast<analyse::Helpers::Oscilloscope::Display*> (scopeDisplay.get()), nullptr);
    EXPECT_EQ (fftDisplay->getBounds(), juce::Rectangle<int> (0, 0, 512, 128));
    EXPECT_EQ (providerOf (fftNode)->getRingBuffer().getCurrentSize(), 16384);
    EXPECT_EQ (providerOf (scopeNode)->getRingBuffer().getCurrentSize(), 2048);

    const auto grid = paintOf (*fftDisplay);
    h.render (20000, 512, [] (int, int i) { return sine (i, 1000.0, 0.5f); });

    juce::Image spectrum;

    // The curve rises towards each new frame: a few paints settle it.
    for (int k = 0; k < 8; ++k)
        spectrum = paintOf (*fftDisplay);

    const auto [peakX, peakTop] = highestColumn (spectrum, grid);
    const float expectedX = ovra::FFTDisplayBase::getXForFrequency (1000.0f, 16384, rate, 512.0f);
    EXPECT_NEAR ((float) peakX, expectedX, 3.0f);
    EXPECT_LT (peakTop, 40);
    EXPECT_EQ (spectrum.getPixelAt (5, 5), background);

    // Half scale in both halves: the left channel between y 16 and 48 around 32, the right
    // one between 80 and 112; every stretch of 50 columns shows several cycles.
    const auto wave = paintOf (*scopeDisplay);

    for (const int half : { 0, 64 })
    {
        SCOPED_TRACE ("half at " + juce::String (half));
        int top = 64, bottom = -1, drawnColumns = 0;

        for (int x = 0; x < 512; ++x)
        {
            bool drawn = false;

            for (int y = half; y < half + 64; ++y)
                if (isDrawn (wave.getPixelAt (x, y)))
                {
                    top = juce::jmin (top, y - half);
                    bottom = juce::jmax (bottom, y - half);
                    drawn = true;
                }

            drawnColumns += drawn ? 1 : 0;
        }

        EXPECT_NEAR (top, 16, 2);
        EXPECT_NEAR (bottom, 48, 2);
        EXPECT_GT (drawnColumns, 500);
    }

    juce::Image both (juce::Image::ARGB, 512, 256, true);
    {
        juce::Graphics g (both);
        g.drawImageAt (spectrum, 0, 0);
        g.drawImageAt (wave, 0, 128);
    }
    juce::PNGImageFormat png;
    auto file = ovra::test::screenshotFile ("AnalyserNodeDisplays");
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (both, out));
}

TEST (AnalyserDisplaysGui, ADisplayWhoseNodeIsGoneDrawsNothing)
{
    DisplayRig h (0, rate);
    ASSERT_TRUE (h.compiled);

    for (const char* type : { "fft", "oscilloscope" })
    {
        SCOPED_TRACE (type);
        auto* node = h.add (type, juce::String ("analyse.") + type);
        ASSERT_NE (node, nullptr);
        h.prepare();
        auto display = h.displayOf (node);
        h.render (4096, 512, [] (int, int i) { return sine (i, 440.0, 0.8f); });
        EXPECT_GE (highestColumn (paintOf (*display)).first, 0);

        ASSERT_TRUE (h.remove (type));
        auto* base = dynamic_cast<analyse::Helpers::Base*> (display.get());
        ASSERT_NE (base, nullptr);
        EXPECT_EQ (base->getProvider(), nullptr);

        const auto image = paintOf (*display);
        EXPECT_EQ (highestColumn (image).first, -1);
        EXPECT_EQ (image.getPixelAt (256, 64).getAlpha(), 0);
    }
}

TEST (AnalyserDisplaysGui, DisplaysPaintWhileTheAudioThreadRenders)
{
    DisplayRig h (0, rate);
    ASSERT_TRUE (h.compiled);
    const char* paths[] = { "core.oscillator", "analyse.fft", "analyse.oscilloscope", "core.timer", "core.midi", "core.tempo_sync" };
    std::vector<NodeBase*> nodes;

    for (int i = 0; i < (int) std::size (paths); ++i)
    {
        nodes.push_back (juce::String (paths[i]) == "core.midi" ? h.addInMidiChain ("n" + juce::String (i), paths[i])
                                                                 : h.add ("n" + juce::String (i), paths[i]));
        ASSERT_NE (nodes.back(), nullptr) << paths[i];
    }

    nodes[3]->getParameter (0)->setValueAndStoreAsync (10.0); // a timer tick every 10 ms
    h.prepare();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
                       {
                           juce::AudioSampleBuffer buffer (2, 512);
                           ovra::OvraEventBuffer events;
                           int note = 0;

                           while (! stop.load())
                           {
                               buffer.clear();
                               events.clear();
                               events.addEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, (juce::uint8) (1 + (note++ % 120)), 1));
                               h.network->process (buffer, &events);
                               blocks.fetch_add (1);
                           }
                       });

    std::vector<std::unique_ptr<juce::Component>> displays;

    for (auto* n : nodes)
        displays.push_back (h.displayOf (n));

    for (int k = 0; k < 60 || blocks.load() < 100; ++k)
    {
        if (k % 10 == 5)
            nodes[0]->getParameter (0)->setValueAndStoreAsync ((double) ((k / 10) % 5));

        h.tick();

        for (auto& d : displays)
            paintOf (*d);

        // A reopened display resizes the ring while the audio thread pushes into it.
        if (k == 30)
            displays[1] = h.displayOf (nodes[1]);

        if (k > 10000)
            break;
    }

    stop.store (true);
    audio.join();
    EXPECT_GE (blocks.load(), 100);
}
} // namespace AnalyserDisplaysGuiTest
