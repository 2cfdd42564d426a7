// The main controller's audio side: preparation, oversampling, the per-block callback, the
// preview player and the CPU meter.

#include "vq_core/main/MainController.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/main/MacroAutomation.h"
#include "vq_core/main/PlaybackSettings.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/util/ModalDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <limits>

namespace ovra
{
namespace
{
constexpr int rasterSize = 8;
constexpr int maxOversamplingFactor = 8;
// Applied once per block, so the fade's duration depends on the block size: from a gain of 1, 96
// blocks bring it to previewStopGain or below.
constexpr float previewFadeFactor = 0.93f;
constexpr float previewStopGain = 0.001f;
constexpr int maxRenderChannels = 16;

// Accepts both MIDI spellings of a note-off: status 0x80, and 0x90 with velocity 0. The mask drops
// the channel, so 0x93 with velocity 0 counts too.
bool isNoteOff (const juce::MidiMessageMetadata& m) noexcept
{
    if (m.numBytes < 3)
        return false;

    const int status = m.data[0] & 0xF0;
    return status == 0x80 || (status == 0x90 && m.data[2] == 0);
}

/** Leaves the audio lock when the callback returns. */
struct ScopedExit
{
    // Does not enter the lock: the caller must already hold it, here through tryEnter.
    explicit ScopedExit (juce::CriticalSection& l) noexcept : lock (l) {}
    ~ScopedExit() { lock.exit(); }
    juce::CriticalSection& lock;
};

/** Holds the calling thread's lock-owner record for the audio lock while the callback has it. */
struct ScopedAudioLockOwner
{
    ScopedAudioLockOwner (MainController::KillStateHandler& k) noexcept : ksh (k)
    {
        ksh.setLockOwnerForCurrentThread (LockHelpers::AudioLock, true);
    }

    ~ScopedAudioLockOwner() { ksh.setLockOwnerForCurrentThread (LockHelpers::AudioLock, false); }

    MainController::KillStateHandler& ksh;
};
} // namespace

// Peak hold with a slow decay: a higher measurement is taken at once, otherwise the stored value
// shrinks by one percent per call. Stored 50 and measured 20 give 49.5.
float MainController::getNextCpuUsage (float storedUsage, float measuredUsage) noexcept
{
    return measuredUsage > storedUsage ? measuredUsage : storedUsage * 0.99f;
}

// Doubles from 1 until the truncated ratio of the two rates or the maximum is reached. A ratio of
// 3 gives 4, as the factor stays a power of two; 96000 over 44100 truncates to 2 and gives 2.
int MainController::getOversamplingFactorFor (double minimumSampleRate, double hostSampleRate) noexcept
{
    // Written as a negation so that NaN takes this branch along with zero and negative rates.
    if (! (hostSampleRate > 0.0))
        return 1;

    const int n = (int) (minimumSampleRate / hostSampleRate);
    int factor = 1;

    while (factor < n && factor < maxOversamplingFactor)
        factor *= 2;

    return factor;
}

// ------------------------------------------------------------------------------------ prepare

void MainController::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // The host's values come in, but the stored ones are multiplied: 48000 Hz and 512 samples at
    // factor 2 are kept as 96000 and 1024. Code that needs the host's rate divides by
    // oversamplingFactor again.
    const int factor = oversamplingFactor.load();

    blockSize.store (samplesPerBlock * factor);
    sampleRate.store (newSampleRate * factor);

    if (auto* settings = dynamic_cast<PlaybackSettings*> (this))
        tempoSource = &settings->getFixedTempoSource();

    const int storedBlockSize = blockSize.load();

    // Tests the multiplied size: 100 samples fail at factor 1 (remainder 4) but pass at factor 2,
    // where 200 is a multiple of 8. Preparation goes on after the message.
    if (storedBlockSize % rasterSize != 0)
        sendOverlayMessage (CustomErrorState, "The buffer size " + juce::String (storedBlockSize)
                                                  + " is not supported. Use a multiple of " + juce::String (rasterSize));

    hostProcessor = dynamic_cast<juce::AudioProcessor*> (this);

