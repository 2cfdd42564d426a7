/*
 * Keeps a row of slider values that a script handles as one array, held either in the component's
 * own data or in data that lives elsewhere. The methods that touch values first ask
 * getSliderPackData which of the two is current, so reading, writing, saving and restoring all
 * follow the connection. referToData connects to a script object, while connectToOtherSliderPack
 * searches the processor tree by id and index. Property changes arrive in
 * applyScriptObjectProperty, which adjusts the own data or renews the connection before the base
 * stores the property. Input that is refused or held to a limit is reported with
 * reportScriptError.
 */
#include "scripting/components/ScriptSliderPack.h"

#include "scripting/api/ScriptDataObjects.h"
#include "scripting/components/ProcessorIdChoices.h"
#include "vq_core/main/MainController.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>

namespace ovra
{
using PackClass = ScriptingApi::Content::ScriptSliderPack;

namespace
{
constexpr int maxNumSliders = SliderPackData::maxNumSliders;

// A bool counts as a number here (true is 1.0). Texts, arrays and undefined do not, and NaN and
// infinity fail the last test.
bool isFiniteNumber (const juce::var& v)
{
    return (v.isInt() || v.isInt64() || v.isDouble() || v.isBool()) && std::isfinite ((double) v);
}

/** A number, or a text that is one (stored trees read from XML hold texts), when it is finite. */
bool readFiniteNumber (const juce::var& v, double& result)
{
    // On false the result may still have been written, so a caller must use it only after true.
    if (isFiniteNumber (v))
    {
        result = (double) v;
        return true;
    }

    if (! v.isString())
        return false;

    const auto text = v.toString().trim();

    // The character set keeps out words such as "nan" and "inf" and a decimal comma, while " 0.5 "
    // (trimmed above) and "1e-2" pass.
    if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
        return false;

    result = OutsideText::toDouble (text);
    // The characters alone do not bound the size: a text such as "1e999" lies beyond the range of
    // a double.
    return std::isfinite (result);
}

} // namespace

namespace SliderPackOwnData
{
// Both helpers accept a null controller, because they run in the constructor's initialiser list,
// where no check can come first. The own data then gets a null undo manager or updater.
juce::UndoManager* undoManagerOf (MainController* mc) { return mc != nullptr ? mc->getControlUndoManager() : nullptr; }
PooledUIUpdater* updaterOf (MainController* mc) { return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr; }
} // namespace SliderPackOwnData

PackClass::ScriptSliderPack (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 200, 100),
      ownData (SliderPackOwnData::undoManagerOf (getMainControllerOfContent()), SliderPackOwnData::updaterOf (getMainControllerOfContent()))
{
    ownData.setNumSliders (16);

    // The order of these calls must match the Properties enum, since the enum values serve as
    // property indexes. The assertion below catches a missing entry, but not two that are swapped.
    addProperty ("sliderAmount", 16, SliderEditor, 0.0, (double) maxNumSliders, 1.0);
    addProperty ("stepSize", 0.01, ChoiceEditor);
    addProperty ("flashActive", true, ToggleEditor);
    addProperty ("showValueOverlay", true, ToggleEditor);
    addProperty ("SliderPackIndex", 0);
    jassert (getNumPropertyIds() == numProperties);

    setDefaultValue (bgColour, 0);
    setDefaultValue (itemColour, (juce::int64) 0x77ffffff);
    setDefaultValue (itemColour2, (juce::int64) 0x77ffffff);
    setDefaultValue (textColour, (juce::int64) 0x33ffffff);

    // A virtual call inside a constructor resolves to this class's version, so an override in a
    // derived class would not run here.
    deactivateUnsupportedProperties();

    // The connection properties stand last on purpose of order: once other data is current,
    // applyScriptObjectProperty drops the count, range and display properties. SliderPackIndex
    // follows processorId because applying it connects again with the id remembered by then.
    for (int index : { (int) sliderAmount, (int) min, (int) max, (int) stepSize, (int) flashActive, (int) showValueOverlay,
                       (int) processorId, (int) SliderPackIndex })
        initPropertyFromTreeOrDefault (index);

    // Script arguments arrive as var and are converted in these wrappers, so the methods
    // themselves work with plain types. The static_cast relies on the functions being called with
    // the object that registered them.
    addFunction ("setSliderAtIndex", [] (ApiClass* a, juce::var i, juce::var v) -> juce::var
                 {
                     static_cast<PackClass*> (a)->setSliderAtIndex ((int) i, (double) v);
                     return juce::var::undefined();
                 });
    addFunction ("getSliderValueAt", [] (ApiClass* a, juce::var i) -> juce::var { return static_cast<PackClass*> (a)->getSliderValueAt ((int) i); });
    addFunction ("setAllValues", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     static_cast<PackClass*> (a)->setAllValues ((double) v);
                     return juce::var::undefined();
                 });
    addFunction ("getNumSliders", [] (ApiClass* a) -> juce::var { return static_cast<PackClass*> (a)->getNumSliders(); });
    addFunction ("referToData", [] (ApiClass* a, juce::var d) -> juce::var
                 {
                     static_cast<PackClass*> (a)->referToData (d);
                     return juce::var::undefined();
                 });
    addFunction ("setWidthArray", [] (ApiClass* a, juce::var w) -> juce::var
                 {
                     static_cast<PackClass*> (a)->setWidthArray (w);
                     return juce::var::undefined();
                 });
}

