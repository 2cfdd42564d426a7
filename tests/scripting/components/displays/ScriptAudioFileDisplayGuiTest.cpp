// The audio-file display of a script audio file under Xvfb, with WAV fixtures in a fresh
// application-data folder: loads, replacements and clears made on another thread reach the display
// on the message thread only, a dragged play area becomes the file's range once per release, the
// dialog, drops and double clicks go into the file, and a display without a file writes nothing.
#include "frontend/AllModules.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "scripting/components/displays/ScriptAudioFileBufferComponent.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace scriptAudioFileDisplayTest
{
using namespace ovra;
using AudioFile = ScriptingObjects::ScriptAudioFile;

/** The display, counting the refreshes of its areas and whether any ran off the message thread. */
struct CountingDisplay : public ScriptAudioFileBufferComponent
{
    using ScriptAudioFileBufferComponent::ScriptAudioFileBufferComponent;

    void updateRanges (SampleArea* skip) override
    {
        ++refreshes;
        offMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        ScriptAudioFileBufferComponent::updateRanges (skip);
    }

    int refreshes = 0;
    std::atomic<int> offMessageThread { 0 };
};

struct ContentCounter : public AudioFile::Listener
{
    void contentChanged() override { ++changes; }
    int changes = 0;
};

/** A script processor with one audio file, WAVs in the user's "AudioFiles" folder, and a display
    of 1000 pixels: with 1001 samples sample i lies at x i. */
struct ScriptDisplayRig : public ::testing::Test
{
    ScriptDisplayRig()
    {
        registerAllModules();
        p = new test::TestScriptProcessor (&mc);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        file = new AudioFile (p);
        file->addListener (&counter);
    }

    ~ScriptDisplayRig() override { file->removeListener (&counter); }

    /** A ramp per channel; the reference that loads it. */
    juce::String write (const juce::String& name, int numChannels, int length)
    {
        auto f = home.appData().getChildFile ("AudioFiles").getChildFile (name);
        f.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, (unsigned int) numChannels, 24, {}, 0));
        juce::AudioBuffer<float> b (numChannels, length);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, 0.8f * (float) i / (float) length - 0.2f * (float) c);

        writer->writeFromAudioSampleBuffer (b, 0, length);
        return "{AUDIO_FILES}" + name;
    }

    void show (juce::Component& d)
    {
        window = std::make_unique<test::ScopedWindow> (d, 1000, 100);
        test::ScopedWindow::pump (20);
    }

    /** Runs f on a thread of its own, the way the scripting thread loads. */
    static void onOtherThread (const std::function<void()>& f)
    {
        std::thread t (f);
        t.join();
    }

    test::ScopedHome home;
    test::AudioTestController mc;
    test::TestScriptProcessor* p = nullptr;
    AudioFile::Ptr file;
    ContentCounter counter;
    std::unique_ptr<test::ScopedWindow> window;
};

TEST_F (ScriptDisplayRig, LoadsReplacementsAndClearsOnAnotherThreadReachTheDisplayOnTheMessageThread)
{
    const auto a = write ("a.wav", 2, 1001), b = write ("Sub/b.wav", 1, 400);
    CountingDisplay d (file.get());
    show (d);
    EXPECT_EQ (d.getBuffer(), nullptr);

    onOtherThread ([&] { file->loadFile (a); });
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getFileName() == a; }));
    ASSERT_NE (d.getBuffer(), nullptr);
    EXPECT_EQ (d.getBuffer()->getNumChannels(), 2);
    EXPECT_EQ (d.getSampleArea (0)->getSampleRange(), juce::Range<int> (0, 1001));
    EXPECT_TRUE (d.getSampleArea (0)->isVisible());
    // Under a sanitizer's slowdown the first result handed over can lack the second channel's
    // outline (seen once); what the display must reach is the stereo outline.
    EXPECT_TRUE (test::pumpUntil ([&] { return d.getThumbnail().getNumResults() > 0 && ! d.getThumbnail().getRightPath().isEmpty(); }, 10000));

    onOtherThread ([&] { file->loadFile (b); });
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getFileName() == b; }));
    EXPECT_EQ (d.getBuffer()->getNumSamples(), 400);
    EXPECT_EQ (d.getSampleArea (0)->getSampleRange(), juce::Range<int> (0, 400));

    onOtherThread ([&] { file->loadFile (""); });
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getBuffer() == nullptr; }));
    EXPECT_EQ (d.getFileName(), "");
    EXPECT_FALSE (d.getSampleArea (0)->isVisible());

    // In quick succession while the message thread delivers and the thumbnail reads: the display
    // ends on the last state, and every buffer it was shown stayed alive while it was read.
    std::atomic<bool> finished { false };
    std::thread loader ([&] {
        for (int i = 0; i < 20; ++i)
        {
            file->loadFile (i % 2 == 0 ? a : b);
            juce::Thread::sleep (2);
        }

        file->loadFile ("");
        file->loadFile (a);
        finished = true;
    });
    const bool settled = test::pumpUntil ([&] { return finished.load() && d.getFileName() == a; }, 10000);
    loader.join();
    ASSERT_TRUE (settled);
    test::ScopedWindow::pump (50);

    EXPECT_GT (d.refreshes, 3);
    EXPECT_EQ (d.offMessageThread.load(), 0);
}