    auto* root = getMainSynthChain();

    prepareRenderBuffer (root != nullptr ? root->getMatrix().getNumSourceChannels() : 2);

    if (root == nullptr)
        return;

    auto& matrix = root->getMatrix();

    if (matrix.getNumDestinationChannels() != 2)
    {
        // The callback reads this matrix under the same lock, so it meets the new channel count
        // and the updated connections together.
        const LockHelpers::SafeLock sl (this, LockHelpers::AudioLock);
        matrix.setNumDestinationChannels (2);
        matrix.updateConnectedChannels();
    }
    else
    {
        root->destinationChannelCountChanged();
    }

    root->prepareToPlay (sampleRate.load(), storedBlockSize);

    // The root goes on air after its prepareToPlay has returned, and with the audio lock held no
    // block renders between this and the oversampler's setup.
    const LockHelpers::SafeLock itLock (this, LockHelpers::IteratorLock);
    const LockHelpers::SafeLock audioLockGuard (this, LockHelpers::AudioLock);

    root->setIsOnAir (true);

    // The oversampler is sized in host samples, so the factor is divided out again.
    if (oversampler != nullptr)
        oversampler->initProcessing ((size_t) (storedBlockSize / juce::jmax (1, factor)));
}

void MainController::prepareRenderBuffer (int numChannels)
{
    const LockHelpers::SafeLock sl (this, LockHelpers::AudioLock);

    numChannels = juce::jlimit (1, maxRenderChannels, numChannels);

    // The length is kept; the channel count must be set before updateOversampling, which decides
    // from it whether the oversampler has to be rebuilt.
    internalRenderBuffer.setSize (numChannels, internalRenderBuffer.getNumSamples(), true, true, true);

    updateOversampling();

    // Read after updateOversampling, because a factor change may store a new block size through
    // changeOversampling and prepareToPlay.
    const int bs = blockSize.load();

    if (bs > 0 && internalRenderBuffer.getNumSamples() < bs)
    {
        internalRenderBuffer.setSize (numChannels, bs, true, true, false);
        internalRenderBuffer.clear();
    }
}

void MainController::setMinimumInternalSampleRate (double minimumSampleRate)
{
    minimumInternalSampleRate = juce::jlimit (1.0, 384000.0, minimumSampleRate);
    updateOversampling();
}

bool MainController::updateOversampling()
{
    const int currentFactor = oversamplingFactor.load();
    const double sr = sampleRate.load();
    // The stored rate includes the current factor; dividing it out gives the host's rate. At 96000
    // with factor 2 and a minimum of 192000 the ratio is 4, so the new factor is 4.
    const int newFactor = sr > 0.0 ? getOversamplingFactorFor (minimumInternalSampleRate, sr / currentFactor) : 1;

    // An oversampler is built for a fixed channel count, so a changed render buffer needs a new
    // one even when the factor stays the same.
    const bool rebuildNeeded = oversampler != nullptr && oversampler->numChannels > 0
                               && (int) oversampler->numChannels != internalRenderBuffer.getNumChannels();

    // This also ends the recursion: changeOversampling calls prepareToPlay, which comes back here
    // with the factor and channel count already matching.
    if (newFactor == currentFactor && ! rebuildNeeded)
        return false;

    requestAllNotesOff();

    // The swap replaces what the callback renders with, so it is run through the kill-state
    // handler; newFactor is captured by value because this call may have returned by then.
    getKillStateHandler().killVoicesAndCall (
        getMainSynthChain(),
        [this, newFactor] (SuspendableProcessor*) {
            changeOversampling (newFactor);
            return SafeFunctionCall::Done;
        },
        KillStateHandler::SampleLoadingThread);

    return true;
}

