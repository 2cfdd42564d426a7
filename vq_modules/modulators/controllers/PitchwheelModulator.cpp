/*
 * Turns pitch-wheel events into one smoothed modulation signal. handleEvent maps each accepted
 * bend to a target, through the table and the inversion if they are on, and computeBlock lets the
 * output glide from currentValue towards that target. The two meet in the atomics inputValue and
 * targetValue, so a block without bends simply continues the glide. prepareToPlay has to give the
 * smoother its control rate before blocks are rendered.
 */
#include "vq_modules/modulators/controllers/PitchwheelModulator.h"

#include "vq_core/main/MainController.h"
#include "vq_modules/modulators/controllers/SmoothedTarget.h"
#include "vq_modules/modulators/controllers/StoredAttributes.h"


namespace ovra
{

namespace
{
// Indexed by AttributeIndex here and in StoredAttributes, so the entries must keep the enum's
// order; the strings are also the property names in stored states.
const juce::Identifier pitchwheelAttributeIds[PitchwheelModulator::numAttributes] = { "Inverted", "UseTable", "SmoothTime" };
const juce::Identifier pitchwheelTableDataId ("PitchwheelTableData");
const int pitchwheelStoredOrder[] = { PitchwheelModulator::UseTable, PitchwheelModulator::Inverted, PitchwheelModulator::SmoothTime };
} // namespace

PitchwheelModulator::PitchwheelModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m), TimeVariantModulator (mc, id, m)
{
    // Positions along the table as wheel positions around the centre.
    table.setXTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 16384.0f - 8192.0f)); });

    for (const auto& a : pitchwheelAttributeIds)
        parameterNames.add (a);

    // Sets up the table report here, so that the audio thread's first report does not allocate.
    reportTableRead (false, &table, 0.0f);

    if (auto* mpe = mc != nullptr ? mc->getMpeConnections() : nullptr)
        mpe->addListener (this);
}

PitchwheelModulator::~PitchwheelModulator()
{
    if (auto* mc = getMainController())
        if (auto* mpe = mc->getMpeConnections())
            mpe->removeListener (this);
}

float PitchwheelModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Inverted: return inverted.load() ? 1.0f : 0.0f;
        case UseTable: return useTable.load() ? 1.0f : 0.0f;
        case SmoothTime: return smoothTime.load();
        default: return -1.0f;
    }
}

void PitchwheelModulator::applyInternalAttribute (int index, float newValue)
{
    // UseTable and Inverted are read when a bend arrives, so switching them leaves the present
    // target as it is until the next bend.
    switch (index)
    {
        case Inverted: inverted.store (newValue != 0.0f); break;
        case UseTable: useTable.store (newValue != 0.0f); break;
        case SmoothTime:
            smoothTime.store (newValue);
            smoother.setSmoothingTime (newValue);
            break;
        default: break;
    }
}

void PitchwheelModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    smoother.setSampleRate ((float) getControlRate());
    smoother.setSmoothingTime (smoothTime.load());
    // Smoothing starts from the value the modulator outputs now, not from 0.
    smoother.setValueDirect (currentValue);

    if (sampleRate != -1.0)
        setInternalAttribute (SmoothTime, smoothTime.load());
}

void PitchwheelModulator::handleEvent (const OvraEvent& e)
{
    if ((mpeEnabled.load() && e.getChannel() != 1) || ! e.isPitchWheel())
        return;

    const float input = (float) e.getPitchWheelValue() / 16383.0f;
    inputValue.store (input);

    // The index is truncated: the centre, 8192, gives 0.50003 * 127 = 63.5 and so entry 63, and
    // only the full 16383 reaches entry 127.
    float v = useTable.load() ? table.getTableValue ((int) (input * 127.0f)) : input;

    // Inversion comes after the table, so it flips the table's output and not the position looked
    // up: an entry of 0.2 becomes 0.8.
    if (inverted.load())
        v = 1.0f - v;

    targetValue.store (v);
}

void PitchwheelModulator::computeBlock (int startIndex, int numValues)
{
    float* out = getBlockWritePointer() + startIndex;

    SmoothedTarget::render (smoother, targetValue, currentValue, out, numValues);

    const float input = inputValue.load();

    // The input is -1 until the first bend, so no position is reported for a wheel that has not
    // moved yet.
    if (useTable.load() && input >= 0.0f)
        reportTableRead (false, &table, input);
}

juce::ValueTree PitchwheelModulator::exportAsValueTree() const
{
    auto v = TimeVariantModulator::exportAsValueTree();

    StoredAttributes::write (v, pitchwheelStoredOrder, pitchwheelAttributeIds, [this] (int i) { return getAttribute (i); },
                             useTable.load() ? &table : nullptr, pitchwheelTableDataId);

    return v;
}

void PitchwheelModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    // After a refusal, the attributes and the table read below keep their values.
    if (restoreWasRefused())
        return;

    StoredAttributes::read (
        v, pitchwheelStoredOrder, pitchwheelAttributeIds, [this] (int i, float value) { setInternalAttribute (i, value); },
        [this] { return useTable.load(); }, table, pitchwheelTableDataId);
}

} // namespace ovra
