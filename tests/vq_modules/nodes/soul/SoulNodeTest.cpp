// The SOUL node with no loader on the desktop, and with the stand-in loader: the compile after a
// prepare, the failures and their console messages, playing in 1- and 2-channel networks, the
// parameter list as patches change, recompiles, MIDI records, render results, loading and
// freeing the library, and allocation-free audio calls.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/soul/SoulTestRig.h"

namespace SoulNodeTest
{
using namespace vennet;
using namespace vennet::soultest;

constexpr double sampleRate = 44100.0;
// The prepared block size is also the default length of a test buffer, so event timestamps of 0 to
// 63 fall inside one rendered block.
constexpr int blockSize = 64;

// The three numbers after the parameter name are its minimum, maximum and step; the range test
// below reads them back as 0, 4 and 0.5.
const char* const gainPatch = "inputs: 2\noutputs: 2\nparameter: gain 0 4 0.5\n";

// Channels differ by 0.125, so v = 0.25 gives 0.25 on channel 0 and 0.375 on channel 1; swapped or
// duplicated channels then show up in a comparison. Such binary fractions are exact in float,
// provided v is one too.
juce::AudioSampleBuffer constantBlock (int numChannels, float v, int numSamples = blockSize)
{
    juce::AudioSampleBuffer b (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), v + 0.125f * (float) c, numSamples);

    return b;
}

// Compares exactly, without tolerance, because audio that passes the node must be untouched. The
// loops run over the size of a, so b needs at least as many channels and samples; an empty a
// equals anything.
bool sameSamples (const juce::AudioSampleBuffer& a, const juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}

// Unlike the tests that read the state right after prepareToPlay, this one starts audio first. The
// compile then finishes on another thread, and the state has to be waited for.
TEST (SoulNode, WithoutTheLoaderTheCompileAfterThePrepareFailsOnTheLoadingThreadAndAudioPasses)
{
    SoulRig rig;
    auto* node = rig.addSoul ({});
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getState(), SoulNode::NotPrepared);
    EXPECT_EQ (node->getNumParameters(), 0);
    EXPECT_TRUE (node->isPolyphonic());
    EXPECT_EQ (node->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "SoulPatch")[PropertyIds::Value].toString(),
               "{PROJECT_FOLDER}soul/patch.soulpatch");

    rig.startAudio();
    // Lines logged while the rig and the node were set up are dropped, so the list read after the
    // wait holds what came from the prepare.
    rig.takeMessages();
    rig.network->prepareToPlay (sampleRate, blockSize);

    ASSERT_TRUE (waitFor ([&] { return node->getState() == SoulNode::Error; })) << node->getState();

    const auto lines = rig.takeMessages();
    const auto expected = "soul: Can't find Soul DLL at " + SoulLoaderLibrary::getLibraryFile().getFullPathName();
    EXPECT_TRUE (lines.contains (expected)) << lines.joinIntoString ("\n");
    EXPECT_TRUE (SoulLoaderLibrary::getLibraryFile().getFullPathName().startsWith (SoulRig::desktop().getFullPathName()));

    auto block = constantBlock (2, 0.25f);
    // Rendering works in place, so the input has to be copied before the call to have something to
    // compare with.
    const auto input = block;
    rig.render (block);
    EXPECT_TRUE (sameSamples (block, input));
}

// A rejected loader gives the same state and console line as an absent one. The last check adds
// that the library is not left loaded in the process, even though the node that asked for it still
// exists.
TEST (SoulNode, ALoaderOfAnotherVersionCountsAsMissingAndIsFreed)
{
    SoulRig rig;
    SoulRig::installLoader (4100);
    auto* node = rig.addSoul (rig.writePatch ("p.soulpatch", gainPatch));
    rig.network->prepareToPlay (sampleRate, blockSize);

    EXPECT_EQ (node->getState(), SoulNode::Error);
    EXPECT_TRUE (rig.takeMessages().contains ("soul: Can't find Soul DLL at " + SoulLoaderLibrary::getLibraryFile().getFullPathName()));
    EXPECT_FALSE (isLoaded (SoulLoaderLibrary::getLibraryFile()));
}

