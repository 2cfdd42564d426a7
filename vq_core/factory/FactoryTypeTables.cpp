#include "vq_core/factory/FactoryTypeTables.h"

#include <cstring>

namespace ovra
{

int FactoryTypeTable::indexOf (const char* type) const noexcept
{
    for (int i = 0; i < size; ++i)
        if (std::strcmp (entries[i].type, type) == 0)
            return i;

    return -1;
}

namespace FactoryTypeTables
{
namespace
{
template <int N>
FactoryTypeTable makeTable (const FactoryTypeTableEntry (&entries)[N])
{
    return { entries, N };
}

const FactoryTypeTableEntry soundGeneratorEntries[] = {
    { "StreamingSampler", "Sampler" },
    { "SineSynth", "Sine Wave Generator" },
    { "SynthChain", "Container" },
    { "GlobalModulatorContainer", "Global Modulator Container" },
    { "WaveSynth", "Waveform Generator" },
    { "Noise", "Noise Generator" },
    { "WavetableSynth", "Wavetable Synthesiser" },
    { "AudioLooper", "Audio Loop Player" },
    { "SynthGroup", "Syntesizer Group" },
    { "ScriptSynth", "Vennet Syntesiser" },
    { "MacroModulationSource", "Macro Modulation Source" },
};

const FactoryTypeTableEntry voiceStartEntries[] = {
    { "Constant", "Constant" },
    { "Velocity", "Velocity Modulator" },
    { "KeyNumber", "Notenumber Modulator" },
    { "Random", "Random Modulator" },
    { "GlobalVoiceStartModulator", "Global Voice Start Modulator" },
    { "GlobalStaticTimeVariantModulator", "Global Static Time Variant Modulator" },
    { "ArrayModulator", "Array Modulator" },
    { "ScriptVoiceStartModulator", "Script Voice Start Modulator" },
};

const FactoryTypeTableEntry timeVariantEntries[] = {
    { "LFO", "LFO Modulator" },
    { "MidiController", "Midi Controller" },
    { "PitchWheel", "Pitch Wheel Modulator" },
    { "MacroModulator", "Macro Control Modulator" },
    { "AudioFileEnvelope", "Audio File Envelope" },
    { "GlobalTimeVariantModulator", "Global Time Variant Modulator" },
    { "CCDucker", "CC Ducker" },
    { "ScriptTimeVariantModulator", "Script Time Variant Modulator" },
};

const FactoryTypeTableEntry envelopeEntries[] = {
    { "SimpleEnvelope", "Simple Envelope" },
    { "AHDSR", "AHDSR Envelope" },
    { "TableEnvelope", "Table Envelope" },
    { "CCEnvelope", "Midi CC Attack Envelope" },
    { "ScriptEnvelopeModulator", "Script Envelope Modulator" },
    { "MPEModulator", "MPE Modulator" },
};

const FactoryTypeTableEntry effectEntries[] = {
    { "PolyphonicFilter", "Filter" },
    { "HarmonicFilter", "Harmonic Filter" },
    { "HarmonicFilterMono", "Harmonic Filter Monophonic" },
    { "CurveEq", "Parametriq EQ" },
    { "StereoFX", "Stereo FX" },
    { "SimpleReverb", "Simple Reverb" },
    { "SimpleGain", "Simple Gain" },
    { "Convolution", "Convolution Reverb" },
    { "Delay", "Delay" },
    { "Limiter", "Limiter" },
    { "Degrade", "Degrade" },
    { "Chorus", "Chorus" },
    { "PhaseFX", "Phase FX" },
    { "GainCollector", "Gain Collector" },
    { "RouteFX", "Routing Matrix" },
    { "Saturator", "Saturator" },
    { "AudioProcessorWrapper", "Plugin Wrapper" },
    { "ScriptFX", "Script FX" },
    { "PolyScriptFX", "Polyphonic Script FX" },
    { "SlotFX", "Effect Slot" },
    { "EmptyFX", "Empty" },
    { "Dynamics", "Dynamics" },
    { "Analyser", "Analyser" },
    { "ShapeFX", "Shape FX" },
    { "PolyshapeFX", "Polyshape FX" },
    { "MidiMetronome", "MidiMetronome" },
};

const FactoryTypeTableEntry midiProcessorEntries[] = {
    { "ScriptProcessor", "Script Processor" },
    { "Transposer", "Transposer" },
    { "MidiPlayer", "MIDI Player" },
};

const FactoryTypeTableEntry hardcodedScriptEntries[] = {
    { "LegatoWithRetrigger", "Legato with Retrigger" },
    { "CCSwapper", "CC Swapper" },
    { "ReleaseTrigger", "Release Trigger" },
    { "CC2Note", "MIDI CC to Note Generator" },
    { "ChannelFilter", "MIDI Channel Filter" },
    { "ChannelSetter", "MIDI Channel Setter" },
    { "MidiMuter", "MidiMuter" },
    { "Arpeggiator", "Arpeggiator" },
};
} // namespace

const FactoryTypeTable& soundGenerators()       { static const auto t = makeTable (soundGeneratorEntries); return t; }
const FactoryTypeTable& voiceStartModulators()  { static const auto t = makeTable (voiceStartEntries); return t; }
const FactoryTypeTable& timeVariantModulators() { static const auto t = makeTable (timeVariantEntries); return t; }
const FactoryTypeTable& envelopes()             { static const auto t = makeTable (envelopeEntries); return t; }
const FactoryTypeTable& effects()               { static const auto t = makeTable (effectEntries); return t; }
const FactoryTypeTable& midiProcessors()        { static const auto t = makeTable (midiProcessorEntries); return t; }
const FactoryTypeTable& hardcodedScripts()      { static const auto t = makeTable (hardcodedScriptEntries); return t; }
} // namespace FactoryTypeTables

} // namespace ovra
