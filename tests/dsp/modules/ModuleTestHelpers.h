#pragma once

// Channel arrays for driving DSP modules the way a script's module instance does.

#include "dsp/modules/DspBaseObject.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ovra::test
{

/** numChannels arrays of numSamples floats and the float** a module takes. */
struct ModuleChannels
{
    ModuleChannels (int numChannels, int numSamples, float value = 0.0f)
        : samples ((size_t) numChannels, std::vector<float> ((size_t) numSamples, value))
    {
        for (auto& c : samples)
            pointers.push_back (c.data());
    }

    ModuleChannels (const ModuleChannels& other) : samples (other.samples)
    {
        for (auto& c : samples)
            pointers.push_back (c.data());
    }

    ModuleChannels& operator= (const ModuleChannels&) = delete;

    /** Fills channel c with f (sample index). */
    void fill (int c, const std::function<float (int)>& f)
    {
        for (size_t i = 0; i < samples[(size_t) c].size(); ++i)
            samples[(size_t) c][i] = f ((int) i);
    }

    float** data() { return pointers.data(); }
    int getNumChannels() const { return (int) samples.size(); }
    int getNumSamples() const { return samples.empty() ? 0 : (int) samples[0].size(); }
    float& at (int c, int i) { return samples[(size_t) c][(size_t) i]; }
    std::vector<float>& channel (int c) { return samples[(size_t) c]; }

    void process (DspBaseObject& m) { m.processBlock (data(), getNumChannels(), getNumSamples()); }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

/** The name a module gives a constant, or "" when it writes none. */
inline std::string constantName (const DspBaseObject& m, int index)
{
    char name[64] = {};
    int size = -1;
    m.getConstantName (index, name, size);
    return size < 0 ? std::string() : std::string (name, (size_t) size);
}

} // namespace ovra::test
