#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/core/ModValue.h"

namespace ovra
{
class JavascriptSynthesiser;
}

namespace vennet
{
class ModulationSourceNode;
}

namespace vennet::core
{
/** The DSP object of the node "ovra_mod", a modulation source: brings one modulation chain of the
    script synthesiser that hosts the network ("Index": the pitch chain or one of the two extra
    chains) into the network. Each voice reads the chain at its position in the synthesiser's
    block and sends the value to the targets once per new value: pitch values unscaled, the extra
    chains' values as normalised values mapped into each target's range. The audio passes
    unchanged. Always 256 voices.

    In any other processor nothing is read and nothing is sent.

    Owned by value by its node. Threads: the setter where the node delivers values (the renderer
    once it renders); initialise on the thread that builds the node; prepare under the network
    lock; block, event, reset and poll on the rendering thread. Nothing allocates. */
class ovra_mod : public OvraDspBase
{
public:
    static constexpr int NumVoices = 256;

    /** The chains as the synthesiser numbers them. */
    enum Chain
    {
        noChain = -1,
        pitchChain = 1,
        extra1Chain,
        extra2Chain
    };

    ovra_mod() = default;
    ~ovra_mod() override = default;

    static juce::Identifier getStaticId() { return "ovra_mod"; }

    void addParameters (ParameterDataArray& data) override;
    int getDisplayHeight() const override { return 30; }
    void initialise (NodeBase* node) override;
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;
    bool isPolyphonic() const override { return true; }

    /** "Index" 0, 1, 2 (rounded, halves to even): the pitch chain or an extra chain; other
        values keep the chain. Values that are not finite are refused. */
    void setIndex (double v) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float*, int) noexcept {}
    void reset() noexcept;

    /** The voice's value once it changed; false while all voices are addressed. */
    bool handleModulation (double& v) noexcept;

    int getModIndex() const noexcept { return modIndex; }
    const ModValue& getModValue (int voice) const noexcept { return modValues[voice]; }
    double getReadPosition (int voice) const noexcept { return uptime[voice]; }
    double getReadSpeed() const noexcept { return uptimeDelta; }
    double getBlockLength() const noexcept { return blockLength; }
    ovra::JavascriptSynthesiser* getSynthesiser() const noexcept;

private:
    /** The selected chain's value at a sample of the synthesiser's block (held inside it). */
    float readChain (ovra::JavascriptSynthesiser& s, int sampleIndex) const noexcept;

    juce::WeakReference<NodeBase> parentNode;
    int modIndex = noChain;
    PerVoiceData<ModValue, NumVoices> modValues;
    PerVoiceData<double, NumVoices> uptime;
    double uptimeDelta = 0.0;
    double blockLength = 0.0;
    juce::WeakReference<ovra::JavascriptSynthesiser> synth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ovra_mod)
};
} // namespace vennet::core