TEST (SoulNode, ThePatchScalesItsInputByItsParameterWhoseRangeComesFromThePatch)
{
    SoulRig rig;
    SoulRig::installLoader();
    auto* node = rig.addSoul (rig.writePatch ("gain.soulpatch", gainPatch));
    // The patch name is empty until a compile has read the patch; after the prepare it is the file
    // name without its folder.
    EXPECT_EQ (node->getPatchName(), "");
    rig.network->prepareToPlay (sampleRate, blockSize);

    ASSERT_EQ (node->getState(), SoulNode::Ready) << rig.takeMessages().joinIntoString ("\n");
    EXPECT_EQ (node->getPatchName(), "gain.soulpatch");
    ASSERT_EQ (parameterIds (*node), juce::StringArray ("gain"));

    const auto t = node->getParameter (0)->data;
    EXPECT_EQ ((double) t[PropertyIds::MinValue], 0.0);
    EXPECT_EQ ((double) t[PropertyIds::MaxValue], 4.0);
    EXPECT_EQ ((double) t[PropertyIds::StepSize], 0.5);
    EXPECT_EQ ((double) t[PropertyIds::SkewFactor], 1.0);
    EXPECT_FALSE ((bool) t[PropertyIds::Inverted]);

    // No voice is being rendered at this point, so the value goes to every voice, including the
    // one whose player renders the next block.
    node->getParameter (0)->storeVoiceValue (2.5);
    auto block = constantBlock (2, 0.25f);
    ASSERT_TRUE (rig.render (block));

    // Channel 0 must be 2.5 * 0.25 = 0.625 and channel 1 must be 2.5 * 0.375 = 0.9375. The first
    // sample is checked too, so the new value has to apply from the start of the block, without a
    // ramp.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_FLOAT_EQ (block.getSample (c, i), 2.5f * (0.25f + 0.125f * (float) c));

    auto* stats = standInStats();
    ASSERT_NE (stats, nullptr);
    // One player for each of the 256 voice slots; the stand-in caches its code once and reads
    // the item back for every other one.
    EXPECT_EQ (stats->playersCompiled.load(), 256);
    EXPECT_EQ (stats->playersAlive.load(), 256);
    EXPECT_EQ (stats->cacheItemsRead.load(), 255);
    EXPECT_TRUE (soul::patch::CompilerCacheFolder::getDefaultFolder (&rig.effects.mc).getChildFile ("soul_patch_cache_stand_in").existsAsFile());
}

