#pragma once

// The tests' own node library, factory "test": a gain with its parameter "Gain", a sine with
// "Frequency", a one-pole low-pass with "Coefficient", an event recorder that logs every call, a
// probe that counts what reaches it, a type registered for both voice counts, and the wrapped
// objects of WrappedTestNodes.h. Registered with
// the networks while a TestNodeLibrary lives. Every node honours its own "Bypassed" and allocates
// nothing while it processes.

#include "nodegraph/core/DspNetwork.h"
#include "tests/nodegraph/support/WrappedTestNodes.h"
#include "vq_core/events/OvraEventBuffer.h"

#include <array>
#include <atomic>
#include <cmath>
#include <iterator>

namespace vennet::test
{
/** A "Node" tree of that ID and factory path. */
inline juce::ValueTree nodeTree (const juce::String& id, const juce::String& path)
{
    juce::ValueTree v ("Node");
    v.setProperty ("ID", id, nullptr);
    v.setProperty ("FactoryPath", path, nullptr);
    return v;
}

/** A node with one parameter of that ID, made with the default when the tree has none. The
    parameter's setter stores what reaches the node, as a DSP object's setter does. */
class ParameterTestNode : public NodeBase
{
public:
    ParameterTestNode (DspNetwork* n, const juce::ValueTree& d, const juce::String& parameterId, double defaultValue)
        : NodeBase (n, d)
    {
        auto parameters = data.getOrCreateChildWithName (PropertyIds::Parameters, nullptr);
        auto p = parameters.getChildWithProperty (PropertyIds::ID, parameterId);

        if (! p.isValid())
        {
            p = juce::ValueTree (PropertyIds::Parameter);
            p.setProperty (PropertyIds::ID, parameterId, nullptr);
            p.setProperty (PropertyIds::Value, defaultValue, nullptr);
            parameters.appendChild (p, nullptr);
        }

        auto* parameter = new Parameter (this, p);
        parameter->replaceCallback ([this] (double v)
                                    {
                                        received.store (v, std::memory_order_relaxed);
                                        setterCalls.fetch_add (1, std::memory_order_relaxed);
                                    });
        addParameter (parameter);
    }

    /** The last value the setter received. */
    double parameterValue() const { return received.load (std::memory_order_relaxed); }

    std::atomic<double> received { 0.0 };
    std::atomic<int> setterCalls { 0 };
};

/** Multiplies every channel by its parameter "Gain" (0.5 when the tree has none). */
class GainNode : public ParameterTestNode
{
public:
    GainNode (DspNetwork* n, const juce::ValueTree& d) : ParameterTestNode (n, d, "Gain", 0.5) {}
    static juce::Identifier getStaticId() { return "gain"; }

    void prepare (PrepareSpecs specs) override { prepared = specs; }
    void reset() override {}

    void process (ProcessBlockData& d) override
    {
        if (isBypassedForRendering())
            return;

        const auto g = (float) parameterValue();

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c], g, d.numSamples);
    }

    PrepareSpecs prepared;
};

/** Writes sin(2 pi f n / sampleRate) into every channel (f = "Frequency", 1000 when missing), n
    counting samples since the last reset. */
class SineNode : public ParameterTestNode
{
public:
    SineNode (DspNetwork* n, const juce::ValueTree& d) : ParameterTestNode (n, d, "Frequency", 1000.0) {}
    static juce::Identifier getStaticId() { return "sine"; }

    void prepare (PrepareSpecs specs) override { sampleRate = specs.sampleRate; }
    void reset() override { sampleIndex = 0; }

    void process (ProcessBlockData& d) override
    {
        if (isBypassedForRendering())
            return;

        const double w = juce::MathConstants<double>::twoPi * parameterValue() / sampleRate;

        for (int i = 0; i < d.numSamples; ++i)
        {
            const auto v = (float) std::sin (w * (double) sampleIndex++);

            for (int c = 0; c < d.numChannels; ++c)
                d.data[c][i] = v;
        }
    }

    double sampleRate = 44100.0;
    juce::int64 sampleIndex = 0;
};

/** y = y1 + a (x - y1) per channel (a = "Coefficient", 0.25 when missing). */
class OnePoleNode : public ParameterTestNode
{
public:
    OnePoleNode (DspNetwork* n, const juce::ValueTree& d) : ParameterTestNode (n, d, "Coefficient", 0.25) {}
    static juce::Identifier getStaticId() { return "onepole"; }

