#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
/** The audio-thread guard interface: a handler that can tell whether audio is running and
    describe an operation that must not happen on the audio thread. The installed JUCE has no such
    guard, so the interface is declared here; nothing in JUCE calls it. */
struct DummyAudioGuard
{
    class Handler
    {
    public:
        virtual ~Handler() = default;

        /** True while an audio callback is rendering the tree. */
        virtual bool hasRunningAudio() const { return false; }

        /** Reports an illegal operation (by code) made on the audio thread. */
        virtual void warn (int /*operationCode*/) {}

        /** A readable name for an illegal-operation code. */
        virtual String getReasonText (int /*operationCode*/) const { return {}; }
    };
};
} // namespace juce
