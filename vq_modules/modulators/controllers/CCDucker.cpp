/*
 * Turns the arrival of a MIDI controller into a one-shot curve. handleEvent sets the position to
 * 0; computeBlock then reads the table there for each control value and moves on by the step until
 * the end is passed. The step depends on the ducking time and the sample rate, so a change of
 * either has to go through updateStep. When no pass runs, the last output decides whether a block
 * still glides back to 1 or is filled with 1 directly.
 */
#include "vq_modules/modulators/controllers/CCDucker.h"

#include <cmath>

namespace ovra
{

namespace
{
const juce::Identifier duckerCCNumberId ("CCNumber");
const juce::Identifier duckerDuckingTimeId ("DuckingTime");
const juce::Identifier duckerSmoothingTimeId ("SmoothingTime");
const juce::Identifier duckerTableId ("DuckingTable");
} // namespace

CCDucker::CCDucker (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m), TimeVariantModulator (mc, id, m)
{
    table.setLengthInSamples ((double) SampleLookupTable::tableSize);
    // Matches the initial lastOutput of 1, so the smoother starts the first pass from there.
    smoother.setValueDirect (1.0f);

    // Sets up the table report here, so that the audio thread's first report does not allocate.
    reportTableRead (false, &table, 0.0f);
}

CCDucker::~CCDucker() = default;

float CCDucker::getAttribute (int index) const
{
    switch (index)
    {
        case CCNumber: return (float) ccNumber.load();
        case DuckingTime: return duckingTime.load();
        case SmoothingTime: return smoothingTime.load();
        default: return 0.0f;
    }
}

float CCDucker::getDefaultValue (int index) const
{
    switch (index)
    {
        case CCNumber: return 1.0f;
        case DuckingTime: return 100.0f;
        default: return 0.0f;
    }
}

void CCDucker::updateStep() noexcept
{
    // The audio rate, not the control rate: see the class note.
    const double rate = audioSampleRate.load();

    // Before the first prepareToPlay the rate is 0 and the step stays as it is; prepareToPlay then
    // computes it. With 100 ms at 44100 Hz the divisor is 4410, so the step is about 0.116 and a
    // pass takes about 4410 control values.
    if (rate != 0.0)
        step.store ((float) (512.0 / ((double) duckingTime.load() / 1000.0 * rate)));
}

void CCDucker::applyInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case CCNumber: ccNumber.store ((int) newValue); break;
        case DuckingTime:
            // updateStep reads duckingTime, so the store comes first. A running pass picks up the
            // new step with its next block.
            duckingTime.store (newValue);
            updateStep();
            break;
        case SmoothingTime:
            smoothingTime.store (newValue);
            smoother.setSmoothingTime (newValue);
            break;
        default: break;
    }
}

void CCDucker::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    audioSampleRate.store (sampleRate);

    smoother.setSampleRate ((float) sampleRate);
    smoother.setSmoothingTime (smoothingTime.load());
    updateStep();
}

void CCDucker::handleEvent (const OvraEvent& e)
{
    // The controller's value plays no part, and a match during a pass restarts it at entry 0.
    if (e.isController() && (int) e.getControllerNumber() == ccNumber.load())
        position = 0.0f;
}

void CCDucker::computeBlock (int startIndex, int numValues)
{
    float* out = getBlockWritePointer() + startIndex;

    if (position != noPass)
    {
        const float s = step.load();

        for (int k = 0; k < numValues; ++k)
        {
            float g;

            if (position == noPass)
            {
                // The pass ended earlier in this block, so the rest of the block heads for 1.
                g = 1.0f;
            }
            else if (position > 512.0f)
            {
                position = noPass;
                g = 1.0f;
            }
            else
            {
                const double e = (double) position;

                // From 511 on there is no next entry to blend with, so the last one is held up to
                // position 512. Below that, position 10.25 gives 0.75 of entry 10 plus 0.25 of
                // entry 11.
                if (e >= 511.0)
                {
                    g = table.getTableValue (511);
                }
                else
                {
                    const int i = (int) e;
                    const float f = (float) (e - (double) i);
                    g = (1.0f - f) * table.getTableValue (i) + f * table.getTableValue (i + 1);
                }

                position += s;
            }

            target = g;
            out[k] = lastOutput = smoother.smooth (g);
        }

        reportTableRead (false, &table, position / 512.0f);
        setDisplayValue (lastOutput);
        return;
    }

    if (lastOutput != 1.0f)
    {
        // Back towards 1, settling value by value (not block by block, which would make the
        // values depend on the host's block size).
        target = 1.0f;

        // Within 0.001 of 1 the value snaps to exactly 1, as after 0.9995; the exact comparisons
        // with 1.0f around this loop rely on that.
        for (int k = 0; k < numValues; ++k)
            out[k] = lastOutput = std::abs (1.0f - lastOutput) > settledDistance ? smoother.smooth (1.0f) : 1.0f;

        // Still gliding at the end of the block: the display value and the table report below wait
        // until 1 is reached.
        if (lastOutput != 1.0f)
            return;
    }
    else
    {
        juce::FloatVectorOperations::fill (out, 1.0f, numValues);
    }

    lastOutput = 1.0f;
    setDisplayValue (1.0f);
    reportTableRead (false, &table, 1.0f);
}

juce::ValueTree CCDucker::exportAsValueTree() const
{
    auto v = TimeVariantModulator::exportAsValueTree();
    v.setProperty (duckerSmoothingTimeId, (double) getAttribute (SmoothingTime), nullptr);
    v.setProperty (duckerDuckingTimeId, (double) getAttribute (DuckingTime), nullptr);
    v.setProperty (duckerCCNumberId, (double) getAttribute (CCNumber), nullptr);
    v.setProperty (duckerTableId, table.exportData(), nullptr);
    return v;
}

void CCDucker::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    // A missing key restores 0 here, not the 1 and 100 that getDefaultValue answers for the
    // controller number and the ducking time.
    setInternalAttribute (SmoothingTime, (float) v.getProperty (duckerSmoothingTimeId, 0.0f));
    setInternalAttribute (DuckingTime, (float) v.getProperty (duckerDuckingTimeId, 0.0f));
    setInternalAttribute (CCNumber, (float) v.getProperty (duckerCCNumberId, 0.0f));
    table.restoreData (v.getProperty (duckerTableId, juce::String()).toString());
}

} // namespace ovra