void MainController::changeOversampling (int newFactor)
{
    std::unique_ptr<juce::dsp::Oversampling<float>> newOversampler;

    if (newFactor != 1)
    {
        int stages = 0;

        // One stage doubles the rate, so this is the base-2 logarithm: 8 goes 8, 4, 2 and gives 3
        // stages.
        for (int f = newFactor; f > 1; f /= 2)
            ++stages;

        newOversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) juce::jmax (1, internalRenderBuffer.getNumChannels()), (size_t) stages,
            juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
    }

    {
        const LockHelpers::SafeLock sl (this, LockHelpers::AudioLock);

        std::swap (oversampler, newOversampler);

        // Read before the new factor is stored: sampleRate and blockSize still contain the old
        // one, and dividing by it gets back the host's values.
        const int oldFactor = oversamplingFactor.load();
        const double sr = sampleRate.load();
        const int bs = blockSize.load();

        // prepareToPlay multiplies by oversamplingFactor, so the new value has to be in place
        // first. From factor 2 to 4, a stored 96000 becomes 48000 and then 192000.
        oversamplingFactor.store (newFactor);

        if (sr > 0.0 && bs > 0)
            prepareToPlay (sr / oldFactor, bs / oldFactor);
    }

    // The old oversampler goes here, outside the lock.
    newOversampler.reset();
}

void MainController::allNotesOff (bool resetSoftBypass)
{
    // The light path leaves a request that the next rendered block consumes in processBlockCommon.
    if (! resetSoftBypass)
    {
        requestAllNotesOff();
        return;
    }

    auto* root = getMainSynthChain();

    if (root == nullptr)
    {
        requestAllNotesOff();
        return;
    }

    getKillStateHandler().killVoicesAndCall (
        root,
        [this] (SuspendableProcessor* p) {
            // Held for the whole walk, so that the tree keeps its shape while the iterator moves
            // through it.
            const LockHelpers::SafeLock sl (this, LockHelpers::IteratorLock);

            Processor::Iterator<ModulatorSynth> it (dynamic_cast<Processor*> (p));

            while (auto* synth = it.getNextProcessor())
            {
                if (auto* fx = synth->getEffectChain())
                    fx->resetMasterEffects();

                getKillStateHandler().killVoicesAndCall (
                    synth,
                    [] (SuspendableProcessor* s) {
                        if (auto* ms = dynamic_cast<ModulatorSynth*> (s))
                            ms->setSuspended (ms->isBypassed());

                        return SafeFunctionCall::Done;
                    },
                    KillStateHandler::SampleLoadingThread);

                if (auto* fx = synth->getEffectChain())
                    fx->resetMasterEffects();
            }

            requestAllNotesOff();
            return SafeFunctionCall::Done;
        },
        KillStateHandler::SampleLoadingThread);
}

// ------------------------------------------------------------------------------------ preview

void MainController::setBufferToPlay (const juce::AudioSampleBuffer& buffer)
{
    juce::AudioSampleBuffer copy (2, buffer.getNumSamples());

    // A mono buffer lands on both sides, since the source channel is limited to the last one: for
    // c = 1 and one channel, index 0 is read.
    for (int c = 0; c < 2; ++c)
        copy.copyFrom (c, 0, buffer, juce::jmin (c, buffer.getNumChannels() - 1), 0, buffer.getNumSamples());

    const LockHelpers::SafeLock sl (this, LockHelpers::AudioLock);

    // The old buffer is released outside the lock, by the copy going out of scope.
    std::swap (previewBuffer, copy);
    // Resets an earlier fade, which would otherwise go on from its last gain and cut the new
    // preview short.
    previewFadeGain = 1.0f;
    previewFadeOut.store (false);
    previewPosition.store (0);
}

void MainController::stopPreview() noexcept
{
    // Emptying keeps the storage (no deallocation on the audio thread); the next preview
    // replaces it on the message thread.
    previewBuffer.setSize (previewBuffer.getNumChannels(), 0, false, false, true);
    previewPosition.store (-1);
    previewFadeOut.store (false);
}