    void prepare (PrepareSpecs) override {}
    void reset() override { state.fill (0.0f); }

    void process (ProcessBlockData& d) override
    {
        if (isBypassedForRendering())
            return;

        const auto a = (float) parameterValue();

        for (int c = 0; c < juce::jmin (d.numChannels, 16); ++c)
        {
            auto& y = state[(size_t) c];

            for (int i = 0; i < d.numSamples; ++i)
                d.data[c][i] = y = y + a * (d.data[c][i] - y);
        }
    }

    std::array<float, 16> state {};
};

/** Logs every call in order, in fixed storage: what it was, the sample or channel count, the
    event's id and timestamp, and whether a block came with events. Adds 1 to every sample it
    processes so that the tests see where it ran. */
class RecorderNode : public NodeBase
{
public:
    enum class Call
    {
        prepare,
        process,
        frame,
        event,
        reset
    };

    struct Entry
    {
        Call call = Call::process;
        int numSamples = 0;
        int numChannels = 0;
        int eventId = 0;
        int timestamp = 0;
        bool hadEvents = false;
        double sampleRate = 0.0;
    };

    static constexpr int capacity = 8192;

    RecorderNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}
    static juce::Identifier getStaticId() { return "recorder"; }

    void prepare (PrepareSpecs specs) override
    {
        Entry e;
        e.call = Call::prepare;
        e.numSamples = specs.blockSize;
        e.numChannels = specs.numChannels;
        e.sampleRate = specs.sampleRate;
        add (e);
    }

    void reset() override
    {
        Entry e;
        e.call = Call::reset;
        add (e);
    }

    void process (ProcessBlockData& d) override
    {
        if (isBypassedForRendering())
            return;

        Entry e;
        e.call = Call::process;
        e.numSamples = d.numSamples;
        e.numChannels = d.numChannels;
        e.hadEvents = d.eventBuffer != nullptr;
        add (e);

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::add (d.data[c], 1.0f, d.numSamples);
    }

    void processFrame (float* frame, int numChannels) override
    {
        Entry e;
        e.call = Call::frame;
        e.numChannels = numChannels;
        add (e);

        for (int c = 0; c < numChannels; ++c)
            frame[c] += 1.0f;
    }

    void handleEvent (ovra::OvraEvent& ev) override
    {
        Entry e;
        e.call = Call::event;
        e.eventId = (int) ev.getEventId();
        e.timestamp = ev.getTimestamp();
        add (e);
    }

    /** The prepares seen, as "channels/block size/sample rate" texts. */
    juce::StringArray prepares() const
    {
        juce::StringArray s;

        for (int i = 0; i < size(); ++i)
            if (entries[(size_t) i].call == Call::prepare)
                s.add (juce::String (entries[(size_t) i].numChannels) + "/" + juce::String (entries[(size_t) i].numSamples) + "/"
                       + juce::String (entries[(size_t) i].sampleRate));

        return s;
    }

    int size() const { return juce::jmin (count.load(), capacity); }
    const Entry& operator[] (int i) const { return entries[(size_t) i]; }
    void clear() { count = 0; }

    /** The calls as text, e.g. "process 100, event 1, process 412" (prepare and reset left out
        unless asked for). */
    juce::String describe (bool withPrepareAndReset = false) const
    {
        juce::StringArray s;

        for (int i = 0; i < size(); ++i)
        {
            const auto& e = entries[(size_t) i];

            switch (e.call)
            {
                case Call::process: s.add ("process " + juce::String (e.numSamples)); break;
                case Call::frame: s.add ("frame " + juce::String (e.numChannels)); break;
                case Call::event: s.add ("event " + juce::String (e.eventId)); break;
                case Call::prepare: if (withPrepareAndReset) s.add ("prepare " + juce::String (e.numSamples)); break;
                case Call::reset: if (withPrepareAndReset) s.add ("reset"); break;
            }
        }

        return s.joinIntoString (", ");
    }

private:
    void add (const Entry& e)
    {
        const int i = count.fetch_add (1);

        if (i < capacity)
            entries[(size_t) i] = e;
    }

    std::array<Entry, capacity> entries {};
    std::atomic<int> count { 0 };
};

