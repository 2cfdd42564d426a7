/*
 * Copies the modulator's present switches, held-key count and last started voice into a fresh
 * context, so later changes do not alter it.
 */
#include "vq_modules/modulators/envelopes/EnvelopeVoiceContext.h"

#include "vq_core/modulation/EnvelopeModulator.h"

namespace ovra
{

EnvelopeVoiceContext makeVoiceContext (const EnvelopeModulator& envelope) noexcept
{
    EnvelopeVoiceContext c;
    c.monophonic = envelope.isMonophonic();
    c.retrigger = envelope.shouldRetrigger();
    c.heldKeyCount = envelope.getNumHeldKeys();
    c.lastStartedVoice = envelope.lastStartedVoice;
    return c;
}

} // namespace ovra
