#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/data/RestorableObject.h"

#include <array>
#include <atomic>

namespace ovra
{

class Processor;

/** The mix-in of processors that render more than two internal channels (sound generators with
    several channels, the root container, the routing effects). It owns the routing matrix, learns
    from it which sources are in use, and is told when the channel counts change. */
class RoutableProcessor
{
public:
    /** The routing of up to 16 source channels to up to 16 destination channels: per source one
        destination and one send destination (or none, -1), plus the last peak of every channel.
        Stored as the "RoutingMatrix" child of the owner's state.

        Threads: changes come from the message thread. Connection and channel-count changes hold
        the owning processor's main-controller audio lock, which the audio callback holds while
        rendering, so rendering never sees a half-changed connection (peaks take no lock). Every
        value is an atomic word, so readers on any thread are race-free. Listeners hear of changes
        only asynchronously, on the message thread. */
    class MatrixData : public RestorableObject, public SafeChangeBroadcaster
    {
    public:
        static constexpr int maxChannels = 16;

        /** Preset ids of applyPreset. */
        enum Preset
        {
            AllChannels = 10000,       // every source i to destination i
            FirstStereoPair = 10001,   // 0 -> 0, 1 -> 1
            SecondStereoPair = 10002,  // 2 -> 2, 3 -> 3
            ThirdStereoPair = 10003,   // 4 -> 4, 5 -> 5
            AllChannelsToStereo = 10004 // every source i to destination i mod 2
        };

        /** Two sources, two destinations, 0 -> 0 and 1 -> 1. The owner is not called while it is
            being constructed: its channel values stay -1 until the matrix next changes. */
        explicit MatrixData (RoutableProcessor* owner);
        ~MatrixData() override;

        /** Set by the owner right after construction: its main controller's audio lock becomes the
            matrix's lock. Without one (a matrix outside a processor tree) nothing is locked. */
        void setOwningProcessor (Processor* p) noexcept { owningProcessor = p; }
        Processor* getOwningProcessor() const noexcept { return owningProcessor; }

        /** For a matrix rendered by something that holds a lock of its own while it renders (a
            node inside a network, under the network lock): that lock serves instead of the audio
            lock. The owner prepares it while holding that lock, and taking the audio lock there
            would invert the order of a thread that holds the audio lock and then the owner's. */
        void setRenderingLock (const juce::CriticalSection* l) noexcept { renderingLock = l; }

        /** The container whose channels the destinations address. */
        void setDestinationProcessor (Processor* p);
        Processor* getDestinationProcessor() const;

        /** 0 -> 0, 1 -> 1, everything else and every send -1, peaks 0. */
        void resetToDefault();
        /** Every connection and send -1. */
        void clearAllConnections();

        /** False for a source or destination outside the current counts; otherwise connects.
            With two allowed connections, a connection that leaves more than two set drops the
            connections of every other source of the same parity (a stereo pair stays a pair). */
        bool addConnection (int source, int destination);
        /** False for a source or destination outside the current counts; otherwise disconnects
            the source. With two allowed connections, when fewer than two remain, source (source
            mod 2) is connected to the destination of the same number. */
        bool removeConnection (int source, int destination);

        /** The two-connection rule above holds while this is 2 (every master effect sets it); any
            other number (16 by default) leaves the connections free. */
        void setNumAllowedConnections (int count) noexcept { numAllowedConnections.store (count); }
        int getNumAllowedConnections() const noexcept { return numAllowedConnections.load(); }

        /** -1 outside the sources, and for a stored destination that does not exist. */
        int getDestinationForSource (int source) const noexcept;
        int getSendDestinationForSource (int source) const noexcept;

        /** Clamped to 1..16; the owner hears of a real change (under the lock). */
        void setNumSourceChannels (int count);
        /** Clamped to 1..16; the owner's destinationChannelCountChanged is called in any case. */
        void setNumDestinationChannels (int count);

        int getNumSourceChannels() const noexcept { return numSourceChannels.load (std::memory_order_relaxed); }
        int getNumDestinationChannels() const noexcept { return numDestinationChannels.load (std::memory_order_relaxed); }

