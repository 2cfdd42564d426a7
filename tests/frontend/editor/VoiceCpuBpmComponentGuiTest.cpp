// The voice, CPU and tempo strip over main controllers rendering on a real audio thread: the
// tempo without one from the host, the voice sums and a controller that goes, the preload overlay
// and its timer, the logging tint, the MIDI light and the panic button on a held note; and a
// picture of the strip with a plotter and the meters for a person to look at.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "frontend/editor/VoiceCpuBpmComponent.h"
#include "ui/plotter/Plotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace VoiceCpuBpmComponentGuiTest
{
using namespace ovra;
using namespace ovra::test;

juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer b;
    b.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return b;
}

float peak (const juce::AudioSampleBuffer& b)
{
    return b.getMagnitude (0, b.getNumSamples());
}

/** A controller with a sine generator of constant voices, prepared, and its audio thread. */
struct Running
{
    Running()
    {
        mc.prepareToPlay (44100.0, 512);
        at.block (512);
    }

    AudioTestController mc;
    HostAudioThread at { mc };
};

bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 400 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}

TEST (VoiceCpuBpmComponent, ShowsTheSumsOfItsControllersAndDropsOneThatGoes)
{
    Running a;
    auto b = std::make_unique<Running>();
    VoiceCpuBpmComponent strip (&a.mc);
    strip.addMainController (&b->mc);
    strip.addMainController (&b->mc); // once only
    EXPECT_EQ (strip.getNumWatchedControllers(), 2);
    EXPECT_EQ (strip.getWidth(), 109);
    EXPECT_EQ (strip.getHeight(), 27);
    EXPECT_EQ (strip.getTimerInterval(), VoiceCpuBpmComponent::idleInterval);

    a.at.block (512, noteOn (60));
    b->at.block (512, noteOn (62));
    b->at.block (512, noteOn (64));
    strip.timerCallback();

    EXPECT_EQ (strip.getVoiceLabel().getText(), "3");
    // No tempo from the host: the strip shows 120.
    EXPECT_EQ (strip.getTempoLabel().getText(), "120");
    EXPECT_EQ (strip.getMidiLightColour(), juce::Colour (0xff90ffb1));
    EXPECT_FLOAT_EQ (strip.getSummedCpuUsage(), a.mc.getCpuUsage() + b->mc.getCpuUsage());
    EXPECT_FLOAT_EQ (strip.getCpuMeter().leftValue, juce::jmax (0.0f, strip.getSummedCpuUsage() / 100.0f));

    // No MIDI since the last tick: the light goes back to white.
    strip.timerCallback();
    EXPECT_EQ (strip.getMidiLightColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x99));

    b.reset();
    strip.timerCallback();
    EXPECT_EQ (strip.getNumWatchedControllers(), 1);
    EXPECT_EQ (strip.getVoiceLabel().getText(), "1");
}

TEST (VoiceCpuBpmComponent, PreloadingCoversTheStripAndQuickensItsTimer)
{
    Running a;
    VoiceCpuBpmComponent strip (&a.mc);
    auto& samples = a.mc.getSampleManager();

    samples.setPreloading (true);
    samples.setPreloadProgress (0.42);
    ASSERT_TRUE (pumpUntil ([&] { return strip.isShowingPreload(); }));
    EXPECT_EQ (strip.getTimerInterval(), VoiceCpuBpmComponent::preloadInterval);

    // While preloading the tick changes nothing and only the overlay shows.
    a.at.block (512, noteOn (60));
    strip.timerCallback();
    EXPECT_EQ (strip.getVoiceLabel().getText(), "0");

    auto image = paintComponent (strip);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff444444));
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xff515151));
    EXPECT_EQ (image.getPixelAt (105, 20), juce::Colour (0xff515151)); // the meter is covered
    EXPECT_TRUE (anyPainted (image, { 20, 5, 70, 17 }));               // "Preloading: 42%"

    samples.setPreloading (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! strip.isShowingPreload(); }));
    EXPECT_EQ (strip.getTimerInterval(), VoiceCpuBpmComponent::idleInterval);
    strip.timerCallback();
    EXPECT_EQ (strip.getVoiceLabel().getText(), juce::String (a.mc.getNumActiveVoices()));
    EXPECT_NE (paintComponent (strip).getPixelAt (3, 3), juce::Colour (0xff515151));
}

