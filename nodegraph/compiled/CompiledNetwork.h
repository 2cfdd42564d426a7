#pragma once

#include "nodegraph/compiled/CompiledContainers.h"
#include "nodegraph/export/EmbeddedDataUser.h"
#include "nodegraph/export/HardcodedBase.h"
#include "nodegraph/parameters/ParameterData.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>

namespace vennet
{
/** A parameter entry as the class text of a compiled network handles it: the inner parameter's
    setter behind the range of one connection, which may add the connection's converter. */
struct CompiledParameter : public ParameterData
{
    CompiledParameter (ParameterData p) : ParameterData (std::move (p)) {}

    /** Puts the converter in front of the setter the way a connection of the graph does: range
        and inversion of "SubtractFromOne" in one step, any other converter on the raw value
        (the connection's range does not apply then). Building thread. */
    void addConversion (const juce::Identifier& converterId)
    {
        if (! callback)
            return;

        const auto range = convertsNormalisedInput ? this->range : juce::NormalisableRange<double> (0.0, 1.0);
        callback = wrapCallbackWithConversion (converterId, callback, range, false);
        convertsNormalisedInput = false;
    }
};

/** The base of a network written out as a class: it holds the network's nodes (NetworkType, the
    alias of nested container templates the text spells) in its implementation object and runs
    them, and the class text's createParameters registers the inner objects and wires their
    parameters through the HardcodedNode operations. A node carries it as any DSP object; the
    wrapping node's parameters are the ones createParameters adds to its list.

    Threads: built, initialised and asked for its parameters on the thread that builds the node;
    prepare under the network lock; block, frame, event and reset on the rendering thread. */
template <class NetworkType>
class hardcoded : public hardcoded_pimpl
{
public:
    using ObjectType = NetworkType;

    hardcoded() : obj (makeObjects()) {}

    /** The registration, defaults, properties, modulation and parameter definitions of the class
        text. */
    virtual void createParameters (ParameterDataArray& data) = 0;

    void addParameters (ParameterDataArray& data) override { createParameters (data); }

    void initialise (NodeBase* node) override
    {
        obj.initialise (node);
        hardcoded_base::initialise (node);
    }

    /** Prepares the nodes, then sends every inner parameter its last value again, as the graph's
        nodes do after their prepare: values set before the rate was known (a filter's
        frequency, a delay time) are computed for the prepared one. */
    void prepare (PrepareSpecs specs) override
    {
        obj.prepare (specs);

        for (auto* v : lastValues)
            if (v->isSet.load (std::memory_order_relaxed))
                if (v->setter)
                    v->setter (v->value.load (std::memory_order_relaxed));
    }

    /** Registers the inner object (HardcodedNode::registerNode) and keeps the last value each of
        its parameters receives, for the prepare. Building thread. */
    void registerNode (OvraDspBase* object, const juce::String& id)
    {
        const int first = internalParameterList.size();
        HardcodedNode::registerNode (object, id);

        for (int i = first; i < internalParameterList.size(); ++i)
        {
            auto& entry = internalParameterList.getReference (i);
            auto* v = lastValues.add (new LastValue());
            v->setter = entry.callback;

            if (v->setter)
                entry.callback = [v] (double x)
                {
                    v->value.store (x, std::memory_order_relaxed);
                    v->isSet.store (true, std::memory_order_relaxed);
                    v->setter (x);
                };
        }
    }

    /** Hands the data the export found to the inner object (through the wrappers around it),
        before it is registered. An object that reads no such data is a class text that does not
        belong to this build: it is said on the debugger and the data dropped. Building thread. */
    void restoreEmbeddedData (OvraDspBase* object, const juce::String& text)
    {
        const OvraDspBase* o = object;

        while (o != nullptr)
        {
            if (auto* user = dynamic_cast<EmbeddedDataUser*> (const_cast<OvraDspBase*> (o)))
            {
                user->restoreEmbeddedData (text);
                return;
            }

            auto* w = dynamic_cast<const CompiledWrapper*> (o);
            o = w != nullptr ? w->getWrappedObject() : nullptr;
        }

        jassertfalse;
    }

    void handleEvent (ovra::OvraEvent& e) override { obj.handleEvent (e); }

    void process (ProcessBlockData& d) noexcept { obj.process (d); }
    void processFrame (float* frame, int numChannels) noexcept { obj.processFrame (frame, numChannels); }
    void reset() noexcept { obj.reset(); }

    /** The inner parameter as a connection with that range reaches it. */
    CompiledParameter getParameter (const juce::String& id, juce::NormalisableRange<double> range) const
    {
        return CompiledParameter (HardcodedNode::getParameter (id, range));
    }