// Each case runs a manifest in a network of one or two channels. A failed compile must log its
// line and leave the audio as it was, while a patch that plays is checked by its output.
TEST (SoulNode, ChannelLayoutsAndFailedCompiles)
{
    struct Case
    {
        const char* name;
        const char* manifest;
        int networkChannels;
        int state;
        // Null for the cases that reach Ready; their samples are checked instead.
        const char* message; // the console line after "soul: ", or the output per input channel
    };

    // In the mismatch message the patch's inputs/outputs come first and the network's channels
    // second: 0/2 against 1/1. The same manifest plays in two channels, so having no inputs is not
    // what fails. Two output streams of one channel each, "1, 1", count as two outputs.
    const Case cases[] = {
        { "two outputs in two channels", "inputs: 2\noutputs: 2\n", 2, SoulNode::Ready, nullptr },
        { "no inputs, two outputs, one channel", "outputs: 2\n", 1, SoulNode::Error, "Channel mismatch: 0/2. Expected: 1/1" },
        { "one input, two outputs", "inputs: 1\noutputs: 1, 1\n", 2, SoulNode::Ready, nullptr },
        { "an instrument", "outputs: 2\n", 2, SoulNode::Ready, nullptr },
        { "no player", "outputs: 2\nplayer: none\n", 2, SoulNode::Error, "Can't create SOUL patch player from p.soulpatch" },
        { "not playable", "outputs: 2\nplayable: no\n", 2, SoulNode::Error, "Can't play soul patch p.soulpatch" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A rig per case gives each its own network with the right channel count and a console
        // without lines of the case before.
        SoulRig rig (c.networkChannels);
        SoulRig::installLoader();
        auto* node = rig.addSoul (rig.writePatch ("p.soulpatch", c.manifest));
        rig.takeMessages();
        rig.network->prepareToPlay (sampleRate, blockSize);
        EXPECT_EQ (node->getState(), c.state);

        const auto lines = rig.takeMessages();

        if (c.message != nullptr)
        {
            // The match is on a whole line, so the prefix with the node's ID and the full text
            // both have to agree.
            EXPECT_TRUE (lines.contains (juce::String ("soul: ") + c.message)) << lines.joinIntoString ("\n");
        }

        auto block = constantBlock (c.networkChannels, 0.25f);
        const auto input = block;
        rig.render (block);

        if (c.state != SoulNode::Ready)
        {
            EXPECT_TRUE (sameSamples (block, input));
            continue;
        }

        const juce::String manifest (c.manifest);

        for (int ch = 0; ch < c.networkChannels; ++ch)
        {
            // Without a gain parameter the stand-in passes its input (1 for an instrument).
            const float expected = ! manifest.contains ("inputs") ? 1.0f : (manifest.contains ("inputs: 1") ? input.getSample (0, 0) : input.getSample (ch, 0));
            // With input 0.25 and 0.375, a patch with two inputs returns both values, one with a
            // single input returns 0.25 on both channels, and an instrument returns 1. The order
            // of the tests matters: a manifest without "inputs" has to be picked out first. Only
            // the last sample of the block is compared.
            EXPECT_EQ (block.getSample (ch, blockSize - 1), expected) << ch;
        }
    }
}

TEST (SoulNode, AMissingPatchFileFailsWithItsName)
{
    SoulRig rig;
    SoulRig::installLoader();
    const auto missing = rig.home.temp.dir.getChildFile ("nothing.soulpatch").getFullPathName();
    auto* node = rig.addSoul (missing);
    rig.network->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (node->getState(), SoulNode::Error);
    // The message has the bare file name, although the node was given a full path.
    EXPECT_TRUE (rig.takeMessages().contains ("soul: Can't find soul patch nothing.soulpatch"));

    // The embedded default has no pool of its kind in the project.
    auto* embedded = rig.addSoul ({}, true, "soul2");
    rig.network->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (embedded->getState(), SoulNode::Error);
    // The earlier node is still in the network and is prepared again as well; the ID at the start
    // of the line tells whose failure it is.
    EXPECT_TRUE (rig.takeMessages().contains ("soul2: Can't find soul patch soul/patch.soulpatch"));

    // A text that leaves every folder names no file at all.
    rig.writePatch ("secret.soulpatch", gainPatch);
    auto* outside = rig.addSoul ("../patches/secret.soulpatch", true, "soul3");
    rig.network->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (outside->getState(), SoulNode::Error);
    // Whole lines are compared, so the text ending right after "patch " is the point of the check:
    // the name must be empty, not "secret.soulpatch".
    EXPECT_TRUE (rig.takeMessages().contains ("soul3: Can't find soul patch "));
}

// A text counts as hidden if it is "true", or "yes" in any of the cases listed, or if it starts
// with a non-zero integer. Leading spaces, a sign and leading zeros are accepted and reading stops
// at the first other character: "  -3 apples" gives -3, so hidden, while " 0x1" stops at the x and
// gives 0, so shown.
TEST (SoulNode, HiddenTexts)
{
    const std::pair<const char*, bool> texts[] = {
        { "true", true }, { "YES", true }, { "Yes", true }, { "1", true }, { "  -3 apples", true }, { "+7", true },
        { "007", true },  { "0", false },  { "-0", false }, { "", false }, { "no", false },         { "false", false },
        { "abc", false }, { " 0x1", false },
    };

    for (const auto& [text, hidden] : texts)
        EXPECT_EQ (SoulNode::isHiddenText (text), hidden) << "\"" << text << "\"";
}

TEST (SoulNode, TheParameterListFollowsThePatchAsThePartsOfItChange)
{
    SoulRig rig;
    SoulRig::installLoader();
    // The optional fifth field of a parameter is its "hidden" text, which is why h is missing from
    // the list.
    auto* node = rig.addSoul (rig.writePatch ("two.soulpatch", "inputs: 2\noutputs: 2\nparameter: a 0 1 0\nparameter: b 0 1 0\nparameter: h 0 1 0 yes\n"));
    rig.network->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (node->getState(), SoulNode::Ready);
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "a", "b" })) << "\"hidden\" yes is left out";

    // Written into the tree of b before b disappears from the patch; the end of the test looks for
    // this value again.
    node->getParameter (1)->data.setProperty (PropertyIds::Value, 0.75, nullptr);

    struct Step
    {
        const char* name;
        const char* parameters;
        juce::StringArray expected;
    };

    // A parameter that stays keeps its place, and one that is added goes to the end: a, c becomes
    // a, c, b although the patch lists b before c. In the third step the number of parameters
    // stays at two, and the list is expected to stay a, c, without d.
    const Step steps[] = {
        { "grows to three", "parameter: a 0 1 0\nparameter: b 0 1 0\nparameter: c 0 1 0\n", { "a", "b", "c" } },
        { "shrinks to two", "parameter: a 0 1 0\nparameter: c 0 1 0\n", { "a", "c" } },
        { "renames one", "parameter: a 0 1 0\nparameter: d 0 2 0\n", { "a", "c" } },
        { "grows back", "parameter: a 0 1 0\nparameter: b 0 8 0\nparameter: c 0 1 0\n", { "a", "c", "b" } },
    };

    int n = 0;

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        // Every step writes a file of its own, p0 to p3, so the node's patch text differs each
        // time. No prepare follows: changing the patch has to compile it and update the list
        // before the next line reads it.
        SoulRig::setPatch (*node, rig.writePatch ("p" + juce::String (n++) + ".soulpatch", juce::String ("inputs: 2\noutputs: 2\n") + s.parameters));
        EXPECT_EQ (node->getState(), SoulNode::Ready);
        EXPECT_EQ (parameterIds (*node), s.expected);
    }

    // The tree of "b" stayed when it was dropped; when it came back it kept its value and took
    // the new range.
    auto trees = node->getValueTree().getChildWithName (PropertyIds::Parameters);
    // The three trees are those of a, b and c; neither the hidden h nor d has added one.
    EXPECT_EQ (trees.getNumChildren(), 3);
    const auto b = node->findParameter ("b");
    ASSERT_NE (b, nullptr);
    // 0.75 was set while the range was 0 to 1. It is kept as it is and not rescaled to the new
    // range of 0 to 8.
    EXPECT_EQ (b->getValue(), 0.75);
    EXPECT_EQ ((double) b->data[PropertyIds::MaxValue], 8.0);
}

