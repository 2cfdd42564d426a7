#pragma once

// What the class text of an exported network compiles against: the compiled containers and
// wrappers, the compiled-network base with its macros, and the library's node types under the
// names the text spells them in ("core::gain", "core::gain_poly", "math::mul"). Each name is the
// node's own DSP object, the one its node runs in the graph, so a compiled network renders with
// the same code.
//
// Node types whose objects need their network (send, receive, the code and expression nodes, the
// SOUL node) have no compiled name here, and neither have the filter nodes: their objects are
// templates named as the node ("filters::svf<NV>"), which the one-voice spelling cannot name.
// A class text that names one fails to compile, naming the type.

#include "nodegraph/compiled/CompiledNetwork.h"
#include "vq_modules/nodes/core/FixDelayNode.h"
#include "vq_modules/nodes/core/FmNode.h"
#include "vq_modules/nodes/core/GainNode.h"
#include "vq_modules/nodes/core/Mono2StereoNode.h"
#include "vq_modules/nodes/core/OscillatorNode.h"
#include "vq_modules/nodes/core/PeakNode.h"
#include "vq_modules/nodes/core/RampEnvelopeNode.h"
#include "vq_modules/nodes/core/RampNode.h"
#include "vq_modules/nodes/core/SmootherNode.h"
#include "vq_modules/nodes/core/TempoSyncNode.h"
#include "vq_modules/nodes/dynamics/DynamicsNodes.h"
#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"
#include "vq_modules/nodes/fx/BitCrushNode.h"
#include "vq_modules/nodes/fx/HaasNode.h"
#include "vq_modules/nodes/fx/PhaseDelayNode.h"
#include "vq_modules/nodes/fx/ReverbNode.h"
#include "vq_modules/nodes/fx/SampleAndHoldNode.h"
#include "vq_modules/nodes/math/OpNode.h"
#include "vq_modules/nodes/meta/CompiledWrappers.h"
#include "vq_modules/nodes/routing/MidSideNodes.h"

namespace vennet
{
namespace core
{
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
// One object for every voice count: the node calls itself polyphonic in any network.
using fm_poly = fm;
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
using ms_encode = MsEncoder;
using ms_decode = MsDecoder;
} // namespace routing
} // namespace vennet
