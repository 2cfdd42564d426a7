// The built VST 3 bundle, loaded the way a host loads it.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <atomic>
#include <cmath>
#include <functional>

#include <pthread.h>

namespace pluginBundleTest
{

using ovra::testhost::PluginHost;

namespace
{
std::unique_ptr<PluginHost> loadBundle (double sr = 44100.0, int block = 512)
{
    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), sr, block, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}
} // namespace

TEST (PluginBundle, AnnouncesOneInstrumentWithStereoOutAndMidiIn)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    const auto& d = host->getDescription();
    EXPECT_EQ (d.name, "Orvenilde3");
    EXPECT_EQ (d.manufacturerName, "Quenthal");
    EXPECT_EQ (d.version, "3.0.0");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.category.contains ("Instrument"));

    auto& p = host->getInstance();
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 1);
    const auto out = p.getBus (false, 0)->getCurrentLayout();
    EXPECT_EQ (out, juce::AudioChannelSet::stereo());
    EXPECT_EQ (juce::AudioChannelSet::getChannelTypeName (out.getTypeOfChannel (0)), "Left");
    EXPECT_EQ (juce::AudioChannelSet::getChannelTypeName (out.getTypeOfChannel (1)), "Right");
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (PluginBundle, RendersFiniteBlocksOfAnySize)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 3000);

    for (const auto& sizes : std::vector<std::vector<int>> { { 512 }, { 100, 3, 101 }, { 8 } })
    {
        auto audio = host->render (midi, 4410, sizes);
        ASSERT_EQ (audio.getNumChannels(), 2);
        ASSERT_EQ (audio.getNumSamples(), 4410);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
    }
}

TEST (PluginBundle, AnInstanceWithoutADisplayForksNoChild)
{
    // Rendering without a display, as CTest runs this program, the plug-in's interface script
    // still sets its look-and-feel, which reaches every window; asking for the windows made JUCE's
    // desktop, which without a display forks a child (gsettings) from the plug-in's message
    // thread. Under a sanitizer such a child hangs in the allocator and outlives the test. Every
    // fork of the process passes the handler; posix_spawn, which the tests use, does not.
    static std::atomic<int> forks { 0 };
    static const bool counting = pthread_atfork ([] { forks.fetch_add (1); }, nullptr, nullptr) == 0;
    ASSERT_TRUE (counting);
    const auto before = forks.load();

    {
        auto host = loadBundle();
        ASSERT_NE (host, nullptr);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

        // The script's look-and-feel reaches the windows on the plug-in's message thread, which
        // runs on its own while the host renders and waits.
        EXPECT_GT (host->render (midi, 44100, { 512 }).getMagnitude (0, 44100), 0.0f);
        juce::Thread::sleep (1000);
    }

    EXPECT_EQ (forks.load(), before);
}

TEST (PluginBundle, StateRoundTripsThroughTheHostInterface)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    const auto original = host->getState();
    ASSERT_GT (original.getSize(), 0u);

    auto second = loadBundle();
    ASSERT_NE (second, nullptr);
    second->setState (original);
    const auto restored = second->getState();

    // Compared as text too, so that a failure shows which value differs.
    auto asText = [] (const juce::MemoryBlock& m)
    {
        // The host's chunk is its XML around the plug-in's own bytes in base64.
        juce::String text;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (m.getData(), (int) m.getSize()))
        {
            for (auto* e : xml->getChildIterator())
            {
                juce::MemoryBlock inner;
                inner.fromBase64Encoding (e->getAllSubText().trim());
                text << e->getTagName() << ":\n" << juce::ValueTree::readFromData (inner.getData(), inner.getSize()).toXmlString() << "\n";
            }
        }

        return text;
    };
    EXPECT_EQ (asText (restored), asText (original));
    EXPECT_EQ (restored, original);
}

TEST (PluginBundle, TheHostSeesVoicingAsThreeChoicesAndChorusAsAToggle)
{
    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* p : host->getInstance().getParameters())
        byName[p->getName (100)] = p;

    ASSERT_EQ (byName.count ("Voicing"), 1u);
    ASSERT_EQ (byName.count ("Chorus"), 1u);
    ASSERT_EQ (byName.count ("Tone Colour"), 1u);

    // Through the VST 3 interface: the step counts the plug-in reports, as a host reads them.
    EXPECT_TRUE (byName["Voicing"]->isDiscrete());
    EXPECT_EQ (byName["Voicing"]->getNumSteps(), 3);
    EXPECT_EQ (byName["Voicing"]->getText (0.5f, 100), "Bright");
    EXPECT_TRUE (byName["Chorus"]->isDiscrete());
    EXPECT_EQ (byName["Chorus"]->getNumSteps(), 2);
    EXPECT_EQ (byName["Chorus"]->getText (1.0f, 100), "On");
    EXPECT_FALSE (byName["Tone Colour"]->isDiscrete()) << "a slider stays continuous";
}