TEST (VoiceCpuBpmComponent, TheLoggerTintsTheStripWhileItRecords)
{
    Running a;
    VoiceCpuBpmComponent strip (&a.mc);
    EXPECT_FALSE (strip.isShowingLogging());

    const auto redness = [&]
    {
        auto image = paintComponent (strip);
        return (int) image.getPixelAt (14, 5).getRed() - (int) image.getPixelAt (14, 5).getGreen();
    };

    const int before = redness();
    const ovra::test::ScopedHome logHome; // the log file goes into a fresh application-data folder
    getDebugLogger (a.mc).startLogging();
    EXPECT_TRUE (strip.isShowingLogging());
    EXPECT_GT (redness(), before + 50);

    getDebugLogger (a.mc).stopLogging();
    EXPECT_FALSE (strip.isShowingLogging());

    // The strip leaves the logger's list when it goes.
    {
        VoiceCpuBpmComponent shortLived (&a.mc);
    }
    getDebugLogger (a.mc).startLogging();
    getDebugLogger (a.mc).stopLogging();
}

TEST (VoiceCpuBpmComponent, ThePanicButtonSilencesAHeldNote)
{
    Running a;
    VoiceCpuBpmComponent strip (&a.mc);

    a.at.block (512, noteOn (60));
    EXPECT_GT (peak (a.at.block (512)), 0.1f); // the held note sounds
    EXPECT_EQ (a.mc.getNumActiveVoices(), 1);

    // The click arrives through the message loop; the kill runs once the audio is suspended.
    // After it every block is silent.
    strip.getPanicButton().triggerClick();
    ASSERT_TRUE (a.at.renderUntil ([&] { return a.mc.getNumActiveVoices() == 0; }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (peak (a.at.block (512)), 0.0f) << i;
}

TEST (VoiceCpuBpmComponent, APictureWithAPlotterAndTheMetersForAPerson)
{
    Running a;
    a.at.block (512, noteOn (60));
    a.at.block (512, noteOn (64));

    juce::Component sheet;
    VoiceCpuBpmComponent strip (&a.mc);
    strip.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff2f5a48));
    strip.setTopLeftPosition (10, 10);
    sheet.addAndMakeVisible (strip);

    Plotter plotter;
    plotter.stopTimer();
    plotter.setColour (Plotter::backgroundColourId, juce::Colour (0xff202020));
    std::vector<float> wave ((size_t) Plotter::valuesPerSecond);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.5f + 0.4f * std::sin ((float) i * 0.004f);
    plotter.pushValues (wave.data(), 0, (int) wave.size());
    plotter.rebuildPath();
    plotter.setTopLeftPosition (10, 50);
    sheet.addAndMakeVisible (plotter);

    std::vector<std::unique_ptr<VuMeter>> meters;
    const juce::Rectangle<int> bounds[4] { { 400, 50, 120, 16 }, { 400, 80, 20, 100 }, { 430, 80, 90, 24 }, { 430, 120, 30, 60 } };
    const float levels[4][2] { { 0.6f, 0.0f }, { 0.7f, 0.0f }, { -12.0f, -30.0f }, { -6.0f, -40.0f } };
    for (int type = 0; type < 4; ++type)
    {
        auto m = std::make_unique<VuMeter> (levels[type][0], levels[type][1]);
        m->type = type;
        m->ledColour = juce::Colour (0xff90ffb1);
        m->outlineColour = juce::Colour (0x45ffffff);
        m->backgroundColour = juce::Colour (0xff333333);
        m->setBounds (bounds[type]);
        sheet.addAndMakeVisible (*m);
        meters.push_back (std::move (m));
    }

    strip.timerCallback();
    ScopedWindow window (sheet, 540, 260);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("PlotterMetersAndVoiceStrip")));
}

} // namespace VoiceCpuBpmComponentGuiTest