/** What the probes saw, shared by every probe (the tests run one network at a time). */
struct ProbeLog
{
    std::atomic<int> processCalls { 0 }, lastChannels { -1 }, lastSamples { -1 };
    std::atomic<int> events { 0 }, resets { 0 }, outOfOrder { 0 }, lastEventId { 0 };

    void clear()
    {
        processCalls = 0;
        lastChannels = -1;
        lastSamples = -1;
        events = 0;
        resets = 0;
        outOfOrder = 0;
        lastEventId = 0;
    }
};

inline ProbeLog& probeLog()
{
    static ProbeLog log;
    return log;
}

/** Counts calls; events must arrive with rising event ids. */
class ProbeNode : public NodeBase
{
public:
    ProbeNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}
    static juce::Identifier getStaticId() { return "probe"; }

    void prepare (PrepareSpecs) override {}
    void reset() override { ++probeLog().resets; }

    void process (ProcessBlockData& d) override
    {
        ++probeLog().processCalls;
        probeLog().lastChannels = d.numChannels;
        probeLog().lastSamples = d.numSamples;
    }

    void handleEvent (ovra::OvraEvent& e) override
    {
        auto& log = probeLog();

        if ((int) e.getEventId() <= log.lastEventId.load())
            ++log.outOfOrder;

        log.lastEventId = (int) e.getEventId();
        ++log.events;
    }
};

/** The one type with a voice variant: the polyphonic class answers isPolyphonic. */
template <bool Poly>
class VoicesNode : public NodeBase
{
public:
    VoicesNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}
    static juce::Identifier getStaticId() { return "voices"; }

    void prepare (PrepareSpecs) override {}
    void reset() override {}
    void process (ProcessBlockData&) override {}
    bool isPolyphonic() const override { return Poly; }
};

class TestFactory : public NodeFactory
{
public:
    explicit TestFactory (DspNetwork* n) : NodeFactory (n)
    {
        addRegistration (monoNodes, makeRegistration<GainNode>());
        addRegistration (monoNodes, makeRegistration<SineNode>());
        addRegistration (monoNodes, makeRegistration<OnePoleNode>());
        addRegistration (monoNodes, makeRegistration<RecorderNode>());
        addRegistration (monoNodes, makeRegistration<ProbeNode>());
        addRegistration (polyNodes, makeRegistration<VoicesNode<true>>());
        addRegistration (monoNodes, makeRegistration<VoicesNode<false>>());
        addRegistration (monoNodes, makeRegistration<ModSourceNode>());
        addRegistration (monoNodes, makeRegistration<RangedNode>());
        addRegistration (monoNodes, makeRegistration<ParametersNode>());
        addRegistration (monoNodes, makeRegistration<DisplayNode>());
    }

    juce::Identifier getId() const override { return "test"; }

    static NodeFactory* create (DspNetwork* n) { return new TestFactory (n); }
};

/** The tests' node library, registered as the node library registers its own at start. */
struct TestNodeLibrary
{
    TestNodeLibrary() { NodeFactoryRegistry::registerLibraryFactory (&TestFactory::create); }
    ~TestNodeLibrary() { NodeFactoryRegistry::unregisterLibraryFactory (&TestFactory::create); }
};

/** Puts one creator (null: none) in place of every container template's creator for its
    lifetime, for networks made meanwhile, then gives back the ones the program registered. */
struct ScopedTemplateCreators
{
    using Kind = NodeFactoryRegistry::ContainerTemplate;
    static constexpr Kind kinds[] = { Kind::frame, Kind::oversample, Kind::fixedBlock };

    explicit ScopedTemplateCreators (NodeFactoryRegistry::TemplateCreator creator)
    {
        for (size_t i = 0; i < std::size (kinds); ++i)
        {
            registered[i] = NodeFactoryRegistry::getContainerTemplateCreator (kinds[i]);
            NodeFactoryRegistry::setContainerTemplateCreator (kinds[i], creator);
        }
    }

    ~ScopedTemplateCreators()
    {
        for (size_t i = 0; i < std::size (kinds); ++i)
            NodeFactoryRegistry::setContainerTemplateCreator (kinds[i], registered[i]);
    }

    NodeFactoryRegistry::TemplateCreator registered[std::size (kinds)] {};
};
} // namespace vennet::test
