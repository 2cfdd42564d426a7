#pragma once

#include "nodegraph/core/DspNetwork.h"

#include <atomic>
#include <memory>
#include <utility>

namespace vennet::filters
{
/** The rendering state of a node object that is built off the audio thread (a FIR node's filters
    with their coefficients, a convolution node's initialised convolvers) and handed to the audio
    thread whole.

    The hand-over swaps the state under the network's lock. The network's audio entries only
    try-lock it (a busy lock leaves their block as it is), so the audio thread never waits for a
    hand-over, and every block, also one that a frame container renders frame by frame, runs
    wholly on the old state or wholly on the new one. The old state comes back to the caller, who
    frees it after the lock, off the audio thread.

    Threads: get on the rendering thread (under the network lock), or anywhere while nothing
    renders; beginBuild, exchange and modify on any thread but the audio thread. Without a network (an object
    used on its own) the caller keeps the two apart. */
template <class State>
class NetworkHandOver
{
public:
    NetworkHandOver() = default;
    ~NetworkHandOver() = default;

    /** The network whose lock guards the swaps; kept from the node's initialisation. */
    void setNetwork (DspNetwork* n) noexcept { network = n; }

    /** The network, while it lives. */
    DspNetwork* getNetwork() const noexcept { return network.get(); }

    /** The state the node renders with; null before the first hand-over. */
    State* get() const noexcept { return current.get(); }

    /** The number of a state about to be built. Builds may run on two threads at once (a prepare
        on the script thread, a file change on the message thread); the one begun last wins. */
    juce::uint64 beginBuild() noexcept { return ++builds; }

    /** Makes next, begun as build, the current state and returns the one it replaced for the
        caller to free; when a build begun later was handed over already, returns next instead. */
    [[nodiscard]] std::unique_ptr<State> exchange (std::unique_ptr<State> next, juce::uint64 build)
    {
        modify ([&] (std::unique_ptr<State>& c)
                {
                    if (build > installed)
                    {
                        std::swap (c, next);
                        installed = build;
                    }
                });
        return next;
    }

    /** Runs f on the current state (a std::unique_ptr<State>&) while nothing renders with it. */
    template <typename F>
    void modify (F&& f)
    {
        // A network that has gone (a script still holds the node) renders nothing any more.
        if (auto* n = network.get())
        {
            const juce::ScopedLock sl (n->getNetworkLock());
            f (current);
        }
        else
        {
            f (current);
        }
    }

private:
    juce::WeakReference<DspNetwork> network;
    std::unique_ptr<State> current;
    std::atomic<juce::uint64> builds { 0 };
    juce::uint64 installed = 0; // under the lock

    JUCE_DECLARE_NON_COPYABLE (NetworkHandOver)
};
} // namespace vennet::filters
