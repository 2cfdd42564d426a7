#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ovra
{
/** A processor whose attributes go on past the ones it names: the controls of its interface
    script follow its own attributes. What a MIDI-learned mapping asks of it: how many attributes
    there are in all, and the range a learned controller is held to on a control. A processor
    without it has exactly the attributes it names, each with the range it states. Message thread
    or a loading thread. */
class ControlAttributes
{
public:
    virtual ~ControlAttributes() = default;

    /** The number of attributes, the controls included. */
    virtual int getNumControlAttributes() const = 0;

    /** The control's "min" to "max" when attribute (counted among all attributes) is a control
        whose bounds are finite and rise; nothing otherwise. */
    virtual std::optional<juce::Range<double>> getControlRange (int attribute) const = 0;
};
} // namespace ovra