// Runs under the audio lock on render channels the caller has just cleared. With 1000 samples and
// blocks of 512 it copies 512, then 488, and stops as the position reaches 1000; the rest of that
// block stays cleared.
void MainController::renderPreview (int numSamples) noexcept
{
    const int position = previewPosition.load();

    if (position == -1)
        return;

    const int length = previewBuffer.getNumSamples();
    const int n = juce::jmin (length - position, numSamples);

    if (n > 0)
    {
        for (int c = 0; c < juce::jmin (2, internalRenderBuffer.getNumChannels(), previewBuffer.getNumChannels()); ++c)
            internalRenderBuffer.copyFrom (c, 0, previewBuffer, c, position, n);

        previewPosition.store (position + n);
    }

    if (previewFadeOut.load())
    {
        const float newGain = juce::jmax (0.0f, previewFadeGain * previewFadeFactor);
        // The ramp starts at the gain the previous block ended on, so the fade has no steps at
        // block borders.
        internalRenderBuffer.applyGainRamp (0, numSamples, previewFadeGain, newGain);
        previewFadeGain = newGain;

        if (newGain <= previewStopGain)
        {
            stopPreview();
            return;
        }
    }

    // Also ends a preview of an empty buffer, where position and length are both 0.
    if (previewPosition.load() >= length)
        stopPreview();
}

// ------------------------------------------------------------------------------------ callback

void MainController::holdBackNoteOffs (juce::MidiBuffer& midiMessages) noexcept
{
    // Keeps the note-offs of a silent block and drops the rest of its MIDI, note-ons included.
    // processBlockCommon moves the held ones into eventCarry when it renders again.
    for (const auto metadata : midiMessages)
    {
        if (! isNoteOff (metadata))
            continue;

        OvraEvent e = OvraEvent::fromMidiBytes (metadata.data, metadata.numBytes, metadata.samplePosition);
        e.setTimestamp (metadata.samplePosition);

        bool alreadyHeld = false;

        for (int i = 0; i < numSuspendedNoteOffs; ++i)
        {
            // Compares whole events, timestamp included: the same note-off at the same offset in
            // two silent blocks is kept once, at another offset it is a separate entry.
            if (std::memcmp (&suspendedNoteOffs[i], &e, sizeof (OvraEvent)) == 0)
            {
                alreadyHeld = true;
                break;
            }
        }

        if (alreadyHeld)
            continue;

        // Beyond the list, note-offs wait with the carried events: none is lost, so no note hangs.
        if (numSuspendedNoteOffs < maxSuspendedNoteOffs)
            suspendedNoteOffs[numSuspendedNoteOffs++] = e;
        else
            eventCarry.push (e);
    }

    midiMessages.clear();
}

void MainController::advanceUptime (int numSamples) noexcept
{
    const double sr = sampleRate.load();

    // numSamples counts host samples, so the stored rate is divided by the factor: 480 samples at
    // 96000 and factor 2 add 0.01 seconds.
    if (sr > 0.0)
        uptime.store (uptime.load() + numSamples / (sr / oversamplingFactor.load()));
}

void MainController::readHostPosition() noexcept
{
    bool read = false;

    if (hostProcessor != nullptr)
    {
        if (auto* playHead = hostProcessor->getPlayHead())
        {
            if (auto position = playHead->getPosition())
            {
                hostPosition = *position;
                read = true;
            }
        }
    }

    // A missing processor, play head or position ends up here: a stopped transport at 120 bpm in
    // 4/4, so no value from an earlier block survives.
    if (! read)
    {
        hostPosition = juce::AudioPlayHead::PositionInfo();
        hostPosition.setBpm (120.0);
        hostPosition.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    }

    double newHostBpm = hostPosition.getBpm().orFallback (0.0);

    if (newHostBpm == 0.0)
        newHostBpm = 120.0;

    if (hostBpm.load() != newHostBpm)
        hostBpm.store (newHostBpm);

    const bool playing = hostPosition.getIsPlaying();

    // Counts starts on the edge from stopped to playing, so a transport that keeps running adds
    // nothing.
    if (hostPlaying.load() != playing)
    {
        if (playing)
            hostTransportStarts.store (hostTransportStarts.load() + 1);

        hostPlaying.store (playing);
    }

    hostPpqPosition.store (hostPosition.getPpqPosition().orFallback (0.0));
}