    NetworkType& getNetworkObject() noexcept { return obj; }

protected:
    NetworkType& obj;

private:
    struct LastValue
    {
        std::function<void (double)> setter;
        std::atomic<double> value { 0.0 };
        std::atomic<bool> isSet { false };
    };

    juce::OwnedArray<LastValue> lastValues;

    struct Objects : public Implementation
    {
        NetworkType network;
    };

    NetworkType& makeObjects()
    {
        auto o = std::make_unique<Objects>();
        auto& network = o->network;
        pimpl = std::move (o);
        return network;
    }
};

namespace compiled
{
/** The inner object at a path of child indices below a container (the registered objects of the
    class text). */
template <int... Path>
struct NodeAt;

template <>
struct NodeAt<>
{
    template <class T>
    static OvraDspBase* find (T& t) noexcept
    {
        static_assert (std::is_base_of_v<OvraDspBase, T>, "a registered inner node is no DSP object");
        return &t;
    }
};

template <class T, class = void>
struct HasChildren : std::false_type
{
};
template <class T>
struct HasChildren<T, std::void_t<decltype (std::declval<T&>().template get<0>())>> : std::true_type
{
};

template <int First, int... Rest>
struct NodeAt<First, Rest...>
{
    /** Through a container's child, or through a wrapper of one object (bypass::yes, wrap::mod)
        to the container it holds. */
    template <class T>
    static OvraDspBase* find (T& t) noexcept
    {
        if constexpr (HasChildren<T>::value)
            return NodeAt<Rest...>::find (t.template get<First>());
        else
            return find (t.getObject());
    }
};
} // namespace compiled

/** The maths of connection expressions ("Math." in the graph). */
namespace ravir
{
inline double sin (double x) { return std::sin (x); }
inline double cos (double x) { return std::cos (x); }
inline double tan (double x) { return std::tan (x); }
inline double asin (double x) { return std::asin (x); }
inline double acos (double x) { return std::acos (x); }
inline double atan (double x) { return std::atan (x); }
inline double atan2 (double y, double x) { return std::atan2 (y, x); }
inline double sinh (double x) { return std::sinh (x); }
inline double cosh (double x) { return std::cosh (x); }
inline double tanh (double x) { return std::tanh (x); }
inline double abs (double x) { return std::abs (x); }
inline double exp (double x) { return std::exp (x); }
inline double log (double x) { return std::log (x); }
inline double log10 (double x) { return std::log10 (x); }
inline double pow (double x, double y) { return std::pow (x, y); }
inline double sqrt (double x) { return std::sqrt (x); }
inline double floor (double x) { return std::floor (x); }
inline double ceil (double x) { return std::ceil (x); }
inline double round (double x) { return std::round (x); }
inline double fmod (double x, double y) { return std::fmod (x, y); }
inline double min (double a, double b) { return a < b ? a : b; }
inline double max (double a, double b) { return a > b ? a : b; }
inline double range (double x, double lo, double hi) { return min (max (x, lo), hi); }
inline double sign (double x) { return x < 0.0 ? -1.0 : 1.0; }
inline double map (double x, double lo, double hi) { return lo + x * (hi - lo); }
} // namespace ravir
} // namespace vennet

// The macros of the class text. The voice count of a polyphonic class.
#define NUM_POLYPHONIC_VOICES 256

/** The inner object at a path of child indices below the network object. */
#define FIND_NODE(object, ...) ::vennet::compiled::NodeAt<__VA_ARGS__>::find (object)

/** The node id a wrapping node answers. */
#define SET_OVRA_NODE_ID(id) \
    static juce::Identifier getStaticId() { return juce::Identifier (id); }
#define SET_OVRA_POLY_NODE_ID(id) SET_OVRA_NODE_ID (id)

#define GET_SELF_AS_OBJECT(className) \
    className& getObject() noexcept { return *this; }

/** Whether the wrapping node is a modulation source (the node base reads emitsModulation). */
#define SET_OVRA_NODE_IS_MODULATION_SOURCE(isSource) static constexpr bool emitsModulation = isSource

// REGISTER_MONO, REGISTER_POLY and DEFINE_FACTORY_FOR_NAMESPACE make nodes of the classes, so the
// node library defines them (vq_modules/nodes/compiled/CompiledNodes.h).

/** The one-voice and polyphonic names of a polyphonic class, and its polyphonic instantiation. */
#define DEFINE_EXTERN_NODE_TEMPLATE(monoName, polyName, className) \
    using monoName = className<1>;                                 \
    using polyName = className<NUM_POLYPHONIC_VOICES>
#define DEFINE_EXTERN_NODE_TEMPIMPL(className) template struct className<NUM_POLYPHONIC_VOICES>