        /** Copies numSourceChannels (isSource) or numDestinationChannels peak values into their
            atomics, without a lock, so the audio thread that renders never waits here. */
        void setPeakValues (const float* values, bool isSource) noexcept;
        float getPeakValue (bool isSource, int channel) const noexcept;

        /** Set by the owners whose source channels follow something of their own (the root
            container its outputs, the sampler its microphone positions), so that the matrix is
            resized with them rather than edited by hand; nothing in the matrix itself reads it. */
        void setResizedByOwner (bool shouldBeResizedByOwner) noexcept { resizedByOwner.store (shouldBeResizedByOwner); }
        bool isResizedByOwner() const noexcept { return resizedByOwner.load(); }

        /** While true, the rendering sound generator measures its peaks. */
        void setWantsPeakValues (bool shouldMeasure) noexcept { peakMeasuring.store (shouldMeasure); }
        bool wantsPeakValues() const noexcept { return peakMeasuring.load(); }

        /** Clears the connections, then adds those of the preset (refused ones are left out). */
        void applyPreset (int presetId);

        /** Tells the owner the first and last connected sources, then sends the asynchronous
            change message. */
        void updateConnectedChannels();

        /** "RoutingMatrix": NumSourceChannels, then Channel<i> and Send<i> for every source. */
        juce::ValueTree exportAsValueTree() const override;

        /** Ignores other tree types. Restored destinations are kept as stored, also when they do
            not exist (the getters and the owner never see those). */
        void restoreFromValueTree (const juce::ValueTree& tree) override;

    private:
        /** The rendering lock if one is set, else the audio lock of the owning processor's main
            controller, or null. */
        const juce::CriticalSection* getLock() const noexcept;
        bool isConnectedToExistingDestination (int source) const noexcept;
        int getNumConnections() const noexcept;
        void clearConnections() noexcept;

        RoutableProcessor* const owner;
        Processor* owningProcessor = nullptr;
        const juce::CriticalSection* renderingLock = nullptr;
        juce::WeakReference<Processor> destinationProcessor;

        std::atomic<int> numSourceChannels { 2 };
        std::atomic<int> numDestinationChannels { 2 };
        std::atomic<bool> peakMeasuring { false };
        std::atomic<bool> resizedByOwner { false };
        std::atomic<int> numAllowedConnections { maxChannels };

        std::array<std::atomic<float>, maxChannels> sourcePeaks {};
        std::array<std::atomic<float>, maxChannels> destinationPeaks {};
        std::array<std::atomic<int>, maxChannels> destinations {};
        std::array<std::atomic<int>, maxChannels> sendDestinations {};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixData)
    };

    RoutableProcessor();
    virtual ~RoutableProcessor();

    /** The source count changed (under the matrix's lock). */
    virtual void sourceChannelCountChanged() = 0;
    /** setNumDestinationChannels was called (outside the lock), also without a change. */
    virtual void destinationChannelCountChanged() = 0;
    /** The connections changed. */
    virtual void connectionsChanged() {}

    MatrixData& getMatrix() noexcept { return matrix; }
    const MatrixData& getMatrix() const noexcept { return matrix; }

    /** The lowest and highest connected sources and their destinations; -1 until the matrix has
        changed once after construction. Always existing channels. */
    int getFirstSourceChannel() const noexcept { return firstSourceChannel.load (std::memory_order_relaxed); }
    int getLastSourceChannel() const noexcept { return lastSourceChannel.load (std::memory_order_relaxed); }
    int getFirstDestinationChannel() const noexcept { return firstDestinationChannel.load (std::memory_order_relaxed); }
    int getLastDestinationChannel() const noexcept { return lastDestinationChannel.load (std::memory_order_relaxed); }

private:
    friend class MatrixData;

    MatrixData matrix;
    std::atomic<int> firstSourceChannel { -1 };
    std::atomic<int> lastSourceChannel { -1 };
    std::atomic<int> firstDestinationChannel { -1 };
    std::atomic<int> lastDestinationChannel { -1 };

    JUCE_DECLARE_NON_COPYABLE (RoutableProcessor)
};

} // namespace ovra
