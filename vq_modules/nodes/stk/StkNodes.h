#pragma once

#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/stk/StkWrapper.h"

namespace stk
{
/** The DSP objects of the "stk" factory's node types, by node id and voice count (1, or 256 for
    the polyphonic form), each carried by vennet::OvraDspNodeBase inside its bypass crossfade. */
template <int NV>
using DelayAWrapper = EffectWrapper<helper::DelayA, sizeof (::stk::DelayA), ::stk::DelayA, 1, NV>;
template <int NV>
using DelayLWrapper = EffectWrapper<helper::DelayL, sizeof (::stk::DelayL), ::stk::DelayL, 1, NV>;
template <int NV>
using FormSwepWrapper = EffectWrapper<helper::FormSwep, sizeof (::stk::FormSwep), ::stk::FormSwep, 1, NV>;
template <int NV>
using PluckedWrapper = InstrumentWrapper<helper::Plucked, sizeof (::stk::Plucked), ::stk::Plucked, 1, NV>;
template <int NV>
using GuitarWrapper = InstrumentWrapper<helper::Guitar, sizeof (::stk::Guitar), ::stk::Guitar, 1, NV>;

// One voice only: these reverberate and modulate a whole signal.
using JCRevWrapper = EffectWrapper<helper::JCRev, sizeof (::stk::JCRev), ::stk::JCRev, 1, 1>;
using PRCRevWrapper = EffectWrapper<helper::PRCRev, sizeof (::stk::PRCRev), ::stk::PRCRev, 1, 1>;
using ChorusWrapper = EffectWrapper<helper::Chorus, sizeof (::stk::Chorus), ::stk::Chorus, 1, 1>;

/** A node type of the factory: the wrapper inside its node. */
template <class Wrapper>
using Node = vennet::OvraDspNodeBase<Wrapper>;

/** The node id function of one wrapped class, one identifier shared by both voice counts. */
template <class Wrapper>
juce::Identifier getNodeId()
{
    return Wrapper::Helper::getNodeId();
}

} // namespace stk