// Shows that parameter values are held per voice: voice 7 gets a value of its own, and voices 5
// and 200 must keep the common one.
TEST (SoulNode, EveryVoiceOfAPolyphonicNetworkRendersThroughItsOwnPlayerAndValues)
{
    ovra::test::ScopedHome home;
    SoulRig::installLoader();
    nodetest::Holder holder (true);
    auto& network = *holder.findOrCreateNetwork ("poly");
    network.setNumChannels (2);
    auto patch = home.temp.dir.getChildFile ("poly.soulpatch");
    // The line ending is given because JUCE writes "\r\n" by default; the patch text then has the
    // same plain line feeds as the constant.
    patch.replaceWithText (gainPatch, false, false, "\n");
    auto* node = dynamic_cast<SoulNode*> (network.createNodesFromTree (true, SoulRig::soulTree ("soul", patch.getFullPathName()), true));
    ASSERT_NE (node, nullptr);
    // Creating the node does not put it into the root container. That has to happen before the
    // prepare, which reaches the node through the network.
    dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
    network.prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (node->getState(), SoulNode::Ready);

    // Outside voice rendering a value reaches every voice; inside it, the voice being rendered.
    node->getParameter (0)->storeVoiceValue (2.0);
    ovra::test::JobThread audio ("soul voices");
    float outputs[3] {};

    audio.call ([&]
                {
                    {
                        // The setter lives in an inner scope so that voice 7 is no longer the
                        // current voice when renderVoice picks the voices below.
                        DspNetwork::ScopedVoiceSetter voice (network, 7);
                        node->getParameter (0)->storeVoiceValue (3.0);
                    }

                    const int voices[3] = { 5, 7, 200 };

                    for (int i = 0; i < 3; ++i)
                    {
                        // A fresh block for every voice, since rendering overwrites its input; a
                        // reused one would feed the scaled output of one voice into the next.
                        auto block = constantBlock (2, 0.25f);
                        nodetest::Block b (block);
                        network.renderVoice (b.d, voices[i]);
                        outputs[i] = block.getSample (0, blockSize - 1);
                    }
                });

    // Voices 5 and 200 give 2 * 0.25 = 0.5, and voice 7 gives 3 * 0.25 = 0.75.
    EXPECT_FLOAT_EQ (outputs[0], 0.5f);
    EXPECT_FLOAT_EQ (outputs[1], 0.75f);
    EXPECT_FLOAT_EQ (outputs[2], 0.5f);
    EXPECT_NE (node->getPlayer (5), node->getPlayer (7));
}

