#pragma once

#include "nodegraph/core/NodeGraphIds.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace vennet
{
/** One parameter as a DSP object declares it: its ID, its value range, the default written into
    a new tree, the setter that receives plain values, and the names of discrete values. A value
    type; lists of them are filled by the objects' addParameters on the message thread, and the
    call operators run on whichever thread delivers a value (no allocation there). */
struct ParameterData
{
    ParameterData (const juce::String& id, juce::NormalisableRange<double> range);

    ParameterData (const ParameterData&) = default;
    ParameterData& operator= (const ParameterData&) = default;
    ParameterData (ParameterData&&) noexcept = default;
    ParameterData& operator= (ParameterData&&) noexcept = default;

    void setDefaultValue (double v) { defaultValue = v; }
    void setCallback (std::function<void (double)> f) { callback = std::move (f); }

    /** Two or more names make the range 0 to (names - 1) with interval 1; fewer leave it. */
    void setValueNames (const juce::StringArray& names);

    /** The setter with v mapped from 0..1 through the range when convertsNormalisedInput is set;
        nothing without a setter (also for callUnscaled and setBypass). */
    void operator() (double v) const;

    /** The setter with v as it is. */
    void callUnscaled (double v) const;

    /** The setter with 0 when range start <= v < max (start, end), else with 1. */
    void setBypass (double v) const;

    /** A "Parameter" tree: the seven range properties, then "ID" and "Value" (the default held
        to the range). */
    juce::ValueTree toParameterTree() const;

    /** The values the object takes: the range unless the object states a wider span with
        setAcceptedRange (a new tree still gets the range). A node's parameter holds every value
        it hands the object to this span, whatever a stored tree or a connection states. */
    juce::Range<double> getAcceptedRange() const noexcept;

    /** For an object whose stored networks go beyond its slider's range (a gain above 0 dB, an
        operand that inverts): lowest and highest in either order, joined with the range. */
    void setAcceptedRange (double lowest, double highest) noexcept;

    juce::String id;
    juce::NormalisableRange<double> range;
    double defaultValue = 0.0;
    std::function<void (double)> callback;
    juce::StringArray valueNames;
    bool convertsNormalisedInput = true;

private:
    juce::Range<double> accepted;
    bool hasAccepted = false;
};

using ParameterDataArray = juce::Array<ParameterData>;

/** The value a parameter driven at once by a value, an Add offset and a Multiply multiplier hands
    on: the offset moves the value, the multiplier scales the moved value. The graph's records and
    the compiled networks' combined parameters both compute it here, so an exported network
    renders as the network it came from. */
constexpr double combineModulation (double value, double offset, double multiplier) noexcept
{
    return (value + offset) * multiplier;
}

/** The converters a connection can apply, by the texts its "Converter" property holds. */
namespace ConverterIds
{
inline const juce::Identifier& Identity = PropertyIds::Identity;
inline const juce::Identifier& Decibel2Gain = PropertyIds::Decibel2Gain;
inline const juce::Identifier& Gain2Decibel = PropertyIds::Gain2Decibel;
inline const juce::Identifier& SubtractFromOne = PropertyIds::SubtractFromOne;
inline const juce::Identifier& WetAmount = PropertyIds::WetAmount;
inline const juce::Identifier& DryAmount = PropertyIds::DryAmount;
} // namespace ConverterIds

/** The range stored in a "Parameter", "Connection" or "ModulationTarget" tree: missing bounds
    are 0 and 1, equal bounds get 0.01 added to the end, an inverted or descending pair is stored
    end first, the step is held within 0.0001 to 1 and the skew within 0.001 to 100. */
juce::NormalisableRange<double> createRangeFromTree (const juce::ValueTree& t);

/** Writes "Inverted" (false), "MinValue", "MaxValue", "LowerLimit", "UpperLimit", "StepSize" and
    "SkewFactor" in this order, through um. */
void storeRangeInTree (juce::ValueTree t, const juce::NormalisableRange<double>& r, juce::UndoManager* um);

/** "Inverted" = whether "MinValue" compares greater than "MaxValue" (var comparison); written
    through um without telling l. Returns the flag. */
bool updateInvertedFlag (juce::ValueTree t, juce::ValueTree::Listener* l, juce::UndoManager* um);

/** The properties of a connection or modulation target whose changes rebuild its value path. */
juce::Array<juce::Identifier> getValueTransformIds();

/** The converter of the id; empty for "Identity", "" and any unknown text. */
std::function<double (double)> getConverterFunction (const juce::Identifier& converterId);

/** A setter of normalised values: f itself for a neutral range (0 to 1, skew 1) without
    inversion, else f of the (mirrored) value mapped through the range. */
std::function<void (double)> wrapCallbackWithRange (const juce::NormalisableRange<double>& range, bool inverted,
                                                    const std::function<void (double)>& f);

/** The setter chain of a connection without expression: range (and inversion) for "Identity",
    clamped 1 - x then the range for "SubtractFromOne", the converter alone for the others, f for
    an unknown id. */
std::function<void (double)> wrapCallbackWithConversion (const juce::Identifier& converterId, const std::function<void (double)>& f,
                                                         const juce::NormalisableRange<double>& range, bool inverted);

/** True for 0 to 1 with skew 1 (the interval is not looked at). */
bool isNeutralRange (const juce::NormalisableRange<double>& r) noexcept;
} // namespace vennet
