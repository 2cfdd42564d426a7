/*
 * Carries one of the synthesiser's modulation chains into the network, one value per voice and
 * block. initialise() finds the synthesiser, prepare() works out how fast a voice moves through
 * its block, handleEvent() sets the voice's start position, and process() reads the chain there,
 * stores a differing value in modValues and then moves uptime on. handleModulation() hands the
 * stored value over. Without a synthesiser, process() and reset() return before touching a voice.
 */
#include "vq_modules/nodes/core/OvraModNode.h"

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "scripting/processors/ScriptSynthesiser.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet::core
{
void ovra_mod::addParameters (ParameterDataArray& data)
{
    ParameterData p ("Index", { 0.0, 2.0, 1.0 });
    p.setValueNames ({ "Pitch", "Extra 1", "Extra 2" });
    p.setDefaultValue (0.0);
    p.setCallback ([this] (double v) { setIndex (v); });
    data.add (std::move (p));
}

void ovra_mod::initialise (NodeBase* node)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    synth = network != nullptr ? dynamic_cast<ovra::JavascriptSynthesiser*> (network->getParentHolder()) : nullptr;
    // setIndex() reaches the scaling switch through this reference; called earlier, it only
    // selects the chain.
    parentNode = node;
}

ovra::JavascriptSynthesiser* ovra_mod::getSynthesiser() const noexcept
{
    return synth.get();
}

void ovra_mod::setIndex (double v) noexcept
{
    if (! std::isfinite (v))
        return;

    const double a = std::nearbyint (juce::jlimit (-1.0e6, 1.0e6, v));

    if (a == 0.0)
        modIndex = pitchChain;
    else if (a == 1.0)
        modIndex = extra1Chain;
    else if (a == 2.0)
        modIndex = extra2Chain;

    // Pitch values are factors the targets take as they are; the extra chains run 0 .. 1.
    if (auto* source = dynamic_cast<ModulationSourceNode*> (parentNode.get()))
        source->setScaleModulationValue (a != 0.0);
}

void ovra_mod::prepare (PrepareSpecs specs)
{
    modValues.prepare (specs.voiceIndex);
    uptime.prepare (specs.voiceIndex);
    uptime.forEachSlot (voice::ResetPhase {});

    if (auto* s = synth.get(); s != nullptr && specs.sampleRate > 0.0 && std::isfinite (specs.sampleRate))
    {
        blockLength = (double) juce::jmax (0, s->getLargestBlockSize());
        // Positions count the synthesiser's samples: at 44100 against a network rate of 88200 the
        // step is 0.5, so 64 network samples move a voice by 32.
        uptimeDelta = s->getSampleRate() / specs.sampleRate;

        if (! std::isfinite (uptimeDelta) || uptimeDelta < 0.0)
            uptimeDelta = 0.0;
    }
}

void ovra_mod::handleEvent (ovra::OvraEvent& e)
{
    // The voice starts reading where its note starts in the synthesiser's block.
    if (e.isNoteOn())
        uptime.get() = (double) e.getTimestamp() * uptimeDelta;
}

float ovra_mod::readChain (ovra::JavascriptSynthesiser& s, int sampleIndex) const noexcept
{
    // The chains hold one block of the synthesiser: a position rounded up to its length (or a
    // start offset held at the block size) reads the last sample, not past the buffer.
    const int last = juce::jmax (0, (int) blockLength - 1);
    return s.getModulationValueForNode (modIndex, juce::jlimit (0, last, sampleIndex));
}

void ovra_mod::process (ProcessBlockData& d) noexcept
{
    auto* s = synth.get();

    if (s == nullptr)
        return;

    auto& position = uptime.get();
    const double p = position;
    // One read per block, at its start; the clamp brings the position into int range before it is
    // rounded.
    const auto v = (double) readChain (*s, juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, p)));
    auto& m = modValues.get();

    if (std::isfinite (v) && v != m.value)
        m.setModValue (v);

    // Without the synthesiser's block length (no prepare found it) the position stays at 0.
    const double next = blockLength > 0.0 ? std::fmod (p + d.numSamples * uptimeDelta, blockLength) : 0.0;
    // The fmod above turns 500 + 32 at a length of 512 into 20; a negative or non-finite result
    // restarts at 0.
    position = std::isfinite (next) && next >= 0.0 ? next : 0.0;
}

void ovra_mod::reset() noexcept
{
    auto* s = synth.get();

    if (s == nullptr)
        return;

    if (modValues.isMonophonicOrInsideVoiceRendering())
    {
        // The offset comes from the synthesiser, not from uptime, so this value does not depend on
        // handleEvent() having run. A non-finite reading keeps the voice's present value.
        const auto v = (double) readChain (*s, s->getLastVoiceStartOffset());
        voice::MarkModValue { std::isfinite (v) ? v : modValues.get().value } (modValues.get());
        return;
    }

    // No single voice is addressed here, so every slot gets 1.0, the factor that leaves a pitch
    // unchanged.
    modValues.forEachSlot (voice::MarkModValue { 1.0 });
}

bool ovra_mod::handleModulation (double& v) noexcept
{
    // Outside voice rendering no one voice can speak for the others, so v stays untouched.
    if (! modValues.isMonophonicOrInsideVoiceRendering())
        return false;

    return modValues.get().getChangedValue (v);
}

juce::Component* ovra_mod::createDisplay (ovra::PooledUIUpdater* updater)
{
    auto* c = new ModulationSourceBaseComponent (updater);
    c->setSize (0, getDisplayHeight());
    return c;
}
} // namespace vennet::core