TEST (PluginBundle, MissingBundleIsReported)
{
    juce::String error;
    auto host = PluginHost::load (juce::File ("/nonexistent/None.vst3"), 44100.0, 512, error);
    EXPECT_EQ (host, nullptr);
    EXPECT_TRUE (error.contains ("No plug-in bundle")) << error;
}

TEST (PluginBundle, ANoteOfTheEmbeddedProductSounds)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 2048);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 2048 + 22050);

    const auto audio = host->render (midi, 44100, { 512 });
    EXPECT_EQ (audio.getMagnitude (0, 2048), 0.0f) << "silent before the note";
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT (audio.getRMSLevel (ch, 4096, 8192), 0.01f) << "channel " << ch;
    EXPECT_LT (audio.getMagnitude (44100 - 4096, 4096), 1.0e-4f) << "the note ends after its release";
}

TEST (PluginBundle, TheFirstNoteSoundsAtOnceInAFreshAndInARestoredInstance)
{
    // A host that renders right after loading (an offline export) must hear its first note: no
    // block of a new instance, or of one that has just been handed a state, may drop it.
    auto source = loadBundle();
    ASSERT_NE (source, nullptr);

    // A state with the controls away from their defaults, so that restoring it runs their callbacks.
    for (auto* p : source->getInstance().getParameters())
        if (p->getName (100) == "Space" || p->getName (100) == "Chorus")
            p->setValueNotifyingHost (1.0f);

    source->render ({}, 4096);
    const auto state = source->getState();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 8192);

    for (const bool restored : { false, true })
    {
        for (const int block : { 1, 64, 512, 4096 })
        {
            const auto where = std::string (restored ? "restored" : "fresh") + ", blocks of " + std::to_string (block);
            auto host = loadBundle (44100.0, block);
            ASSERT_NE (host, nullptr);

            if (restored)
                host->setState (state);

            const auto audio = host->render (midi, 8192, { block });
            EXPECT_GT (audio.getMagnitude (0, 16), 0.0f) << where << ": the note at sample 0 is not heard at once";
            EXPECT_GT (audio.getRMSLevel (0, 1024, 4096), 0.01f) << where;
        }
    }
}

TEST (PluginBundle, AFullChordOfTheProductStaysBelowFullScale)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    // Four loud notes at once, as the demo plays them: the layers together must not clip.
    juce::MidiBuffer midi;
    for (int note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

    const auto audio = host->render (midi, 22050, { 512 });
    EXPECT_GT (audio.getMagnitude (0, 22050), 0.1f);
    EXPECT_LT (audio.getMagnitude (0, 22050), 1.0f);
}

TEST (PluginBundle, HostileHostStatesLeaveThePreviousState)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    const auto corpus = ovra::test::sourceDir().getChildFile ("tests/fuzz/corpus/HostState");
    auto stateOf = [&] (const juce::String& name) {
        juce::MemoryBlock bytes;
        corpus.getChildFile (name).loadFileAsData (bytes);
        return bytes;
    };

    // The chunks reach the plug-in as a project's state does: host state, IComponent::setState,
    // the VST 3 client, setStateInformation.
    host->setPluginState (stateOf ("valid-program-3.bin"));
    const auto before = host->getPluginState();
    EXPECT_EQ ((int) juce::ValueTree::readFromData (before.getData(), before.getSize())["Program"], 3);
    const auto hostStateBefore = host->getState();

    int numHostile = 0;
    for (const auto& file : corpus.findChildFiles (juce::File::findFiles, false))
    {
        // An empty chunk holds no tree (it would restore the defaults; JUCE's client drops it).
        if (file.getFileName().startsWith ("valid") || file.getFileName().startsWith ("other") || file.getFileName().startsWith ("empty"))
            continue;

        host->setPluginState (stateOf (file.getFileName()));
        EXPECT_EQ (host->getPluginState(), before) << file.getFileName();
        EXPECT_EQ (host->getState(), hostStateBefore) << file.getFileName();
        ++numHostile;
    }
    EXPECT_GE (numHostile, 6);

    // And it still plays.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    EXPECT_GT (host->render (midi, 8192, { 512 }).getRMSLevel (0, 2048, 4096), 0.01f);
}

