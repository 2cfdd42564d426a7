#pragma once

// What the display tests share: a script effect whose network the test fills (so displays come
// from the nodes' own createDisplay with the main controller's pooled updater), the updater's
// tick driven by hand, rendering through the network, and painting a component into an image.

#include "tests/vq_modules/nodes/core/ModulationSourceRig.h"

#include "vq_core/notification/updaters/PooledUIUpdater.h"

#include <memory>

namespace vennet::displaytest
{
using namespace vennet::nodetest;

inline juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

struct DisplayRig : public modtest::ScriptHost
{
    explicit DisplayRig (int numTables = 0, double sampleRate = 44100.0) : ScriptHost (numTables, sampleRate) {}

    /** The node of that path inside a MIDI chain of its own, where a mono network hands its
        events on. */
    NodeBase* addInMidiChain (const juce::String& id, const juce::String& path)
    {
        auto* chain = dynamic_cast<NodeContainer*> (add (id + "_chain", "container.midichain"));
        auto* node = chain != nullptr ? network->createNodesFromTree (true, nodeTree (id, path), true) : nullptr;

        if (node != nullptr)
            chain->addNode (node);

        return node;
    }

    ovra::PooledUIUpdater& updater() { return *rig.mc.getGlobalUIUpdater(); }

    /** One 30 ms tick of the pooled updater, as its timer gives it. */
    void tick() { updater().timerCallback(); }

    /** The node's display as the editor asks for it, sized as the editor sizes it. */
    std::unique_ptr<juce::Component> displayOf (NodeBase* node, int nodeWidth = 512)
    {
        auto* w = dynamic_cast<WrapperNode*> (node);

        if (w == nullptr)
            return {};

        std::unique_ptr<juce::Component> d (w->createDisplay());

        if (d != nullptr)
            d->setSize (w->getDisplayWidth() > 0 ? w->getDisplayWidth() : nodeWidth, w->getDisplayHeight());

        return d;
    }

    void prepare (int blockSize = 512)
    {
        network->prepareToPlay (rate(), blockSize);
    }

    double rate() const { return rig.rate; }

    /** n samples of a signal function of (channel, absolute sample) in blocks, with the events
        given for absolute sample positions. */
    template <class F>
    juce::AudioSampleBuffer render (int n, int blockSize, F&& signal, const std::vector<std::pair<int, ovra::OvraEvent>>& events = {})
    {
        juce::AudioSampleBuffer all (2, n);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                all.setSample (c, i, signal (c, position + i));

        for (int start = 0; start < n; start += blockSize)
        {
            const int len = juce::jmin (blockSize, n - start);
            juce::AudioSampleBuffer view (all.getArrayOfWritePointers(), 2, start, len);
            ovra::OvraEventBuffer eb;

            for (const auto& [at, e] : events)
            {
                if (at >= position + start && at < position + start + len)
                {
                    auto copy = e;
                    copy.setTimestamp (at - position - start);
                    eb.addEvent (copy);
                }
            }

            network->process (view, &eb);
        }

        position += n;
        return all;
    }

    juce::AudioSampleBuffer renderSilence (int n, int blockSize)
    {
        return render (n, blockSize, [] (int, int) { return 0.0f; });
    }

    int position = 0;
};
} // namespace vennet::displaytest
