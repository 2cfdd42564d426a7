// Script audio waveforms on screen under Xvfb, each connected to something else: a real sampler
// playing the fixture monolith, the script processor's own audio file, an audio looper and
// nothing. The display each one shows, the sound a sampler waveform follows or is pinned to, the
// ranges dragged back into their sources and the 50 ms position timer.
#include "pools/AudioSampleProcessor.h"
#include "pools/editors/AudioSampleProcessorBufferComponent.h"
#include "sampler/editors/SamplerSoundWaveform.h"
#include "scripting/components/displays/ScriptAudioFileBufferComponent.h"
#include "scripting/components/wrappers/AudioWaveformWrapper.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/scripting/api/ApiTreeFixture.h"
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"

namespace audioWaveformWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using Wrapper = ScriptCreatedComponentWrappers::AudioWaveformWrapper;
using Waveform = ScriptingApi::Content::ScriptAudioWaveform;

// Both the window and the ScriptContentComponent get this size, which has to match the
// makeFrontInterface(1000, 400) call in the script. The drag test also counts on a 1000 pixel wide
// waveform.
constexpr int width = 1000, height = 400;

const std::vector<fixtures::Recording>& recordings()
{
    { juce::AudioBuffer<float> first; }
    return samplerFixtures::recordings (1, 20000);
}

/** A sampler with one key per sound, an audio looper holding a 1001-sample WAV, and a script
    processor whose interface has four waveforms: "S" on the sampler, "F" on the processor's own
    audio file 0, "L" on the looper, "N" on nothing. */
struct Interface
{
    // The order matters: keys are assigned before the rig starts, the script is compiled before
    // its waveforms can be looked up by name, the WAV is written before the looper and the script
    // file load it, and the content component is built on waveforms that already have their
    // connections.
    Interface()
    {
        // Root, LoKey and HiKey are all 60 + i, so a note reaches exactly one sound: sound 2
        // answers to key 62 and to no other. playUntil relies on this when it plays a sound's root
        // note to pick that sound.
        for (int i = 0; i < rig.set.sampleMap.getNumChildren(); ++i)
            for (auto* id : { "Root", "LoKey", "HiKey" })
                rig.set.sampleMap.getChild (i).setProperty (id, 60 + i, nullptr);

        p = new TestScriptProcessor (&rig.mc, "Script");
        rig.mc.root->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        looper = dynamic_cast<AudioSampleProcessor*> (addModule (rig.mc.root.get(), "AudioLooper", "Looper"));

        // The script only creates the waveforms. S, F and L are widened to 1000 pixels while N
        // keeps its default width. They are connected from C++ below, once the sampler runs and
        // the audio file exists.
        const auto o = p->compileNow ({ "Content.makeFrontInterface(1000, 400);\n"
                                        "const var S = Content.addAudioWaveform(\"S\", 0, 0);\n"
                                        "const var F = Content.addAudioWaveform(\"F\", 0, 100);\n"
                                        "const var L = Content.addAudioWaveform(\"L\", 0, 200);\n"
                                        "const var N = Content.addAudioWaveform(\"N\", 0, 300);\n"
                                        "for (w in [S, F, L]) w.set(\"width\", 1000);\n",
                                        "", "", "function onControl(number, value)\n{\n}\n" });
        EXPECT_TRUE (o.result.wasOk()) << o.result.getErrorMessage();

        rig.start();
        // 1001 samples make 1000 steps between the first and the last one, so on a 1000 pixel wide
        // display a drag in pixels can be read as a shift in samples.
        writeWav ("long.wav", 1001);
        looper->setLoadedFile ("{AUDIO_FILES}long.wav");

        // Slot 0 of the script processor, the one that F selects through its "sampleIndex" of 0 a
        // few lines down.
        file = p->getOrCreateAudioFile (0);
        file->loadFile ("{AUDIO_FILES}long.wav");
        // S gets no "sampleIndex" here, so it starts in the mode that follows played notes. N gets
        // no "processorId" at all and stays unconnected.
        component ("S")->setScriptObjectProperty ("processorId", "Sampler");
        component ("F")->setScriptObjectProperty ("processorId", "Script");
        component ("F")->setScriptObjectProperty ("sampleIndex", 0);
        component ("L")->setScriptObjectProperty ("processorId", "Looper");

        cc = std::make_unique<ScriptContentComponent> (p);
        cc->setBounds (0, 0, width, height);
        window = std::make_unique<ScopedWindow> (*cc, width, height);
        // The property changes above wait in the dispatcher until its timer callback runs. Calling
        // it once here means each test starts with up-to-date wrappers.
        tick();
    }

