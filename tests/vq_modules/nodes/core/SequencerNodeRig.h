#pragma once

// Networks whose owner holds slider packs, as a script processor does, for the step sequencer's
// tests: pack p's value at step i is packValue (p, i), and the packs report to a pooled updater
// the test ticks by hand.

#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_core/data/SliderPackData.h"
#include "vq_core/notification/updaters/PooledUIUpdater.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/nodes/core/SequencerNode.h"

namespace vennet::seqtest
{
using namespace vennet::sourcetest;

inline float packValue (int pack, int step) { return 0.05f + 0.1f * (float) step + 0.01f * (float) pack; }

inline Signal constantSignal (int numChannels, int numSamples, float v)
{
    return Signal ((size_t) numChannels, std::vector<float> ((size_t) numSamples, v));
}

/** A network owner with slider packs of its own. */
struct PackHolder : public Holder,
                    public ovra::SliderPackProcessor
{
    explicit PackHolder (bool polyphonic) : Holder (polyphonic) {}
    ~PackHolder() override { releaseNetworks(); }

    ovra::SliderPackData* getSliderPackData (int index) override { return packs[index]; }
    const ovra::SliderPackData* getSliderPackData (int index) const override { return packs[index]; }
    int getNumSliderPacks() const override { return packs.size(); }

    ovra::PooledUIUpdater updater;
    juce::OwnedArray<ovra::SliderPackData> packs;
};

/** The steps of the sequencer over packs of packValue for a sequence of block peaks. */
struct SeqModel
{
    static constexpr int numSteps = 8;

    /** True when the block sends. */
    bool block (float peak, int pack)
    {
        const int s = (int) ((double) numSteps * juce::jmin ((double) peak, 0.999999));

        if (s == step)
            return false;

        step = s;
        value = (double) packValue (pack, s);
        return true;
    }

    void reset()
    {
        step = -1;
        value = 0.0;
    }

    int step = -1;
    double value = 0.0;
};

/** f with the object of a node whose object type is a template on the voice count. */
template <template <int> class Object, class F>
auto withObject (NodeBase* node, F&& f)
{
    if (auto* mono = dynamic_cast<OvraDspNodeBase<Object<1>>*> (node))
        return f (mono->getObject());

    return f (dynamic_cast<OvraDspNodeBase<Object<256>>*> (node)->getObject());
}

struct PackRig : public RigOf<PackHolder>
{
    explicit PackRig (bool polyphonic) : RigOf<PackHolder> (polyphonic) { monoOnAudioThread = true; }

    /** Packs made before the nodes, as a script makes them in its onInit. */
    void addPacks (int numPacks, int numSteps)
    {
        for (int p = 0; p < numPacks; ++p)
        {
            auto* pack = holder.packs.add (new ovra::SliderPackData (nullptr, &holder.updater));
            pack->setNumSliders (numSteps);

            for (int i = 0; i < numSteps; ++i)
                pack->setValue (i, packValue (p, i), juce::dontSendNotification);
        }
    }

    ovra::SliderPackData& pack (int index) { return *holder.packs[index]; }

    /** A sink node that the node modulates. */
    OvraDspNodeBase<Sink>* connectSink (NodeBase* source)
    {
        auto* sink = addNode<OvraDspNodeBase<Sink>> (network, nodeTree ("sink" + juce::String (++numSinks), "test.sink"));
        dynamic_cast<ModulationSourceNode*> (source)->addModulationTarget (sink->getParameter (0));
        return sink;
    }

    static int lastStep (NodeBase* node, int voice)
    {
        return withObject<seq_impl> (node, [voice] (const auto& s) { return s.getLastStep (voice); });
    }

    static const ovra::SliderPackData* currentPack (NodeBase* node)
    {
        return withObject<seq_impl> (node, [] (const auto& s) -> const ovra::SliderPackData* { return s.getCurrentPack(); });
    }

    /** Resets the network for the voice: on the audio thread as a starting voice (poly). */
    void resetVoice (int voice)
    {
        audio.call ([&] { network.resetVoice (network.isPolyphonic() ? voice : DspNetwork::keepVoice); });
    }

    ovra::PooledUIUpdater& updater = holder.updater;
    int numSinks = 0;
};

/** Counts the pooled change messages of one pack. */
struct PooledCounter : public ovra::PooledUIUpdater::Listener
{
    explicit PooledCounter (ovra::SliderPackData& p) : pack (p) { pack.addPooledChangeListener (this); }
    ~PooledCounter() override { pack.removePooledChangeListener (this); }

    void handlePooledMessage (ovra::PooledUIUpdater::Broadcaster*) override { ++count; }

    int take() { return std::exchange (count, 0); }

    ovra::SliderPackData& pack;
    int count = 0;
};
} // namespace vennet::seqtest