namespace
{
juce::MemoryBlock chunkOf (const juce::ValueTree& state)
{
    juce::MemoryOutputStream out;
    state.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree treeOf (const juce::MemoryBlock& chunk)
{
    return juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
}

/** A project's state: controller 20 learned for the sine layer's gain, channels 1 and 2 only,
    MPE on, program 7. */
juce::ValueTree playedState()
{
    juce::ValueTree state ("ControlData");
    state.setProperty ("MidiChannelFilterData", 6, nullptr);
    state.setProperty ("Program", 7, nullptr);

    juce::ValueTree automation ("MidiAutomation");
    juce::ValueTree controller ("Controller");
    controller.setProperty ("Controller", 20, nullptr);
    controller.setProperty ("Processor", "Sine Wave Generator", nullptr);
    controller.setProperty ("Attribute", "Gain", nullptr);
    controller.setProperty ("MacroIndex", -1, nullptr);
    controller.setProperty ("Start", 0.0, nullptr);
    controller.setProperty ("End", 1.0, nullptr);
    automation.appendChild (controller, nullptr);
    state.appendChild (automation, nullptr);

    juce::ValueTree mpe ("MPEData");
    mpe.setProperty ("Enabled", true, nullptr);
    state.appendChild (mpe, nullptr);
    return state;
}

float rmsOfANote (PluginHost& host, int channel, int controllerValue = -1)
{
    host.settle (0.2);
    juce::MidiBuffer midi;
    if (controllerValue >= 0)
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 20, controllerValue), 0);
    midi.addEvent (juce::MidiMessage::noteOn (channel, 69, (juce::uint8) 100), 8);
    midi.addEvent (juce::MidiMessage::noteOff (channel, 69), 8192);
    return host.render (midi, 8192, { 512 }).getRMSLevel (0, 2048, 4096);
}
} // namespace

TEST (PluginBundle, TheControlDataChunkCarriesWhatThePlayerChanged)
{
    auto fresh = loadBundle();
    ASSERT_NE (fresh, nullptr);

    // What a new instance writes: the chunk's own tree, in the order hosts have stored it.
    const auto initial = treeOf (fresh->getPluginState());
    ASSERT_TRUE (initial.hasType ("ControlData"));
    EXPECT_FALSE (initial.hasProperty ("CurrentExpansion"));
    EXPECT_EQ ((int) initial["MidiChannelFilterData"], 1) << "all channels";
    EXPECT_EQ ((int) initial["Program"], 0);
    EXPECT_DOUBLE_EQ ((double) initial["HostTempo"], -1.0);
    EXPECT_EQ (initial["UserPreset"].toString(), "");
    ASSERT_EQ (initial.getNumChildren(), 3);
    EXPECT_TRUE (initial.getChild (0).hasType ("MidiAutomation"));
    EXPECT_TRUE (initial.getChild (1).hasType ("InterfaceData"));
    EXPECT_TRUE (initial.getChild (2).hasType ("MPEData"));

    auto host = loadBundle();
    ASSERT_NE (host, nullptr);
    host->setPluginState (chunkOf (playedState()));

    EXPECT_EQ (rmsOfANote (*host, 3), 0.0f) << "channel 3 is filtered out";
    const float full = rmsOfANote (*host, 1, 127);
    EXPECT_GT (full, 0.01f) << "channel 1 sounds";

    // The learned controller turns the sine layer down; the other layers keep sounding.
    const float withoutSine = rmsOfANote (*host, 1, 0);
    EXPECT_GT (withoutSine, 0.001f);
    EXPECT_LT (withoutSine, full * 0.9f);

    const auto back = treeOf (host->getPluginState());
    EXPECT_EQ ((int) back["MidiChannelFilterData"], 6);
    EXPECT_EQ ((int) back["Program"], 7);
    EXPECT_TRUE ((bool) back.getChildWithName ("MPEData")["Enabled"]);
    const auto mapping = back.getChildWithName ("MidiAutomation").getChild (0);
    EXPECT_EQ ((int) mapping["Controller"], 20);
    EXPECT_EQ (mapping["Processor"].toString(), "Sine Wave Generator");
    EXPECT_EQ (mapping["Attribute"].toString(), "Gain");

    // Bytes that are no tree restore the defaults: program 0, MPE off; the channel filter and
    // the learned controllers have nothing to restore from and stay.
    // (An empty chunk never reaches the plug-in: JUCE's VST 3 client drops it.)
    const char emptyName[] = { 0 };
    host->setPluginState (juce::MemoryBlock (emptyName, sizeof (emptyName)));
    const auto defaults = treeOf (host->getPluginState());
    EXPECT_EQ ((int) defaults["Program"], 0);
    EXPECT_FALSE ((bool) defaults.getChildWithName ("MPEData")["Enabled"]);
    EXPECT_EQ ((int) defaults["MidiChannelFilterData"], 6);
    EXPECT_EQ (defaults.getChildWithName ("MidiAutomation").getNumChildren(), 1);
    EXPECT_GT (rmsOfANote (*host, 1), 0.01f);
}