    // The window refers to the content component and therefore goes first. The content component
    // goes next, while the processor and the rig still exist, and then the reference to the audio
    // file is dropped before the rig is destroyed.
    ~Interface()
    {
        window.reset();
        cc.reset();
        file = nullptr;
    }

    // Writes a mono 24-bit file at 44.1 kHz that holds a rising ramp from 0 to just under 0.8.
    // With a length of 1001, sample 500 is 0.8 * 500 / 1001, about 0.4.
    void writeWav (const juce::String& name, int length)
    {
        auto f = rig.home.appData().getChildFile ("AudioFiles").getChildFile (name);
        // The output stream creates the file but not its folder, so the folder has to exist first.
        f.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        // The writer takes over the stream, and its destructor at the end of this method completes
        // the WAV header and closes the file. The file can be loaded only after that.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 1, 24, {}, 0));
        juce::AudioBuffer<float> b (1, length);

        for (int i = 0; i < length; ++i)
            b.setSample (0, i, 0.8f * (float) i / (float) length);

        writer->writeFromAudioSampleBuffer (b, 0, length);
    }

    // Null when the named component is not an audio waveform, because of the cast.
    Waveform* component (const juce::String& name) const { return dynamic_cast<Waveform*> (p->component (name)); }
    Wrapper* wrapper (const juce::String& name) const { return dynamic_cast<Wrapper*> (cc->getWrapper (p->indexOf (name))); }

    template <typename Display>
    Display* display (const juce::String& name) const
    {
        // Null means either that there is no such wrapper or that it currently shows another kind
        // of display. The tests use this to tell which display class a connection produced.
        auto* w = wrapper (name);
        return w != nullptr ? dynamic_cast<Display*> (w->getComponent()) : nullptr;
    }

    /** Delivers the property changes the dispatcher collected. */
    void tick() { p->getContent()->getUpdateDispatcher()->timerCallback(); }

    /** A note-on of a sound's key, then blocks with the message loop running until cond holds (or
        a number of blocks went). */
    bool playUntil (const ModulatorSamplerSound* s, const std::function<bool()>& cond, int maxBlocks = 400)
    {
        // The note-on goes out in a block of its own at full velocity, and no note-off follows.
        // The voice may still sound when this returns, so callers end it with rig.stopAll() before
        // they play the next note.
        rig.audio->block (rig.block, midiOf ({ { juce::MidiMessage::noteOn (1, s->getRootNote(), (juce::uint8) 127), 0 } }));
        return rig.audio->renderUntil (cond, rig.block, maxBlocks);
    }

    // Declared first and so destroyed last, after everything below that points into its
    // processors.
    SamplerRig rig { recordings(), 44100.0 };
    TestScriptProcessor* p = nullptr;
    AudioSampleProcessor* looper = nullptr;
    ScriptingObjects::ScriptAudioFile::Ptr file;
    std::unique_ptr<ScriptContentComponent> cc;
    std::unique_ptr<ScopedWindow> window;
};

