#pragma once

// DSP objects of the node-template tests, wrapped by vennet::OvraDspNodeBase in networks of bare
// holders (mono or polyphonic, no script processor): a recorder that logs how it is built and
// counts what reaches it, a sink that keeps the values a modulation source sends it, and a
// per-voice object whose setters write every voice outside voice rendering.

#include "nodegraph/containers/ChainNode.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_core/events/OvraEventBuffer.h"

#include <atomic>
#include <tuple>
#include <vector>

namespace vennet::nodetest
{
/** A network owner without script processor. */
struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
    explicit Holder (bool polyphonic = false) : poly (polyphonic) {}
    bool isPolyphonic() const override { return poly; }
    const bool poly;
};

inline juce::ValueTree nodeTree (const juce::String& id, const juce::String& path)
{
    juce::ValueTree v ("Node");
    v.setProperty ("ID", id, nullptr);
    v.setProperty ("FactoryPath", path, nullptr);
    return v;
}

inline juce::ValueTree parameterTree (const juce::String& id, double value, double minValue, double maxValue)
{
    juce::ValueTree p (PropertyIds::Parameter);
    p.setProperty (PropertyIds::ID, id, nullptr);
    p.setProperty (PropertyIds::MinValue, minValue, nullptr);
    p.setProperty (PropertyIds::MaxValue, maxValue, nullptr);
    p.setProperty (PropertyIds::Value, value, nullptr);
    return p;
}

/** Makes the source drive the parameter with the values it sends, as they are: a target whose
    range is 0 to 1 (a target made by addModulationTarget maps the 0..1 value onto the
    parameter's range from the first value on). Rigs that compare with what the source sent use
    this. */
inline void connectAsSent (ModulationSourceNode& source, NodeBase::Parameter& p)
{
    juce::ValueTree t (PropertyIds::ModulationTarget);
    t.setProperty (PropertyIds::NodeId, p.parent->readId(), nullptr);
    t.setProperty (PropertyIds::ParameterId, p.getId(), nullptr);
    t.setProperty (PropertyIds::OpType, PropertyIds::SetValue.toString(), nullptr);
    t.setProperty (PropertyIds::Enabled, true, nullptr);
    storeRangeInTree (t, { 0.0, 1.0 }, nullptr);
    t.setProperty (PropertyIds::Expression, "", nullptr);
    p.data.setProperty (PropertyIds::ModulationTarget, true, nullptr);
    source.getOrCreateModulationTargetTree().appendChild (t, nullptr);
}

/** Makes the node on the tree in the network and appends it to the network's root. */
template <class NodeType>
NodeType* addNode (DspNetwork& n, const juce::ValueTree& tree)
{
    auto* node = new NodeType (&n, tree);
    dynamic_cast<NodeContainer*> (n.getRootNode())->addNode (node);
    // The tests read what a source records, as its display would.
    node->requestHistory();
    return node;
}

/** Logs its construction (while `logging`), counts blocks, frames, events, resets and
    initialisations, answers needsInitialise true as often as its tree's "TrueAnswers" says, and
    sends 0.01, 0.02, ... as its modulation value, one step per question. Adds 1 to every sample
    it processes. Parameters: "A" (0 to 1, default 0.25), "B" (0 to 10, default 3), "Mode" (named
    "Off" and "On"). */
struct Recorder : public OvraDspBase
{
    static constexpr bool emitsModulation = true;
    static juce::Identifier getStaticId() { return "recorder"; }

    void initialise (NodeBase* n) override
    {
        if (initialisations++ == 0)
        {
            const auto t = n->getValueTree();
            trueAnswers = (int) t.getProperty ("TrueAnswers", 0);
            log.push_back (juce::String ("initialise ramp=") + (t.hasProperty (PropertyIds::BypassRampTimeMs) ? "present" : "missing")
                           + " parameters=" + (t.getChildWithName (PropertyIds::Parameters).isValid() ? "present" : "missing"));
            node = n;
        }
        else if (trueAnswers > 0)
        {
            --trueAnswers;
        }
    }

    bool needsInitialise() const override { return trueAnswers > 0; }

