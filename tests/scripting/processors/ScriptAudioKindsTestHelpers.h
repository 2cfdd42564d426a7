#pragma once

// A root container with one sound generator of constant voices (1.0 times the gain modulation),
// into which the tests put the script kinds that render audio, nodes of the tests' own for the
// kinds' networks, and a compile helper that fills the snippets by index.

#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "nodegraph/containers/ChainNode.h"
#include "nodegraph/core/DspNetwork.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <array>
#include <functional>
#include <map>

namespace ovra::test
{
/** Sets the snippets' texts (index to text) and compiles with audio stopped, so the compile has
    finished when this returns. */
inline JavascriptProcessor::CompileOutcome compileSnippets (JavascriptProcessor& p, const std::map<int, juce::String>& texts)
{
    for (const auto& [index, text] : texts)
        p.snippetAt (index)->replaceText (text);

    JavascriptProcessor::CompileOutcome outcome { juce::Result::fail ("not finished"), -1 };
    p.requestCompile ([&outcome] (const JavascriptProcessor::CompileOutcome& o) { outcome = o; });
    return outcome;
}

class ConstantVoice : public ModulatorSynthVoice
{
public:
    explicit ConstantVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner) {}

    void calculateBlock (int startSample, int numSamples) override
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (voiceBuffer.getWritePointer (c, startSample), 1.0f, numSamples);

        applyGainModulation (startSample, numSamples);

        if (! getOwnerSynth()->isEffectChainDisabled())
            static_cast<ModulatorSynth*> (getOwnerSynth())->getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
    }
};

class ConstantSynth : public ModulatorSynth
{
public:
    ConstantSynth (MainController* mc, const juce::String& id, int numVoices) : ModulatorSynth (mc, id, numVoices)
    {
        for (int i = 0; i < numVoices; ++i)
            addVoice (new ConstantVoice (this));

        addSound (new SineSound());
        finaliseModulationChains();
    }

    static juce::Identifier getClassType() { return "TestConstant"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getDescription() const override { return "a constant test generator"; }
};

/** The root with one generator; rendering hands it events, block by block. */
struct KindTree
{
    static constexpr float generatorGain = 0.25f;

    explicit KindTree (int numVoices = 8, bool withEnvelope = true)
    {
        mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        mc.root->prepareToPlay (44100.0, 512);
        synth = new ConstantSynth (&mc, "Constant", numVoices);

        if (withEnvelope)
        {
            synth->addProcessorsWhenEmpty();

            if (auto* env = dynamic_cast<SimpleEnvelope*> (synth->getGainModulatorChain()->getChildProcessor (0)))
            {
                env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
                env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
            }
        }

        mc.root->getHandler()->add (synth, nullptr);
    }

    /** Adds a processor to one of the generator's chains (as its factory's chain would). */
    template <class T>
    T* addTo (Chain* chain, T* p)
    {
        chain->getHandler()->add (p, nullptr);
        return p;
    }

    /** Renders numSamples with the events into out (allocating nothing itself). */
    void renderBlock (std::initializer_list<OvraEvent> list = {}, int numSamples = 512)
    {
        events.clear();

        for (auto& e : list)
            events.addEvent (e);

        out.setSize (2, numSamples, false, false, true);
        out.clear();
        mc.root->renderNextBlockWithModulators (out, events);
    }

    /** Renders numSamples with the events; returns the left channel. */
    std::vector<float> render (std::initializer_list<OvraEvent> list = {}, int numSamples = 512)
    {
        renderBlock (list, numSamples);
        return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + numSamples);
    }

    static OvraEvent noteOn (int note, int eventId, int timestamp = 0)
    {
        OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) note, 127, 1);
        e.setEventId ((juce::uint16) eventId);
        e.setTimestamp (timestamp);
        return e;
    }

    static OvraEvent noteOff (int note, int eventId, int timestamp = 0)
    {
        OvraEvent e (OvraEvent::Type::NoteOff, (juce::uint8) note, 0, 1);
        e.setEventId ((juce::uint16) eventId);
        e.setTimestamp (timestamp);
        return e;
    }

    SynthTestMainController mc;
    ConstantSynth* synth = nullptr;
    OvraEventBuffer events;
    juce::AudioSampleBuffer out { 2, 512 };
};

/** What a node saw, in a fixed table (recording allocates nothing). */
struct NodeLog
{
    struct Entry
    {
        char what = ' '; ///< 'e' event, 'r' reset, 'p' process
        int voiceIndex = -2;
        int eventType = 0;
        int eventId = 0;
        int numSamples = 0;
    };

    void add (const Entry& e) noexcept
    {
        if (count < (int) entries.size())
            entries[(size_t) count++] = e;
    }

    int countOf (char what, int eventType = -1) const
    {
        int n = 0;

        for (int i = 0; i < count; ++i)
            if (entries[(size_t) i].what == what && (eventType < 0 || entries[(size_t) i].eventType == eventType))
                ++n;

        return n;
    }

    /** The voice indexes of the events of a type, in order. */
    std::vector<int> voicesOf (char what, int eventType = -1) const
    {
        std::vector<int> v;

        for (int i = 0; i < count; ++i)
            if (entries[(size_t) i].what == what && (eventType < 0 || entries[(size_t) i].eventType == eventType))
                v.push_back (entries[(size_t) i].voiceIndex);

        return v;
    }