TEST (SoulNode, ASecondPrepareAtTheSameRateKeepsThePlayersAndANewRateRebuildsThem)
{
    SoulRig rig;
    SoulRig::installLoader();
    auto* node = rig.addSoul (rig.writePatch ("p.soulpatch", gainPatch));
    rig.network->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (node->getState(), SoulNode::Ready);
    auto* stats = standInStats();
    ASSERT_NE (stats, nullptr);
    auto* first = node->getPlayer (0);

    rig.network->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (stats->playersCompiled.load(), 256);
    EXPECT_EQ (node->getPlayer (0), first);

    rig.network->prepareToPlay (48000.0, blockSize);
    // The compile count adds up over the test: 256 for the first rate and 256 for the second. The
    // object that first points to is gone by now, so it may be compared only before this prepare.
    EXPECT_EQ (stats->playersCompiled.load(), 512);
    EXPECT_EQ (stats->playersAlive.load(), 256) << "the replaced players are released";
    EXPECT_EQ (node->getState(), SoulNode::Ready);
}

TEST (SoulNode, EventsReachThePatchInOrderAndAreHeldWhileBypassed)
{
    SoulRig rig;
    SoulRig::installLoader();
    auto* node = rig.addSoul (rig.writePatch ("p.soulpatch", gainPatch));
    rig.network->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (node->getState(), SoulNode::Ready);
    auto* stats = standInStats();
    ASSERT_NE (stats, nullptr);

    // Hands the event straight to the node, on MIDI channel 1. Number and value are cut to 8 bits,
    // so they have to stay below 256.
    auto send = [&] (ovra::OvraEvent::Type type, int number, int value, int timestamp)
    {
        ovra::OvraEvent e (type, (juce::uint8) number, (juce::uint8) value, 1);
        e.setTimestamp (timestamp);
        node->handleEvent (e);
    };

    send (ovra::OvraEvent::Type::NoteOn, 60, 100, 3);
    send (ovra::OvraEvent::Type::Controller, 7, 64, 10);
    send (ovra::OvraEvent::Type::NoteOff, 60, 0, 40);
    EXPECT_EQ (node->getNumMidiEvents(), 3);

    auto block = constantBlock (2, 0.25f);
    ASSERT_TRUE (rig.render (block));
    ASSERT_EQ (stats->numEvents.load(), 3);
    // The events wait in the node until a block is rendered, and that block takes all of them.
    EXPECT_EQ (node->getNumMidiEvents(), 0);

    // Each row is the frame, which is the event's timestamp, and the three MIDI bytes. The low
    // half of the status byte is the channel counted from 0, so channel 1 leaves 0x90, 0xB0 and
    // 0x80 as they are.
    const juce::uint8 expected[3][4] = { { 3, 0x90, 60, 100 }, { 10, 0xB0, 7, 64 }, { 40, 0x80, 60, 0 } };

    for (int i = 0; i < 3; ++i)
    {
        const auto& r = stats->events[i];
        EXPECT_EQ (r.frameIndex, expected[i][0]) << i;
        EXPECT_EQ (r.byte0, expected[i][1]) << i;
        EXPECT_EQ (r.byte1, expected[i][2]) << i;
        EXPECT_EQ (r.byte2, expected[i][3]) << i;
    }

    // Bypassed: the block passes, nothing renders, and the events wait; beyond 128 none is kept.
    node->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    const int rendersBefore = stats->renders.load();

    // The index serves as value and timestamp, so each event can be recognised later. Of the 130,
    // numbers 128 and 129 find the queue full.
    for (int i = 0; i < 130; ++i)
        send (ovra::OvraEvent::Type::Controller, 1, i, i);

    block = constantBlock (2, 0.25f);
    const auto input = block;
    rig.render (block);
    EXPECT_TRUE (sameSamples (block, input));
    EXPECT_EQ (stats->renders.load(), rendersBefore);
    EXPECT_EQ (node->getNumMidiEvents(), SoulNode::maxMidiEvents);

    node->getValueTree().setProperty (PropertyIds::Bypassed, false, nullptr);
    ASSERT_TRUE (rig.render (block));
    // The event record is not cleared between blocks: the 3 from before plus 128 make 131. Events
    // with timestamps from 64 on, past the end of the block, arrive in this one block too.
    ASSERT_EQ (stats->numEvents.load(), 3 + SoulNode::maxMidiEvents);

    // Offset 3 skips the events of the first block. Values 0 to 127 in order show that a full
    // queue drops the newest events and not the oldest.
    for (int i = 0; i < SoulNode::maxMidiEvents; ++i)
        ASSERT_EQ (stats->events[3 + i].byte2, i);
}

