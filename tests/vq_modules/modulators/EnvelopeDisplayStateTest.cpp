// The envelope's display record as the interface's graph reads it: published on the audio thread
// as one unit, so a reader never pairs one state with another state's start time.

#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/modulators/envelopes/EnvelopeDisplayRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace EnvelopeDisplayStateTest
{
using namespace ovra;

TEST (EnvelopeDisplayRecord, AReaderNeverSeesAStateWithAnotherStatesTime)
{
    // Each write pairs state k % 7 with time k; a torn copy breaks the pairing.
    EnvelopeDisplayRecord record (6);
    constexpr int numWrites = 200000;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int k = 1; k <= numWrites; ++k)
            record.set (k % 7, (double) k);
        done.store (true);
    });

    int reads = 0, torn = 0;
    while (! done.load() || reads == 0)
    {
        const auto v = record.get();
        if (v.time != 0.0 && v.state != (int) v.time % 7)
            ++torn;
        ++reads;
    }
    writer.join();

    EXPECT_EQ (torn, 0) << reads << " reads";
    EXPECT_EQ (record.get().state, numWrites % 7);
    EXPECT_EQ (record.get().time, (double) numWrites);
}

TEST (EnvelopeDisplayRecord, TheEnvelopeAnswersItsGraphFromTheRecord)
{
    test::TestMainController mc;
    AhdsrEnvelope env (&mc, "AHDSR", 8, Modulation::Mode::Gain);
    env.prepareToPlay (44100.0, 512);

    const EnvelopeDisplayState& shown = env;
    EXPECT_EQ (shown.getEnvelopeDisplayState().state, EnvelopeDisplayState::idle);

    env.handleEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1));
    env.startVoice (0);
    EXPECT_EQ (shown.getEnvelopeDisplayState().state, EnvelopeDisplayState::attack);
    EXPECT_EQ (shown.getEnvelopeDisplayState().startTime, env.getRenderer().getDisplayRecord().get().time);
}

} // namespace EnvelopeDisplayStateTest