    void addParameters (ParameterDataArray& data) override
    {
        const auto t = node->getValueTree();
        log.push_back ("addParameters ramp=" + t.getProperty (PropertyIds::BypassRampTimeMs).toString()
                       + " parameters=" + (t.getChildWithName (PropertyIds::Parameters).isValid() ? "present" : "missing"));

        using Row = std::tuple<const char*, double, double>;

        for (auto [id, end, def] : std::initializer_list<Row> { Row { "A", 1.0, 0.25 }, Row { "B", 10.0, 3.0 } })
        {
            ParameterData p (id, { 0.0, end });
            p.setDefaultValue (def);
            const juce::String name (id);
            p.setCallback ([this, name] (double v)
                           {
                               if (logging)
                                   log.push_back (name + "=" + juce::String (v));

                               (name == "A" ? a : b) = v;
                           });
            data.add (p);
        }

        ParameterData mode ("Mode", { 0.0, 1.0 });
        mode.setValueNames ({ "Off", "On" });
        mode.setCallback ([this] (double v) { modeValue = v; });
        data.add (mode);
    }

    void prepare (PrepareSpecs) override { ++prepares; }
    void handleEvent (ovra::OvraEvent&) override { ++events; }

    void process (ProcessBlockData& d) noexcept
    {
        ++blocks;
        lastBlockHadEvents = d.eventBuffer != nullptr;

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::add (d.data[c], 1.0f, d.numSamples);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        ++frames;

        for (int c = 0; c < numChannels; ++c)
            frame[c] += 1.0f;
    }

    void reset() noexcept { ++resets; }

    bool handleModulation (double& v) noexcept
    {
        v = 0.01 * (double) ++modulationQuestions;
        return true;
    }

    NodeBase* node = nullptr;
    bool logging = true;
    std::vector<juce::String> log;
    int initialisations = 0, trueAnswers = 0;
    double a = -1.0, b = -1.0, modeValue = -1.0;
    int prepares = 0, blocks = 0, frames = 0, events = 0, resets = 0, modulationQuestions = 0;
    bool lastBlockHadEvents = false;
};

/** "Value" (0 to 1): the last value that reached it and how many did. */
struct Sink : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "sink"; }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Value", { 0.0, 1.0 });
        p.setCallback ([this] (double v)
                       {
                           received = v;
                           ++calls;
                       });
        data.add (p);
    }

    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    double received = -1.0;
    int calls = 0;
};

/** Multiplies by its per-voice "Gain" (0 to 2, default 1) and keeps "Time" (0 to 1000 ms,
    default 10) per voice in samples at the prepared rate. A modulation source (its node id is a
    row of the node-type table) that sends the current voice's gain. */
template <int NV>
struct VoiceObject : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "ramp"; }

    void prepare (PrepareSpecs specs) override
    {
        sampleRate = specs.sampleRate;
        gain.prepare (specs.voiceIndex);
        samples.prepare (specs.voiceIndex);
    }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData g ("Gain", { 0.0, 2.0 });
        g.setDefaultValue (1.0);
        g.setCallback ([this] (double v) { gain.forCurrentOrAll ([v] (double& x) { x = v; }); });
        data.add (g);

        ParameterData t ("Time", { 0.0, 1000.0 });
        t.setDefaultValue (10.0);
        t.setCallback ([this] (double ms) { samples.forCurrentOrAll ([this, ms] (double& x) { x = ms * 0.001 * sampleRate; }); });
        data.add (t);
    }

    bool isPolyphonic() const override { return NV > 1; }

    void process (ProcessBlockData& d) noexcept
    {
        const auto g = (float) gain.get();

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c], g, d.numSamples);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] *= (float) gain.get();
    }

    void reset() noexcept {}

    bool handleModulation (double& v) noexcept
    {
        v = gain.get();
        return true;
    }

    double sampleRate = 44100.0;
    PerVoiceData<double, NV> gain, samples;
};

using RecorderNode = OvraDspNodeBase<Recorder>;
using SinkNode = OvraDspNodeBase<Sink>;
template <int NV>
using VoiceNode = OvraDspNodeBase<VoiceObject<NV>>;

/** A block over the buffer's channels, up to 64 (tests feed more than the 16 a node holds); no
    allocation, so blocks can be made inside the allocation counter's window. */
struct Block
{
    explicit Block (juce::AudioSampleBuffer& b) : buffer (b)
    {
        const int n = juce::jmin (b.getNumChannels(), (int) std::tuple_size<decltype (channels)>::value);

        for (int c = 0; c < n; ++c)
            channels[(size_t) c] = b.getWritePointer (c);

        d.data = channels.data();
        d.numChannels = n;
        d.numSamples = b.getNumSamples();
    }

    juce::AudioSampleBuffer& buffer;
    std::array<float*, 64> channels {};
    ProcessBlockData d;
};
} // namespace vennet::nodetest
