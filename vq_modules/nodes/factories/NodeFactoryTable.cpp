/*
 * Lists the library's node types as constant tables, one per factory. Small builder functions turn
 * a node class into a row holding its id text, a flag for the poly form and the functions that
 * create and identify each form. The row arrays are wrapped as factory tables, and get picks one
 * by its Kind. LibraryNodeFactory walks the rows in order when it is constructed, so the position
 * of a row decides its place in the factory's lists.
 */
#include "vq_modules/nodes/factories/NodeFactoryTable.h"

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
#include "vq_modules/nodes/jit/JitNode.h"
#include "vq_modules/nodes/math/OpNode.h"
#include "vq_modules/nodes/routing/Matrix.h"
#include "vq_modules/nodes/routing/MidSideNodes.h"
#include "vq_modules/nodes/routing/SendNode.h"
#include "vq_modules/nodes/soul/SoulNode.h"
#include "vq_modules/nodes/stk/StkNodeRows.h"

#include <array>

namespace vennet
{
namespace
{
// Names for a row's hasPolyForm flag. They are compile-time constants because mathOperation also
// takes them as a template argument.
constexpr bool polyAndMono = true;
constexpr bool monoOnly = false;

/** A row whose classes have not been written yet: it keeps its place and registers nothing. */
constexpr NodeTableRow notYetBuilt (const char* nodeId, bool hasPolyForm) noexcept
{
    return { nodeId, hasPolyForm, {}, {} };
}

/** A node type whose object is a template on the voice count: 256 voices, then one. */
template <template <int> class Object>
constexpr NodeTableRow withVoices (const char* nodeId) noexcept
{
    // The poly class comes before the mono class, as in the row's fields. Both are function pairs
    // of the same type, so swapping them would compile and put the 256-voice object into the mono
    // list.
    return { nodeId, polyAndMono, nodeClassOf<Object<256>>(), nodeClassOf<Object<1>>() };
}

/** A node type with the one-voice form only. */
template <class Object>
constexpr NodeTableRow monoForm (const char* nodeId) noexcept
{
    // The poly pair stays empty. LibraryNodeFactory reads it only when the flag is set, so the
    // flag and the empty pair belong together.
    return { nodeId, monoOnly, {}, nodeClassOf<Object>() };
}

// Every node path of the library is a row here, in each factory's registration order (the poly
// form of a row is registered first, its mono form right after it). A node type gets its
// classes at its place when it is written.

constexpr std::array coreRows {
    NodeTableRow { "soul", monoOnly, {}, { &SoulNode::createNode, &SoulNode::getStaticId } },
    withVoices<seq_impl> ("seq"),
    withVoices<core::ramp_impl> ("ramp"),
    NodeTableRow { "jit", polyAndMono, { &JitPolyNode::createNode, &JitPolyNode::getStaticId }, { &JitNode::createNode, &JitNode::getStaticId } },
    monoForm<core::simple_jit> ("simple_jit"),
    monoForm<core::mono2stereo> ("mono2stereo"),
    monoForm<TableNode> ("table"),
    monoForm<core::fix_delay> ("fix_delay"),
    monoForm<core::file_player> ("file_player"),
    monoForm<core::ovra_mod> ("ovra_mod"),
    monoForm<core::fm> ("fm"),
    withVoices<core::oscillator_impl> ("oscillator"),
    withVoices<core::ramp_envelope_impl> ("ramp_envelope"),
    withVoices<core::gain_impl> ("gain"),
    monoForm<core::peak> ("peak"),
    monoForm<core::tempo_sync> ("tempo_sync"),
    withVoices<core::TimerNode> ("timer"),
    withVoices<core::MidiSourceNode> ("midi"),
    withVoices<core::smoother_impl> ("smoother"),
};

/** A maths node type: the operation's object for 256 voices, then one; or one voice only. */
template <class Operation, bool hasPolyForm>
constexpr NodeTableRow mathOperation (const char* nodeId) noexcept
{
    // The branch not taken is discarded at compile time, so an operation marked monoOnly never
    // instantiates OpNode with 256 voices. For example, sin yields only OpNode<sin, 1>, while mul
    // yields both forms.
    if constexpr (hasPolyForm)
        return { nodeId, polyAndMono, nodeClassOf<math::OpNode<Operation, 256>>(), nodeClassOf<math::OpNode<Operation, 1>>() };
    else
        return monoForm<math::OpNode<Operation, 1>> (nodeId);
}

// The math factory sorts its lists by node id (math::Factory); this is the table's order.
constexpr std::array mathRows {
    mathOperation<math::Operations::mul, polyAndMono> ("mul"),
    mathOperation<math::Operations::add, polyAndMono> ("add"),
    mathOperation<math::Operations::clear, monoOnly> ("clear"),
    mathOperation<math::Operations::sub, polyAndMono> ("sub"),
    mathOperation<math::Operations::div, polyAndMono> ("div"),
    mathOperation<math::Operations::tanh, polyAndMono> ("tanh"),
    mathOperation<math::Operations::clip, polyAndMono> ("clip"),
    mathOperation<math::Operations::sin, monoOnly> ("sin"),
    mathOperation<math::Operations::pi, monoOnly> ("pi"),
    mathOperation<math::Operations::sig2mod, monoOnly> ("sig2mod"),
    mathOperation<math::Operations::abs, monoOnly> ("abs"),
    mathOperation<math::Operations::square, monoOnly> ("square"),
    mathOperation<math::Operations::sqrt, monoOnly> ("sqrt"),
    mathOperation<math::Operations::pow, monoOnly> ("pow"),
};

// All of these have one voice only, so this factory's poly list stays empty.
constexpr std::array routingRows {
    monoForm<routing::SendNode> ("send"),
    monoForm<routing::ReceiveNode> ("receive"),
    monoForm<routing::MsEncoder> ("ms_encode"),
    monoForm<routing::MsDecoder> ("ms_decode"),
    monoForm<routing::Matrix> ("matrix"),
};

// The array's size is deduced from its rows and passed on by table(), so adding a row needs no
// count changed elsewhere.
constexpr std::array analyseRows {
    monoForm<analyse::fft> ("fft"),
    monoForm<analyse::oscilloscope> ("oscilloscope"),
};

// The first four rows have both forms and reverb has one, so the poly list ends at phase_delay
// while the mono list goes on to reverb.
constexpr std::array fxRows {
    withVoices<fx::sampleandhold_impl> ("sampleandhold"),
    withVoices<fx::bitcrush_impl> ("bitcrush"),
    withVoices<fx::haas_impl> ("haas"),
    withVoices<fx::phase_delay_impl> ("phase_delay"),
    monoForm<fx::reverb> ("reverb"),
};

// The first three are one class template, dynamics_wrapper, over different kits. Registration
// takes the id from the class's id function and not from the text here, so renaming a node means
// changing both places.
constexpr std::array dynamicsRows {
    monoForm<dynamics::gate> ("gate"),
    monoForm<dynamics::comp> ("comp"),
    monoForm<dynamics::limiter> ("limiter"),
    monoForm<dynamics::envelope_follower> ("envelope_follower"),
};

// convolution is the one row here without a poly form, so in the poly list fir follows
// linkwitzriley directly.
constexpr std::array filtersRows {
    withVoices<filters::one_pole> ("one_pole"),
    withVoices<filters::svf> ("svf"),
    withVoices<filters::svf_eq> ("svf_eq"),
    withVoices<filters::biquad> ("biquad"),
    withVoices<filters::ladder> ("ladder"),
    withVoices<filters::ring_mod> ("ring_mod"),
    withVoices<filters::moog> ("moog"),
    withVoices<filters::allpass> ("allpass"),
    withVoices<filters::linkwitzriley> ("linkwitzriley"),
    monoForm<filters::convolution> ("convolution"),
    withVoices<filters::fir_impl> ("fir"),
};

// These rows use the builders in stk::rows. The monoOnly there is a function template, unlike the
// bool constant of the same name above.
constexpr std::array stkRows {
    stk::rows::withVoices<stk::DelayAWrapper> ("delay_a"),
    stk::rows::withVoices<stk::DelayLWrapper> ("delay_l"),
    stk::rows::monoOnly<stk::JCRevWrapper> ("jc_rev"),
    stk::rows::monoOnly<stk::PRCRevWrapper> ("prc_rev"),
    stk::rows::monoOnly<stk::ChorusWrapper> ("chorus"),
    stk::rows::withVoices<stk::FormSwepWrapper> ("formswep"),
    stk::rows::withVoices<stk::PluckedWrapper> ("plucked"),
    stk::rows::withVoices<stk::GuitarWrapper> ("guitar"),
};

// Keeps a pointer to the rows and does not copy them, so the array passed in must outlive the
// table. The arrays above qualify because they have static storage. N is deduced from the
// argument: analyseRows gives a count of 2.
template <size_t N>
constexpr NodeFactoryTable table (const char* factoryId, const std::array<NodeTableRow, N>& rows) noexcept
{
    return { factoryId, rows.data(), (int) N };
}

// In NodeFactoryTables::Kind order.
const std::array<NodeFactoryTable, NodeFactoryTables::numFactories> tables {
    table ("core", coreRows),       table ("math", mathRows), table ("routing", routingRows), table ("analyse", analyseRows),
    table ("fx", fxRows),           table ("dynamics", dynamicsRows), table ("filters", filtersRows),
    table ("stk", stkRows),
};
} // namespace

namespace NodeFactoryTables
{
// Hands out a reference to a table that lives as long as the program, which lets each
// LibraryNodeFactory hold on to it without a copy.
const NodeFactoryTable& get (Kind kind) noexcept
{
    // The Kind's numeric value is the index, with no range check, so kind must be one of the
    // enumerators that has a table. Reordering either the enum or the array alone would give
    // factories the wrong node types without a compile error.
    return tables[(size_t) kind];
}
} // namespace NodeFactoryTables
} // namespace vennet