PackClass::~ScriptSliderPack()
{
    otherData = nullptr;
    widthArray.clear();
}

// The other data is held by a weak reference, so when its owner deletes it the pointer reads null
// and the own data becomes current again without any call. Fetch the pointer afresh for each
// operation instead of storing it. The const_cast lets const methods share this one lookup.
SliderPackData* PackClass::getSliderPackData() const
{
    if (auto* other = otherData.get())
        return other;

    return const_cast<SliderPackData*> (&ownData);
}

void PackClass::setSliderAtIndex (int index, double v)
{
    if (! std::isfinite (v))
    {
        reportScriptError ("setSliderAtIndex: a value that is not a finite number is refused; slider " + juce::String (index)
                           + " keeps its value");
        return;
    }

    auto* data = getSliderPackData();

    // An index outside the row is ignored without a report. A true result from setValue means the
    // value was held to the range, which is reported, though the slider has still been set.
    if (juce::isPositiveAndBelow (index, data->getNumSliders()))
        if (data->setValue (index, (float) v, juce::sendNotification, false))
            reportScriptError ("setSliderAtIndex: " + juce::String (v) + " at slider " + juce::String (index) + " is " + data->describeRangeHold());
}

// Reading also moves the displayed index, so the widget can show which slider the script is using.
// The message is sent only when the index changes, so repeated reads of one slider stay quiet, and
// it is pooled because this may be called from any thread.
double PackClass::getSliderValueAt (int index)
{
    auto* data = getSliderPackData();

    if (data->getDisplayedIndex() != index)
    {
        data->setDisplayedIndex (index);
        data->sendPooledChangeMessage();
    }

    return (double) data->getValue (index);
}

void PackClass::setAllValues (double v)
{
    if (! std::isfinite (v))
    {
        reportScriptError ("setAllValues: a value that is not a finite number is refused; the sliders keep their values");
        return;
    }

    auto* data = getSliderPackData();
    bool held = false;

    // The sliders are set without notification, and one message follows after the loop. setValue
    // must stay on the left of the ||: with held first, the first held slider would short-circuit
    // the expression and the rest would never be set.
    for (int i = 0; i < data->getNumSliders(); ++i)
        held = data->setValue (i, (float) v, juce::dontSendNotification, false) || held;

    // One line for the whole call, not one per slider.
    if (held)
        reportScriptError ("setAllValues: " + juce::String (v) + " is " + data->describeRangeHold());

    data->sendChangeMessage();
}

int PackClass::getNumSliders() const { return getSliderPackData()->getNumSliders(); }

// An invalid object leaves the present connection untouched. The message goes out on the newly
// connected data, not on the data that was current before.
void PackClass::referToData (const juce::var& data)
{
    if (auto* d = dynamic_cast<ScriptingObjects::ScriptSliderPackData*> (data.getObject()))
    {
        otherData = &d->getSliderPackData();
        d->getSliderPackData().sendChangeMessage();
    }
    else
    {
        reportScriptError ("not a valid SliderPackData object");
    }
}

