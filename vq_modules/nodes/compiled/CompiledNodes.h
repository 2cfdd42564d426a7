#pragma once

// What the class text of an exported network compiles against: the compiled containers and
// wrappers, the compiled-network base with its macros, and the library's node types under the
// names the text spells them in ("core::gain", "core::gain_poly", "math::mul"). Each name is the
// node's own DSP object, the one its node runs in the graph, so a compiled network renders with
// the same code.
//
// The filter nodes' objects are templates named as the node ("filters::svf<NV>"), which the
// one-voice spelling cannot name: the names the class text spells them in live in the export
// folders' own namespaces ("custom", "project"), which the text's lookups search first.
//
// The table and seq nodes read their host processor's tables and slider packs in the graph; their
// compiled forms read the copies the export embedded in the class text (EmbeddedData.h). A send
// node finds its receive node among the compiled network's registered objects by the ID its
// "Connection" holds.
//
// The code nodes are written as classes of their own on jit_base (CompiledCodeNodes.h). The SOUL
// node, which has no patch loader here, has no compiled name: a class text that names it fails to
// compile, naming the type.

#include "nodegraph/compiled/CompiledNetwork.h"
#include "nodegraph/compiled/CompiledOversampling.h"
#include "nodegraph/core/NodeFactory.h"
#include "vq_modules/nodes/compiled/CompiledCodeNodes.h"
#include "vq_modules/nodes/compiled/EmbeddedData.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/analyse/AnalyserNodes.h"
#include "vq_modules/nodes/core/FilePlayerNode.h"
#include "vq_modules/nodes/core/FixDelayNode.h"
#include "vq_modules/nodes/core/FmNode.h"
#include "vq_modules/nodes/core/GainNode.h"
#include "vq_modules/nodes/core/MidiSourceNode.h"
#include "vq_modules/nodes/core/Mono2StereoNode.h"
#include "vq_modules/nodes/core/OscillatorNode.h"
#include "vq_modules/nodes/core/OvraModNode.h"
#include "vq_modules/nodes/core/PeakNode.h"
#include "vq_modules/nodes/core/RampEnvelopeNode.h"
#include "vq_modules/nodes/core/RampNode.h"
#include "vq_modules/nodes/core/SequencerNode.h"
#include "vq_modules/nodes/core/SimpleJitNode.h"
#include "vq_modules/nodes/core/SmootherNode.h"
#include "vq_modules/nodes/core/TableNode.h"
#include "vq_modules/nodes/core/TempoSyncNode.h"
#include "vq_modules/nodes/core/TimerNode.h"
#include "vq_modules/nodes/dynamics/DynamicsNodes.h"
#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"
#include "vq_modules/nodes/filters/ConvolutionNode.h"
#include "vq_modules/nodes/filters/FilterNodeBase.h"
#include "vq_modules/nodes/filters/FirNode.h"
#include "vq_modules/nodes/fx/BitCrushNode.h"
#include "vq_modules/nodes/fx/HaasNode.h"
#include "vq_modules/nodes/fx/PhaseDelayNode.h"
#include "vq_modules/nodes/fx/ReverbNode.h"
#include "vq_modules/nodes/fx/SampleAndHoldNode.h"
#include "vq_modules/nodes/math/OpNode.h"
#include "vq_modules/nodes/meta/CompiledWrappers.h"
#include "vq_modules/nodes/meta/FilterDelay.h"
#include "vq_modules/nodes/meta/TransientDesigner.h"
#include "vq_modules/nodes/meta/Tremolo.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"
#include "vq_modules/nodes/routing/Matrix.h"
#include "vq_modules/nodes/routing/MidSideNodes.h"
#include "vq_modules/nodes/routing/SendNode.h"
#include "vq_modules/nodes/stk/StkNodes.h"