namespace
{
juce::MidiBuffer notePairsAtTheirPositions (int pairs, int blockSize)
{
    // Each note-off at its note-on's position: a note that ends before the instrument's 5 ms
    // attack has risen, silent by design, and one that sounds on if its note-off gets lost.
    juce::MidiBuffer midi;
    for (int i = 0; i < pairs; ++i)
    {
        const int note = 36 + i % 48, channel = 1 + (i / 48) % 16, position = i * blockSize / pairs;
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), position);
        midi.addEvent (juce::MidiMessage::noteOff (channel, note), position);
    }
    return midi;
}

int firstSoundingSample (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (audio.getSample (0, i) != 0.0f)
            return i;
    return -1;
}
} // namespace

TEST (PluginBundle, AStateWithAControlValueOf300000BracketsLeavesTheInterfaceAsItWas)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    // The product's interface state, with the knob "Tone" at 6.
    auto state = treeOf (host->getPluginState());
    auto interface = state.getChildWithName ("InterfaceData").getChild (0);
    ASSERT_TRUE (interface.getChildWithProperty ("id", "Tone").isValid()) << state.toXmlString();
    interface.getChildWithProperty ("id", "Tone").setProperty ("value", 6.0, nullptr);
    host->setPluginState (chunkOf (state));
    const auto before = host->getPluginState();
    EXPECT_EQ ((double) treeOf (before).getChildWithName ("InterfaceData").getChild (0).getChildWithProperty ("id", "Tone")["value"], 6.0);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 6000);
    host->settle (0.2);
    const auto rmsBefore = host->render (midi, 8192, { 512 }).getRMSLevel (0, 2048, 2048);
    EXPECT_GT (rmsBefore, 0.01f);

    // Tone at 3 and another control's value 300,000 "[" deep (400 KB of state): the interface
    // keeps its values (JUCE's parser would recurse 300,000 frames deep and end the host).
    auto hostile = state.createCopy();
    auto hostileInterface = hostile.getChildWithName ("InterfaceData").getChild (0);
    hostileInterface.getChildWithProperty ("id", "Tone").setProperty ("value", 3.0, nullptr);
    auto other = hostileInterface.getChild (hostileInterface.getNumChildren() - 1);
    ASSERT_NE (other["id"].toString(), "Tone");
    other.setProperty ("value", "JSON" + juce::String::repeatedString ("[", 300000), nullptr);
    host->setPluginState (chunkOf (hostile));
    EXPECT_EQ (host->getPluginState(), before);

    // It plays as before and saves again.
    host->settle (0.2);
    EXPECT_GT (host->render (midi, 8192, { 512 }).getRMSLevel (0, 2048, 2048), rmsBefore * 0.5f);
    EXPECT_EQ (host->getPluginState(), before);
    EXPECT_FALSE (host->getState().isEmpty());
}

TEST (PluginBundle, AFullVst3BlockOfEventsPlaysInOrderAndEveryNoteEnds)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    // As many events as the VST 3 hosting passes in one block, eight times the engine's event
    // buffer: 1,023 note pairs, then a held note on a key of its own as the 2,047th event.
    auto midi = notePairsAtTheirPositions (1023, 512);
    midi.addEvent (juce::MidiMessage::noteOn (1, 100, (juce::uint8) 100), 511);
    midi.addEvent (juce::MidiMessage::noteOff (1, 100), 44100 * 2);
    ASSERT_EQ (midi.getNumEvents() - 1, 2047);

    // Restoring the product's MPE state queues a slide-controller and a pitch-wheel reset for the
    // first block (unless it comes later than half a second); they go first.
    host->settle (0.1);
    const auto audio = host->render (midi, 44100 * 4, { 512 });
    EXPECT_EQ (host->getNumUndeliveredEvents(), 0);

    // 256 events a block, in order: the held note comes out in the eighth block, and until then
    // every pair has ended its note.
    const int heldNoteBlock = 2046 / 256;
    EXPECT_EQ (firstSoundingSample (audio) / 512, heldNoteBlock);
    EXPECT_GT (audio.getRMSLevel (0, (heldNoteBlock + 2) * 512, 4096), 0.01f);
    EXPECT_LT (audio.getMagnitude (0, 44100 * 4 - 4096, 4096), 1.0e-4f) << "the held note ended";
}