// Looks at the four connections in one interface. The looper and the unconnected waveform share
// one display class, so the class alone can't tell them apart; the processor the display refers to
// does.
TEST (AudioWaveformWrapper, EachWaveformShowsTheDisplayOfWhatItIsConnectedTo)
{
    Interface ui;
    ASSERT_NE (ui.looper, nullptr);
    ASSERT_GE (ui.rig.sampler->getNumSamplerSounds(), 3);

    struct Case
    {
        const char* name;
        const char* kind;
    };

    for (const auto& c : { Case { "S", "sampler" }, Case { "F", "script file" }, Case { "L", "looper" }, Case { "N", "nothing" } })
    {
        SCOPED_TRACE (c.name);
        auto* w = ui.wrapper (c.name);
        ASSERT_NE (w, nullptr);
        ASSERT_NE (w->getComponent(), nullptr);
        EXPECT_EQ (w->getComponent()->getName(), c.name);
        EXPECT_TRUE (w->getComponent()->isVisible());
        EXPECT_TRUE (w->isTimerRunning()) << "shown: the position timer runs";

        const juce::String kind (c.kind);

        if (kind == "sampler")
        {
            auto* d = ui.display<SamplerSoundWaveform> (c.name);
            ASSERT_NE (d, nullptr);
            EXPECT_TRUE (d->onInterface);
            EXPECT_FALSE (d->getSampleArea (0)->isVisible()) << "no areas on the interface";
            EXPECT_NE (w->getSamplerListener(), nullptr);
        }
        else if (kind == "script file")
        {
            // The same object is expected, not just the same sound: the display has to refer to
            // the audio file that the constructor took from slot 0.
            auto* d = ui.display<ScriptAudioFileBufferComponent> (c.name);
            ASSERT_NE (d, nullptr);
            EXPECT_EQ (d->getAudioFile(), ui.file.get());
        }
        else
        {
            auto* d = ui.display<AudioSampleProcessorBufferComponent> (c.name);
            ASSERT_NE (d, nullptr);
            // The unconnected waveform has the same display as the looper but a null processor,
            // and further down its buffer is null too.
            EXPECT_EQ (d->getAudioSampleProcessor(), kind == "looper" ? ui.looper : nullptr);

            if (kind == "nothing")
            {
                // The drop text in the middle of the empty display.
                const auto image = d->createComponentSnapshot (d->getLocalBounds());
                // A pixel near the corner stands for the empty background. The loop then scans 180
                // by 40 pixels, 7200 in all, and more than 50 that differ count as visible text,
                // so the test doesn't depend on the exact font rendering.
                const auto background = image.getPixelAt (2, 2);
                int drawn = 0;

                for (int y = 30; y < 70; ++y)
                    for (int x = 10; x < 190; ++x)
                        drawn += image.getPixelAt (x, y) != background ? 1 : 0;

                EXPECT_GT (drawn, 50);
                EXPECT_EQ (d->getBuffer(), nullptr);
            }
        }
    }

    // The sampler waveform on a sound, for the picture.
    ui.component ("S")->setScriptObjectProperty ("sampleIndex", 0);
    ui.tick();
    auto* sd = ui.display<SamplerSoundWaveform> ("S");
    // Taken before the message loop runs again, so that the wait below ends on a result that
    // arrived after the index was set and not on one left from the empty display.
    const int results = sd->getThumbnail().getNumResults();
    EXPECT_TRUE (pumpUntil ([&] { return sd->getThumbnail().getNumFileReads() > 0 && sd->getThumbnail().getNumResults() > results; }));
    ScopedWindow::pump (50);
    // The picture is for a person to look at. Nothing compares it.
    writePng (ui.cc->createComponentSnapshot (ui.cc->getLocalBounds()), "audio-waveform-wrappers");
}

