// The plug-in's start and end as a host sees them, with HOME pointed at a fresh folder: the first
// start creates the sample folder and its link, a product whose sample map names a missing file
// starts suspended, the settings are written at the end, and a preset load in a host that has
// stopped the audio takes place at once.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "pools/PoolCollection.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "vq_core/processor/ProcessorState.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <memory>
#include <thread>

using ovra::FrontendProcessor;

using ovra::test::ScopedHome;

namespace
{
juce::InputStream* poolStream (const std::vector<std::pair<juce::String, juce::ValueTree>>& maps = {})
{
    return new juce::MemoryInputStream (ovra::createSampleMapPoolData (maps), true);
}

/** A one-microphone sample map naming one sample inside the sample folder. */
juce::ValueTree sampleMapNaming (const juce::String& fileName)
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Strings", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);
    juce::ValueTree sample ("sample");
    sample.setProperty ("FileName", "{PROJECT_FOLDER}" + fileName, nullptr);
    map.appendChild (sample, nullptr);
    return map;
}

struct DeletionRecord : public ovra::MainController::DeletionListener
{
    void mainControllerIsDeleted() override { ++calls; }
    int calls = 0;
};

/** Renders a few blocks on a thread of its own, as a host's audio thread does. */
void renderOnHostThread (FrontendProcessor& p, int numBlocks)
{
    std::thread host ([&] {
        juce::AudioSampleBuffer buffer (2, 512);
        juce::MidiBuffer midi;

        for (int i = 0; i < numBlocks; ++i)
            p.processBlock (buffer, midi);
    });
    host.join();
}
} // namespace

TEST (FrontendLifecycle, TheFirstStartCreatesTheSampleFolderAndTheEndWritesTheSettings)
{
    ScopedHome home;
    DeletionRecord deletion;

    {
        // A host's scan: made and deleted in a fresh home.
        std::unique_ptr<FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
        p->addDeletionListener (&deletion);

        // The start checks the sample folder, which makes it and its link.
        const auto link = home.appData().getChildFile ("LW");
        ASSERT_TRUE (link.existsAsFile());
        EXPECT_EQ (link.loadFileAsString(), home.defaultSamples().getFullPathName());
        EXPECT_TRUE (home.defaultSamples().isDirectory());

        // The product's monoliths are not there: missing, and the synth layers play on.
        EXPECT_FALSE (p->getFrontendHandler().areSamplesFound());
        EXPECT_FALSE (p->isSuspended());
        EXPECT_FALSE (p->isRestoringPreset());
    }

    EXPECT_EQ (deletion.calls, 1);

    auto xml = juce::parseXML (home.appData().getChildFile ("GeneralSettings.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("GLOBAL_SETTINGS"));
    EXPECT_EQ (xml->getStringAttribute ("SAMPLES_FOUND"), "0");
    EXPECT_EQ (xml->getIntAttribute ("MIDI_CHANNELS", -1), 1);
    EXPECT_EQ (xml->getIntAttribute ("VOICE_AMOUNT_MULTIPLIER", -1), 2);
    EXPECT_TRUE (xml->hasAttribute ("DISK_MODE") && xml->hasAttribute ("SCALE_FACTOR") && xml->hasAttribute ("OPEN_GL"));

    // The stored flag is not trusted either way: each start looks at the folder as it is.
    for (const auto* name : { "Piano.pfv1", "Strings.pfv1" })
        ASSERT_TRUE (ovra::test::binaryDir().getChildFile ("productsamples/monoliths").getChildFile (name).copyFileTo (
            home.defaultSamples().getChildFile (name)));
    {
        std::unique_ptr<FrontendProcessor> installed (ovra::createFrontendProcessorFromEmbeddedData());
        EXPECT_TRUE (installed->getFrontendHandler().areSamplesFound()) << "stored SAMPLES_FOUND=\"0\", samples there";
        EXPECT_FALSE (installed->getSampleManager().isSkippingPreloading());
    }
    ASSERT_TRUE (home.appData().getChildFile ("GeneralSettings.xml").loadFileAsString().contains ("SAMPLES_FOUND=\"1\""));

    ASSERT_TRUE (home.defaultSamples().getChildFile ("Piano.pfv1").deleteFile());
    std::unique_ptr<FrontendProcessor> again (ovra::createFrontendProcessorFromEmbeddedData());
    EXPECT_FALSE (again->getFrontendHandler().areSamplesFound()) << "stored SAMPLES_FOUND=\"1\", a monolith gone";
}

TEST (FrontendLifecycle, AProductWhoseSampleMapNamesAMissingFileStartsSuspended)
{
    ScopedHome home;
    const auto missing = home.defaultSamples().getChildFile ("Strings/c3.wav");
    // A previous run that did not find every sample: this start checks them.
    ASSERT_TRUE (home.appData().createDirectory());
    ASSERT_TRUE (home.appData().getChildFile ("GeneralSettings.xml").replaceWithText ("<GLOBAL_SETTINGS SAMPLES_FOUND=\"0\"/>"));

    FrontendProcessor p ({}, poolStream(), poolStream(), poolStream ({ { "Strings", sampleMapNaming ("Strings/c3.wav") } }),
                         poolStream(), nullptr);
    const auto refs = p.getFrontendHandler().getSampleMapPool().getListOfAllReferences();
    ASSERT_EQ (refs.size(), 1);
    ASSERT_EQ (refs[0].getReferenceString(), "Strings");

    p.restoreGlobalSettings (p);
    p.getFrontendHandler().loadSamplesAfterSetup (p);

    EXPECT_FALSE (p.getFrontendHandler().areSamplesFound());
    EXPECT_FALSE (p.samplesFound);
    EXPECT_TRUE (p.isSuspended());
    EXPECT_EQ (p.getCurrentOverlayState(), ovra::OverlayMessageBroadcaster::SamplesMissingState);
    EXPECT_TRUE (p.getCurrentOverlayMessage().contains (missing.getFullPathName())) << p.getCurrentOverlayMessage();

    // Once the file is there the check passes and the engine may run.
    ASSERT_TRUE (missing.create());
    p.getFrontendHandler().checkAllSampleReferences();
    p.getFrontendHandler().loadSamplesAfterSetup (p);
    EXPECT_TRUE (p.getFrontendHandler().areSamplesFound());
    EXPECT_FALSE (p.isSuspended());
}

TEST (FrontendLifecycle, APresetLoadInAStoppedHostTakesPlaceAtOnce)
{
    for (const bool released : { true, false })
    {
        SCOPED_TRACE (released ? "releaseResources" : "no more callbacks");
        ScopedHome home;
        std::unique_ptr<FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
        p->prepareToPlay (44100.0, 512);
        renderOnHostThread (*p, 4);

        if (released)
            p->releaseResources();

        auto preset = p->getMainSynthChain()->exportAsValueTree();
        preset.setProperty (ovra::ProcessorState::Ids::ID, "Reloaded", nullptr);

        juce::String idInJob;
        ovra::test::OneShotSampleJob job ([&] {
            p->loadPresetFromValueTree (preset);
            idInJob = p->getMainSynthChain()->getId();
        });
        p->getSampleManager().getSampleThreadPool().addJob (&job);
        ASSERT_TRUE (job.waitUntilDone (5000));

        EXPECT_EQ (idInJob, "Reloaded");
        EXPECT_EQ (p->getKillStateHandler().getNumPendingTickets(), 0);

        // The host starts again: the engine renders.
        renderOnHostThread (*p, 2);
        EXPECT_EQ (p->getKillStateHandler().getState(), ovra::MainController::KillStateHandler::State::Clear);
    }
}
