#pragma once

#include <atomic>

namespace ovra
{
/** The end user's settings that playback follows. The plug-in's processor holds them as a base
    next to the main controller, which reaches them by a cross-cast: there are none while that
    base is still being built, or in a controller without settings, and then the engine follows
    the host's tempo and counts every voice. */
class PlaybackSettings
{
public:
    virtual ~PlaybackSettings() = default;

    /** The fixed tempo in bpm, or a value not above 0 to follow the host. Lives as long as the
        settings; written by the message or scripting thread, read by the audio thread. */
    virtual std::atomic<double>& getFixedTempoSource() noexcept = 0;

    /** The divisor of the voice limits: 1, 2, 4 or 8. Message thread. */
    virtual int getVoiceLimitDivisor() const noexcept = 0;
};
} // namespace ovra
