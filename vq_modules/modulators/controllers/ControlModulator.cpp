/*
 * Turns matching MIDI events into a smoothed modulation value, in two stages joined by atomics.
 * handleEvent picks the events of the chosen controller number, scales them to 0..1, applies table
 * and inversion and stores the result as the target; computeBlock moves the output towards it
 * through the smoother. Table and inversion act when an event arrives, so switching either shows
 * with the next accepted event. Setting DefaultValue feeds an event into the same path and so
 * depends on the settings made before it.
 */
#include "vq_modules/modulators/controllers/ControlModulator.h"

#include "vq_core/main/MainController.h"
#include "vq_modules/modulators/controllers/SmoothedTarget.h"
#include "vq_modules/modulators/controllers/StoredAttributes.h"


namespace ovra
{

namespace
{
// Indexed by AttributeIndex, so the order must follow the enum; the same names become the
// parameter names.
const juce::Identifier controlAttributeIds[ControlModulator::numAttributes] = { "Inverted", "UseTable", "ControllerNumber",
                                                                          "SmoothTime", "DefaultValue" };
const juce::Identifier controlTableDataId ("ControllerTableData");

// Stored in this order, and restored in it: "DefaultValue" last, through the table as it was.
const int controlStoredOrder[] = { ControlModulator::UseTable, ControlModulator::Inverted, ControlModulator::ControllerNumber,
                            ControlModulator::SmoothTime, ControlModulator::DefaultValue };
} // namespace

ControlModulator::ControlModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m), TimeVariantModulator (mc, id, m)
{
    table.setLengthInSamples ((double) SampleLookupTable::tableSize);
    // The table's x axis runs from 0 to 1 but is labelled with controller values: 0.25 becomes
    // 31.75 and shows as 32.
    table.setXTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 127.0f)); });

    for (const auto& a : controlAttributeIds)
        parameterNames.add (a);

    // Sets up the table report here, so that the audio thread's first report does not allocate.
    reportTableRead (false, &table, 0.0f);

    if (auto* mpe = mc != nullptr ? mc->getMpeConnections() : nullptr)
        mpe->addListener (this);
}

ControlModulator::~ControlModulator()
{
    if (auto* mc = getMainController())
        if (auto* mpe = mc->getMpeConnections())
            mpe->removeListener (this);
}

float ControlModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Inverted: return inverted.load() ? 1.0f : 0.0f;
        case UseTable: return useTable.load() ? 1.0f : 0.0f;
        case ControllerNumber: return (float) controllerNumber.load();
        case SmoothTime: return smoothTime.load();
        case DefaultValue: return defaultValue.load();
        default: return -1.0f;
    }
}

void ControlModulator::applyInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Inverted: inverted.store (newValue != 0.0f); break;
        case UseTable: useTable.store (newValue != 0.0f); break;
        case ControllerNumber: controllerNumber.store ((int) newValue); break;
        case SmoothTime:
            smoothTime.store (newValue);
            smoother.setSmoothingTime (newValue);
            break;
        // newValue is on the 0..127 scale: with the table off, 64 becomes 64 / 127, about 0.504,
        // or about 0.496 when inverted.
        case DefaultValue:
        {
            defaultValue.store (newValue);
            // As if the controller had sent the value (channel 1, so MPE mode takes it as well).
            handleEvent (OvraEvent (OvraEvent::Type::Controller, (juce::uint8) (controllerNumber.load() & 0xff),
                                    (juce::uint8) ((int) newValue & 0xff), 1));
            break;
        }
        default: break;
    }
}

void ControlModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // The smoother advances once per control value, so it gets the control rate and not the audio
    // rate.
    smoother.setSampleRate ((float) getControlRate());
    smoother.setSmoothingTime (smoothTime.load());
    // Smoothing starts from the value the modulator outputs now, not from 0.
    smoother.setValueDirect (currentValue);

    if (sampleRate != -1.0)
        setInternalAttribute (SmoothTime, smoothTime.load());
}

void ControlModulator::handleEvent (const OvraEvent& e)
{
    if (mpeEnabled.load() && e.getChannel() != 1)
        return;

    if (e.isNoteOff())
        return;

    const int number = controllerNumber.load();
    float input;

    if (number == aftertouchNumber)
    {
        if (! e.isAftertouch())
            return;

        input = (float) e.getControllerValue() / 127.0f;
    }
    else if (number == pitchWheelNumber)
    {
        if (! e.isPitchWheel())
            return;

        // The wheel is a 14-bit value, so its centre, 8192, lands just above 0.5.
        input = (float) e.getPitchWheelValue() / 16383.0f;
    }
    else
    {
        if (! e.isController() || (int) e.getControllerNumber() != number)
            return;

        input = (float) e.getControllerValue() / 127.0f;
    }

    input = juce::jlimit (0.0f, 1.0f, input);
    // Kept as it is before table and inversion, since computeBlock reports it as the position on
    // the table's x axis.
    inputValue.store (input);

    // The input is scaled to table entries: with 512 of them, 0.5 reads at position 256.
    float v = useTable.load() ? table.getInterpolatedValue ((double) input * SampleLookupTable::tableSize) : input;

    // Inversion follows the table, so it mirrors the table's output: 0.2 becomes 0.8.
    if (inverted.load())
        v = 1.0f - v;

    targetValue.store (v);
}

void ControlModulator::computeBlock (int startIndex, int numValues)
{
    float* out = getBlockWritePointer() + startIndex;

    SmoothedTarget::render (smoother, targetValue, currentValue, out, numValues);

    const float input = inputValue.load();

    // An input of -1 means that no event has matched yet, so there is no position to report.
    // lastReportedPosition changes only while the table is in use, so switching the table on later
    // still reports an input that came before.
    if (useTable.load() && input >= 0.0f && input != lastReportedPosition)
    {
        lastReportedPosition = input;
        reportTableRead (false, &table, input);
    }
}

juce::ValueTree ControlModulator::exportAsValueTree() const
{
    auto v = TimeVariantModulator::exportAsValueTree();

    // The table is handed over while it is in use; otherwise a null pointer takes its place.
    StoredAttributes::write (v, controlStoredOrder, controlAttributeIds, [this] (int i) { return getAttribute (i); },
                             useTable.load() ? &table : nullptr, controlTableDataId);

    return v;
}

void ControlModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    // UseTable is passed as a function because it is itself among the values this call restores; a
    // value read here would be the one from before.
    StoredAttributes::read (
        v, controlStoredOrder, controlAttributeIds, [this] (int i, float value) { setInternalAttribute (i, value); },
        [this] { return useTable.load(); }, table, controlTableDataId);
}

} // namespace ovra
