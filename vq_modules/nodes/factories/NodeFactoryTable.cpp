#include "vq_modules/nodes/factories/NodeFactoryTable.h"

#include "vq_modules/nodes/core/GainNode.h"
#include "vq_modules/nodes/core/MidiSourceNode.h"
#include "vq_modules/nodes/core/OscillatorNode.h"
#include "vq_modules/nodes/core/RampNode.h"
#include "vq_modules/nodes/core/SequencerNode.h"
#include "vq_modules/nodes/core/SimpleJitNode.h"
#include "vq_modules/nodes/core/SmootherNode.h"
#include "vq_modules/nodes/core/TimerNode.h"

#include <array>

namespace vennet
{
namespace
{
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
    return { nodeId, polyAndMono, nodeClassOf<Object<256>>(), nodeClassOf<Object<1>>() };
}

// Every node path of the library is a row here, in each factory's registration order (the poly
// form of a row is registered first, its mono form right after it). A node type gets its
// classes at its place when it is written.

constexpr std::array coreRows {
    notYetBuilt ("soul", monoOnly),
    withVoices<seq_impl> ("seq"),
    withVoices<core::ramp_impl> ("ramp"),
    notYetBuilt ("jit", polyAndMono),
    NodeTableRow { "simple_jit", monoOnly, {}, nodeClassOf<core::simple_jit>() },
    notYetBuilt ("mono2stereo", monoOnly),
    notYetBuilt ("table", monoOnly),
    notYetBuilt ("fix_delay", monoOnly),
    notYetBuilt ("file_player", monoOnly),
    notYetBuilt ("ovra_mod", monoOnly),
    notYetBuilt ("fm", monoOnly),
    withVoices<core::oscillator_impl> ("oscillator"),
    notYetBuilt ("ramp_envelope", polyAndMono),
    withVoices<core::gain_impl> ("gain"),
    notYetBuilt ("peak", monoOnly),
    notYetBuilt ("tempo_sync", monoOnly),
    withVoices<core::TimerNode> ("timer"),
    withVoices<core::MidiSourceNode> ("midi"),
    withVoices<core::smoother_impl> ("smoother"),
};

constexpr std::array mathRows {
    notYetBuilt ("mul", polyAndMono),
    notYetBuilt ("add", polyAndMono),
    notYetBuilt ("clear", monoOnly),
    notYetBuilt ("sub", polyAndMono),
    notYetBuilt ("div", polyAndMono),
    notYetBuilt ("tanh", polyAndMono),
    notYetBuilt ("clip", polyAndMono),
    notYetBuilt ("sin", monoOnly),
    notYetBuilt ("pi", monoOnly),
    notYetBuilt ("sig2mod", monoOnly),
    notYetBuilt ("abs", monoOnly),
    notYetBuilt ("square", monoOnly),
    notYetBuilt ("sqrt", monoOnly),
    notYetBuilt ("pow", monoOnly),
};

constexpr std::array routingRows {
    notYetBuilt ("send", monoOnly),
    notYetBuilt ("receive", monoOnly),
    notYetBuilt ("ms_encode", monoOnly),
    notYetBuilt ("ms_decode", monoOnly),
    notYetBuilt ("matrix", monoOnly),
};

constexpr std::array analyseRows {
    notYetBuilt ("fft", monoOnly),
    notYetBuilt ("oscilloscope", monoOnly),
};

constexpr std::array fxRows {
    notYetBuilt ("sampleandhold", polyAndMono),
    notYetBuilt ("bitcrush", polyAndMono),
    notYetBuilt ("haas", polyAndMono),
    notYetBuilt ("phase_delay", polyAndMono),
    notYetBuilt ("reverb", monoOnly),
};

constexpr std::array dynamicsRows {
    notYetBuilt ("gate", monoOnly),
    notYetBuilt ("comp", monoOnly),
    notYetBuilt ("limiter", monoOnly),
    notYetBuilt ("envelope_follower", monoOnly),
};

constexpr std::array filtersRows {
    notYetBuilt ("one_pole", polyAndMono),
    notYetBuilt ("svf", polyAndMono),
    notYetBuilt ("svf_eq", polyAndMono),
    notYetBuilt ("biquad", polyAndMono),
    notYetBuilt ("ladder", polyAndMono),
    notYetBuilt ("ring_mod", polyAndMono),
    notYetBuilt ("moog", polyAndMono),
    notYetBuilt ("allpass", polyAndMono),
    notYetBuilt ("linkwitzriley", polyAndMono),
    notYetBuilt ("convolution", monoOnly),
    notYetBuilt ("fir", polyAndMono),
};

constexpr std::array stkRows {
    notYetBuilt ("delay_a", polyAndMono),
    notYetBuilt ("delay_l", polyAndMono),
    notYetBuilt ("jc_rev", monoOnly),
    notYetBuilt ("prc_rev", monoOnly),
    notYetBuilt ("chorus", monoOnly),
    notYetBuilt ("formswep", polyAndMono),
    notYetBuilt ("plucked", polyAndMono),
    notYetBuilt ("guitar", polyAndMono),
};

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
const NodeFactoryTable& get (Kind kind) noexcept
{
    return tables[(size_t) kind];
}
} // namespace NodeFactoryTables
} // namespace vennet
