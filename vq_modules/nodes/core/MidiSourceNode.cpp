#include "vq_modules/nodes/core/MidiSourceNode.h"

#include "vq_modules/nodes/core/MidiDisplay.h"
#include "vq_modules/nodes/core/ScriptedValue.h"

namespace vennet::core
{
template <int NV>
void MidiSourceNode<NV>::addParameters (ParameterDataArray& data)
{
    ParameterData p ("Mode", { 0.0, 3.0, 1.0 });
    p.setValueNames ({ "Gate", "Velocity", "NoteNumber", "Frequency" });
    p.setDefaultValue (0.0);
    p.setCallback ([this] (double v) { setMode (v); });
    data.add (std::move (p));

    // Inside a compiled network the binding waits until the network has registered the object.
    callback.initialise (nullptr, nullptr);
}

template <int NV>
void MidiSourceNode<NV>::setMode (double v) noexcept
{
    // Truncation toward zero; anything outside the int range is no mode at all.
    mode.store (v > -1.0 && v < (double) numModes ? (int) v : -1, std::memory_order_relaxed);
}

template <int NV>
bool MidiSourceNode<NV>::getEventValue (int m, const ovra::OvraEvent& e, double& x) noexcept
{
    if (e.isNoteOn())
    {
        switch (m)
        {
            case Gate: x = 1.0; return true;
            case Velocity: x = (double) e.getVelocity() / 127.0; return true;
            case NoteNumber: x = (double) e.getNoteNumber() / 127.0; return true;
            case Frequency: x = (e.getFrequency() - 20.0) / 19980.0; return true;
            default: return false;
        }
    }

    if (e.isNoteOff() && m == Gate)
    {
        x = 0.0;
        return true;
    }

    return false;
}

template <int NV>
void MidiSourceNode<NV>::handleEvent (ovra::OvraEvent& e)
{
    double x = 0.0;

    if (getEventValue (getMode(), e, x) && std::isfinite (x))
    {
        auto& out = output.get();
        out.setModValue (callScriptFunction (callback, x));

        // The display shows the first voice; it reads this copy, never the voice's record.
        if (&out == &output[0])
            shownValue.store (out.value, std::memory_order_relaxed);
    }
}

template <int NV>
juce::Component* MidiSourceNode<NV>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new MidiDisplay<NV> (this, updater);
}

template class MidiSourceNode<1>;
template class MidiSourceNode<256>;
} // namespace vennet::core
