#include "nodegraph/parameters/ParameterData.h"

#include "nodegraph/parameters/ConversionSteps.h"

#include <array>
#include <cmath>

namespace vennet
{
namespace
{
/** A stored number, or the fallback when it is missing or not a finite number (a hostile tree
    never puts NaN or infinities into a range). */
double readFinite (const juce::ValueTree& t, const juce::Identifier& id, double fallback)
{
    if (! t.hasProperty (id))
        return fallback;

    const double v = (double) t.getProperty (id);
    return std::isfinite (v) ? v : fallback;
}

/** The properties a stored range consists of, in the order they are written. */
std::array<juce::NamedValueSet::NamedValue, 7> rangeProperties (const juce::NormalisableRange<double>& r)
{
    return { { { PropertyIds::Inverted, false },
               { PropertyIds::MinValue, r.start },
               { PropertyIds::MaxValue, r.end },
               { PropertyIds::LowerLimit, r.start },
               { PropertyIds::UpperLimit, r.end },
               { PropertyIds::StepSize, r.interval },
               { PropertyIds::SkewFactor, r.skew } } };
}

bool isComparable (const juce::var& v)
{
    return ! (v.isObject() || v.isArray() || v.isBinaryData());
}
} // namespace

// ---------------------------------------------------------------------------------- ParameterData

ParameterData::ParameterData (const juce::String& i, juce::NormalisableRange<double> r) : id (i), range (std::move (r)) {}

void ParameterData::setValueNames (const juce::StringArray& names)
{
    valueNames = names;

    if (names.size() >= 2)
        range = juce::NormalisableRange<double> (0.0, (double) (names.size() - 1), 1.0, 1.0, false);
}

// An entry without a setter (a compiled network's "undefined" entry for a parameter no inner node
// has) takes values and does nothing with them.
void ParameterData::operator() (double v) const
{
    if (callback)
        callback (convertsNormalisedInput ? range.convertFrom0to1 (v) : v);
}

void ParameterData::callUnscaled (double v) const
{
    if (callback)
        callback (v);
}

void ParameterData::setBypass (double v) const
{
    const bool inside = range.start <= v && v < juce::jmax (range.start, range.end);

    if (callback)
        callback (inside ? 0.0 : 1.0);
}

juce::ValueTree ParameterData::toParameterTree() const
{
    // A default outside the range would be held to it (and named on the console) whenever such
    // a node is made: the new tree starts from the nearest value inside.
    const double lowest = juce::jmin (range.start, range.end), highest = juce::jmax (range.start, range.end);
    const double value = std::isfinite (defaultValue) ? juce::jlimit (lowest, highest, defaultValue) : lowest;

    // All properties at once, the range's as storeRangeInTree writes them: set one by one, the
    // tree would fill a block of eight and copy it into a larger one, twice the memory written
    // for every parameter of a restore.
    const auto r = rangeProperties (range);
    return juce::ValueTree (PropertyIds::Parameter,
                            { r[0], r[1], r[2], r[3], r[4], r[5], r[6], { PropertyIds::ID, id }, { PropertyIds::Value, value } });
}

// ---------------------------------------------------------------------------------- ranges

juce::NormalisableRange<double> createRangeFromTree (const juce::ValueTree& t)
{
    juce::NormalisableRange<double> r;
    const double min = readFinite (t, PropertyIds::MinValue, 0.0);
    double max = readFinite (t, PropertyIds::MaxValue, 1.0);

    if (min == max)
        max += 0.01;

    const bool inv = (bool) t.getProperty (PropertyIds::Inverted, false);

    if (inv || min > max)
    {
        r.start = max;
        r.end = min;
    }
    else
    {
        r.start = min;
        r.end = max;
    }

    r.interval = juce::jlimit (0.0001, 1.0, readFinite (t, PropertyIds::StepSize, 0.01));
    r.skew = juce::jlimit (0.001, 100.0, readFinite (t, PropertyIds::SkewFactor, 1.0));
    return r;
}

void storeRangeInTree (juce::ValueTree t, const juce::NormalisableRange<double>& r, juce::UndoManager* um)
{
    for (const auto& p : rangeProperties (r))
        t.setProperty (p.name, p.value, um);
}

bool updateInvertedFlag (juce::ValueTree t, juce::ValueTree::Listener* l, juce::UndoManager* um)
{
    const auto min = t.getProperty (PropertyIds::MinValue, 0);
    const auto max = t.getProperty (PropertyIds::MaxValue, 0);
    bool greater = false;

    if (isComparable (min) && isComparable (max))
    {
        if (min.isString() && max.isString())
            greater = min.toString().compare (max.toString()) > 0;
        else
            greater = (double) min > (double) max;
    }

    t.setPropertyExcludingListener (l, PropertyIds::Inverted, greater, um);
    return greater;
}

juce::Array<juce::Identifier> getValueTransformIds()
{
    return { PropertyIds::MinValue, PropertyIds::MaxValue, PropertyIds::StepSize,
             PropertyIds::SkewFactor, PropertyIds::Converter, PropertyIds::OpType };
}

bool isNeutralRange (const juce::NormalisableRange<double>& r) noexcept
{
    return r.start == 0.0 && r.end == 1.0 && r.skew == 1.0;
}

// ---------------------------------------------------------------------------------- converters

std::function<double (double)> getConverterFunction (const juce::Identifier& id)
{
    if (id == ConverterIds::Decibel2Gain)
        return conversion::decibelToGain;

    if (id == ConverterIds::Gain2Decibel || id == ConverterIds::WetAmount)
        return conversion::gainToDecibel;

    if (id == ConverterIds::SubtractFromOne)
        return conversion::subtractFromOne;

    if (id == ConverterIds::DryAmount)
        return conversion::dryAmount;

    return {};
}

std::function<void (double)> wrapCallbackWithRange (const juce::NormalisableRange<double>& range, bool inverted,
                                                    const std::function<void (double)>& f)
{
    return conversion::wrapWithRange<std::function<void (double)>, conversion::RangeMapping> (range, inverted, f);
}

std::function<void (double)> wrapCallbackWithConversion (const juce::Identifier& converterId, const std::function<void (double)>& f,
                                                         const juce::NormalisableRange<double>& range, bool inverted)
{
    return conversion::wrapWithConversion<std::function<void (double)>, conversion::RangeMapping> (converterId, f, range, inverted);
}
juce::Range<double> ParameterData::getAcceptedRange() const noexcept
{
    const auto own = juce::Range<double> (juce::jmin (range.start, range.end), juce::jmax (range.start, range.end));
    return hasAccepted ? own.getUnionWith (accepted) : own;
}

void ParameterData::setAcceptedRange (double lowest, double highest) noexcept
{
    accepted = { juce::jmin (lowest, highest), juce::jmax (lowest, highest) };
    hasAccepted = true;
}
} // namespace vennet
