// The standalone case on a device type of the test's own (no hardware): the driver opens the
// stored or the default device and logs each step, the product plays on it, the device state is
// written back when the processor goes, the setters hand back the device manager's error, and the
// shell takes the editor's size. Inside a host nothing writes device settings.
#include <gtest/gtest.h>
#include "tests/support/DebugLogRecords.h"

#include "devtools/DebugLogger.h"
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "frontend/standalone/FrontendStandaloneApplication.h"
#include "frontend/standalone/StandaloneProcessor.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <memory>
#include <thread>

namespace StandaloneGuiTest
{
using ovra::FrontendProcessor;
using ovra::StandaloneProcessor;
using ovra::test::ScopedHome;

/** A stereo output that renders only when the test asks it to. */
class TestDevice : public juce::AudioIODevice
{
public:
    TestDevice() : juce::AudioIODevice ("Test Output", "Test") {}
    // close() goes through stop(), so a callback still attached gets its audioDeviceStopped()
    // while the members of this class exist.
    ~TestDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    // Takes whatever rate and block size it is given and reports them back through the getters, so
    // a test reading 48000 or 256 from the device sees what the device manager asked for. The
    // empty string returned is JUCE's sign for success; this device never refuses to open.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double sampleRate, int bufferSize) override
    {
        outs = outputs;
        rate = sampleRate;
        block = bufferSize;
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        // The callback is prepared before it is published under the lock. In the other order
        // render() could hand it a block before audioDeviceAboutToStart() had told it the rate and
        // block size.
        if (cb != nullptr)
            cb->audioDeviceAboutToStart (this);
        const juce::ScopedLock sl (lock);
        callback = cb;
    }

