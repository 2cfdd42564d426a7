#pragma once

namespace ovra
{
/** A processor whose preload refreshes wait while the sample manager defers preloading (a preset
    restore). When the deferral ends the sample manager runs the refresh of every target that has
    one pending, on the sample-loading thread. Found by a dynamic cast from a processor. */
class PreloadRefreshTarget
{
public:
    virtual ~PreloadRefreshTarget() = default;

    /** Whether a refresh was asked for while preloading was deferred. Any thread. */
    virtual bool hasPendingPreloadRefresh() const noexcept = 0;

    /** Runs the postponed refresh; called on the sample-loading thread with the voices stopped. */
    virtual void runPendingPreloadRefresh() = 0;

    /** The factor of the preload and streaming buffers the disk mode sets: 2 for slow disks,
        1 for fast ones. Setting a new one rebuilds the buffers. Message thread. */
    virtual int getDiskModeMultiplier() const noexcept = 0;
    virtual void setDiskModeMultiplier (int multiplier) = 0;
};
} // namespace ovra
