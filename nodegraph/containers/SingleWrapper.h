#pragma once

#include "nodegraph/containers/CrossfadeScratch.h"
#include "nodegraph/core/NodeGraphIds.h"
#include "nodegraph/nodes/OvraDspBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace vennet
{
/** Holds one DSP object by value and passes the object interface through to it. The base of every
    wrapper that sits between a node and the object it runs; prepare is the deriving wrapper's. */
template <class T>
class SingleWrapper : public OvraDspBase
{
public:
    int getDisplayWidth() const override { return obj.getDisplayWidth(); }
    int getDisplayHeight() const override { return obj.getDisplayHeight(); }
    void initialise (NodeBase* node) override { obj.initialise (node); }
    void prepare (PrepareSpecs) override {}

    /** Not forwarded: the node asks the object itself. */
    bool needsInitialise() const override { return false; }

    HardcodedNode* asHardcodedNode() override { return obj.asHardcodedNode(); }
    void handleEvent (ovra::OvraEvent& e) override { obj.handleEvent (e); }
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override { return obj.createDisplay (updater); }
    bool isPolyphonic() const override { return obj.isPolyphonic(); }

    T& getObject() noexcept { return obj; }
    const T& getObject() const noexcept { return obj; }

    T obj;
};

namespace bypass
{
/** The click-free bypass around one DSP object: switching it on or off crossfades linearly
    between the unprocessed and the processed signal over "BypassRampTimeMs" (0 to 1000 ms)
    instead of jumping. While the crossfade runs, the object processes a copy of the block in the
    bypass buffer, without the block's events, and the output is dry x (1 - g) + processed x g,
    with one gain step per sample. A node in a network borrows that buffer from its network's
    CrossfadeScratch for the length of a fade (useScratch); a wrapper on its own keeps one.

    Threads: onPropertyChange may be called on any thread that edits the owner's tree; the change
    waits in a lock-free mailbox and takes effect, in delivery order, at the next prepare, reset,
    block or frame. Every other call belongs to the thread that renders (prepare to the one that
    holds the network lock). Nothing here allocates outside prepare. */
template <class T, int N = 0>
class smoothed : public SingleWrapper<T>
{
public:
    static constexpr int maxChannels = 16;

    // The gain starts where the state is: a wrapper that processes from the start is fully wet,
    // so a first delivery of "Bypassed" = false that reaches a block before its ramp time does
    // finds nothing to fade (from 0 it faded the dry signal in and out over the first ramp).
    smoothed() { gain.setCurrentAndTargetValue (1.0f); }

    void addParameters (ParameterDataArray& data) override { this->obj.addParameters (data); }

    void prepare (PrepareSpecs specs) override
    {
        applyPendingChanges();
        sampleRate = specs.sampleRate;
        updateRampLength();

        // The buffer keeps its length when a prepare asks for less (blocks longer than it are
        // faded in pieces of that length), and takes the new size when the channels change.
        if (fadeChannels != specs.numChannels || fadeLength < specs.blockSize)
        {
            fadeChannels = juce::jmax (0, specs.numChannels);
            fadeLength = juce::jmax (0, specs.blockSize);
        }

        if (scratch != nullptr)
        {
            ownBuffer.reset();
            scratch->reserve (scratchLevel, fadeChannels, fadeLength);
        }
        else
        {
            if (ownBuffer == nullptr)
                ownBuffer = std::make_unique<juce::AudioBuffer<float>>();

            ownBuffer->setSize (fadeChannels, fadeLength);
        }

        this->obj.prepare (specs);
    }

    /** From the next prepare on, fades borrow their buffer from the network's scratch at this
        nesting level (null: the wrapper keeps a buffer of its own). Called before prepare, by
        the thread that prepares. */
    void useScratch (CrossfadeScratch::Ptr s, int level) noexcept
    {
        scratch = std::move (s);
        scratchLevel = level;
    }

    /** The channels and samples of the fade buffer the last prepares asked for (0 before any). */
    int getCrossfadeChannels() const noexcept { return fadeChannels; }
    int getCrossfadeLength() const noexcept { return fadeLength; }

    /** Fades that found no buffer and ended at once: their level's buffer was taken by an
        enclosing fade, or left too small by a prepare that came during a fade. */
    int getNumFadesWithoutBuffer() const noexcept { return numFadesWithoutBuffer; }

    /** Applies a bypass state: a ramp towards it from the current gain over the full ramp length,
        or an immediate switch while there is no ramp length. The same state changes nothing.
        Rendering thread, or the owner before anything renders. */
    void setBypassed (bool shouldBeBypassed) noexcept
    {
        bypassed = shouldBeBypassed;
        gain.setTargetValue (shouldBeBypassed ? 0.0f : 1.0f);
    }

    /** A new ramp time (clamped to 0 ... 1000 ms, 0 for what is not a finite number); a running
        crossfade ends at its target. */
    void setRampTime (double newRampTimeMs) noexcept
    {
        rampTimeMs = std::isfinite (newRampTimeMs) ? juce::jlimit (0.0, 1000.0, newRampTimeMs) : 0.0;
        updateRampLength();
    }

    /** The callback the owner binds to its tree's "Bypassed" and "BypassRampTimeMs" (any thread;
        applied at the next rendering call). */
    void onPropertyChange (const juce::Identifier& id, const juce::var& value)
    {
        Change c;
        c.isBypass = (id == PropertyIds::Bypassed);
        c.value = c.isBypass ? ((bool) value ? 1.0 : 0.0) : (double) value;
        mailbox.push (c);
    }

    /** Takes the changes that arrived since the last rendering call, in their order. */
    void applyPendingChanges() noexcept
    {
        mailbox.drain ([this] (const Change& c)
                       {
                           if (c.isBypass)
                               setBypassed (c.value != 0.0);
                           else
                               setRampTime (c.value);
                       });
    }

    bool isRamping() const noexcept { return gain.isSmoothing(); }

    void process (ProcessBlockData& d)
    {
        applyPendingChanges();
        processWithChangesTaken (d);
    }

    /** process () for a caller that took the pending changes itself just before. */
    void processWithChangesTaken (ProcessBlockData& d)
    {
        // The steady state, one test: nearly every block of nearly every node takes this path.
        if (! gain.isSmoothing())
        {
            if (! bypassed)
                this->obj.process (d);

            return;
        }

        processCrossfade (d);
    }

    /** The rest of a block while the gain ramps. Kept a call: inlined, its frame and saved
        registers were paid on every steady block too. */
    [[gnu::noinline]] void processCrossfade (ProcessBlockData& d)
    {
        // A ramp that started before any prepare has no buffer to crossfade in: it ends at once.
        if (fadeLength == 0)
            gain.setCurrentAndTargetValue (gain.getTargetValue());

        juce::AudioBuffer<float>* buffer = nullptr;

        if (gain.isSmoothing())
        {
            buffer = scratch != nullptr ? scratch->acquire (scratchLevel, fadeChannels, fadeLength) : ownBuffer.get();

            if (buffer == nullptr)
            {
                ++numFadesWithoutBuffer;
                gain.setCurrentAndTargetValue (gain.getTargetValue());
            }
        }

        if (! gain.isSmoothing())
        {
            if (! bypassed)
                this->obj.process (d);

            return;
        }

        const int numChannels = juce::jmin (d.numChannels, fadeChannels, maxChannels);
        const int pieceLength = fadeLength;
        std::array<float*, maxChannels> wet {};

        for (int c = 0; c < numChannels; ++c)
            wet[(size_t) c] = buffer->getWritePointer (c);

        // A block longer than the buffer is crossfaded in pieces of the buffer's length.
        for (int start = 0; start < d.numSamples; start += pieceLength)
        {
            const int n = juce::jmin (pieceLength, d.numSamples - start);

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::copy (wet[(size_t) c], d.data[c] + start, n);

            ProcessBlockData piece;
            piece.data = wet.data();
            piece.numChannels = numChannels;
            piece.numSamples = n;
            this->obj.process (piece);

            for (int i = 0; i < n; ++i)
            {
                const float x = gain.getNextValue();

                for (int c = 0; c < numChannels; ++c)
                {
                    auto& s = d.data[c][start + i];
                    s = s * (1.0f - x) + wet[(size_t) c][i] * x;
                }
            }
        }

        if (scratch != nullptr)
            scratch->release (scratchLevel);
    }

    void processFrame (float* frame, int numChannels)
    {
        applyPendingChanges();
        numChannels = juce::jlimit (0, maxChannels, numChannels);

        if (gain.isSmoothing())
        {
            std::array<float, maxChannels> copy {};
            std::copy (frame, frame + numChannels, copy.begin());
            this->obj.processFrame (copy.data(), numChannels);
            const float x = gain.getNextValue();

            for (int c = 0; c < numChannels; ++c)
                frame[c] = frame[c] * (1.0f - x) + copy[(size_t) c] * x;
        }
        else if (! bypassed)
        {
            this->obj.processFrame (frame, numChannels);
        }
    }

    void reset()
    {
        applyPendingChanges();
        gain.setCurrentAndTargetValue (gain.getTargetValue());
        this->obj.reset();
    }

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
    double sampleRate = 44100.0;
    double rampTimeMs = 20.0;
    bool bypassed = false;

private:
    CrossfadeScratch::Ptr scratch;
    std::unique_ptr<juce::AudioBuffer<float>> ownBuffer;
    int scratchLevel = 0, fadeChannels = 0, fadeLength = 0, numFadesWithoutBuffer = 0;

    void updateRampLength() noexcept
    {
        // reset (steps) sets the ramp length and ends a running ramp at its target.
        gain.reset ((int) std::floor (rampTimeMs * 0.001 * sampleRate));
    }

    struct Change
    {
        bool isBypass = false;
        double value = 0.0;
    };

    /** Editing threads push (serialised by a spin lock); the renderer drains without waiting. A
        full queue keeps the latest value of each kind, applied after the queued ones. Eight slots
        (seven changes in order): every node of a network carries one, and a node rarely sees more
        than a toggle or two between two blocks.

        Once a change has gone past the queue, every later one goes there too until the renderer
        has taken the overflow: a change queued behind it would otherwise be applied after it and
        win over a newer value. The renderer takes the overflow only with the writers' lock, by a
        try-lock: while an editing thread holds it, the overflow waits for the next drain. */
    struct Mailbox
    {
        static constexpr int capacity = 8;

        void push (const Change& c)
        {
            const juce::SpinLock::ScopedLockType sl (writeLock);
            int start1, size1, start2, size2;

            if (! overflowing.load (std::memory_order_relaxed))
            {
                fifo.prepareToWrite (1, start1, size1, start2, size2);

                if (size1 == 1)
                {
                    slots[(size_t) start1] = c;
                    fifo.finishedWrite (1);
                    waiting.store (true, std::memory_order_release);
                    return;
                }
            }

            auto& o = c.isBypass ? overflowBypass : overflowRamp;
            o.value.store (c.value, std::memory_order_relaxed);
            o.set.store (true, std::memory_order_relaxed);
            overflowing.store (true, std::memory_order_release);

            // Raised after the change is in place, so a drain that sees it finds the change.
            waiting.store (true, std::memory_order_release);
        }

        template <typename F>
        void drain (F&& apply) noexcept
        {
            // One plain load on the usual empty drain, in place of the queue's two indices and
            // the overflow flag. Lowered before reading: a change pushed meanwhile raises it
            // again and is taken now or at the next drain.
            if (waiting.load (std::memory_order_relaxed))
                drainWaiting (apply);
        }

        template <typename F>
        [[gnu::noinline]] void drainWaiting (F& apply) noexcept
        {
            if (! waiting.exchange (false, std::memory_order_acquire))
                return;

            drainQueue (apply);

            if (! overflowing.load (std::memory_order_acquire))
                return;

            if (! writeLock.tryEnter())
            {
                // A writer is inside: what it adds is newer than the overflow, so all of it waits.
                waiting.store (true, std::memory_order_relaxed);
                return;
            }

            // No writer can add now. Everything queued before the overflow began is older than it.
            drainQueue (apply);

            for (auto* o : { &overflowBypass, &overflowRamp })
                if (o->set.load (std::memory_order_relaxed))
                {
                    o->set.store (false, std::memory_order_relaxed);
                    apply (Change { o == &overflowBypass, o->value.load (std::memory_order_relaxed) });
                }

            overflowing.store (false, std::memory_order_relaxed);
            writeLock.exit();
        }

        template <typename F>
        void drainQueue (F& apply) noexcept
        {
            const int ready = fifo.getNumReady();

            if (ready == 0)
                return;

            int start1, size1, start2, size2;
            fifo.prepareToRead (ready, start1, size1, start2, size2);

            for (int i = 0; i < size1; ++i)
                apply (slots[(size_t) (start1 + i)]);

            for (int i = 0; i < size2; ++i)
                apply (slots[(size_t) (start2 + i)]);

            fifo.finishedRead (size1 + size2);
        }

        struct Overflow
        {
            std::atomic<bool> set { false };
            std::atomic<double> value { 0.0 };
        };

        juce::SpinLock writeLock;
        std::atomic<bool> waiting { false }, overflowing { false };
        juce::AbstractFifo fifo { capacity };
        std::array<Change, capacity> slots {};
        Overflow overflowBypass, overflowRamp;
    };

    Mailbox mailbox;

    JUCE_DECLARE_NON_COPYABLE (smoothed)
};
} // namespace bypass
} // namespace vennet