void PackClass::setWidthArray (const juce::var& widths)
{
    if (auto* a = widths.getArray())
    {
        if (a->size() != getNumSliders() + 1)
            reportScriptError ("Width array length must be numSliders + 1");

        widthArray = *a;
        sendChangeMessage();
    }
    else
    {
        reportScriptError ("Width array length must be numSliders + 1");
    }
}

void PackClass::connectToOtherSliderPack (const juce::String& id)
{
    // An empty id or a single space changes nothing: it neither connects nor ends an existing
    // connection.
    if (id.isEmpty() || id == " ")
        return;

    // The id is remembered before the search, so a later change of SliderPackIndex can connect
    // again without being given the id.
    connectedProcessorId = id;
    auto* owner = getThisAsProcessor();

    // This also covers a null owner, since dynamic_cast of a null pointer yields null.
    if (dynamic_cast<MidiProcessor*> (owner) == nullptr)
        return;

    auto* mc = owner->getMainController();
    Processor::Iterator<Processor> it (mc != nullptr ? mc->getTreeRoot() : nullptr);

    while (auto* candidate = it.getNextProcessor())
    {
        auto* packProcessor = dynamic_cast<SliderPackProcessor*> (candidate);

        // Both the type and the id must match. The first match ends the search, even if its index
        // gives no pack.
        if (packProcessor == nullptr || candidate->getId() != id)
            continue;

        // A negative index yields no pack (the own data is current), so the processor's list
        // is never read below 0.
        otherData = connectedIndex >= 0 ? packProcessor->getSliderPackData (connectedIndex) : nullptr;

        if (otherData.get() == nullptr)
            reportScriptError ("Slider Pack for " + id + " with index " + juce::String (connectedIndex) + " wasn't found");

        return;
    }

    // A failed search also ends an earlier connection, so the own data is current afterwards.
    otherData = nullptr;
    reportScriptError (id + " was not found.");
}

juce::var PackClass::getValue() const
{
    auto* data = getSliderPackData();
    juce::Array<juce::var> values;
    values.ensureStorageAllocated (data->getNumSliders());

    for (int i = 0; i < data->getNumSliders(); ++i)
        values.add ((double) data->getValue (i));

    return values;
}

void PackClass::setValue (const juce::var& newValue)
{
    ScriptComponent::setValue (newValue);

    auto* a = newValue.getArray();

    if (a == nullptr)
    {
        reportScriptError ("You must call setValue() with an array for Slider Packs");
        return;
    }

    juce::Array<double> values;
    values.ensureStorageAllocated (juce::jmin (a->size(), maxNumSliders + 1));

    // Only the entries that can be kept are read: one past the bound says the array was longer.
    for (int i = 0; i < juce::jmin (a->size(), maxNumSliders); ++i)
    {
        const auto& entry = a->getReference (i);
        // NaN holds the place of an entry that is no finite number, so the entries after it keep
        // their slider index: [0.2, "x", 0.5] becomes 0.2, NaN, 0.5. Texts are not parsed here,
        // unlike in property values.
        values.add (isFiniteNumber (entry) ? (double) entry : std::numeric_limits<double>::quiet_NaN());
    }

    auto* data = getSliderPackData();
    // The full array size is passed along with the shortened list, as the list alone no longer
    // tells how long the input was.
    if (const auto r = data->setValuesHeld (values, a->size(), "values"); r.failed())
        reportScriptError ("setValue: " + r.getErrorMessage());

    data->sendChangeMessage();
    requestUpdate();
}

// Saves the values of the current data, so a connected pack's values are stored with this
// component too.
juce::ValueTree PackClass::exportAsValueTree() const
{
    auto v = ScriptComponent::exportAsValueTree();
    v.setProperty ("data", getSliderPackData()->toBase64(), nullptr);
    return v;
}

