// The audio-file display of an audio looper under Xvfb, with fixture files in a fresh
// application-data folder: files chosen through the modal seam, dropped from the desktop or
// dragged from the pool reach the looper by their reference, a double click unloads, the loop
// markers follow the looper's loop switch, a dragged play area comes back from the looper as
// sample numbers, and a display whose looper is gone stays empty. A screenshot goes to
// build/screenshots/.
#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "frontend/AllModules.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "pools/editors/AudioSampleProcessorBufferComponent.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_modules/synthesisers/AudioLooper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace audioSampleProcessorDisplayTest
{
using namespace ovra;
using Display = AudioSampleProcessorBufferComponent;

/** What the script waveform's wrapper does with a released play area: the looper takes it. */
struct RangeWriter : public AudioDisplayComponent::Listener
{
    explicit RangeWriter (AudioSampleProcessor& p) : processor (p) {}
    void rangeChanged (AudioDisplayComponent* d, int index) override { processor.setRange (d->getSampleArea (index)->getSampleRange()); }
    AudioSampleProcessor& processor;
};

/** A looper in a root container, the user's "AudioFiles" folder in a fresh home, and the display
    in a 1000-pixel window, so that with 1001 samples sample i lies at x i. */
struct DisplayRig : public ::testing::Test
{
    DisplayRig()
    {
        // The codec's format, the pool's drag reader and the audio-files folder for the displays.
        registerAllModules();
        looper = &rig.add<AudioLooper> ("looper", 2);
    }

    juce::File audioFiles() const { return home.appData().getChildFile ("AudioFiles"); }

    void show (Display& d)
    {
        window = std::make_unique<test::ScopedWindow> (d, 1000, 100);
        test::ScopedWindow::pump (20);
    }

    /** The display's own picture. */
    static juce::Image snapshot (Display& d) { return d.createComponentSnapshot (d.getLocalBounds()); }

    /** Pixels of the drop text: bright ones in the middle row band, where nothing else draws on
        an empty display. */
    static int dropTextPixels (Display& d)
    {
        const auto image = snapshot (d);
        int n = 0;

        for (int y = 40; y < 60; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;

        return n;
    }

    test::ScopedHome home;
    test::SynthRenderRig rig;
    AudioLooper* looper = nullptr;
    std::unique_ptr<test::ScopedWindow> window;
};

/** A codec monolith of a sine; its length as the codec reads it back. */
int writeMonolith (const juce::File& file, int numSamples)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    zorv::OvraLosslessAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> b (1, numSamples);

    for (int i = 0; i < numSamples; ++i)
        b.setSample (0, i, 0.5f * std::sin ((float) i * 0.02f));

    writer->writeFromAudioSampleBuffer (b, 0, numSamples);
    writer.reset();

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    return reader != nullptr ? (int) reader->lengthInSamples : -1;
}

TEST_F (DisplayRig, FilesReachTheLooperByTheirReferenceAndADoubleClickUnloads)
{
    const auto inside = test::writeWave (audioFiles().getChildFile ("Loops/inside.wav"), 1, 1001);
    const auto outside = test::writeWave (home.temp.dir.getChildFile ("elsewhere/outside.wav"), 2, 700);
    const auto monolith = audioFiles().getChildFile ("Set.pfv3");
    ASSERT_GE (writeMonolith (monolith, 900), 900);
    test::writeWave (audioFiles().getChildFile ("pooled.wav"), 1, 600);

    test::FileChooserSeam seam;
    ModalDialogs::ScopedHandler scoped (seam);
    Display d (looper);
    show (d);
    test::MouseDriver mouse (d);
    juce::Component dragSource;

    EXPECT_EQ (d.getBuffer(), nullptr);
    EXPECT_GT (dropTextPixels (d), 50);

    constexpr int anyLength = -1; // as the pool reads it, not empty
    struct Case
    {
        const char* how;
        std::function<void()> act;
        juce::String expectedReference;
        int expectedLength;
    };

    const Case cases[] = {
        { "chosen inside the audio-files folder",
          [&] { seam.answer = inside; mouse.click (d, { 500, 50 }, true); },
          "{AUDIO_FILES}Loops/inside.wav", 1001 },
        { "chosen outside it",
          [&] { seam.answer = outside; mouse.setKeys (juce::ModifierKeys::ctrlModifier); mouse.click (d, { 500, 50 }); mouse.setKeys ({}); },
          outside.getFullPathName(), 700 },
        { "a monolith dropped from the desktop",
          [&] { ASSERT_TRUE (d.isInterestedInFileDrag ({ monolith.getFullPathName() })); d.filesDropped ({ monolith.getFullPathName() }, 10, 10); },
          "{AUDIO_FILES}Set.pfv3", anyLength },
        { "a pool item dropped from a pool table",
          [&] {
              const auto item = PoolReference (&rig.mc, "{AUDIO_FILES}pooled.wav", PoolFileHandler::AudioFiles).toVar();
              const juce::DragAndDropTarget::SourceDetails details (item, &dragSource, { 20, 20 });
              ASSERT_TRUE (d.isInterestedInDragSource (details));
              d.itemDragEnter (details);
              EXPECT_TRUE (d.isDragOver());
              d.itemDropped (details);
              EXPECT_FALSE (d.isDragOver()) << "the highlight goes with the drop";
          },
          "{AUDIO_FILES}pooled.wav", 600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        c.act();
        const int length = c.expectedLength == anyLength ? looper->getTotalLength() : c.expectedLength;
        EXPECT_EQ (looper->getFileName(), c.expectedReference);
        EXPECT_EQ (looper->getTotalLength(), length);
        EXPECT_GT (length, 0);
        ASSERT_TRUE (test::pumpUntil ([&] { return d.getBuffer() != nullptr && d.getFileName() == c.expectedReference; }));
        EXPECT_EQ (d.getBuffer()->getNumSamples(), length);
        EXPECT_EQ (d.getSampleArea (0)->getSampleRange(), juce::Range<int> (0, length));
        EXPECT_TRUE (d.getSampleArea (0)->isVisible());
    }

    EXPECT_EQ (seam.asked.size(), 2);

    // A plain left click asks nothing; a double click on the play area unloads.
    mouse.click (d, { 500, 50 });
    EXPECT_EQ (seam.asked.size(), 2);
    mouse.doubleClick (d, { 500, 50 });
    EXPECT_EQ (looper->getFileName(), "");
    EXPECT_EQ (looper->getTotalLength(), 0);
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getBuffer() == nullptr && ! d.getSampleArea (0)->isVisible(); }));
    EXPECT_EQ (d.getFileName(), "");
    EXPECT_GT (dropTextPixels (d), 50);

    // Every file the looper and the display (with its thumbnail) let go has left the pool, the
    // last one too; none stays listed as a gone entry.
    auto& pool = rig.mc.getMainFileHandler().getPoolCollection()->getAudioSampleBufferPool();
    EXPECT_TRUE (test::pumpUntil ([&] { return pool.getNumLoadedFiles() == 0; })) << pool.getReferenceStrings().joinIntoString (", ");

    // A cancelled dialog loads nothing.
    seam.answer = juce::File();
    mouse.click (d, { 500, 50 }, true);
    EXPECT_EQ (seam.asked.size(), 3);
    EXPECT_EQ (looper->getFileName(), "");
}