// Goes through the two modes in one run: -1 follows the sampler's last started sound, and any
// other index pins the display to that sound of the map or, if there is none, to nothing.
TEST (AudioWaveformWrapper, ASamplerWaveformFollowsTheLastPlayedSoundUntilAnIndexPinsIt)
{
    Interface ui;
    auto* d = ui.display<SamplerSoundWaveform> ("S");
    auto* w = ui.wrapper ("S");
    ASSERT_NE (d, nullptr);
    auto* sampler = ui.rig.sampler;
    // The counted pointers keep the three sounds alive until the end of the test, even after the
    // map is cleared, so comparing addresses stays meaningful throughout.
    ModulatorSamplerSound::Ptr sounds[] = { sampler->getSamplerSound (0), sampler->getSamplerSound (1), sampler->getSamplerSound (2) };
    EXPECT_EQ (d->getCurrentSound(), nullptr) << "nothing played yet";

    // "sampleIndex" -1: each note brings its sound.
    for (int i : { 1, 0 })
    {
        EXPECT_TRUE (ui.playUntil (sounds[i].get(), [&] { return d->getCurrentSound() == sounds[i].get(); })) << i;
        ui.rig.stopAll();
    }

    // Pinned to sound 2: played notes change nothing.
    ui.component ("S")->setScriptObjectProperty ("sampleIndex", 2);
    ui.tick();
    EXPECT_EQ (d->getCurrentSound(), sounds[2].get());
    EXPECT_FALSE (w->getSamplerListener()->followLastPlayed);
    EXPECT_EQ (w->getLastSampleIndex(), 2);

    // The condition only counts: it is false for 40 calls and true on the 41st. That gives a wrong
    // switch of the display enough blocks and messages to show up, where a wait for a change that
    // shouldn't come would have no natural end.
    int blocks = 0;
    ui.playUntil (sounds[1].get(), [&] { return ++blocks > 40; });
    // Without this check the next one would also pass if the note had never started.
    EXPECT_EQ (sampler->getLastStartedSound(), sounds[1]) << "the note did play";
    EXPECT_EQ (d->getCurrentSound(), sounds[2].get());
    ui.rig.stopAll();

    // The same index again reads nothing anew; another index does.
    ASSERT_TRUE (pumpUntil ([&] { return ! d->getThumbnail().isRebuildPending() && d->getThumbnail().getNumFileReads() > 0; }));
    const int reads = d->getThumbnail().getNumFileReads();
    w->updateComponent (Waveform::sampleIndex, 2);
    w->updateComponent (Waveform::sampleIndex, 2);
    // Leaves time for an unwanted read to happen before the count is compared.
    ScopedWindow::pump (100);
    EXPECT_EQ (d->getThumbnail().getNumFileReads(), reads);
    EXPECT_EQ (d->getCurrentSound(), sounds[2].get());

    // The display switches to the new sound at once, but the file read follows later and has to be
    // waited for.
    w->updateComponent (Waveform::sampleIndex, 0);
    EXPECT_EQ (d->getCurrentSound(), sounds[0].get());
    EXPECT_TRUE (pumpUntil ([&] { return d->getThumbnail().getNumFileReads() > reads; }));

    // An index beyond the sounds shows nothing; back to -1 follows the next note again.
    w->updateComponent (Waveform::sampleIndex, 99);
    EXPECT_EQ (d->getCurrentSound(), nullptr);
    w->updateComponent (Waveform::sampleIndex, -1);
    EXPECT_TRUE (w->getSamplerListener()->followLastPlayed);
    EXPECT_TRUE (ui.playUntil (sounds[2].get(), [&] { return d->getCurrentSound() == sounds[2].get(); }));
    ui.rig.stopAll();

    // A pinned index follows the map: once it is cleared, the index names no sound.
    w->updateComponent (Waveform::sampleIndex, 1);
    EXPECT_EQ (d->getCurrentSound(), sounds[1].get());
    // The notification is asynchronous, so the display can let go of the sound only while the
    // message loop runs, hence the wait.
    sampler->getSampleMap()->clear (juce::sendNotificationAsync);
    EXPECT_TRUE (pumpUntil ([&] { return d->getCurrentSound() == nullptr; }));
    EXPECT_EQ (w->getSamplerListener()->getCurrentSound(), nullptr);
}