namespace vennet
{
namespace compiled
{
/** The table node on the tables the class text embedded. */
class EmbeddedTableNode : public TableNode,
                          public EmbeddedDataUser
{
public:
    void initialise (NodeBase*) override { useTables (&tables); }
    void restoreEmbeddedData (const juce::String& text) override { tables.restore (text); }

private:
    EmbeddedTables tables;
};

/** The seq node on the slider packs the class text embedded. */
template <int NV>
class EmbeddedSequencerNode : public seq_impl<NV>,
                              public EmbeddedDataUser
{
public:
    void initialise (NodeBase*) override { this->usePacks (&packs); }

    void restoreEmbeddedData (const juce::String& text) override
    {
        packs.restore (text);
        this->usePacks (&packs);
    }

private:
    EmbeddedSliderPacks packs;
};
} // namespace compiled

namespace core
{
using table = compiled::EmbeddedTableNode;
using seq = compiled::EmbeddedSequencerNode<1>;
using seq_poly = compiled::EmbeddedSequencerNode<256>;
using gain = gain_impl<1>;
using gain_poly = gain_impl<256>;
using oscillator = oscillator_impl<1>;
using oscillator_poly = oscillator_impl<256>;
using ramp = ramp_impl<1>;
using ramp_poly = ramp_impl<256>;
using ramp_envelope = ramp_envelope_impl<1>;
using ramp_envelope_poly = ramp_envelope_impl<256>;
using smoother = smoother_impl<1>;
using smoother_poly = smoother_impl<256>;
using timer = TimerNode<1>;
using timer_poly = TimerNode<256>;
using midi = MidiSourceNode<1>;
using midi_poly = MidiSourceNode<256>;
// One object for every voice count: these nodes call themselves polyphonic in any network.
using fm_poly = fm;
using ovra_mod_poly = ovra_mod;
} // namespace core

namespace math
{
using mul = OpNode<Operations::mul, 1>;
using mul_poly = OpNode<Operations::mul, 256>;
using add = OpNode<Operations::add, 1>;
using add_poly = OpNode<Operations::add, 256>;
using sub = OpNode<Operations::sub, 1>;
using sub_poly = OpNode<Operations::sub, 256>;
using div = OpNode<Operations::div, 1>;
using div_poly = OpNode<Operations::div, 256>;
using tanh = OpNode<Operations::tanh, 1>;
using tanh_poly = OpNode<Operations::tanh, 256>;
using clip = OpNode<Operations::clip, 1>;
using clip_poly = OpNode<Operations::clip, 256>;
using clear = OpNode<Operations::clear, 1>;
using sin = OpNode<Operations::sin, 1>;
using pi = OpNode<Operations::pi, 1>;
using sig2mod = OpNode<Operations::sig2mod, 1>;
using abs = OpNode<Operations::abs, 1>;
using square = OpNode<Operations::square, 1>;
using sqrt = OpNode<Operations::sqrt, 1>;
using pow = OpNode<Operations::pow, 1>;
} // namespace math

namespace fx
{
using sampleandhold = sampleandhold_impl<1>;
using sampleandhold_poly = sampleandhold_impl<256>;
using bitcrush = bitcrush_impl<1>;
using bitcrush_poly = bitcrush_impl<256>;
using haas = haas_impl<1>;
using haas_poly = haas_impl<256>;
using phase_delay = phase_delay_impl<1>;
using phase_delay_poly = phase_delay_impl<256>;
} // namespace fx

namespace routing
{
using send = SendNode;
using receive = ReceiveNode;
using ms_encode = MsEncoder;
using ms_decode = MsDecoder;
using matrix = Matrix;
} // namespace routing


namespace custom::filters
{
using one_pole = ::vennet::filters::one_pole<1>;
using one_pole_poly = ::vennet::filters::one_pole<256>;
using svf = ::vennet::filters::svf<1>;
using svf_poly = ::vennet::filters::svf<256>;
using svf_eq = ::vennet::filters::svf_eq<1>;
using svf_eq_poly = ::vennet::filters::svf_eq<256>;
using biquad = ::vennet::filters::biquad<1>;
using biquad_poly = ::vennet::filters::biquad<256>;
using ladder = ::vennet::filters::ladder<1>;
using ladder_poly = ::vennet::filters::ladder<256>;
using ring_mod = ::vennet::filters::ring_mod<1>;
using ring_mod_poly = ::vennet::filters::ring_mod<256>;
using moog = ::vennet::filters::moog<1>;
using moog_poly = ::vennet::filters::moog<256>;
using allpass = ::vennet::filters::allpass<1>;
using allpass_poly = ::vennet::filters::allpass<256>;
using linkwitzriley = ::vennet::filters::linkwitzriley<1>;
using linkwitzriley_poly = ::vennet::filters::linkwitzriley<256>;
using fir = ::vennet::filters::fir_impl<1>;
using fir_poly = ::vennet::filters::fir_impl<256>;
using convolution = ::vennet::filters::convolution;
} // namespace custom::filters

namespace project::filters
{
using namespace custom::filters;
} // namespace project::filters

namespace meta
{
using width_bandpass = width_bandpass_impl::instance;
using filter_delay = filter_delay_impl::instance;
using tremolo = tremolo_impl::instance;
using transient_designer = transient_designer_impl::instance;
} // namespace meta
} // namespace vennet

