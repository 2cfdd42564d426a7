#pragma once

namespace vennet
{
class DspNetwork;

/** Marks the thread that holds a network's lock while it renders (a block or a voice), so that
    code on that thread can tell that nothing the lock guards changes under it, and skip what
    other threads need for that. One mark per thread; nested marks restore the outer one. */
class RenderingLockMark
{
public:
    // Inline: a parameter's setter asks on every value a connection hands on.
    explicit RenderingLockMark (const DspNetwork* network) noexcept : previous (held) { held = network; }
    ~RenderingLockMark() { held = previous; }

    RenderingLockMark (const RenderingLockMark&) = delete;
    RenderingLockMark& operator= (const RenderingLockMark&) = delete;

    /** True when the calling thread renders that network and holds its lock. */
    static bool holdsLockOf (const DspNetwork* network) noexcept { return network != nullptr && held == network; }

private:
    static inline thread_local const DspNetwork* held = nullptr;
    const DspNetwork* const previous;
};
} // namespace vennet
