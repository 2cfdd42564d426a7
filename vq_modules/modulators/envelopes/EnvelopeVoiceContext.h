#pragma once

namespace ovra
{

/** What an envelope renderer needs to know of its envelope modulator for one voice operation: the
    two shared switches, the held-key count of monophonic mode, the voice most recently started
    (display updates follow it) and the engine uptime in seconds. The modulator fills one and hands
    it to every call; the renderers never keep it. Audio thread. */
struct EnvelopeVoiceContext
{
    bool monophonic = false;
    bool retrigger = true;
    int heldKeyCount = 0;
    int lastStartedVoice = -1;
    double uptime = 0.0;
};

class EnvelopeModulator;

/** The context of an envelope modulator as it stands now (uptime left at 0). */
EnvelopeVoiceContext makeVoiceContext (const EnvelopeModulator& envelope) noexcept;

} // namespace ovra