void PackClass::restoreFromValueTree (const juce::ValueTree& v)
{
    ScriptComponent::restoreFromValueTree (v);

    // The text is written into whichever data is current at this moment, which may belong to
    // another processor.
    restoreValuesFromText (v.getProperty ("data", "").toString());
}

void PackClass::restoreValuesFromText (const juce::String& text)
{
    // A tree without "data" gives an empty text, and the current values stay as they are.
    if (text.isEmpty())
        return;

    auto* data = getSliderPackData();

    if (const auto r = data->fromBase64 (text); r.failed())
        reportScriptError (getName().toString() + ": " + r.getErrorMessage());

    data->sendChangeMessage();
}

juce::StringArray PackClass::getOptionsFor (const juce::Identifier& id) const
{
    // These choices are texts. When one is applied, readFiniteNumber turns it into the number for
    // the range.
    if (id == getPropertyId (stepSize))
        return { "0.01", "0.1", "1.0" };

    if (id != getPropertyId (processorId))
        return ScriptComponent::getOptionsFor (id);

    return getProcessorIdChoices<SliderPackProcessor> (getThisAsProcessor());
}

void PackClass::resetToDefaultValue() { setAllValues ((double) getScriptObjectProperty (defaultValue)); }

void PackClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    const int index = getPropertyIndex (id);

    switch (index)
    {
        case sliderAmount:
        case min:
        case max:
        case stepSize:
        case flashActive:
        case showValueOverlay:
        {
            // These describe the own data only: while other data is current they are dropped.
            if (usesOtherData())
                return;

            // The data takes start, end and step together, so the present values are read first
            // and the two that are not being changed are passed back.
            const auto range = ownData.getRange();
            const double step = ownData.getStepSize();
            const bool isToggle = index == flashActive || index == showValueOverlay;
            double number = 0.0;

            if (! isToggle && ! readFiniteNumber (v, number))
            {
                reportScriptError (id.toString() + ": " + v.toString() + " is not a finite number and is refused");
                return;
            }

            if (index == sliderAmount)
            {
                // The fraction is cut off after limiting, so 16.5 becomes 16 and -3 becomes 0.
                // Both differ from the input and are reported.
                const int count = (int) juce::jlimit (0.0, (double) maxNumSliders, number);

                if ((double) count != number)
                    reportScriptError ("sliderAmount: " + v.toString() + " is held to " + juce::String (count)
                                       + " (0 to " + juce::String (maxNumSliders) + " sliders)");

                ownData.setNumSliders (count);
                // The base gets the held count instead of the input, so the stored property agrees
                // with the number of sliders. The early return keeps the call at the end from
                // storing the raw value over it.
                ScriptComponent::applyScriptObjectProperty (id, count, notify);
                return;
            }
            else if (index == min)
                ownData.setRange (number, juce::jmax (range.getEnd(), number), step);
            else if (index == max)
                ownData.setRange (range.getStart(), juce::jmax (number, range.getStart()), step);
            else if (index == stepSize)
                ownData.setRange (range.getStart(), juce::jmax (range.getEnd(), range.getStart()), number);
            else if (index == flashActive)
                flashIsActive = (bool) v;
            else
                showOverlay = (bool) v;

            break;
        }
        case processorId:
            connectToOtherSliderPack (v.toString());
            break;
        case parameterId:
            return;
        case SliderPackIndex:
            // The index must be stored before connecting, as connectToOtherSliderPack reads it
            // from the member.
            connectedIndex = (int) v;
            connectToOtherSliderPack (connectedProcessorId);
            break;
        default:
            // Identifiers compare by case, so this capitalised spelling is a different name from
            // the "processorId" case above and is handled here.
            if (id == juce::Identifier ("ProcessorId"))
                connectToOtherSliderPack (v.toString());
            break;
    }

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}

void PackClass::deactivateUnsupportedProperties()
{
    ScriptComponent::deactivateUnsupportedProperties();

    // Adding only what is absent lets this run more than once without filling the list with
    // duplicates.
    for (auto* id : { "macroControl", "parameterId", "linkedTo", "isMetaParameter", "isPluginParameter", "pluginParameterName" })
        deactivatedProperties.addIfNotAlreadyThere (id);
}
} // namespace ovra
