#pragma once

namespace vennet
{
/** A modulation value waiting to be sent: set by the renderer, taken by the node's poll. */
struct ModValue
{
    /** The value once, if one waits. */
    bool getChangedValue (double& v) noexcept
    {
        if (! changed)
            return false;

        changed = false;
        v = value;
        return true;
    }

    void setModValue (double v) noexcept
    {
        value = v;
        changed = true;
    }

    bool changed = false;
    double value = 0.0;
};

} // namespace vennet