TEST_F (DisplayRig, LoopMarkersFollowTheLoopSwitchAndADraggedPlayAreaComesBackAsSamples)
{
    test::writeWave (audioFiles().getChildFile ("loop.wav"), 1, 1001);
    looper->setLoadedFile ("{AUDIO_FILES}loop.wav");
    looper->setRange ({ 100, 900 });

    Display d (looper);
    show (d);
    RangeWriter writer (*looper);
    d.addAreaListener (&writer);
    auto& area = *d.getSampleArea (0);

    EXPECT_FALSE (d.showLoopMarkers);
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (100, 900));
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (100, 0, 800, 100));

    // Switched on elsewhere (an attribute, as a script or the host would), with no loop of its
    // own: the loop is the sample range.
    looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, juce::sendNotification);
    ASSERT_TRUE (test::pumpUntil ([&] { return d.showLoopMarkers; }));
    EXPECT_EQ (d.loopPixelRange, juce::Range<int> (100, 900));
    const auto marked = snapshot (d);
    const auto markerColour = juce::Colour (AudioSampleBufferComponentBase::loopColour);
    EXPECT_GT (marked.getPixelAt (100, 60).getRed(), marked.getPixelAt (100, 60).getBlue() + 60) << "the orange start marker";
    EXPECT_GT (markerColour.getAlpha(), 0);

    // A loop inside the range: the play area ends at the loop end, the markers stand on the loop.
    looper->setLoopFromMetadata ([] {
        auto* m = new juce::DynamicObject();
        m->setProperty ("LoopEnabled", true);
        m->setProperty ("LoopStart", 300);
        m->setProperty ("LoopEnd", 599);
        return juce::var (m);
    }());
    looper->setRange ({ 100, 900 });
    ASSERT_TRUE (test::pumpUntil ([&] { return d.loopPixelRange == juce::Range<int> (300, 600); }));
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (100, 600));

    looper->setAttribute (AudioLooper::LoopEnabled, 0.0f, juce::sendNotification);
    ASSERT_TRUE (test::pumpUntil ([&] { return ! d.showLoopMarkers; }));
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (100, 900)) << "without the loop the area spans the sample range";

    // Both edges dragged: the looper reads the new range back as sample numbers.
    test::MouseDriver mouse (d);
    mouse.press (d, { 102, 50 });
    mouse.drag (d, { 200, 50 });
    mouse.drag (d, { 250, 50 });
    mouse.release (d, { 250, 50 });
    EXPECT_EQ (looper->getRange(), juce::Range<int> (248, 900));

    mouse.press (d, { 897, 50 });
    mouse.drag (d, { 700, 50 });
    mouse.release (d, { 700, 50 });
    EXPECT_EQ (looper->getRange(), juce::Range<int> (248, 703));
    ASSERT_TRUE (test::pumpUntil ([&] { return area.getSampleRange() == juce::Range<int> (248, 703); }));
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (248, 0, 455, 100));

    // The playback position is the looper's, 0 .. 1.
    looper->setDisplayPosition (0.25f);
    d.updatePlaybackPosition();
    EXPECT_EQ (d.getPlaybackPosition(), 0.25);
    looper->setDisplayPosition (-1.0f); // no voice
    d.updatePlaybackPosition();
    EXPECT_EQ (d.getPlaybackPosition(), 0.0);
    d.removeAreaListener (&writer);
}