    std::array<Entry, 2048> entries {};
    int count = 0;
};

/** A free-standing node tree of the tests' own type. */
inline juce::ValueTree testNodeTree (const juce::String& id)
{
    juce::ValueTree v ("Node");
    v.setProperty ("ID", id, nullptr);
    v.setProperty ("FactoryPath", "test." + id, nullptr);
    return v;
}

/** The network's root chain (every network the holder makes has one). */
inline vennet::ChainNode& rootChain (vennet::DspNetwork& n)
{
    return *dynamic_cast<vennet::ChainNode*> (n.getRootNode());
}

/** Appends a parameter of that ID and value to the node. */
inline vennet::NodeBase::Parameter* addTestParameter (vennet::NodeBase& node, const juce::String& id, double value)
{
    juce::ValueTree p ("Parameter");
    p.setProperty ("ID", id, nullptr);
    p.setProperty ("Value", value, nullptr);
    node.getValueTree().getOrCreateChildWithName ("Parameters", nullptr).appendChild (p, nullptr);

    // A container makes the parameter for the new tree itself.
    for (int i = 0; i < node.getNumParameters(); ++i)
        if (node.getParameter (i)->data == p)
            return node.getParameter (i);

    auto* parameter = new vennet::NodeBase::Parameter (&node, p);
    node.addParameter (parameter);
    return parameter;
}

/** Records what reaches it and, per sample, multiplies by "Gain" and adds "Offset" (per-voice
    parameters of the root); sets the reset request while resetVoice is the current voice. */
class TestNode : public vennet::NodeBase
{
public:
    TestNode (vennet::DspNetwork& n, NodeLog& l) : NodeBase (&n, testNodeTree ("test")), log (l) {}

    void prepare (vennet::PrepareSpecs) override {}

    void process (vennet::ProcessBlockData& d) override
    {
        auto& net = *getRootNetwork();
        log.add ({ 'p', net.getVoiceIndex(), 0, 0, d.numSamples });
        const float gain = (float) net.getParameterValue (gainParameter);
        const float offset = (float) net.getParameterValue (offsetParameter);

        for (int c = 0; c < d.numChannels; ++c)
            for (int i = 0; i < d.numSamples; ++i)
                d.data[c][i] = d.data[c][i] * gain + offset;

        if (resetVoice >= 0 && net.getVoiceIndex() == resetVoice)
            d.requestVoiceReset();

        if (resetWhenReleased && juce::isPositiveAndBelow (net.getVoiceIndex(), 256) && released[(size_t) net.getVoiceIndex()])
            d.requestVoiceReset();

        if (onProcess)
            onProcess (d);
    }

    void handleEvent (OvraEvent& e) override
    {
        if (throwOnEvents)
            throw std::runtime_error ("node failure");

        const int voice = getRootNetwork()->getVoiceIndex();
        log.add ({ 'e', voice, (int) e.getType(), (int) e.getEventId(), 0 });

        if (juce::isPositiveAndBelow (voice, 256))
            released[(size_t) voice] = e.isNoteOff();
    }

    void reset() override
    {
        const int voice = getRootNetwork()->getVoiceIndex();
        log.add ({ 'r', voice, 0, 0, 0 });

        if (juce::isPositiveAndBelow (voice, 256))
            released[(size_t) voice] = false;
    }

    NodeLog& log;
    int gainParameter = 0;
    int offsetParameter = 1;
    int resetVoice = -1;
    bool throwOnEvents = false;
    bool resetWhenReleased = false; ///< a voice that got its note-off asks to end
    std::array<bool, 256> released {};
    std::function<void (vennet::ProcessBlockData&)> onProcess;
};

/** Gives the network's root the parameters "Gain" (1) and "Offset" (0) and one TestNode. */
inline TestNode* addTestNode (vennet::DspNetwork& n, NodeLog& log, double gain = 1.0, double offset = 0.0)
{
    auto& root = rootChain (n);

    if (root.getNumParameters() == 0)
    {
        addTestParameter (root, "Gain", gain);
        addTestParameter (root, "Offset", offset);
    }

    auto* node = new TestNode (n, log);
    root.addNode (node);
    return node;
}
} // namespace ovra::test

#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include <thread>

namespace ovra::test
{
/** A script kind with the tests' "Probe" object. */
template <class Kind>
struct Probed : public Kind
{
    using Kind::Kind;

    void registerApiObjects() override
    {
        Kind::registerApiObjects();
        this->getScriptEngine()->registerApiClass (new ProbeObject (*this->getMainController(), probe));
    }

    ProbeRecord probe;
};

/** Another thread holds the script lock while this lives (as a compile or a control callback
    would), so the render path's try-lock fails. */
struct ScriptLockHeldElsewhere
{
    explicit ScriptLockHeldElsewhere (MainController& mc)
    {
        holder = std::thread ([this, &mc] {
            auto& lock = LockHelpers::getLockUnchecked (&mc, LockHelpers::ScriptLock);
            lock.enter();
            held.store (true);

            while (! release.load())
                juce::Thread::yield();

            lock.exit();
        });

        while (! held.load())
            juce::Thread::yield();
    }

    ~ScriptLockHeldElsewhere()
    {
        release.store (true);
        holder.join();
    }

    std::atomic<bool> held { false }, release { false };
    std::thread holder;
};
} // namespace ovra::test
