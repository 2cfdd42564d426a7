/*
 * Implements a script slider whose range, curve, style and filmstrip are kept as script
 * properties. Property writes arrive in applyScriptObjectProperty, which hands the ones with rules
 * of their own to the setters that script calls also use. Those setters check the value and store
 * it with setScriptObjectPropertyByIndex. The normalised accessors read the stored numbers back
 * through getSkewedRange at each call, so no converted range is cached. The two ends of the
 * "Range" style live in plain members instead and are saved separately. Mode has to be applied
 * before the range properties, because changing it can rewrite them.
 */
#include "scripting/components/ScriptSlider.h"

#include "scripting/components/ComponentImages.h"

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

#include <cmath>

namespace ovra
{
using Slider = ScriptingApi::Content::ScriptSlider;

namespace
{
// The position of a name is its mode number: setMode stores it in modeIndex and uses it to pick
// the row of modeDefaults, so both tables must keep the same order.
const char* const modeNames[] = { "Frequency", "Decibel", "Time", "TempoSync", "Linear", "Discrete", "Pan", "NormalizedPercentage" };
// setStyle casts the position found here straight to Style, so the order has to follow that enum;
// no assertion checks it.
const char* const styleNames[] = { "Knob", "Horizontal", "Vertical", "Range" };
using ComponentImages::defaultSkin;

/** Start, end, step, centre (0 for none) and suffix of each mode. */
struct ModeDefaults
{
    double start, end, step, centre;
    const char* suffix;
};

const ModeDefaults modeDefaults[] = { { 20.0, 20000.0, 1.0, 1500.0, " Hz" }, { -100.0, 0.0, 0.1, -18.0, " dB" },
                                      { 0.0, 20000.0, 1.0, 1000.0, " ms" },  { 0.0, 18.0, 1.0, 0.0, "" },
                                      { 0.0, 1.0, 0.01, 0.0, "" },           { 0.0, 1.0, 1.0, 0.0, "" },
                                      { -100.0, 100.0, 1.0, 0.0, "" },       { 0.0, 1.0, 0.01, 0.0, "%" } };

// Only the lengths are compared. A row moved to another place still compiles and gives its mode
// the wrong range.
static_assert (std::size (modeNames) == Slider::numModes && std::size (modeDefaults) == Slider::numModes);

/** The value a range puts at half of its travel. */
double midValueOf (const juce::NormalisableRange<double>& r)
{
    // Solves ((v - start) / (end - start)) ^ skew = 0.5 for v. A skew of 1 gives the arithmetic
    // middle, 0.5 for 0 to 1; the Decibel row, skewed for its centre, gives -18 again.
    return r.start + (r.end - r.start) * std::pow (2.0, -1.0 / r.skew);
}

// The tolerance is absolute up to a magnitude of 1 and relative above it: 20000 may be off by
// 0.02, while 0.1 may be off by 0.000001.
bool nearlyEqual (double a, double b)
{
    // Stored numbers pass through single precision on the way through a saved state.
    return std::abs (a - b) <= 1.0e-6 * juce::jmax (1.0, std::abs (a), std::abs (b));
}

// The cast is unchecked. It holds because the functions using it are registered by the slider's
// own constructor and expect that slider as their first argument.
Slider* sliderOf (ApiClass* a) { return static_cast<Slider*> (a); }
} // namespace

Slider::ScriptSlider (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos, int w, int h)
    : ScriptComponent (p, c, n, xPos, yPos, w, h)
{
    addProperty ("mode", "Linear", ChoiceEditor);
    addProperty ("style", "Knob", ChoiceEditor);
    addProperty ("stepSize", 0.01, ChoiceEditor);
    addProperty ("middlePosition", -1.0);
    addProperty ("suffix", "");
    addProperty ("filmstripImage", defaultSkin, FileEditor);
    addProperty ("numStrips", 0);
    addProperty ("isVertical", true, ToggleEditor);
    addProperty ("scaleFactor", 1.0);
    addProperty ("mouseSensitivity", 1.0);
    addProperty ("dragDirection", "Diagonal", ChoiceEditor);
    addProperty ("showValuePopup", "No", ChoiceEditor);
    addProperty ("showTextBox", true, ToggleEditor);
    addProperty ("scrollWheel", true, ToggleEditor);
    addProperty ("enableMidiLearn", true, ToggleEditor);
    // Compares the count only. A property added above needs its entry in the enum as well, since
    // the code below addresses properties by index.
    jassert (getNumPropertyIds() == numProperties);

    // Applying the mode may overwrite min, max, stepSize, suffix and middlePosition, so values
    // that are meant to stay have to come after it.
    priorityProperties.add ("mode");

    setDefaultValue (x, xPos);
    setDefaultValue (y, yPos);
    setDefaultValue (width, 128);
    setDefaultValue (height, 48);
    setDefaultValue (min, 0.0);
    setDefaultValue (max, 1.0);
    setDefaultValue (defaultValue, 0.0);

    // The node keeps what the construction writes, defaults included, so that a re-created slider
    // finds its whole internal state in the tree.
    setRemoveDefaults (false);

    // Mode is initialised ahead of the range properties for the same reason; the flag is true only
    // when the tree holds no mode yet.
    initPropertyFromTreeOrDefault (mode, ! getPropertyTree().hasProperty ("mode"));
    initPropertyFromTreeOrDefault (style);
    initPropertyFromTreeOrDefault (middlePosition);
    initPropertyFromTreeOrDefault (stepSize);
    initPropertyFromTreeOrDefault (min);
    initPropertyFromTreeOrDefault (max);
    initPropertyFromTreeOrDefault (suffix);
    initPropertyFromTreeOrDefault (filmstripImage);
    initPropertyFromTreeOrDefault (linkedTo);

    // The wrappers convert their arguments without checking them: an undefined value or a text
    // that is no number reaches the setter as 0.
    addFunction ("setMidPoint", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     sliderOf (a)->setMidPoint ((double) v);
                     return juce::var::undefined();
                 });
    addFunction ("setRange", [] (ApiClass* a, juce::var lo, juce::var hi, juce::var step) -> juce::var
                 {
                     sliderOf (a)->setRange ((double) lo, (double) hi, (double) step);
                     return juce::var::undefined();
                 });
    addFunction ("setMode", [] (ApiClass* a, juce::var m) -> juce::var
                 {
                     sliderOf (a)->setMode (m.toString());
                     return juce::var::undefined();
                 });
    addFunction ("setStyle", [] (ApiClass* a, juce::var s) -> juce::var
                 {
                     sliderOf (a)->setStyle (s.toString());
                     return juce::var::undefined();
                 });
    addFunction ("setMinValue", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     sliderOf (a)->setMinValue ((double) v);
                     return juce::var::undefined();
                 });
    addFunction ("setMaxValue", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     sliderOf (a)->setMaxValue ((double) v);
                     return juce::var::undefined();
                 });
    addFunction ("getMinValue", [] (ApiClass* a) -> juce::var { return sliderOf (a)->getMinValue(); });
    addFunction ("getMaxValue", [] (ApiClass* a) -> juce::var { return sliderOf (a)->getMaxValue(); });
    addFunction ("contains", [] (ApiClass* a, juce::var v) -> juce::var { return sliderOf (a)->contains ((double) v); });

    setRemoveDefaults (true);
}