TEST (SoulNode, RenderResultsOneAndTwoStopThePlayers)
{
    for (const auto& [result, state] : { std::pair<int, int> { 1, SoulNode::Idle }, { 2, SoulNode::Error } })
    {
        SCOPED_TRACE (result);
        SoulRig rig;
        SoulRig::installLoader();
        auto* node = rig.addSoul (rig.writePatch ("p.soulpatch", "inputs: 2\noutputs: 2\nrender: " + juce::String (result) + "\n"));
        rig.network->prepareToPlay (sampleRate, blockSize);
        // The patch's render result has no effect until a block is rendered, so the compile itself
        // still succeeds.
        ASSERT_EQ (node->getState(), SoulNode::Ready);

        auto block = constantBlock (2, 0.25f);
        rig.render (block);
        EXPECT_EQ (node->getState(), state);

        // Taken after the block that returned the result; the next block must leave it unchanged,
        // because a node in state Idle or Error does not call its players.
        const int renders = standInStats()->renders.load();
        rig.render (block);
        EXPECT_EQ (standInStats()->renders.load(), renders) << "nothing renders until the next compile";
    }
}

// The nodes share one loaded library: removing a leaves it in place for b, and removing b, the
// last user, unloads it. Node c then has to bring it back from nothing.
TEST (SoulNode, TheLastNodeFreesTheLoaderAndTheNextLoadsItAgain)
{
    SoulRig rig;
    SoulRig::installLoader();
    const auto patch = rig.writePatch ("p.soulpatch", gainPatch);
    const auto library = SoulLoaderLibrary::getLibraryFile();

    auto* a = rig.addSoul (patch, true, "a");
    auto* b = rig.addSoul (patch, true, "b");
    rig.network->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (a->getState(), SoulNode::Ready);
    ASSERT_EQ (b->getState(), SoulNode::Ready);
    EXPECT_TRUE (isLoaded (library));

    rig.remove (a);
    EXPECT_TRUE (isLoaded (library));
    EXPECT_TRUE (SoulLoaderLibrary::exists());
    rig.remove (b);
    EXPECT_FALSE (isLoaded (library));
    EXPECT_FALSE (SoulLoaderLibrary::exists());

    auto* c = rig.addSoul (patch, true, "c");
    rig.network->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (c->getState(), SoulNode::Ready);
    EXPECT_TRUE (isLoaded (library));
}

TEST (SoulNode, TheFactoryMakesItAndItsIdIsMadeOnEveryCall)
{
    SoulRig rig;
    auto* node = rig.network->createNodesFromTree (true, SoulRig::soulTree ("s", {}), true);
    EXPECT_NE (dynamic_cast<SoulNode*> (node), nullptr);
    EXPECT_EQ (SoulNode::getStaticId(), SoulNode::getStaticId());
    EXPECT_EQ (SoulNode::getStaticId(), juce::Identifier ("soul"));
    // Identifiers with equal text share one pooled string in JUCE, so the character pointers agree
    // even though these are separate objects.
    EXPECT_EQ (SoulNode::getStaticId().getCharPointer(), juce::Identifier ("soul").getCharPointer());
}

TEST (SoulNode, BlocksAndEventsAllocateNothing)
{
    SoulRig rig;
    SoulRig::installLoader();
    auto* node = rig.addSoul (rig.writePatch ("p.soulpatch", gainPatch));
    rig.network->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (node->getState(), SoulNode::Ready);

    // The buffer, its wrapper and the event are made before counting starts, as is the compile, so
    // that only the audio calls are measured.
    auto block = constantBlock (2, 0.25f);
    nodetest::Block b (block);
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 64, 90, 1);

    {
        ovra::test::ScopedAllocationCount count;

        for (int i = 0; i < 10; ++i)
        {
            // The node is called directly and not through the network, which keeps allocations
            // elsewhere out of the count.
            node->handleEvent (e);
            node->process (b.d);
            node->reset();
        }

        EXPECT_EQ (ovra::test::allocationCount.load(), 0);
    }

    // One event per round reached the patch, so the ten blocks really were rendered, and the zero
    // count does not come from a node that did nothing.
    EXPECT_EQ (standInStats()->numEvents.load(), 10);
}
} // namespace SoulNodeTest
