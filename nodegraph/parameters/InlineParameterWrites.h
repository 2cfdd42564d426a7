#pragma once

#include "nodegraph/core/DspNetwork.h"

#include <cmath>

namespace vennet
{
/** setOffset, setMultiplier and setValueAndStoreAsync of a parameter with the record's update
    written out in the caller, for the chain of a connection, which calls one of them for every
    value it hands on. A parameter of one record (no voice index source) is written here, by the
    same rules and to the same bits as its own write; a parameter with voice records, and a value
    its range holds, take the parameter's own write. Any thread; no allocation, no lock. */
struct InlineParameterWrites
{
    using Parameter = NodeBase::Parameter;

    static bool setOffset (Parameter& p, double o) noexcept
    {
        if (! std::isfinite (o))
            return false;

        if (p.values.getVoiceIndexSource() != nullptr)
            return p.setOffset (o);

        auto& r = p.values.single();
        const double m = (r.get (r.value) + o) * r.get (r.multiplier);
        setField (p, r, r.offset, o, m);
        return true;
    }

    static bool setMultiplier (Parameter& p, double x) noexcept
    {
        if (! std::isfinite (x))
            return false;

        if (p.values.getVoiceIndexSource() != nullptr)
            return p.setMultiplier (x);

        auto& r = p.values.single();
        const double m = (r.get (r.value) + r.get (r.offset)) * x;
        setField (p, r, r.multiplier, x, m);
        return true;
    }

    static void setValueAndStoreAsync (Parameter& p, double v)
    {
        if (! std::isfinite (v))
            return;

        // A value outside the range is held and named on the console: the parameter's own path.
        const double held = juce::jlimit (p.lowest.load (std::memory_order_relaxed), p.highest.load (std::memory_order_relaxed), v);

        if (p.values.getVoiceIndexSource() != nullptr || held != v)
        {
            p.setValueAndStoreAsync (v);
            return;
        }

        auto& r = p.values.single();
        const double m = (v + r.get (r.offset)) * r.get (r.multiplier);

        // One record hears every value; a refused result leaves the fields, whose result it
        // hears again.
        if (std::isfinite (m))
        {
            r.value.store (v, std::memory_order_relaxed);
            r.modValue.store (m, std::memory_order_relaxed);
            p.callSetter (m);
        }
        else
        {
            p.callSetter (r.computeModValue());
        }

        if (p.storeArmed.load() && p.storeUpdater.callback)
            p.storeUpdater.sendPooledChangeMessage();
    }

private:
    /** A finite result m stores the field and tells the setter when the result changed; any
        other leaves the record as it is. */
    static void setField (Parameter& p, Parameter::ParameterValue& r, std::atomic<double>& field, double x, double m) noexcept
    {
        if (! std::isfinite (m))
            return;

        field.store (x, std::memory_order_relaxed);

        if (r.modValue.exchange (m, std::memory_order_relaxed) != m)
            p.callSetter (m);
    }
};
} // namespace vennet
