#pragma once

// Sound generators with effects created the way their effect chain's factory does, for the
// filter and equaliser tests and benchmarks.

#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/factory/ModuleRegistry.h"
#include "vq_core/synth/ModulatorSynth.h"

namespace ovra::test
{

/** A new effect of the registered type in the effect chain of a sound generator. */
template <class T>
T& addEffect (ModulatorSynth& synth, const juce::String& id = "fx")
{
    auto* chain = synth.getEffectChain();
    const int index = FactoryTypeTables::effects().indexOf (T::getClassType().toString().toRawUTF8());
    auto* effect = dynamic_cast<T*> (chain->getFactoryType()->createProcessor (index, id));
    jassert (effect != nullptr);
    chain->getHandler()->add (effect, nullptr);
    return *effect;
}

/** Energy of the bins between two frequencies of a magnitude spectrum of n samples. */
inline double bandEnergy (const std::vector<double>& m, double from, double to, double sampleRate, int n)
{
    double e = 0.0;
    for (int k = (int) (from * n / sampleRate); k <= (int) (to * n / sampleRate); ++k)
        e += m[(size_t) k] * m[(size_t) k];
    return e;
}

} // namespace ovra::test
