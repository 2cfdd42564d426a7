/*
 * Drives the main controller's audio callback with host blocks and checks the sound, the events
 * and the state each block leaves behind. Incoming MIDI is placed on an eight-sample raster and
 * copied into the master event buffer, which takes 256 events; what does not fit waits in the
 * event carry for later blocks. Blocks that cannot render, because the engine is suspended or its
 * lock is taken, give silence and keep only their note-offs. The order is prepareToPlay, one block
 * to settle the kill state, then the blocks under test. The event buffer shows the latest block,
 * so it is read before the next one is rendered.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "vq_core/processor/TempoListener.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <thread>

namespace audioCallbackTest
{

using namespace ovra;
using namespace ovra::test;
using State = MainController::KillStateHandler::State;

namespace
{
juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

// A controller that is ready to render: prepared, and past its first block. A test that skips that
// block would meet the kill state before it is initialised.
struct Prepared
{
    explicit Prepared (double sampleRate = 44100.0, int blockSize = 512)
    {
        mc.prepareToPlay (sampleRate, blockSize);
        at.block (blockSize); // the first block initialises the kill state
    }

    // Declared before the thread that refers to it, so it is constructed first and destroyed last.
    AudioTestController mc;
    HostAudioThread at { mc };
};
} // namespace

TEST (AudioCallback, HostNotesStartOnTheEightSampleRaster)
{
    struct Case
    {
        int hostPosition, expectedStart;
    };

    // nearest multiple of 8, a remainder of 4 rounding down
    for (auto c : { Case { 0, 0 }, Case { 13, 16 }, Case { 100, 96 }, Case { 3, 0 }, Case { 508, 504 } })
    {
        // Each case gets its own controller, because a note still sounding from the case before
        // would spoil both the search for the first non-zero sample and the voice count of 1.
        Prepared p;
        auto& out = p.at.block (512, midiOf ({ { on (60), c.hostPosition } }));

        // 13 is nearer to 16 than to 8, while 100 lies halfway between 96 and 104 and goes down to
        // 96. 508 goes down to 504, so the start stays inside the block of 512.
        EXPECT_EQ (firstNonZero (out, 0), c.expectedStart) << "host position " << c.hostPosition;
        EXPECT_EQ (firstNonZero (out, 1), c.expectedStart);
        EXPECT_EQ (p.mc.root->getNumActiveVoices(), 1);
    }

    // The callback marks its thread as an audio thread while it runs, so modal questions are
    // refused inside it; afterwards the thread is what it was (a host that renders on its message
    // thread keeps its questions).
    Prepared p;
    std::atomic<int> markedInside { 0 }, voiceBlocks { 0 };
    SineVoice::onCalculateBlock = [&] {
        ++voiceBlocks;
        // A block counts only if the thread is marked and the question is answered with false, so
        // the two counters agree only when this held in every voice block.
        markedInside += ModalDialogs::isCurrentThreadAnAudioThread() && ! showYesNoWindow ("Asked", "inside") ? 1 : 0;
    };
    p.at.block (512, midiOf ({ { on (60), 0 } }));
    // The hook is static and its lambda refers to local counters, so it must be cleared before
    // they go out of scope; a later test's voices would otherwise call into dead variables.
    SineVoice::onCalculateBlock = nullptr;
    EXPECT_GT (voiceBlocks.load(), 0);
    EXPECT_EQ (markedInside.load(), voiceBlocks.load());

    // Starts at true, the failing value, so the check below passes only if the call really ran and
    // stored its answer.
    std::atomic<bool> markedAfter { true };
    p.at.call ([&] { markedAfter = ModalDialogs::isCurrentThreadAnAudioThread(); });
    EXPECT_FALSE (markedAfter.load());
    EXPECT_FALSE (ModalDialogs::isCurrentThreadAnAudioThread());
}

TEST (AudioCallback, SuspendedBlocksHoldNoteOffsBackForTheNextRenderedBlock)
{
    Prepared p;
    auto& ksh = p.mc.getKillStateHandler();

    // The ticket asks for suspension but does not bring it about at once: blocks have to be
    // rendered until the state arrives. The engine stays suspended until the ticket is
    // invalidated.
    const auto ticket = ksh.requestNewTicket();
    ASSERT_TRUE (p.at.renderUntil ([&] { return ksh.getState() == State::Suspended; }));

    // Two equal note-offs at one position are held once; at another position both are held.
    auto& out = p.at.block (512, midiOf ({ { off (60), 16 }, { off (60), 16 }, { off (60), 32 }, { on (64), 40 } }));
    EXPECT_EQ (out.getMagnitude (0, 512), 0.0f);

    ksh.invalidateTicket (ticket);
    p.at.block (512);

    auto& events = p.mc.getMasterEventBuffer();
    // Three note-offs went in. The two at position 16 count as one and the one at 32 stays
    // separate, which makes 2.
    EXPECT_EQ (countEvents (events, OvraEvent::Type::NoteOff), 2);
    EXPECT_EQ (countEvents (events, OvraEvent::Type::NoteOn), 0); // note-ons of a suspended block are gone

    // Beyond the list's 255, note-offs wait with the carried events: all 300 are played, in
    // the next two rendered blocks.
    const auto second = ksh.requestNewTicket();
    ASSERT_TRUE (p.at.renderUntil ([&] { return ksh.getState() == State::Suspended; }));

    juce::MidiBuffer many;
    // Note and channel together are different for all 300: notes 0 to 127 on channels 1 and 2,
    // then 0 to 43 on channel 3. None is taken for a duplicate of another, so the full number has
    // to come out.
    for (int i = 0; i < 300; ++i)
        many.addEvent (off (i % 128, 1 + i / 128), i);

    p.at.block (512, many);
    ksh.invalidateTicket (second);
    p.at.block (512);
    EXPECT_EQ (countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOff), OvraEventBuffer::capacity);
    p.at.block (512);
    // With a capacity of 256, the second block gets the remaining 44.
    EXPECT_EQ (countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOff), 300 - OvraEventBuffer::capacity);
}

TEST (AudioCallback, BusyAudioLockGivesSilenceButKeepsTheNoteOffs)
{
    Prepared p;
    p.at.block (512, midiOf ({ { on (60), 0 } }));
    ASSERT_EQ (p.mc.root->getNumActiveVoices(), 1);

    std::atomic<bool> locked { false }, release { false };
    // Another thread holds the audio lock while the block is rendered. Only EXPECT checks may
    // stand between here and the join: an ASSERT would return early and destroy a joinable thread,
    // which ends the program.
    std::thread holder ([&] {
        const juce::ScopedLock sl (p.mc.getLock());
        locked = true;
        while (! release.load())
            juce::Thread::sleep (1);
    });

    // Without this wait the block could be rendered before the lock is taken, and would then play
    // normally.
    while (! locked.load())
        juce::Thread::yield();

    auto& out = p.at.block (512, midiOf ({ { off (60), 8 }, { on (70), 8 } }));
    EXPECT_EQ (out.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (p.mc.getCpuUsage(), 0.0f);

    // The join makes sure the lock is free again before the next block asks for it.
    release = true;
    holder.join();

    p.at.block (512);
    EXPECT_EQ (countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOff), 1);
    EXPECT_EQ (countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOn), 0);

    // The held note-off ended the note (release 0 ms): nothing hangs.
    p.at.block (512);
    EXPECT_EQ (p.mc.root->getNumActiveVoices(), 0);
    EXPECT_EQ (p.at.block (512).getMagnitude (0, 512), 0.0f);
}

TEST (AudioCallback, StateRestoreClearsTheOutput)
{
    Prepared p;
    p.mc.getKillStateHandler().setStateRestoreInProgress (true);

    // Filled with 0.7 so that silence afterwards proves the callback wrote zeros; a callback that
    // returned without touching the buffer would leave 0.7 in it.
    juce::AudioSampleBuffer out (2, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 0.7f, 512);

    auto midi = midiOf ({ { on (60), 0 } });
    p.at.process (out, midi);

    EXPECT_EQ (out.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (p.mc.root->getNumActiveVoices(), 0);
    p.mc.getKillStateHandler().setStateRestoreInProgress (false);
}

TEST (AudioCallback, TempoFollowsTheFixedTempoOrTheHost)
{
    struct Listener : TempoListener
    {
        void tempoChanged (double t) override { last = t; }
        std::atomic<double> last { 0.0 };
    } listener;

    Prepared p;

    // No play head: 120 bpm, 4/4.
    EXPECT_EQ (p.mc.getHostBpm(), 120.0);
    EXPECT_EQ (p.mc.getBpm(), 120.0);
    EXPECT_FALSE (p.mc.isHostPlaying());
    // The fallback of 0/0 can't be mistaken for the expected 4/4, so a missing time signature
    // fails the checks.
    const auto sig = p.mc.getHostInfo().getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature { 0, 0 });
    EXPECT_EQ (sig.numerator, 4);
    EXPECT_EQ (sig.denominator, 4);

    p.mc.addTempoListener (&listener);
    // Adding a listener tells it the current tempo straight away, without a block being rendered.
    EXPECT_EQ (listener.last.load(), 120.0);

    p.mc.setHostBpm (300.0);
    // A fixed tempo is limited to 280, so 300 is stored as 280, and getBpm() returns it even
    // before the next block.
    EXPECT_EQ (p.mc.globalBPM.load(), 280.0);
    EXPECT_EQ (p.mc.getBpm(), 280.0);
    p.at.block (512);
    EXPECT_EQ (p.mc.getBpm(), 280.0);
    EXPECT_EQ (listener.last.load(), 280.0);

    p.mc.setHostBpm (-1.0);
    // -1 is stored as it is rather than limited to the tempo range. It switches the fixed tempo
    // off, and with no play head the tempo goes back to 120.
    EXPECT_EQ (p.mc.globalBPM.load(), -1.0);
    p.at.block (512);
    EXPECT_EQ (p.mc.getBpm(), 120.0);
    EXPECT_EQ (listener.last.load(), 120.0);

    p.mc.removeTempoListener (&listener);
    p.mc.setHostBpm (90.0);
    EXPECT_EQ (listener.last.load(), 120.0);
}

TEST (AudioCallback, OversamplingFactorFollowsTheMinimumInternalRate)
{
    struct Case
    {
        double minimum, host;
        int factor;
    };

    // The factor is a power of two near minimum / host, from 1 to 8. 96000 / 44100 is about 2.18
    // and gives 2, a ratio of exactly 3 gives 4, and 384000 / 22050, about 17.4, stops at 8. A
    // minimum of 0 leaves the factor at 1.
    for (auto c : { Case { 96000, 44100, 2 }, Case { 48000, 44100, 1 }, Case { 384000, 22050, 8 },
                    Case { 132300, 44100, 4 }, Case { 0, 44100, 1 } })
        EXPECT_EQ (MainController::getOversamplingFactorFor (c.minimum, c.host), c.factor) << c.minimum << " at " << c.host;
}

TEST (AudioCallback, OversamplingDoublesBlockSizeRateAndTimestamps)
{
    Prepared plain;
    // The reference level is taken from samples 256 to 511, well after the note's start at 16. The
    // oversampled block is measured over the same half, which leaves its filter time to settle.
    const float plainLevel = plain.at.block (512, midiOf ({ { on (60), 16 } })).getMagnitude (0, 256, 256);

    Prepared p;
    p.mc.setMinimumInternalSampleRate (96000.0);

    // The change runs on the sample-loading thread once the audio has suspended.
    ASSERT_TRUE (p.at.renderUntil ([&] { return p.mc.getOversamplingFactor() == 2 && p.mc.getKillStateHandler().getState() == State::Clear; }));

    // The engine now works in doubled units: 512 samples become 1024, 44100 Hz becomes 88200 Hz,
    // and the note at host position 16 gets the timestamp 32.
    EXPECT_EQ (p.mc.getOriginalBufferSize(), 1024);
    EXPECT_EQ (p.mc.getSampleRate(), 88200.0);
    EXPECT_EQ (p.mc.root->getSampleRate(), 88200.0);

    auto& out = p.at.block (512, midiOf ({ { on (60), 16 } }));
    ASSERT_EQ (p.mc.getMasterEventBuffer().getNumUsed(), 1);
    EXPECT_EQ (p.mc.getMasterEventBuffer().getEvent (0).getTimestamp(), 32);
    // rendered at twice the rate and filtered down to the same constant level
    EXPECT_NEAR (out.getMagnitude (0, 256, 256), plainLevel, 0.02f);
    EXPECT_EQ (p.mc.getProcessedBlockSize(), 512); // the meter measures against the host block
}

TEST (AudioCallback, PreviewFadesOutAfterNinetySixBlocks)
{
    Prepared p (44100.0, 64);

    // 200 blocks long, more than the one block before the stop and the 96 after it, so the preview
    // ends through its fade and not because the buffer ran out.
    juce::AudioSampleBuffer preview (2, 64 * 200);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (preview.getWritePointer (c), 0.5f, preview.getNumSamples());

    p.mc.setBufferToPlay (preview);
    EXPECT_NEAR (p.at.block (64).getSample (0, 10), 0.5f, 1.0e-6f);

    p.mc.stopBufferToPlay();
    int blocks = 0;

    // The limit of 200 keeps a fade that never ends from hanging the test; the count then misses
    // 96.
    while (p.mc.isPreviewPlaying() && blocks < 200)
    {
        p.at.block (64);
        ++blocks;
    }

    EXPECT_EQ (blocks, 96);
    EXPECT_EQ (p.at.block (64).getMagnitude (0, 64), 0.0f);
}

TEST (AudioCallback, CpuMeterRisesAtOnceAndFallsByOnePercent)
{
    float usage = 0.0f;
    usage = MainController::getNextCpuUsage (usage, 80.0f);
    EXPECT_EQ (usage, 80.0f);
    usage = MainController::getNextCpuUsage (usage, 50.0f);
    // A lower reading pulls the meter down by one percent of its last value, 80 * 0.99 = 79.2,
    // however far below it lies. The higher reading of 90 is taken over at once.
    EXPECT_NEAR (usage, 79.2f, 1.0e-4f);
    EXPECT_EQ (MainController::getNextCpuUsage (usage, 90.0f), 90.0f);
}

TEST (AudioCallback, OutputChannelsMapToTheRenderChannels)
{
    for (int numChannels : { 1, 6 })
    {
        Prepared p;
        juce::AudioSampleBuffer out (numChannels, 512);
        // A new sample buffer holds uninitialised memory, so it is cleared to give the silence
        // checks on channels 2 to 5 a known start.
        out.clear();
        auto midi = midiOf ({ { on (60), 0 } });
        p.at.process (out, midi);

        EXPECT_GT (out.getMagnitude (0, 0, 512), 0.0f) << numChannels;

        for (int c = 1; c < numChannels; ++c)
            EXPECT_EQ (out.getMagnitude (c, 0, 512) > 0.0f, c == 1) << "channel " << c << " of " << numChannels;
    }
}

TEST (AudioCallback, PrepareWarnsAboutBlockSizesOffTheRaster)
{
    AudioTestController mc;
    // 100 leaves a remainder of 4 when divided by 8. The controller reports this through the
    // overlay but still finishes preparing.
    mc.prepareToPlay (44100.0, 100);

    EXPECT_EQ (mc.getCurrentOverlayState(), OverlayMessageBroadcaster::CustomErrorState);
    EXPECT_EQ (mc.getCurrentOverlayMessage(), "The buffer size 100 is not supported. Use a multiple of 8");
    EXPECT_EQ (mc.root->getSampleRate(), 44100.0); // still prepared
    EXPECT_TRUE (mc.root->isOnAir());
}

TEST (AudioCallback, AllNotesOffEndsWhatWaitedAndLeadsTheBlocksOwnNotes)
{
    Prepared p;

    // 300 note-ons in one block: 44 wait for the next one.
    juce::MidiBuffer dense;
    for (int i = 0; i < 300; ++i)
        dense.addEvent (on (i % 128, 1 + i / 128), i);

    p.at.block (512, dense);
    ASSERT_GT (p.mc.getEventCarry().getNumWaiting(), 0);

    // The request (a restore, a preset) ends those; the notes of the block after it play.
    p.mc.requestAllNotesOff();
    p.at.block (512, midiOf ({ { on (60), 0 }, { on (62), 8 } }));

    auto& events = p.mc.getMasterEventBuffer();
    // The all-notes-off comes first, followed by the block's two notes. Were it placed behind them
    // it would end them too; were the 44 waiting notes kept, there would be more than 3 events.
    ASSERT_EQ (events.getNumUsed(), 3);
    EXPECT_TRUE (events.getEvent (0).isAllNotesOff());
    EXPECT_EQ (events.getEvent (0).getChannel(), 1);
    EXPECT_TRUE (events.getEvent (1).isNoteOn());
    EXPECT_EQ (events.getEvent (1).getNoteNumber(), 60);
    EXPECT_EQ (events.getEvent (2).getNoteNumber(), 62);
    EXPECT_EQ (p.mc.getEventCarry().getNumWaiting(), 0);
    EXPECT_EQ (p.mc.root->getNumActiveVoices(), 2);
}

TEST (AudioCallback, BusyTreeCallbackDoesNotAllocate)
{
    AudioTestController mc (true, false, 64);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);

    juce::AudioSampleBuffer out (2, 512);
    juce::MidiBuffer midi;
    // Reserves the storage up front, because fill() also runs inside the counted section and must
    // not make the buffer grow there.
    midi.ensureSize (4096);

    auto fill = [&] (int firstNote, int count, bool noteOn) {
        midi.clear();
        // The positions are spread over the block and not in rising order: the fifteenth event (i
        // = 14) lands at 518 % 512 = 6, before events added earlier.
        for (int i = 0; i < count; ++i)
            midi.addEvent (noteOn ? on (firstNote + i) : off (firstNote + i), (i * 37) % 512);
    };

    // Warm-up blocks settle lazily initialised state and are not counted.
    fill (20, 4, true);
    at.process (out, midi);
    fill (20, 4, false);
    at.process (out, midi);

    // -1 can't be a real count, so the final check also fails if the counted section never ran.
    std::atomic<int> allocations { -1 };

    at.call ([&] {
        ScopedAllocationCount counting;

        fill (40, 16, true);
        mc.processBlockCommon (out, midi);
        fill (60, 16, true);
        mc.processBlockCommon (out, midi);
        mc.processBlockCommon (out, midi);
        fill (40, 8, false);
        mc.processBlockCommon (out, midi);

        allocations = allocationCount.load();
    });

    EXPECT_EQ (allocations.load(), 0);
    // 16 + 16 notes were started and 8 released, which leaves at least 24 sounding, so the count
    // was taken under real load.
    EXPECT_GE (mc.root->getNumActiveVoices(), 24);
}

TEST (AudioCallback, DenseMidiIsCarriedIntoTheFollowingBlocksWithoutLoss)
{
    // 300 note-offs and a note-on in one block: the note-on waits one block and sounds.
    {
        Prepared p;
        juce::MidiBuffer midi;
        for (int i = 0; i < 300; ++i)
            midi.addEvent (off (i % 128, 1 + i / 128), i);
        midi.addEvent (on (60), 500);

        p.at.block (512, midi);
        // The first 256 note-offs fill the block. The other 44 and the note-on move to the next
        // one, so no voice is active yet.
        EXPECT_EQ (countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOff), 256);
        EXPECT_EQ (p.mc.root->getNumActiveVoices(), 0);

        auto& out = p.at.block (512);
        EXPECT_EQ (countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOn), 1);
        EXPECT_EQ (p.mc.root->getNumActiveVoices(), 1);
        EXPECT_GT (out.getMagnitude (0, 512), 0.0f);
    }

    // 1,000 and 10,000 note pairs in one block: every note-on and every note-off comes out
    // (none unmatched), the first block sounds and no note hangs.
    for (int pairs : { 1000, 10000 })
    {
        Prepared p;
        juce::MidiBuffer midi;
        for (int i = 0; i < pairs; ++i)
        {
            // Spreads the pairs evenly in rising order, the last one at 511. Each note-on is added
            // just before its note-off at the same position, so a pair stays in order even when a
            // note and channel come round again after 2048 pairs.
            const int position = i * 512 / pairs;
            midi.addEvent (on (i % 128, 1 + (i / 128) % 16), position);
            midi.addEvent (off (i % 128, 1 + (i / 128) % 16), position);
        }

        auto& first = p.at.block (512, midi);
        EXPECT_GT (first.getMagnitude (0, 512), 0.0f) << pairs;

        int noteOns = countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOn);
        int noteOffs = 0, ignored = 0, blocks = 1;

        // Must run once after each block, before the next one replaces the buffer's contents. An
        // ignored event here is a note-off that found no note-on.
        auto countBlock = [&] {
            for (const auto& e : p.mc.getMasterEventBuffer())
            {
                noteOffs += e.isNoteOff() ? 1 : 0;
                ignored += e.isIgnored() ? 1 : 0;
            }
        };
        countBlock();

        while (p.mc.getEventCarry().getNumWaiting() > 0 && blocks < 1000)
        {
            p.at.block (512);
            ++blocks;
            noteOns += countEvents (p.mc.getMasterEventBuffer(), OvraEvent::Type::NoteOn);
            countBlock();
        }

        EXPECT_EQ (noteOns, pairs);
        EXPECT_EQ (noteOffs, pairs);
        EXPECT_EQ (ignored, 0) << "every note-off found its note-on";
        // The number of events divided by 256, rounded up: 2000 events take 8 blocks and 20000
        // take 79. More blocks would mean that some were not filled while events waited.
        EXPECT_EQ (blocks, (2 * pairs + 255) / 256);
        EXPECT_EQ (p.mc.getEventCarry().getNumDropped(), 0);

        p.at.block (512);
        EXPECT_EQ (p.mc.root->getNumActiveVoices(), 0) << pairs << " pairs: a note hangs";
    }
}

TEST (AudioCallback, CarryingEventsDoesNotAllocate)
{
    AudioTestController mc (true, false, 64);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);

    juce::AudioSampleBuffer out (2, 512);
    juce::MidiBuffer dense, empty;
    // Note-ons and note-offs alternate, 2000 in all. At 256 a block they need 8 blocks, so the
    // dense block and the 8 empty ones after it are enough to use up the carry.
    for (int i = 0; i < 2000; ++i)
        dense.addEvent (i % 2 == 0 ? on ((i / 2) % 128) : off ((i / 2) % 128), i % 512);

    at.process (out, empty); // warm-up

    std::atomic<int> allocations { -1 };

    at.call ([&] {
        ScopedAllocationCount counting;
        juce::MidiBuffer midi (dense); // copied before counting would start on another thread
        // Copying the dense buffer allocates, so the count starts again from zero and covers only
        // the callbacks.
        allocationCount.store (0);

        mc.processBlockCommon (out, midi);
        for (int i = 0; i < 8; ++i)
            mc.processBlockCommon (out, empty);

        allocations = allocationCount.load();
    });

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (mc.getEventCarry().getNumWaiting(), 0);
}
} // namespace audioCallbackTest