Slider::~ScriptSlider()
{
    image = {};
}

juce::StringArray Slider::getModeNames()
{
    return juce::StringArray (modeNames, (int) std::size (modeNames));
}

juce::NormalisableRange<double> Slider::getRangeForMode (int index)
{
    // Also catches the -1 that indexOf returns for an unknown name. The fallback has a step of 0,
    // unlike the modes in the table.
    if (! juce::isPositiveAndBelow (index, (int) numModes))
        return { 0.0, 1.0, 0.0, 1.0 };

    const auto& d = modeDefaults[index];
    juce::NormalisableRange<double> r (d.start, d.end, d.step, 1.0);

    // A centre of 0 means no skew. It could not be passed on for TempoSync, where 0 is the start
    // of the range and the skew formula would take the logarithm of 0. Frequency, with its centre
    // at 1500, gets a skew of about 0.266.
    if (d.centre != 0.0)
        r.setSkewForCentre (d.centre);

    return r;
}

// ------------------------------------------------------------------------------------ range and mode

void Slider::setMidPoint (double v)
{
    // -1 stands for "no middle set" and is stored as it is, without a look at the range.
    if (v != -1.0)
    {
        const double lo = (double) getScriptObjectProperty (min);
        // A max below min counts as equal to min, so the range has no length and the middle falls
        // on min: with 10 and 5, a v of 7 becomes 10.
        const double hi = juce::jmax ((double) getScriptObjectProperty (max), lo);

        // The middle has to lie strictly inside the range. For 0 to 1, a v of 2 is replaced by
        // 0.5.
        if (v <= lo || v >= hi)
            v = lo + (hi - lo) * 0.5;
    }

    setScriptObjectPropertyByIndex (middlePosition, v, juce::dontSendNotification);
}