    void stop() override
    {
        // The pointer is swapped out under the lock and notified after the lock is released. Once
        // the swap is done no further block can reach the old callback, and a second stop(), such
        // as the one close() makes, finds null and notifies nobody.
        juce::AudioIODeviceCallback* old = nullptr;
        {
            const juce::ScopedLock sl (lock);
            std::swap (old, callback);
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Renders blocks on a thread of its own, as an audio device does; returns the peak. */
    float render (int numBlocks)
    {
        // Written only by the audio thread and read only after join(), so it needs neither a lock
        // nor an atomic.
        float peak = 0.0f;
        std::thread audio ([&] {
            juce::AudioBuffer<float> out (2, block);
            float* channels[] = { out.getWritePointer (0), out.getWritePointer (1) };

            for (int i = 0; i < numBlocks; ++i)
            {
                // Held for one block at a time: stop() waits at most for the block in progress,
                // and a callback is never detached in the middle of its rendering.
                const juce::ScopedLock sl (lock);
                if (callback != nullptr)
                    callback->audioDeviceIOCallbackWithContext (nullptr, 0, channels, 2, block, {});
                peak = juce::jmax (peak, out.getMagnitude (0, block));
            }
        });
        audio.join();
        return peak;
    }

private:
    // Guards the hand-over of the callback between start(), stop() and the thread that render()
    // creates.
    juce::CriticalSection lock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger outs;
    double rate = 44100.0;
    int block = 512;
    bool opened = false;
};

// The names are the link to the settings: "Test" is what deviceType holds in the stored XML, and
// "Test Output" is the one name that getDeviceNames() lists and createDevice() accepts.
class TestDeviceType : public juce::AudioIODeviceType
{
public:
    TestDeviceType() : juce::AudioIODeviceType ("Test") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray ("Test Output");
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // With a single output device, index 0 fits any device passed in; -1 says there is none on the
    // input side.
    int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override { return (d != nullptr && ! asInput) ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        // The caller owns the new device. Any other name gives null.
        return outputName == "Test Output" ? new TestDevice() : nullptr;
    }
};

// Options for a processor on the test device. The sizes are captured by value because the lambda
// is called after this function has returned.
StandaloneProcessor::Options testDevices (int interfaceWidth = 0, int interfaceHeight = 0)
{
    StandaloneProcessor::Options o;
    // JUCE adds the platform's own device types only while the manager's list is empty, so a type
    // registered first keeps real hardware out of the test.
    o.prepareDeviceManager = [] (juce::AudioDeviceManager& dm) { dm.addAudioDeviceType (std::make_unique<TestDeviceType>()); };
    o.createProcessor = [interfaceWidth, interfaceHeight]() -> juce::AudioProcessor* {
        auto* p = ovra::createFrontendProcessorFromEmbeddedData();
        p->setInterfaceSize (interfaceWidth, interfaceHeight);
        return p;
    };
    return o;
}

FrontendProcessor& frontend (StandaloneProcessor& sp)
{
    // Relies on createProcessor in testDevices() making a FrontendProcessor; the reference is
    // valid only as long as the StandaloneProcessor lives.
    return *dynamic_cast<FrontendProcessor*> (sp.getProcessor());
}

juce::StringArray log (StandaloneProcessor& sp)
{
    return ovra::test::takeLoggedTexts (getDebugLogger (frontend (sp)));
}

// Needs an open device, hence the null check in the first test before its first use. The manager
// owns the device and may replace it when the setup changes, so the tests ask again each time
// instead of keeping the reference.
TestDevice& device (StandaloneProcessor& sp)
{
    return *dynamic_cast<TestDevice*> (sp.getDeviceManager().getCurrentAudioDevice());
}

const char* const defaultStart = "Audio Driver Default Initialisation";
const char* const defaultDone = "... audio driver successfully initialised with default settings";

TEST (StandaloneProcessor, WithoutSettingsTheDefaultDeviceOpensAndTheProductPlaysOnIt)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    auto sp = std::make_unique<StandaloneProcessor> (testDevices());

    // The whole list is compared, so a message about loaded settings would fail here too.
    EXPECT_EQ (log (*sp), juce::StringArray (defaultStart, defaultDone));
    ASSERT_NE (sp->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (device (*sp).getName(), "Test Output");
    EXPECT_EQ (device (*sp).getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (sp->getPlayer().getCurrentProcessor(), sp->getProcessor());

    EXPECT_EQ (device (*sp).render (4), 0.0f) << "silent before a note";
    auto note = juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100);
    // JUCE's MidiMessageCollector places a message within a block by its time stamp, in seconds on
    // the high-resolution millisecond counter; hence the factor 0.001.
    note.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    sp->getPlayer().getMidiMessageCollector().addMessageToQueue (note);
    // With blocks of 512 samples, 20 blocks are 10240 samples, about 0.23 s at 44100 Hz, in which
    // the note has to rise above 0.01.
    EXPECT_GT (device (*sp).render (20), 0.01f);

    // Defaults are not the user's choice: nothing to write back.
    sp.reset();
    EXPECT_FALSE (home.appData().getChildFile ("DeviceSettings.xml").exists());
    // This file shows that settings do land in the scoped home, so the absence of the other one is
    // not just a matter of looking in the wrong folder.
    EXPECT_TRUE (home.appData().getChildFile ("GeneralSettings.xml").existsAsFile());
}

TEST (StandaloneProcessor, StoredSettingsAreLoggedAndOpenedAndQuittingWritesTheStateBack)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    const auto file = home.appData().getChildFile ("DeviceSettings.xml");
    ASSERT_TRUE (file.create());
    // 48000 differs from the 44100 a TestDevice starts with, so finding it on the open device
    // proves that the stored value was applied.
    ASSERT_TRUE (file.replaceWithText (R"(<DEVICESETUP deviceType="Test" audioOutputDeviceName="Test Output" audioDeviceRate="48000"/>)"));

    auto sp = std::make_unique<StandaloneProcessor> (testDevices());
    const auto messages = log (*sp);
    ASSERT_EQ (messages.size(), 3) << messages.joinIntoString ("\n");
    EXPECT_EQ (messages[0], "Sucessfully loaded XML settings from disk");
    // Only the start, one attribute and the end are compared, which leaves the order and layout of
    // the other attributes free.
    EXPECT_TRUE (messages[1].startsWith ("Audio Driver Initialisation with Settings:  \n\n```xml\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << messages[1];
    EXPECT_TRUE (messages[1].contains ("audioDeviceRate=\"48000\""));
    EXPECT_TRUE (messages[1].endsWith ("```\n"));
    EXPECT_EQ (messages[2], "... audio driver successfully initialised");
    EXPECT_EQ (device (*sp).getCurrentSampleRate(), 48000.0);

    // With the stored file gone, one found after the reset can only have been written while the
    // processor was being destroyed.
    ASSERT_TRUE (file.deleteFile());
    sp.reset();

    auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr) << "quitting writes the device state";
    EXPECT_TRUE (written->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (written->getStringAttribute ("deviceType"), "Test");
    EXPECT_EQ (written->getStringAttribute ("audioOutputDeviceName"), "Test Output");
    // Checked on the raw text, since the parsed element no longer holds the XML declaration.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST (StandaloneProcessor, ASettingsFileWithAnotherRootIsLoggedAndTheDefaultsOpen)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    ASSERT_TRUE (home.appData().getChildFile ("DeviceSettings.xml").create());
    ASSERT_TRUE (home.appData().getChildFile ("DeviceSettings.xml").replaceWithText ("<SOMETHINGELSE audioOutputDeviceName=\"Nowhere\"/>"));

    // Destroyed before home, which was declared earlier, so anything written on the way out still
    // goes to the scoped folder.
    StandaloneProcessor sp (testDevices());
    const auto messages = log (sp);
    // Two messages for the file, which is read and logged before its root is rejected, then the
    // two of the default start.
    ASSERT_EQ (messages.size(), 4) << messages.joinIntoString ("\n");
    EXPECT_EQ (messages[0], "Sucessfully loaded XML settings from disk");
    EXPECT_TRUE (messages[1].contains ("<SOMETHINGELSE"));
    EXPECT_EQ (messages[2], defaultStart);
    EXPECT_EQ (messages[3], defaultDone);
    EXPECT_EQ (device (sp).getName(), "Test Output");
}

TEST (StandaloneProcessor, TheSettersHandBackAndLogTheDeviceManagersErrorAndAChoiceIsWrittenAtTheEnd)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    auto sp = std::make_unique<StandaloneProcessor> (testDevices());
    auto& driver = frontend (*sp);
    log (*sp);

    // "Nowhere" is not among the names of TestDeviceType, so JUCE's device manager refuses it with
    // this text. An empty string means success in the calls below.
    EXPECT_EQ (driver.setAudioDevice ("Nowhere"), "No such device: Nowhere");
    EXPECT_TRUE (log (*sp).joinIntoString ("\n").contains ("No such device: Nowhere"));

    EXPECT_EQ (driver.setAudioDevice ("Test Output"), "");
    // Both this rate and the block size of 256 differ from the device's initial 44100 and 512, so
    // reading them back shows that they reached open().
    EXPECT_EQ (driver.setCurrentSampleRate (48000.0), "");
    EXPECT_EQ (driver.setCurrentBlockSize (256), "");
    EXPECT_EQ (device (*sp).getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device (*sp).getCurrentBufferSizeSamples(), 256);

    // From here on the driver reference is dangling; the rest of the test works on the written
    // file and a new processor.
    sp.reset();
    auto written = juce::parseXML (home.appData().getChildFile ("DeviceSettings.xml"));
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getDoubleAttribute ("audioDeviceRate"), 48000.0);
    EXPECT_EQ (written->getIntAttribute ("audioDeviceBufferSize"), 256);

    // Inside a host there is no device manager: the setters say so and nothing is written.
    std::unique_ptr<FrontendProcessor> plugin (ovra::createFrontendProcessorFromEmbeddedData());
    EXPECT_TRUE (plugin->setCurrentSampleRate (48000.0).isNotEmpty());
    EXPECT_FALSE (plugin->saveDeviceSettingsAsXml());
}

TEST (StandaloneProcessor, ThePluginInTheTestHostHasAnEditorAndWritesNoDeviceSettings)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    {
        juce::String error;
        auto host = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
        ASSERT_NE (host, nullptr) << error;
        EXPECT_TRUE (host->getInstance().hasEditor());
        std::unique_ptr<juce::AudioProcessorEditor> editor (host->getInstance().createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        // A JUCE editor must be deleted before its processor, so it goes before the host does at
        // the end of this block. The files are checked after the block, when anything written on
        // unloading would be there as well.
        editor.reset();
    }

    EXPECT_TRUE (home.appData().getChildFile ("GeneralSettings.xml").existsAsFile());
    EXPECT_FALSE (home.appData().getChildFile ("DeviceSettings.xml").exists());
}

TEST (AudioWrapper, TheShellShowsTheEditorAtItsSizeTimesTheScaleAndFollowsItsScale)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    ovra::FrontendStandaloneApplication::AudioWrapper wrapper (testDevices (400, 300));
    EXPECT_EQ (wrapper.getEditor(), nullptr) << "the start-up waits for the timer";
    // pumpUntil() runs the message loop, without which the timer that creates the editor could not
    // fire.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return wrapper.getEditor() != nullptr; }, 3000));

    auto* editor = dynamic_cast<ovra::FrontendProcessorEditor*> (wrapper.getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getParentComponent(), &wrapper);
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (0, 0));
    // The comparisons below hold only at scale 1, where the unscaled width of 400 is also the
    // width on screen.
    ASSERT_EQ (wrapper.getStandaloneProcessor()->getScaleFactor(), 1.0f);
    EXPECT_EQ (wrapper.getWidth(), editor->getWidth());
    EXPECT_EQ (wrapper.getHeight(), editor->getHeight());
    EXPECT_EQ (editor->getUnscaledWidth(), 400);

    // 400 x 300 at 0.5 gives 200 x 150. No message loop runs before the checks, so the wrapper has
    // to follow within this call.
    editor->setGlobalScaleFactor (0.5f);
    EXPECT_EQ (wrapper.getWidth(), 200);
    EXPECT_EQ (wrapper.getHeight(), 150);
}
} // namespace StandaloneGuiTest