TEST (AudioWaveformWrapper, DraggedPlayAreasBecomeTheRangesOfTheFileAndTheLooper)
{
    Interface ui;
    auto* fileDisplay = ui.display<ScriptAudioFileBufferComponent> ("F");
    auto* looperDisplay = ui.display<AudioSampleProcessorBufferComponent> ("L");
    ASSERT_NE (fileDisplay, nullptr);
    ASSERT_NE (looperDisplay, nullptr);
    // Both buffers must have arrived before the mouse is used, since the edges being dragged
    // belong to the range of a loaded buffer.
    ASSERT_TRUE (pumpUntil ([&] { return fileDisplay->getBuffer() != nullptr && looperDisplay->getBuffer() != nullptr; }));
    ScopedWindow::pump (50);

    // 1001 samples over 1000 pixels: sample i lies at x i.
    MouseDriver mouse (*ui.cc);
    // Grabs the right edge 3 pixels inside the display. That distance is kept while dragging: from
    // 997 to 600 is 397 to the left, which moves the edge from 1000 to 603.
    mouse.press (*fileDisplay, { 997, 50 });
    mouse.drag (*fileDisplay, { 600, 50 });
    mouse.release (*fileDisplay, { 600, 50 });
    EXPECT_EQ (ui.file->getBuffer()->range, juce::Range<int> (0, 603));

    // Grabs the left edge this time. From 2 to 200 is 198 to the right, so the start goes from 0
    // to 198 and the end stays at 1001.
    mouse.press (*looperDisplay, { 2, 50 });
    mouse.drag (*looperDisplay, { 200, 50 });
    mouse.release (*looperDisplay, { 200, 50 });
    EXPECT_EQ (ui.looper->getRange(), juce::Range<int> (198, 1001)) << "the looper's range setter was called";
}

// Hiding stops the timer although the colour was left alone, and a zero "itemColour3" stops it
// although the waveform is visible. Each step needs a tick() before its effect can be checked.
TEST (AudioWaveformWrapper, ThePositionTimerRunsWhileShownOrWhileItemColour3IsNotZero)
{
    Interface ui;
    auto* w = ui.wrapper ("L");
    auto* c = ui.component ("L");
    ASSERT_NE (w, nullptr);
    EXPECT_TRUE (w->isTimerRunning());

    c->setScriptObjectProperty ("visible", false);
    ui.tick();
    EXPECT_FALSE (w->getComponent()->isVisible());
    EXPECT_FALSE (w->isTimerRunning()) << "hidden: no position updates";

    c->setScriptObjectProperty ("visible", true);
    ui.tick();
    EXPECT_TRUE (w->isTimerRunning());

    c->setScriptObjectProperty ("itemColour3", 0);
    ui.tick();
    EXPECT_FALSE (w->isTimerRunning());
    c->setScriptObjectProperty ("itemColour3", (juce::int64) 0x22ffffff);
    ui.tick();
    EXPECT_TRUE (w->isTimerRunning());

    // The colours reach the display and its thumbnail.
    c->setScriptObjectProperty ("bgColour", (juce::int64) 0xff112233);
    c->setScriptObjectProperty ("itemColour2", (juce::int64) 0xff445566);
    ui.tick();
    auto* d = ui.display<AudioDisplayComponent> ("L");
    // "bgColour" arrives under colour id 0 of the display itself, whereas "itemColour2" becomes
    // the fill colour of the thumbnail inside it.
    EXPECT_EQ (d->findColour (0), juce::Colour (0xff112233));
    EXPECT_EQ (d->getThumbnail().findColour (OvraAudioThumbnail::fillColourId), juce::Colour (0xff445566));
}
} // namespace audioWaveformWrapperGuiTest