void Slider::setRange (double lo, double hi, double step)
{
    // The first two writes are silent and the last one notifies, so the notification goes out when
    // all three values are in place. The middle position is not adjusted here; if it ends up
    // outside the new range, getSkewedRange reports no range.
    setScriptObjectPropertyByIndex (min, lo, juce::dontSendNotification);
    setScriptObjectPropertyByIndex (max, hi, juce::dontSendNotification);
    setScriptObjectPropertyByIndex (stepSize, step, juce::sendNotification);
}

void Slider::setMode (const juce::String& name)
{
    const int index = getModeNames().indexOf (name);

    // An unknown name selects Linear in modeIndex only; the stored properties, mode included, keep
    // their values.
    if (index < 0)
    {
        modeIndex = Linear;
        return;
    }

    modeIndex = index;

    // Has to be read before the mode property is overwritten below, because it describes the mode
    // being left.
    const auto oldRange = getRangeForMode (getModeNames().indexOf (getScriptObjectProperty (mode).toString()));
    const double middle = (double) getScriptObjectProperty (middlePosition);
    // True while the range still equals the defaults of the old mode; only then may the new mode
    // bring its own. Going from Linear with 0, 1, 0.01 and -1 to Decibel writes -100, 0, 0.1 and a
    // middle of -18, but with max at 2 just the mode changes. The suffix is not compared, so a
    // custom one is replaced together with an untouched range.
    const bool untouched = nearlyEqual ((double) getScriptObjectProperty (min), oldRange.start)
                           && nearlyEqual ((double) getScriptObjectProperty (max), oldRange.end)
                           && nearlyEqual ((double) getScriptObjectProperty (stepSize), oldRange.interval)
                           && (middle == -1.0 || nearlyEqual (middle, midValueOf (oldRange)));

    setScriptObjectPropertyByIndex (mode, name, juce::sendNotification);

    const auto newRange = getRangeForMode (index);

    if (! untouched || newRange.getRange().getLength() == 0.0)
        return;

    juce::String newSuffix (modeDefaults[index].suffix);

    // The suffix of Pan depends on the side the value is on when the mode is set; 0 counts as
    // left.
    if (index == Pan)
        newSuffix = (double) getValue() > 0.0 ? "R" : "L";

    setScriptObjectPropertyByIndex (min, newRange.start, juce::dontSendNotification);
    setScriptObjectPropertyByIndex (max, newRange.end, juce::dontSendNotification);
    setScriptObjectPropertyByIndex (stepSize, newRange.interval, juce::dontSendNotification);
    setScriptObjectPropertyByIndex (suffix, newSuffix, juce::dontSendNotification);
    // Must follow the writes of min and max, which setMidPoint checks against. Checked against the
    // old 0 to 1, the -18 of Decibel would turn into 0.5.
    setMidPoint (midValueOf (newRange));
}

