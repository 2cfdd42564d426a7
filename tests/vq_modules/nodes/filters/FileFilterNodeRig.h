#pragma once

// The FIR and convolution nodes in a real network: a script processor (mono or polyphonic) under
// a real root container in a temporary home, audio files written into its audio-file folder as
// 32-bit float WAV and loaded through the node's "File" property, rendering through the
// network's audio entries, and the direct-form references the nodes are compared with.

#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/JobThread.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_modules/nodes/filters/ConvolutionNode.h"
#include "vq_modules/nodes/filters/FirNode.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace vennet::filefiltertest
{
using Signal = std::vector<std::vector<float>>;
using MonoFir = OvraDspNodeBase<filters::fir_impl<1>>;
using PolyFir = OvraDspNodeBase<filters::fir_impl<256>>;
using Convolution = OvraDspNodeBase<filters::convolution>;

/** A script processor whose networks are polyphonic when asked. */
class FileHolder : public ovra::JavascriptMidiProcessor
{
public:
    FileHolder (ovra::MainController* mc, bool polyphonic) : JavascriptMidiProcessor (mc, "Script"), poly (polyphonic) {}
    bool isPolyphonic() const override { return poly; }

private:
    const bool poly;
};

inline Signal noise (int channels, int numSamples, int seed = 5)
{
    juce::Random r (seed);
    Signal x ((size_t) channels, std::vector<float> ((size_t) numSamples));

    for (auto& channel : x)
        for (auto& v : channel)
            v = r.nextFloat() * 2.0f - 1.0f;

    return x;
}

/** channels x n samples; channel c decays from 0.05 / (c + 1) with its own noise (at that level
    even 40000 of them stay below the nodes' +24 dB at every frequency). */
inline juce::AudioBuffer<float> decayingImpulse (int channels, int n, int seed = 9)
{
    juce::AudioBuffer<float> b (channels, n);
    juce::Random r (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.05f * (r.nextFloat() * 2.0f - 1.0f) * std::exp (-3.0f * (float) i / (float) n) / (float) (c + 1));

    return b;
}

/** A unit impulse of n samples, optionally delayed. */
inline juce::AudioBuffer<float> unit (int n, int at = 0)
{
    juce::AudioBuffer<float> b (1, n);
    b.clear();
    b.setSample (0, at, 1.0f);
    return b;
}

/** y[i] = sum over k of h[k] x[i - k] in double precision: a FIR filter, or a linear convolution
    whatever the impulse's length. */
inline std::vector<float> directForm (const std::vector<float>& x, const float* h, int taps)
{
    std::vector<float> y (x.size());

    for (size_t i = 0; i < x.size(); ++i)
    {
        double sum = 0.0;

        for (int k = 0; k < taps && (size_t) k <= i; ++k)
            sum += (double) h[k] * (double) x[i - (size_t) k];

        y[i] = (float) sum;
    }

    return y;
}

inline double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = a.size() == b.size() ? 0.0 : 1.0e30;

    for (size_t i = 0; i < juce::jmin (a.size(), b.size()); ++i)
        worst = juce::jmax (worst, (double) std::abs (a[i] - b[i]));

    return worst;
}

inline double peakOf (const std::vector<float>& a)
{
    double p = 0.0;

    for (auto v : a)
        p = juce::jmax (p, (double) std::abs (v));

    return p;
}

/** The audio-file object of a FIR or convolution node; null for any other node. */
inline AudioFileNodeBase* fileObjectOf (NodeBase* node)
{
    if (auto* n = dynamic_cast<MonoFir*> (node))
        return &n->getObject();
    if (auto* n = dynamic_cast<PolyFir*> (node))
        return &n->getObject();
    if (auto* n = dynamic_cast<Convolution*> (node))
        return &n->getObject();
    return nullptr;
}

struct Rig
{
    explicit Rig (bool polyphonic = false)
    {
        p = new FileHolder (&mc, polyphonic);
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
        network = p->findOrCreateNetwork ("n");
    }

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network->getRootNode()); }

    /** A node of the path made by the network's factories, appended to the container (the root
        when null). */
    NodeBase* add (const juce::String& path, const juce::String& id = "f", NodeContainer* container = nullptr)
    {
        auto* node = network->createNodesFromTree (true, nodetest::nodeTree (id, path), true);

        if (node != nullptr)
            (container != nullptr ? *container : root()).addNode (node);

        return node;
    }

    template <class NodeType>
    NodeType& addAs (const juce::String& path, const juce::String& id = "f", NodeContainer* container = nullptr)
    {
        auto* node = dynamic_cast<NodeType*> (add (path, id, container));
        EXPECT_NE (node, nullptr) << path;
        return *node;
    }

    /** Writes <appData>/AudioFiles/<name> as 32-bit float WAV at the rate; its pool reference. */
    juce::String write (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 44100.0)
    {
        auto f = home.appData().getChildFile ("AudioFiles").getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        EXPECT_NE (w, nullptr);

        if (w != nullptr)
            w->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

        return "{AUDIO_FILES}" + name;
    }

    /** Sets the node's "File" and waits until its buffer is that file's (the node has then
        rebuilt its filters or convolvers: the same notification does both). */
    void load (AudioFileNodeBase& object, const juce::String& reference)
    {
        object.file.getPropertyTree().setProperty (PropertyIds::Value, reference, nullptr);
        EXPECT_TRUE (ovra::test::pumpUntil ([&] { return object.getCurrentBuffer()->reference == reference; })) << reference;
    }

    /** Renders x in place in blocks through the network's effect entry (this thread). */
    void render (Signal& x, int blockSize)
    {
        const int length = (int) x[0].size();
        std::vector<float*> channels (x.size());

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = juce::jmin (blockSize, length - start);

            for (size_t c = 0; c < x.size(); ++c)
                channels[c] = x[c].data() + start;

            juce::AudioSampleBuffer view (channels.data(), (int) x.size(), n);
            EXPECT_TRUE (network->process (view, nullptr));
        }
    }

    /** Renders x in place as one voice on the rig's audio thread, in blocks. */
    void renderVoice (Signal& x, int blockSize, int voice)
    {
        audio.call ([&]
                    {
                        const int length = (int) x[0].size();
                        std::vector<float*> channels (x.size());

                        for (int start = 0; start < length; start += blockSize)
                        {
                            const int n = juce::jmin (blockSize, length - start);

                            for (size_t c = 0; c < x.size(); ++c)
                                channels[c] = x[c].data() + start;

                            ProcessBlockData d;
                            d.data = channels.data();
                            d.numChannels = (int) x.size();
                            d.numSamples = n;
                            EXPECT_TRUE (network->renderVoice (d, voice));
                        }
                    });
    }

    ovra::test::ScopedHome home;
    ovra::test::AudioTestController mc;
    FileHolder* p = nullptr;
    ovra::test::HostAudioThread at { mc };
    DspNetwork* network = nullptr;
    ovra::test::JobThread audio { "voices" };
};
} // namespace vennet::filefiltertest