TEST_F (ScriptDisplayRig, ADraggedPlayAreaBecomesTheFilesRangeOncePerRelease)
{
    file->loadFile (write ("range.wav", 1, 1001));
    CountingDisplay d (file.get());
    show (d);
    test::pumpUntil ([&] { return counter.changes == 1; });
    auto& area = *d.getSampleArea (0);
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (0, 0, 1000, 100));

    test::MouseDriver mouse (d);
    const auto changesBefore = counter.changes;

    // The left edge: one release, one new range, one content message of the file.
    mouse.press (d, { 2, 50 });
    mouse.drag (d, { 100, 50 });
    mouse.drag (d, { 200, 50 });
    mouse.release (d, { 200, 50 });
    EXPECT_EQ (file->getBuffer()->range, juce::Range<int> (198, 1001));
    test::ScopedWindow::pump (60);
    EXPECT_EQ (counter.changes, changesBefore + 1);
    EXPECT_EQ (area.getSampleRange(), juce::Range<int> (198, 1001));
    EXPECT_EQ (d.getBuffer()->getNumSamples(), 1001) << "the whole audio stays shown, the range inside it";

    mouse.press (d, { 997, 50 });
    mouse.drag (d, { 600, 50 });
    mouse.release (d, { 600, 50 });
    test::ScopedWindow::pump (60);
    EXPECT_EQ (file->getBuffer()->range, juce::Range<int> (198, 603));
    EXPECT_EQ (counter.changes, changesBefore + 2);
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (198, 0, 405, 100));

    // A press and release that leaves the width as it was writes nothing.
    mouse.press (d, { 200, 50 });
    mouse.release (d, { 200, 50 });
    test::ScopedWindow::pump (60);
    EXPECT_EQ (counter.changes, changesBefore + 2);

    // The file's playback position moves the display's bar.
    file->setPlaybackPosition (0.5);
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getPlaybackPosition() == 0.5; }));
}

TEST_F (ScriptDisplayRig, ADraggedPlayAreaOfNoSamplesLeavesTheFileAsItIs)
{
    // Five samples on 1000 pixels: the narrowest area a drag leaves can cover no whole sample.
    const auto ref = write ("short.wav", 1, 5);
    file->loadFile (ref);
    CountingDisplay d (file.get());
    show (d);
    test::pumpUntil ([&] { return counter.changes == 1; });

    // The right edge pulled to the start: ten pixels from x 0 end at sample 0.
    test::MouseDriver mouse (d);
    mouse.press (d, { 997, 50 });
    mouse.drag (d, { 5, 50 });
    mouse.release (d, { 5, 50 });
    test::ScopedWindow::pump (60);

    EXPECT_EQ (file->getCurrentlyLoadedFile(), ref);
    EXPECT_EQ (file->getNumSamples(), 5);
    EXPECT_EQ (d.getSampleArea (0)->getSampleRange(), juce::Range<int> (0, 5)) << "the area goes back to the file's range";
}

TEST_F (ScriptDisplayRig, TheDialogDropsAndDoubleClicksGoIntoTheFile)
{
    const auto chosen = write ("chosen.wav", 1, 300);
    const auto pooled = write ("pooled.wav", 1, 200);
    const auto chosenFile = home.appData().getChildFile ("AudioFiles/chosen.wav");
    test::FileChooserSeam seam;
    ModalDialogs::ScopedHandler scoped (seam);
    seam.answer = chosenFile;

    CountingDisplay d (file.get());
    show (d);
    test::MouseDriver mouse (d);

    // A path inside the audio-files folder goes in as written.
    mouse.click (d, { 500, 50 }, true);
    EXPECT_EQ (file->getCurrentlyLoadedFile(), chosenFile.getFullPathName());
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getFileName() == chosenFile.getFullPathName(); }));

    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails item (PoolReference (&mc, pooled, PoolFileHandler::AudioFiles).toVar(), &source, { 5, 5 });
    ASSERT_TRUE (d.isInterestedInDragSource (item));
    d.itemDropped (item);
    EXPECT_EQ (file->getCurrentlyLoadedFile(), pooled);
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getFileName() == pooled; }));

    mouse.doubleClick (d, { 500, 50 });
    EXPECT_EQ (file->getNumSamples(), 0);
    EXPECT_EQ (file->getCurrentlyLoadedFile(), "");
    ASSERT_TRUE (test::pumpUntil ([&] { return d.getBuffer() == nullptr; }));
    juce::ignoreUnused (chosen);
}

TEST_F (ScriptDisplayRig, ADisplayWithoutAFileIsEmptyAndWritesNothing)
{
    test::FileChooserSeam seam;
    ModalDialogs::ScopedHandler scoped (seam);
    seam.answer = home.appData().getChildFile ("AudioFiles").getChildFile (write ("x.wav", 1, 100).fromFirstOccurrenceOf ("}", false, false));

    CountingDisplay d (nullptr);
    show (d);
    EXPECT_EQ (d.getAudioFile(), nullptr);

    test::MouseDriver mouse (d);
    mouse.click (d, { 500, 50 }, true);
    mouse.doubleClick (d, { 500, 50 });
    d.filesDropped ({ seam.answer.getFullPathName() }, 5, 5);
    d.sendAreaChangedMessage();
    test::ScopedWindow::pump (40);

    EXPECT_EQ (d.getBuffer(), nullptr);
    const auto image = d.createComponentSnapshot (d.getLocalBounds());
    int bright = 0;

    for (int x = 0; x < image.getWidth(); ++x)
        bright += image.getPixelAt (x, 50).getBrightness() > 0.6f ? 1 : 0;

    EXPECT_GT (bright, 5) << "the drop text";
    EXPECT_EQ (counter.changes, 0);
}
} // namespace scriptAudioFileDisplayTest
