#pragma once

// Runs master effects the way a sound generator does: inside the effect chain of a real root
// container, block by block (the chains' values first, then the whole block), on input the test
// chooses. Used by the effect tests and benchmarks.

#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/factory/ModuleRegistry.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <memory>
#include <vector>

namespace ovra::test
{

/** Two channels of samples. */
using StereoSignal = std::vector<std::vector<float>>;

inline StereoSignal silence (int numSamples) { return StereoSignal (2, std::vector<float> ((size_t) numSamples, 0.0f)); }

/** Impulses of height 1 at the positions given, on both channels. */
inline StereoSignal impulses (int numSamples, std::initializer_list<int> positions)
{
    auto s = silence (numSamples);
    for (auto p : positions)
        s[0][(size_t) p] = s[1][(size_t) p] = 1.0f;
    return s;
}

inline StereoSignal constant (int numSamples, float value)
{
    return StereoSignal (2, std::vector<float> ((size_t) numSamples, value));
}

/** The saved state of an effect "fx" of a type with only these properties (the others missing). */
inline juce::ValueTree partialState (const char* type, std::initializer_list<std::pair<const char*, double>> properties)
{
    juce::ValueTree state ("Processor");
    state.setProperty ("Type", type, nullptr);
    state.setProperty ("ID", "fx", nullptr);
    for (const auto& [key, value] : properties)
        state.setProperty (key, value, nullptr);
    return state;
}

class EffectRig
{
public:
    /** The chain is prepared for blocks of largestBlock samples; process may hand it smaller ones. */
    explicit EffectRig (double sampleRate = 44100.0, int largestBlock = 512) : rate (sampleRate), block (largestBlock)
    {
        auto chain = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        root = chain.get();
        mc.root = std::move (chain);
        root->prepareToPlay (rate, block);
    }

    EffectProcessorChain& chain() { return *root->getEffectChain(); }

    /** A new effect of the registered type, created as the effect chain's factory does. */
    template <class T>
    T& add (const juce::String& id = "fx")
    {
        const auto& table = FactoryTypeTables::effects();
        const int index = table.indexOf (T::getClassType().toString().toRawUTF8());
        ModuleRegistry::Arguments a;
        a.mainController = &mc;
        a.id = id;
        a.numVoices = 256;
        auto* p = ModuleRegistry::getInstance().create (table, index, a);
        auto* effect = dynamic_cast<T*> (p);
        jassert (effect != nullptr);
        chain().getHandler()->add (effect, nullptr);
        return *effect;
    }

    void prepare (double newRate, int newBlock)
    {
        rate = newRate;
        block = newBlock;
        root->prepareToPlay (rate, block);
    }

    /** One block in place through every master effect of the chain. */
    void processBlock (juce::AudioSampleBuffer& buffer)
    {
        const int n = buffer.getNumSamples();

        for (auto* m : chain().masterEffects)
            if (! m->isBypassed())
                m->renderSubBlock (buffer, 0, n);

        chain().renderMasterEffects (buffer);
    }

    /** The input in blocks of blockSize samples (the last one shorter); returns the output. */
    StereoSignal process (const StereoSignal& input, int blockSize)
    {
        const int total = (int) input[0].size();
        auto out = input;
        juce::AudioSampleBuffer buffer (2, juce::jmax (1, blockSize));

        for (int done = 0; done < total; done += blockSize)
        {
            const int n = juce::jmin (blockSize, total - done);
            buffer.setSize (2, n, false, false, true);

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + done, n);

            processBlock (buffer);

            for (int c = 0; c < 2; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, out[(size_t) c].begin() + done);
        }

        return out;
    }

    TestMainController mc;
    ModulatorSynthChain* root = nullptr;
    double rate;
    int block;
};

} // namespace ovra::test
