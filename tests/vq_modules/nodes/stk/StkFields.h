#pragma once

// The toolkit keeps the state the node tests look at in protected fields; these read them
// through member pointers taken in derived classes (nothing is written).

#include <stk/Chorus.h>
#include <stk/Guitar.h>
#include <stk/JCRev.h>
#include <stk/PRCRev.h>
#include <stk/Plucked.h>
#include <stk/SineWave.h>
#include <stk/Twang.h>

namespace vennet::stktest::fields
{
struct JCRevFields : ::stk::JCRev
{
    static constexpr auto comb = &JCRevFields::combCoefficient_;
};

struct PRCRevFields : ::stk::PRCRev
{
    static constexpr auto comb = &PRCRevFields::combCoefficient_;
};

struct ChorusFields : ::stk::Chorus
{
    static constexpr auto mods = &ChorusFields::mods_;
    static constexpr auto depth = &ChorusFields::modDepth_;
};

struct SineWaveFields : ::stk::SineWave
{
    static constexpr auto rate = &SineWaveFields::rate_;
};

struct PluckedFields : ::stk::Plucked
{
    static constexpr auto loopGain = &PluckedFields::loopGain_;
};

struct GuitarFields : ::stk::Guitar
{
    static constexpr auto strings = &GuitarFields::strings_;
};

struct TwangFields : ::stk::Twang
{
    static constexpr auto loopGain = &TwangFields::loopGain_;
};

/** The first comb coefficient, which follows the reverb time. */
inline double combCoefficient (const ::stk::JCRev& r) { return (r.*JCRevFields::comb)[0]; }
inline double combCoefficient (const ::stk::PRCRev& r) { return (r.*PRCRevFields::comb)[0]; }

/** A chorus modulator's frequency in Hz at the rate its table step was computed for. */
inline double modulatorFrequency (const ::stk::Chorus& c, int index, double sampleRate)
{
    return (c.*ChorusFields::mods)[index].*SineWaveFields::rate * sampleRate / (double) TABLE_SIZE;
}

inline double modulationDepth (const ::stk::Chorus& c) { return c.*ChorusFields::depth; }
inline double loopGain (const ::stk::Plucked& p) { return p.*PluckedFields::loopGain; }
inline double stringLoopGain (const ::stk::Guitar& g, int string) { return (g.*GuitarFields::strings)[(size_t) string].*TwangFields::loopGain; }
} // namespace vennet::stktest::fields
