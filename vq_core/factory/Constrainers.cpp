#include "vq_core/factory/Constrainers.h"

#include "vq_core/factory/ModulatorFactoryTypes.h"

namespace ovra
{

bool ListConstrainer::allowType (const juce::Identifier& typeName)
{
    for (auto& e : forbiddenModulators)
        if (e.type == typeName)
            return false;

    return true;
}

NoMidiInputConstrainer::NoMidiInputConstrainer()
{
    forbiddenModulators.add ({ juce::Identifier ("HarmonicFilter"), "Harmonic Filter" });
    forbiddenModulators.add ({ juce::Identifier ("StereoFX"), "Stereo FX" });
    forbiddenModulators.add ({ juce::Identifier ("PolyshapeFX"), "Polyshape FX" });

    // Read through temporary factory types so that the list follows their tables.
    EnvelopeModulatorFactoryType envelopes (1, 0, nullptr);
    forbiddenModulators.addArray (envelopes.getAllowedTypes());

    VoiceStartModulatorFactoryType voiceStart (1, 0, nullptr);
    forbiddenModulators.addArray (voiceStart.getAllowedTypes());
}

SynthGroupConstrainer::SynthGroupConstrainer()
{
    forbiddenModulators.add ({ juce::Identifier ("SynthChain"), "Container" });
    forbiddenModulators.add ({ juce::Identifier ("GlobalModulatorContainer"), "Global Modulator Container" });
    forbiddenModulators.add ({ juce::Identifier ("SynthGroup"), "Syntesizer Group" });
}

bool NoGlobalEnvelopeConstrainer::allowType (const juce::Identifier& typeName)
{
    return ! typeName.toString().startsWith ("GlobalEnvelope");
}

bool NoGlobalsConstrainer::allowType (const juce::Identifier& typeName)
{
    return ! typeName.toString().startsWith ("Global");
}

SlotFXConstrainer::SlotFXConstrainer()
{
    static const char* const refused[] = { "PolyphonicFilter", "PolyshapeFX", "HarmonicFilter",
                                           "HarmonicFilterMono", "StereoFX", "RouteFX",
                                           "AudioProcessorWrapper", "SlotFX", "PolyScriptFX" };

    const auto& effects = FactoryTypeTables::effects();

    for (auto* type : refused)
    {
        const int index = effects.indexOf (type);
        jassert (index >= 0);
        forbiddenModulators.add ({ juce::Identifier (type), index >= 0 ? effects[index].displayName : juce::String() });
    }
}

} // namespace ovra
