#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ovra
{

class Modulation;

/** What a modulation needs of a display that plots its output: a place to push control values on
    the audio thread, and the mode and value text to show them with. The plotter widget implements
    it one layer up, so the core names no widget.

    A plotter is fed by at most one modulation at a time (Modulation::setPlotter links the two).
    The link is undone from either side: when the modulation goes or is given another plotter, and
    when the plotter goes. Undoing it waits until a push that is under way has left the plotter, so
    after detach() returns the audio thread no longer touches it.

    Threads: pushValues on the audio thread of the modulation (one producer); setMode and
    setValueTextFunction on the message thread; a detach on any thread but the audio thread (a
    modulation may be deleted on the sample-loading thread). */
class ModulationPlotter
{
public:
    ModulationPlotter() = default;

    /** Detaches. A derived class calls detach() first in its own destructor, before the members
        that pushValues writes go. */
    virtual ~ModulationPlotter();

    /** Audio thread: takes count values from values + startIndex. Must not allocate, lock or
        wait; values that do not fit are dropped. */
    virtual void pushValues (const float* values, int startIndex, int count) noexcept = 0;

    /** The modulation's mode value (0 gain, 1 pitch, 2 additive). */
    virtual void setMode (int modulationMode) = 0;

    /** The text of a value (labels and readout). */
    virtual void setValueTextFunction (std::function<juce::String (float)> valueToText) = 0;

    /** Ends the link to the modulation that feeds this plotter (nothing when there is none). */
    void detach();

    /** The modulation that feeds this plotter now (may be null). */
    Modulation* getSource() const;

private:
    friend class Modulation;

    Modulation* source = nullptr; // guarded by the link lock of Modulation.cpp

    JUCE_DECLARE_NON_COPYABLE (ModulationPlotter)
};

} // namespace ovra