// The synthesis toolkit's nodes: the class text spells them in the toolkit's namespace, where the
// library keeps their wrappers.
namespace stk
{
using delay_a = DelayAWrapper<1>;
using delay_a_poly = DelayAWrapper<256>;
using delay_l = DelayLWrapper<1>;
using delay_l_poly = DelayLWrapper<256>;
using formswep = FormSwepWrapper<1>;
using formswep_poly = FormSwepWrapper<256>;
using plucked = PluckedWrapper<1>;
using plucked_poly = PluckedWrapper<256>;
using guitar = GuitarWrapper<1>;
using guitar_poly = GuitarWrapper<256>;
using jc_rev = JCRevWrapper;
using prc_rev = PRCRevWrapper;
using chorus = ChorusWrapper;
} // namespace stk

namespace vennet
{
namespace compiled
{
/** The node types of the compiled classes of one export folder's namespace (Tag), as the
    classes' REGISTER_ lines add them while the program starts; the folder's factory
    (DEFINE_FACTORY_FOR_NAMESPACE) lists them. */
template <class Tag>
struct CompiledNodeList
{
    static juce::Array<NodeFactory::Registration>& mono()
    {
        static juce::Array<NodeFactory::Registration> list;
        return list;
    }

    static juce::Array<NodeFactory::Registration>& poly()
    {
        static juce::Array<NodeFactory::Registration> list;
        return list;
    }
};

template <class Tag, class T>
bool registerMono()
{
    static_assert (std::is_base_of_v<hardcoded_base, T> && ! std::is_abstract_v<T>, "the class text defines no complete compiled network");
    CompiledNodeList<Tag>::mono().add (NodeFactory::makeRegistration<OvraDspNodeBase<T>>());
    return true;
}

/** The 256-voice form first, then the one-voice form, as the library's factories list them. */
template <class Tag, template <int> class T>
bool registerPoly()
{
    static_assert (std::is_base_of_v<hardcoded_base, T<1>> && ! std::is_abstract_v<T<1>>, "the class text defines no complete compiled network");
    CompiledNodeList<Tag>::poly().add (NodeFactory::makeRegistration<OvraDspNodeBase<T<NUM_POLYPHONIC_VOICES>>>());
    CompiledNodeList<Tag>::mono().add (NodeFactory::makeRegistration<OvraDspNodeBase<T<1>>>());
    return true;
}

/** A code node exported on its own: its one-voice form, or (Poly) its 256-voice form first,
    then the one-voice form. */
template <class Tag, class T, bool Poly>
bool registerCodeNode()
{
    if constexpr (Poly)
        CompiledNodeList<Tag>::poly().add (NodeFactory::makeRegistration<OvraDspNodeBase<hardcoded_jit<T, NUM_POLYPHONIC_VOICES>>>());

    CompiledNodeList<Tag>::mono().add (NodeFactory::makeRegistration<OvraDspNodeBase<hardcoded_jit<T, 1>>>());
    return true;
}

/** The factory of an export folder's namespace: every class its files registered. */
template <class Tag>
class NamespaceFactory : public NodeFactory
{
public:
    explicit NamespaceFactory (DspNetwork* n) : NodeFactory (n)
    {
        for (const auto& r : CompiledNodeList<Tag>::poly())
            addRegistration (polyNodes, r);

        for (const auto& r : CompiledNodeList<Tag>::mono())
            addRegistration (monoNodes, r);
    }

    juce::Identifier getId() const override { return Tag::id; }
};
} // namespace compiled

// The tags the export folders' namespaces register their classes under.
namespace custom
{
struct CompiledNodesTag
{
    static constexpr const char* id = "custom";
};
} // namespace custom

namespace project
{
struct CompiledNodesTag
{
    static constexpr const char* id = "project";
};
} // namespace project
} // namespace vennet

/** After a class: registers its node type with its export folder's namespace. */
#define REGISTER_MONO static const bool compiledNodeRegistered = ::vennet::compiled::registerMono<CompiledNodesTag, instance>()
#define REGISTER_POLY static const bool compiledNodeRegistered = ::vennet::compiled::registerPoly<CompiledNodesTag, instance>()

/** After a code node's struct exported on its own: registers the node type it makes. */
#define REGISTER_MONO_TUMO static const bool compiledNodeRegistered = ::vennet::compiled::registerCodeNode<CompiledNodesTag, instance, false>()
#define REGISTER_POLY_TUMO static const bool compiledNodeRegistered = ::vennet::compiled::registerCodeNode<CompiledNodesTag, instance, true>()

/** In an export folder's namespace: its factory, "Factory", of the classes registered there. */
#define DEFINE_FACTORY_FOR_NAMESPACE using Factory = ::vennet::compiled::NamespaceFactory<CompiledNodesTag>
