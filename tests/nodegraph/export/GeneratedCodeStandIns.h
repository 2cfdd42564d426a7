/*
 * Gives the compiler the names that exported node classes use, with empty bodies, so that only
 * types and signatures are checked. No call does any work: the node and combined-parameter lookups
 * return null, and the maths functions hand back their argument. The macros at the end turn the
 * macro calls of generated text into plain declarations or into calls of hardcoded's members.
 */
#pragma once

// The least that exported node classes need to compile: every macro, template and call the
// generated text names, defined minimally (the syntax test of the source export compiles exported
// files against this with -fsyntax-only). Not part of any build.

#include <initializer_list>
#include <utility>

namespace juce
{
struct String
{
    // Not explicit, so a string literal converts wherever a String is expected, for instance in a
    // return statement.
    String (const char*) {}
};

template <class T>
struct Array
{
    // T belongs to the class, so T&& is an rvalue reference here: add (std::move (p)) compiles and
    // add (p) does not.
    void add (T&&) {}
};
} // namespace juce

namespace ovra
{
}

namespace vennet
{
using juce::Array;
using juce::String;

struct Range
{
    // An aggregate without constructors, so { 20.0, 20000.0, 0.1, 1.0 } fills start, end, interval
    // and skew in this order.
    double start, end, interval, skew;
    double convertTo0to1 (double v) const { return v; }
};

enum class ConverterId
{
    Identity,
    Decibel2Gain,
    Gain2Decibel,
    SubtractFromOne,
    WetAmount,
    DryAmount
};

namespace ConverterIds
{
constexpr ConverterId Identity = ConverterId::Identity, Decibel2Gain = ConverterId::Decibel2Gain, Gain2Decibel = ConverterId::Gain2Decibel,
                      SubtractFromOne = ConverterId::SubtractFromOne, WetAmount = ConverterId::WetAmount, DryAmount = ConverterId::DryAmount;
}

struct ParameterData
{
    ParameterData (const char*, Range r) : range (r) {}
    void setDefaultValue (double) {}
    template <class F>
    void setCallback (F&&)
    {
    }
    // The calls are const because generated callbacks capture the parameter by value, and a
    // capture is const inside a lambda that is not mutable.
    void operator() (double) const {}
    void callUnscaled (double) const {}
    void setBypass (double) const {}
    void addConversion (ConverterId) {}

    Range range;
};

struct CombinedParameter
{
    void SetValue (double) {}
    void Multiply (double) {}
    void Add (double) {}
    void addConversion (ConverterId, const char*) {}
};

struct NodeObject
{
};

template <class Network>
struct hardcoded
{
    virtual ~hardcoded() = default;
    virtual String getSnippetText() const = 0;

    // The list takes a path of any depth: FIND_NODE (obj, 0, 1) becomes nodeAt ({ 0, 1 }) and
    // drops obj.
    NodeObject* nodeAt (std::initializer_list<int>) { return nullptr; }
    void registerNode (NodeObject*, const char*) {}
    ParameterData getParameter (const char* id, Range r) { return ParameterData (id, r); }
    CombinedParameter* getCombinedParameter (const char*, Range, const char*) { return nullptr; }
    void setParameterDefault (const char*, double) {}
    template <class V>
    void setNodeProperty (const char*, V, bool)
    {
    }
    template <class F>
    void setInternalModulationParameter (NodeObject*, F)
    {
    }

    Array<ParameterData> internalParameterList;
};

struct jit_base
{
};

template <class Instance, int NumVoices>
struct hardcoded_jit
{
};

namespace ravir
{
inline double sin (double x) { return x; }
inline double abs (double x) { return x; }
} // namespace ravir

namespace core
{
struct empty
{
};
struct oscillator
{
};
struct oscillator_poly
{
};
struct gain
{
};
struct gain_poly
{
};
} // namespace core

namespace test
{
struct modsource
{
};
struct gain
{
};
} // namespace test

namespace container
{
template <class... T>
struct chain
{
};
template <class... T>
struct split
{
};
template <class... T>
struct multi
{
};
template <class... T>
struct modchain
{
};
template <class... T>
struct midichain
{
};
} // namespace container

namespace bypass
{
template <class T>
struct yes
{
};
} // namespace bypass

namespace wrap
{
template <class T>
struct mod
{
};
} // namespace wrap

template <class T>
struct skip
{
};

template <int N, class T>
struct fix
{
};
} // namespace vennet

#define NUM_POLYPHONIC_VOICES 256
#define FIND_NODE(obj, ...) nodeAt ({ __VA_ARGS__ })
#define SET_OVRA_NODE_ID(id) \
    static const char* getNodeIdText() { return id; }
#define SET_OVRA_POLY_NODE_ID(id) SET_OVRA_NODE_ID (id)
#define GET_SELF_AS_OBJECT(x) \
    x& getObject() { return *this; }
#define SET_OVRA_NODE_IS_MODULATION_SOURCE(b) static constexpr bool isModulationSource = b
// Leaves out the semicolon, which the generated text writes itself, as in REGISTER_MONO;
#define REGISTER_MONO static_assert (true, "")
#define REGISTER_POLY static_assert (true, "")
#define DEFINE_EXTERN_NODE_TEMPLATE(mono, poly, instance) \
    using mono = instance<1>;                            \
    using poly = instance<NUM_POLYPHONIC_VOICES>
// An explicit instantiation also instantiates the class's members, so names that depend on the
// template argument get looked up.
#define DEFINE_EXTERN_NODE_TEMPIMPL(instance) template struct instance<NUM_POLYPHONIC_VOICES>