void Slider::setStyle (const juce::String& name)
{
    const int index = juce::StringArray (styleNames, (int) std::size (styleNames)).indexOf (name);

    // An unknown name leaves sliderStyle as it was, while the property below takes the name in
    // either case.
    if (index >= 0)
        sliderStyle = (Style) index;

    setScriptObjectPropertyByIndex (style, name, juce::sendNotification);
}

// ------------------------------------------------------------------------------------ "Range" style

double Slider::getMinValue() const
{
    // Another style: "getMinValue() can only be called on sliders in 'Range' mode."
    return isRangeStyle() ? minimum : 0.0;
}

double Slider::getMaxValue() const
{
    // Other styles report the fixed end 1, whatever maximum holds.
    return isRangeStyle() ? maximum : 1.0;
}

void Slider::setMinValue (double v)
{
    if (! isRangeStyle())
        return; // "setMinValue() can only be called on sliders in 'Range' mode."

    // The two setters do not compare their ends with each other. While minimum is above maximum,
    // contains is false for every value.
    minimum = v;
    requestUpdate();
}

void Slider::setMaxValue (double v)
{
    if (! isRangeStyle())
        return;

    maximum = v;
    requestUpdate();
}

bool Slider::contains (double v) const
{
    // Both ends belong to the range; in other styles nothing is contained.
    return isRangeStyle() && minimum <= v && v <= maximum;
}

// ------------------------------------------------------------------------------------ overrides

juce::ValueTree Slider::exportAsValueTree() const
{
    auto v = ScriptComponent::exportAsValueTree();

    // Only a slider in the "Range" style writes its ends, so the tree of another style carries
    // neither property.
    if (getScriptObjectProperty (style).toString() == "Range")
    {
        v.setProperty ("rangeMin", minimum, nullptr);
        v.setProperty ("rangeMax", maximum, nullptr);
    }

    return v;
}

void Slider::restoreFromValueTree (const juce::ValueTree& v)
{
    ScriptComponent::restoreFromValueTree (v);
    // A missing property sets the end to 0 or 1 rather than keeping the present one, so nothing is
    // left over from an earlier state.
    minimum = (double) v.getProperty ("rangeMin", 0.0);
    maximum = (double) v.getProperty ("rangeMax", 1.0);
}

juce::StringArray Slider::getOptionsFor (const juce::Identifier& id) const
{
    if (id == getPropertyId (mode))
        return getModeNames();

    if (id == getPropertyId (style))
        return juce::StringArray (styleNames, (int) std::size (styleNames));

    if (id == getPropertyId (stepSize))
        return { "0.01", "0.1", "1.0" };

    if (id == getPropertyId (filmstripImage))
    {
        // The default skin stays selectable because choosing it is how setFilmstripImage drops a
        // loaded image. The pool's references are added only when there is a pool.
        juce::StringArray options { "Load new File", defaultSkin };
        auto* owner = getContent() != nullptr ? getContent()->getOwnerProcessor() : nullptr;

        if (auto* pool = ComponentImages::getMainImagePool (owner != nullptr ? owner->getMainController() : nullptr))
            options.addArray (pool->getReferenceStrings());

        return options;
    }

    if (id == getPropertyId (dragDirection))
        return { "Diagonal", "Vertical", "Horizontal" };

    if (id == getPropertyId (showValuePopup))
        return { "No", "Above", "Below", "Left", "Right" };

    return ScriptComponent::getOptionsFor (id);
}

void Slider::resetToDefaultValue()
{
    // The detour through float gives the same rounding that applyScriptObjectProperty applies to a
    // default: 0.1 becomes about 0.1000000015.
    setValue ((double) (float) (double) getScriptObjectProperty (defaultValue));
}