TEST (PluginBundle, TwentyThousandEventsInOneBlockReachThePluginAsFarAsTheHostingPassesThem)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    // JUCE's VST 3 hosting hands the plug-in the first 2,048 events of the block and drops the
    // rest; the in-process audio-callback test plays all 20,000. Here: what arrives plays and
    // ends, the host counts what it could not deliver, nothing hangs.
    const auto midi = notePairsAtTheirPositions (10000, 512);
    const auto audio = host->render (midi, 44100 * 2, { 512 });

    EXPECT_EQ (host->getNumUndeliveredEvents(), 20000 - PluginHost::maxEventsPerBlock);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
    EXPECT_EQ (PluginHost::peak (audio), 0.0f) << "every note-on that arrived was ended by its note-off";

    // The carry has emptied: a note after it starts at once.
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    EXPECT_EQ (firstSoundingSample (host->render (next, 4096, { 512 })) / 512, 0);
}

namespace
{
/** The stored value of one interface control in the plug-in's chunk, or NaN. */
double interfaceValue (PluginHost& host, const char* id)
{
    const auto content = treeOf (host.getPluginState()).getChildWithName ("InterfaceData").getChildWithProperty ("Processor", "Interface");
    const auto control = content.getChildWithProperty ("id", id);
    return control.hasProperty ("value") ? (double) control["value"] : std::nan ("");
}

/** Renders blocks until the condition holds (the plug-in applies host changes on its script
    thread); false after about two seconds. */
bool renderUntil (PluginHost& host, const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i)
    {
        if (condition())
            return true;

        host.render ({}, 512);
        juce::Thread::sleep (10);
    }

    return condition();
}
} // namespace

TEST (PluginBundle, TheInterfaceControlsAreTheHostsParametersAndTravelWithTheState)
{
    auto host = loadBundle();
    ASSERT_NE (host, nullptr);

    const auto& params = host->getInstance().getParameters();
    // JUCE's VST 3 client appends its own bypass and MIDI-controller parameters after ours.
    const juce::StringArray expected { "Tone Colour", "Chorus", "Voicing", "Space", "Release", "Piano", "Strings", "Pad", "Bypass" };
    ASSERT_GE (params.size(), expected.size());
    juce::StringArray names;
    for (int i = 0; i < expected.size(); ++i)
        names.add (params[i]->getName (64));
    ASSERT_EQ (names, expected) << "content order, the label left out: " << names.joinIntoString (",");

    auto* tone = params[0];
    auto* chorus = params[1];
    auto* voicing = params[2];
    EXPECT_EQ (tone->getText (0.5f, 16), "5.0");
    EXPECT_EQ (chorus->getText (0.51f, 16), "On");
    EXPECT_EQ (chorus->getText (0.5f, 16), "Off");
    EXPECT_EQ (voicing->getText (0.0f, 16), "Warm");
    EXPECT_EQ (voicing->getText (1.0f / 3.0f, 16), "Bright");
    EXPECT_EQ (voicing->getText (0.66f, 16), "Bright");
    EXPECT_EQ (voicing->getText (1.0f, 16), "Wide");
    EXPECT_FLOAT_EQ (tone->getDefaultValue(), 0.5f);

    // Host values reach the controls, which the plug-in's own chunk then stores.
    tone->setValue (0.5f);
    chorus->setValue (1.0f);
    voicing->setValue (1.0f);
    ASSERT_TRUE (renderUntil (*host, [&] { return interfaceValue (*host, "Voicing") == 3.0; }));
    EXPECT_DOUBLE_EQ (interfaceValue (*host, "Tone"), 5.0);
    EXPECT_DOUBLE_EQ (interfaceValue (*host, "Chorus"), 1.0);

    // The host state moves them into a fresh instance, which shows them to its host.
    auto fresh = loadBundle();
    ASSERT_NE (fresh, nullptr);
    fresh->setState (host->getState());
    EXPECT_DOUBLE_EQ (interfaceValue (*fresh, "Tone"), 5.0);
    EXPECT_DOUBLE_EQ (interfaceValue (*fresh, "Voicing"), 3.0);

    auto* restored = fresh->getInstance().getParameters()[2];
    EXPECT_TRUE (renderUntil (*fresh, [&] { return restored->getValue() == 1.0f; })) << restored->getValue();
    EXPECT_EQ (restored->getCurrentValueAsText(), "Wide");
}
} // namespace pluginBundleTest
