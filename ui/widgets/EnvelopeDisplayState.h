#pragma once

namespace ovra
{

/** What an envelope offers the envelope graph of the interface: the state its most recently
    started voice is in and the engine uptime at which that state began. The envelope writes the
    two on the audio thread and publishes them as one record, so a reader on the message thread
    always gets a state with its own start time. Implemented by the AHDSR envelope; the graph
    shows its moving position only for processors that implement this. */
class EnvelopeDisplayState
{
public:
    /** The state numbers the graph knows (4 and others draw no position). */
    enum State
    {
        attack = 0,
        hold = 1,
        decay = 2,
        sustain = 3,
        release = 5,
        idle = 6
    };

    struct Value
    {
        int state = idle;
        double startTime = 0.0; ///< engine uptime in seconds
    };

    virtual ~EnvelopeDisplayState() = default;

    /** A consistent copy of the record. Any thread, lock-free. */
    virtual Value getEnvelopeDisplayState() const noexcept = 0;
};

} // namespace ovra