void Slider::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    // The notify argument reaches only the base class at the end. Mode and style notify by
    // themselves, and the middle position, default value and filmstrip are stored silently.
    if (id == getPropertyId (mode))
    {
        setMode (v.toString());
    }
    else if (id == getPropertyId (style))
    {
        setStyle (v.toString());
    }
    else if (id == getPropertyId (middlePosition))
    {
        setMidPoint ((double) v);
    }
    else if (id == getPropertyId (defaultValue))
    {
        // Clamps against the min and max stored at this moment, so they should be set first. With
        // 0 to 1, a default of 1.5 becomes 1.
        const double lo = (double) getScriptObjectProperty (min);
        const double hi = (double) getScriptObjectProperty (max);
        double d = (double) v;

        if (d < lo)
            d = lo;
        else if (d > hi)
            d = hi;

        auto f = (float) d;

        // Turns subnormal numbers, infinities and NaN into 0; a NaN gets this far because both
        // comparisons above are false for it.
        if (! std::isnormal (f))
            f = 0.0f;

        setScriptObjectPropertyByIndex (defaultValue, (double) f, juce::dontSendNotification);
    }
    else if (id == getPropertyId (filmstripImage))
    {
        setFilmstripImage (v);
    }
    else
    {
        ScriptComponent::applyScriptObjectProperty (id, v, notify);
    }
}

void Slider::setFilmstripImage (const juce::var& reference)
{
    const auto text = reference.toString();

    // An empty reference is stored as the default skin, so the property always names a choice that
    // getOptionsFor offers for it.
    if (text.isEmpty() || text == defaultSkin)
    {
        setScriptObjectPropertyByIndex (filmstripImage, defaultSkin, juce::dontSendNotification);
        image = {};
        return;
    }

    // Stored before the pool is asked, so the reference is kept even when there is no pool to load
    // it from.
    setScriptObjectPropertyByIndex (filmstripImage, reference, juce::dontSendNotification);

    auto* owner = getContent() != nullptr ? getContent()->getOwnerProcessor() : nullptr;
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;

    if (auto* pool = ComponentImages::getMainImagePool (mc))
        image = pool->loadFromReference (PoolReference (mc, text, PoolFileHandler::Images), ImagePool::FindOrLoadWeak);
    else
        image = {};
}

bool Slider::getSkewedRange (juce::NormalisableRange<double>& range) const
{
    const double lo = (double) getScriptObjectProperty (min);
    const double hi = (double) getScriptObjectProperty (max);
    const double mid = (double) getScriptObjectProperty (middlePosition);
    const double step = (double) getScriptObjectProperty (stepSize);

    // With the middle on min the skew would need the logarithm of 0, and on max it would divide by
    // 0. Negating the whole condition makes a NaN fail too. The caller's range stays unchanged on
    // false.
    if (! (lo < hi && lo < mid && mid < hi && step > 0.0))
        return false;

    // The skew that puts the middle at half of the travel: for 0 to 1 with a middle of 0.25 it is
    // 0.5, and 0.25 ^ 0.5 = 0.5.
    range = juce::NormalisableRange<double> (lo, hi, step, std::log (0.5) / std::log ((mid - lo) / (hi - lo)));
    return true;
}

double Slider::getValueNormalized() const
{
    juce::NormalisableRange<double> r;
    // A value outside the range stands at its nearer end.
    return getSkewedRange (r) ? r.convertTo0to1 (r.getRange().clipValue ((double) getValue())) : 0.0;
}

void Slider::setValueNormalized (double normalised)
{
    juce::NormalisableRange<double> r;

    // The input is limited to 0 to 1, and without a valid range the value stays as it is. The
    // result is not snapped to the step: with 0 to 1 and a middle of 0.25, 0.5 sets 0.25 even when
    // the step is 0.1.
    if (getSkewedRange (r))
        setValue (r.convertFrom0to1 (juce::jlimit (0.0, 1.0, normalised)));
}

juce::Array<std::pair<int, juce::var>> Slider::getLinkedPropertyValues() const
{
    auto entries = ScriptComponent::getLinkedPropertyValues();
    using Entry = std::pair<int, juce::var>;
    // Mode goes in front of the base class entries, so that going through the list in order meets
    // it before the properties setMode can rewrite. The values are left undefined here; only the
    // indices are chosen.
    entries.insert (0, Entry (mode, juce::var::undefined()));

    for (int index : { (int) middlePosition, (int) stepSize, (int) suffix, (int) defaultValue })
        entries.add (Entry (index, juce::var::undefined()));
    return entries;
}
} // namespace ovra
