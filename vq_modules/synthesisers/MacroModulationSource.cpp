/*
 * Turns eight modulation chains into values for the root container's macro controls. Notes start
 * voices that write only silence, so the chains have something per note to follow. In each
 * sub-block prepareSegment first lets the base class compute the chains, then reduces each chain
 * in use to one number and passes it on if it differs from the number kept in lastValues. The
 * constructor's order of adding and finalising chains fixes the positions by which the other
 * methods find them.
 */
#include "vq_modules/synthesisers/MacroModulationSource.h"

#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

namespace ovra
{

namespace
{
// The chains' place in the source's list of modulation chains: after gain and pitch.
constexpr int firstMacroModChain = 2;
} // namespace

void MacroModulationSourceVoice::startNote (int note, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (note, velocity, sound, pitchWheel);
    voiceUptime = 0.0;
    setBaseUptimeDelta (0.0);
    uptimeDelta = 1.0;
}

void MacroModulationSourceVoice::calculateBlock (int startSample, int numSamples)
{
    for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (voiceBuffer.getWritePointer (c, startSample), numSamples);
}

MacroModulationSource::MacroModulationSource (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    // The macro chains have to be in the list before finaliseModulationChains runs, and
    // firstMacroModChain counts on just two chains standing ahead of them: "Macro 3" (i = 2) is
    // modChains[4].
    for (int i = 0; i < numMacroChains; ++i)
        modChains.add ({ this, "Macro " + juce::String (i + 1), ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });

    for (int i = 0; i < numVoices; ++i)
        addVoice (new MacroModulationSourceVoice (this));

    addSound (new MacroModulationSourceSound());
    finaliseModulationChains();

    // Its voices only carry the notes to the macro chains: no gain envelope is needed.
    needsGainEnvelope = false;

    const auto colour = juce::Colour (defaultHighlightColour).withSaturation (0.4f).withMultipliedBrightness (0.9f);

    for (int i = 0; i < numMacroChains; ++i)
    {
        auto& c = modChains[firstMacroModChain + i];
        c.setExpandToAudioRate (true);
        c.setIncludeMonophonicValues (true);

        if (auto* chain = c.getChain())
        {
            chain->setColour (colour);
            chain->getHandler()->addListener (this);
        }
    }

    setChainDisabled (GainModulation, true);
    setChainDisabled (PitchModulation, true);
    setChainDisabled (EffectChain, true);
}

MacroModulationSource::~MacroModulationSource()
{
    // Runs while the base class still owns the chains, so no handler is left holding a pointer to
    // a destroyed listener.
    for (int i = 0; i < numMacroChains; ++i)
        if (auto* chain = getMacroChain (i))
            chain->getHandler()->removeListener (this);
}

ModulatorChain* MacroModulationSource::getMacroChain (int macroIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (macroIndex, numMacroChains))
        return nullptr;

    return const_cast<MacroModulationSource*> (this)->modChains[firstMacroModChain + macroIndex].getChain();
}

const Processor* MacroModulationSource::getChildProcessor (int index) const
{
    return const_cast<MacroModulationSource*> (this)->getChildProcessor (index);
}

Processor* MacroModulationSource::getChildProcessor (int index)
{
    // Child indices and modChains positions differ: here the macro chains start at
    // firstMacroChain, there at firstMacroModChain. An index past the last macro gives null
    // through getMacroChain.
    if (index >= firstMacroChain)
        return getMacroChain (index - firstMacroChain);

    return ModulatorSynth::getChildProcessor (index);
}

void MacroModulationSource::killAllVoices() noexcept
{
    resetAllVoices();
}

void MacroModulationSource::prepareSegment (int startSample, int numSamples)
{
    ModulatorSynth::prepareSegment (startSample, numSamples);

    auto* mc = getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    for (int i = 0; i < numMacroChains; ++i)
    {
        auto& c = modChains[firstMacroModChain + i];
        auto* chain = c.getChain();

        // A skipped chain leaves its macro and its entry in lastValues untouched, so bypassing or
        // emptying a chain freezes the macro where it was instead of moving it to a default.
        if (chain == nullptr || chain->isBypassed() || chain->getNumChildProcessors() == 0)
            continue;

        float t = 1.0f;

        if (chain->hasMonophonicModulation())
            t = c.getMonoValueAtBlockStart();

        // The per-voice value as the last voice of the previous sub-block left it: one value per
        // sub-block that follows the source's notes.
        const float p = c.getValueAt (startSample);
        const float value = p * t;

        // The comparison is exact, so a steady chain sends nothing and a macro moved by other
        // means is not overwritten until the chain moves again. A new value of 0.5 sets the macro
        // to 63.5.
        if (value != lastValues[(size_t) i])
        {
            if (root != nullptr)
            {
                if (auto* macro = root->getMacroControlData (i))
                    macro->setValue (value * 127.0f);

                root->sendPooledChangeMessage();
            }
        }

        lastValues[(size_t) i] = value;
        c.setDisplayValue (value);
    }
}

} // namespace ovra