// Checks in turn whether it may render (state restore, kill state, audio lock, suspension), then
// gathers events, renders and measures. The early exits clear the host's buffer, and midiMessages
// is empty on return by each path.
void MainController::processBlockCommon (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages) noexcept
{
    // Questions asked while the callback runs are refused; the thread is itself again afterwards.
    const ModalDialogs::ScopedAudioThread audioThread;

    auto& ksh = getKillStateHandler();

    // While the host restores a state the tree is being rebuilt: the block is silent (leaving
    // the host's buffer as it came would play back its input or stale data).
    if (ksh.isStateRestoreInProgress())
    {
        buffer.clear();
        midiMessages.clear();
        return;
    }

    // Takes the iterator and audio locks itself when the offline flag has changed, so it comes
    // before the tryEnter below.
    sampleManager->handleNonRealtimeState();

    auto* root = getMainSynthChain();

    ScopedPerformanceCheck probe (FaultRecorder::MainRenderCallback, getMainSynthChain());

    auto* const recorder = faultRecorder.get();

    if (recorder != nullptr)
        recorder->checkAudioSettings (sampleRate.load() / oversamplingFactor.load(), buffer.getNumSamples());

    const juce::ScopedNoDenormals noDenormals;

    if (recorder != nullptr)
        recorder->checkPriorityInversion (audioLock);

    currentBlockSize = buffer.getNumSamples();

    if (! ksh.handleKillState())
    {
        buffer.clear();
        holdBackNoteOffs (midiMessages);
        advanceUptime (currentBlockSize);
        return;
    }

    if (! audioLock.tryEnter())
    {
        // Another thread changes the tree: this block is silent. Its note-offs are kept for the
        // next rendered block, as during a suspension, so that no note hangs.
        cpuUsage.store (0.0f);
        buffer.clear();
        holdBackNoteOffs (midiMessages);
        advanceUptime (currentBlockSize);
        return;
    }

    if (ksh.getState() == MainController::KillStateHandler::State::Suspended)
    {
        // A worker put the stopped engine into Suspended after this block had looked at the
        // state: the tree is being changed, so this block is silent as well.
        audioLock.exit();
        buffer.clear();
        holdBackNoteOffs (midiMessages);
        advanceUptime (currentBlockSize);
        return;
    }

    // Created after the suspension test, whose branch leaves the lock by hand. The owner record is
    // declared second and so destroyed first, while the lock is still held.
    const ScopedExit unlockAtEnd (audioLock);
    const ScopedAudioLockOwner owner (ksh);

    const int numSamples = currentBlockSize;

    if (consumeAllNotesOffRequest())
    {
        // The request stops what sounded before it (a restore, a preset load): what still waits
        // from earlier blocks goes, and the all-notes-off leads this block. This block's own MIDI
        // arrived after the request and plays behind it, so a chord sent with the restore sounds.
        eventCarry.clear();
        numSuspendedNoteOffs = 0;
        keyboardState.resetNoteStates();
        eventCarry.push (OvraEvent (OvraEvent::Type::AllNotesOff, 0, 0, 1));
    }

    // The last argument adds the notes played on the keyboard state itself to midiMessages, so
    // this has to precede the loop that reads them.
    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    if (macroAutomation != nullptr)
        macroAutomation->handleHostMidi (midiMessages);

    // Everything goes through the carry: what is still waiting from earlier blocks, the note-offs
    // held back while the audio was suspended, then this block's MIDI. One buffer's worth of it
    // is rendered now, the rest waits for the following blocks.
    for (int i = 0; i < numSuspendedNoteOffs; ++i)
        eventCarry.push (suspendedNoteOffs[i]);

    numSuspendedNoteOffs = 0;

    const int padded = paddedBlockSamples.load();
    // Rounds the padded length down to the raster: 100 gives 96, and an event at 99 moves to 96.
    // Zero means no limit.
    const int timestampLimit = padded != 0 ? padded - (padded % rasterSize) : std::numeric_limits<int>::max();

    for (const auto metadata : midiMessages)
    {
        OvraEvent e = OvraEvent::fromMidiBytes (metadata.data, metadata.numBytes, metadata.samplePosition);

        if (e.isEmpty())
            continue;

        e.setTimestamp (juce::jmin (metadata.samplePosition, timestampLimit));
        eventCarry.push (e);
    }

    eventCarry.takeBlock (masterEventBuffer);

    if (! masterEventBuffer.isEmpty())
        midiInputFlag.store (true);

    eventIdHandler.handleEventIds();

    if (recorder != nullptr)
        recorder->logEvents (masterEventBuffer);

    readHostPosition();

    const double fixedTempo = tempoSource->load();
    // A fixed tempo above 0 overrides the host; readHostPosition must have run by now, as it
    // refreshes hostBpm.
    setBpm (fixedTempo > 0.0 ? fixedTempo : hostBpm.load());

    processedBlockSize.store (numSamples);
    blockStartTime.store (juce::Time::getMillisecondCounterHiRes() * 0.001);

    // Cleared before rendering, so that surplus channels, or a block without a root or a large
    // enough render buffer, stay silent.
    buffer.clear();

    const int factor = oversamplingFactor.load();

    // Done after logging, which sees host offsets. The tree renders the longer block, so at factor
    // 4 an event at 100 moves to 400.
    if (oversampler != nullptr)
        masterEventBuffer.multiplyTimestamps (factor);

    if (root != nullptr && internalRenderBuffer.getNumSamples() >= numSamples)
    {
        const int numRenderChannels = internalRenderBuffer.getNumChannels();

        for (int c = 0; c < numRenderChannels; ++c)
            internalRenderBuffer.clear (c, 0, numSamples);

        renderPreview (numSamples);

        // A stereo buffer asks for 2 whatever the matrix holds; the jmin with numRenderChannels
        // further down then covers a mono render buffer. Six host channels with four sources and
        // four render channels give 4.
        const int numOutputChannels = buffer.getNumChannels() == 2
                                          ? 2
                                          : juce::jmin (buffer.getNumChannels(), root->getMatrix().getNumSourceChannels(),
                                                        numRenderChannels);

        if (oversampler != nullptr)
        {
            juce::dsp::AudioBlock<float> hostBlock (internalRenderBuffer.getArrayOfWritePointers(),
                                                    (size_t) numRenderChannels, (size_t) numSamples);

            auto upBlock = oversampler->processSamplesUp (hostBlock);

            float* channels[maxRenderChannels] {};

            for (int c = 0; c < numRenderChannels; ++c)
                channels[c] = upBlock.getChannelPointer ((size_t) c);

            juce::AudioSampleBuffer renderView (channels, numRenderChannels, (int) upBlock.getNumSamples());
            root->renderNextBlockWithModulators (renderView, masterEventBuffer);

            juce::dsp::AudioBlock<float> outputBlock (buffer.getArrayOfWritePointers(),
                                                      (size_t) juce::jmin (numOutputChannels, numRenderChannels),
                                                      (size_t) numSamples);
            oversampler->processSamplesDown (outputBlock);
        }
        else
        {
            // The render buffer may be longer than this block, so the view limits the tree to
            // numSamples.
            juce::AudioSampleBuffer renderView (internalRenderBuffer.getArrayOfWritePointers(), numRenderChannels,
                                                numSamples);
            root->renderNextBlockWithModulators (renderView, masterEventBuffer);

            for (int c = 0; c < juce::jmin (numOutputChannels, numRenderChannels); ++c)
                buffer.copyFrom (c, 0, internalRenderBuffer, c, 0, numSamples);
        }
    }

    if (recorder != nullptr)
        recorder->writeToAudioDump (buffer, numSamples, sampleRate.load() / factor);

    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    const int processed = processedBlockSize.load();

    if (processed > 0 && sampleRate.load() > 0.0)
    {
        // Time used as a share of the time the block lasts at the host's rate: 2 ms for 480
        // samples at 48000, which last 10 ms, give 20 percent.
        const auto usage = (float) ((now - blockStartTime.load()) * (sampleRate.load() / factor) / processed * 100.0);
        cpuUsage.store (getNextCpuUsage (cpuUsage.load(), usage));
    }

    advanceUptime (numSamples);
    midiMessages.clear();
}
} // namespace ovra
