#pragma once

// A script processor that holds the network "fx" and plays files through file player nodes bound
// to its audio-file slots, in a temporary home whose audio-file folder the tests write WAV files
// into (32-bit float, so every sample comes back as written).

#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "scripting/processors/ComplexDataHolder.h"
#include "vq_modules/nodes/core/FilePlayerNode.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace vennet::playertest
{
using namespace vennet::nodetest;

using PlayerNode = OvraDspNodeBase<core::file_player>;
using AudioFile = ovra::ScriptingObjects::ScriptAudioFile;

/** Writes <appData>/AudioFiles/<name> with value (channel, sample) for each sample; returns its
    pool reference. */
inline juce::String writeWav (const ovra::test::ScopedHome& home, const juce::String& name, double rate, int numChannels, int numSamples,
                              const std::function<float (int, int)>& value)
{
    auto f = home.appData().getChildFile ("AudioFiles").getChildFile (name);
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    juce::AudioSampleBuffer b (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, value (c, i));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned int) numChannels, 32, {}, 0));
    w->writeFromAudioSampleBuffer (b, 0, numSamples);
    return "{AUDIO_FILES}" + name;
}

/** The player's node tree bound to a slot of the script processor (-1: a file of its own). */
inline juce::ValueTree playerTree (const juce::String& id, int slot)
{
    auto t = nodeTree (id, "core.file_player");
    juce::ValueTree properties (PropertyIds::Properties);
    juce::ValueTree p (PropertyIds::Property);
    p.setProperty (PropertyIds::ID, PropertyIds::SampleIndex.toString(), nullptr);
    p.setProperty (PropertyIds::Value, slot, nullptr);
    properties.appendChild (p, nullptr);
    t.appendChild (properties, nullptr);
    return t;
}

struct PlayerRig : public ovra::test::ApiScriptTree
{
    PlayerRig()
    {
        EXPECT_TRUE (compile ("const var n = Engine.createDspNetwork(\"fx\");").result.wasOk());
        network = p->findOrCreateNetwork ("fx");
    }

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network->getRootNode()); }

    PlayerNode* addPlayer (const juce::String& id, int slot)
    {
        auto* node = dynamic_cast<PlayerNode*> (network->createNodesFromTree (true, playerTree (id, slot), true));

        if (node != nullptr)
            root().addNode (node);

        return node;
    }

    AudioFile& file (int slot) { return *dynamic_cast<ovra::ComplexDataHolder*> (p)->getOrCreateAudioFile (slot); }

    /** Loads the reference into the slot as a script's loadFile does and waits until the player
        holds the new buffer. */
    bool load (PlayerNode& player, int slot, const juce::String& reference)
    {
        const auto* before = player.getObject().getCurrentBuffer().get();
        file (slot).loadFile (reference);
        return ovra::test::pumpUntil ([&] { return player.getObject().getCurrentBuffer().get() != before; });
    }

    /** Renders the buffer in place through the network's audio entry, in blocks of that size. */
    void render (juce::AudioSampleBuffer& b, int blockSize, const std::function<void (int)>& afterBlock = {})
    {
        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, b.getNumSamples() - start);
            juce::AudioSampleBuffer view (b.getArrayOfWritePointers(), b.getNumChannels(), start, n);
            EXPECT_TRUE (network->process (view, nullptr));

            if (afterBlock)
                afterBlock (start + n);
        }
    }

    DspNetwork* network = nullptr;
};
} // namespace vennet::playertest