TEST_F (DisplayRig, ADisplayWhoseLooperIsGoneIsEmptyAndWritesNothing)
{
    test::writeWave (audioFiles().getChildFile ("gone.wav"), 2, 1001);
    const auto other = test::writeWave (audioFiles().getChildFile ("other.wav"), 1, 500);

    auto lone = std::make_unique<AudioLooper> (&rig.mc, "lone", 2);
    lone->setLoadedFile ("{AUDIO_FILES}gone.wav");
    lone->setLoopEnabled (true);

    test::FileChooserSeam seam;
    ModalDialogs::ScopedHandler scoped (seam);
    seam.answer = other;

    Display d (lone.get());
    show (d);
    ASSERT_NE (d.getBuffer(), nullptr);
    EXPECT_TRUE (d.showLoopMarkers);

    lone.reset();
    EXPECT_EQ (d.getAudioSampleProcessor(), nullptr);
    const auto empty = dropTextPixels (d); // paints the empty state
    EXPECT_GT (empty, 50);
    EXPECT_EQ (d.getBuffer(), nullptr);
    EXPECT_FALSE (d.showLoopMarkers);
    EXPECT_FALSE (d.getSampleArea (0)->isVisible());

    // Every way in reaches nothing and breaks nothing.
    test::MouseDriver mouse (d);
    mouse.click (d, { 500, 50 }, true);
    mouse.doubleClick (d, { 500, 50 });
    d.filesDropped ({ other.getFullPathName() }, 5, 5);
    d.updateFromSource();
    d.updatePlaybackPosition();
    EXPECT_EQ (d.getBuffer(), nullptr);
    EXPECT_EQ (dropTextPixels (d), empty);

    // Nor does a display made without a processor.
    Display none (nullptr);
    none.setSize (300, 60);
    none.loadFile (other.getFullPathName());
    none.updateFromSource();
    EXPECT_EQ (none.getBuffer(), nullptr);
}

TEST (AudioSampleProcessorDisplayReference, FilesInsideTheAudioFilesFolderAreReferencedRelativeToIt)
{
    test::ScopedHome home;
    const auto folder = home.appData().getChildFile ("AudioFiles");
    const std::pair<juce::String, juce::String> cases[] = {
        { folder.getChildFile ("a.wav").getFullPathName(), "{AUDIO_FILES}a.wav" },
        { folder.getChildFile ("Deep/er/b.wav").getFullPathName(), "{AUDIO_FILES}Deep/er/b.wav" },
        { home.temp.dir.getChildFile ("AudioFiles.wav").getFullPathName(), home.temp.dir.getChildFile ("AudioFiles.wav").getFullPathName() },
        { "{AUDIO_FILES}kept.wav", "{AUDIO_FILES}kept.wav" },
        { "{PROJECT_FOLDER}x.wav", "{PROJECT_FOLDER}x.wav" },
        { "", "" },
    };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (Display::getReferenceFor (in), out) << in;
}

struct Backdrop : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2f33)); }
};

TEST_F (DisplayRig, ScreenshotOfAStereoLooperWithItsLoop)
{
    // Two seconds of tones under slow swells, the right channel quieter and faster.
    const auto file = audioFiles().getChildFile ("Stereo Swell.wav");
    file.getParentDirectory().createDirectory();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> b (2, 88200);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const auto t = (float) i / 44100.0f;
            b.setSample (0, i, (0.15f + 0.8f * std::abs (std::sin (t * 2.2f))) * std::sin (t * 2200.0f));
            b.setSample (1, i, (0.1f + 0.5f * std::abs (std::sin (t * 5.0f + 1.0f))) * std::sin (t * 3300.0f));
        }

        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }

    looper->setLoadedFile ("{AUDIO_FILES}Stereo Swell.wav");
    looper->setRange ({ 8820, 79380 });
    looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, juce::sendNotification);
    ASSERT_EQ (looper->getAudioSampleBuffer().getNumChannels(), 2);

    Backdrop backdrop;
    Display d (looper);
    backdrop.addAndMakeVisible (d);
    d.setBounds (10, 10, 600, 160);
    test::ScopedWindow shown (backdrop, 620, 180);
    // Both channels drawn, the left above the right.
    ASSERT_TRUE (test::pumpUntil ([&] { return d.showLoopMarkers && ! d.getThumbnail().getRightPath().isEmpty(); }, 10000));
    test::ScopedWindow::pump (100);
    EXPECT_TRUE (shown.saveScreenshot (test::screenshotFile ("AudioSampleProcessorDisplay")));
}
} // namespace audioSampleProcessorDisplayTest
