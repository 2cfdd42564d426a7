/*
 * Turns two drawn tables into envelope values, one per control step of eight samples. startVoice
 * picks the first stage, calculateNextValue advances a small state machine by one step per call,
 * stopVoice moves it to the release, and computeBlock loops over the steps of a block. Polyphonic
 * voices use a State of their own, while monophonic mode sends every voice index to one shared
 * State. Positions count control steps and are measured against the table lengths, which depend on
 * both the stage time and the control rate.
 */
#include "vq_modules/modulators/envelopes/TableEnvelopeRenderer.h"

#include <cmath>

namespace ovra
{

namespace
{
// A chain value of 0 is raised to this before the division in startVoice, so the largest step is 1
// / 0.001 = 1000.
constexpr float minimumChainValue = 0.001f;
// Steps above this skip the attack. Only chain values under about 0.001002 get there, which
// includes the clamped minimum with its step of 1000.
constexpr float skippedAttackStep = 998.0f;
// A glide over the full range from 0 to 1 takes 200 control steps, about 36 ms at 44.1 kHz.
constexpr float retriggerGlidePerStep = 0.005f;
constexpr float oneShotEndLevel = 0.01f;
} // namespace

TableEnvelopeRenderer::TableEnvelopeRenderer (int numVoices, float attackMs, float releaseMs)
    : states ((size_t) juce::jmax (0, numVoices)),
      attackTime (attackMs),
      releaseTime (releaseMs)
{
    for (size_t i = 0; i < states.size(); ++i)
        states[i].voiceIndex = (int) i;

    monophonicState.voiceIndex = -1;

    // The x axis of each table reads as milliseconds of its stage.
    attackTable.setXTextConverter ([this] (float x) { return juce::String (juce::roundToInt (x * attackTime)) + " ms"; });
    // Both converters read the time when they are called, so the labels follow later attribute
    // changes: x = 0.5 with a time of 20 ms reads 10 ms.
    releaseTable.setXTextConverter ([this] (float x) { return juce::String (juce::roundToInt (x * releaseTime)) + " ms"; });

    // The release has to fall from 1 to 0, because its values multiply the level reached at the
    // note-off.
    juce::Array<Table::CurvePoint> falling;
    falling.add ({ 0.0f, 1.0f, 0.5f });
    falling.add ({ 1.0f, 0.0f, 0.5f });
    releaseTable.setCurvePoints (falling);
    releaseTable.fillLookUpTable();

    // The times are already stored; these calls set the table lengths, from the initial control
    // rate until prepare supplies another.
    setAttribute (Attack, attackTime);
    setAttribute (Release, releaseTime);
}

void TableEnvelopeRenderer::prepare (double sampleRate)
{
    // Must be set before the two calls below, which derive the table lengths from it.
    controlRate = sampleRate / 8.0;
    setAttribute (Attack, attackTime);
    setAttribute (Release, releaseTime);
}

// At 44.1 kHz the control rate is 5512.5, so 20 ms gives 110.25 steps, floored to 110.
void TableEnvelopeRenderer::setTableLength (SampleLookupTable& table, float timeMs) noexcept
{
    // Whole control steps; the table holds a length past what an int holds (1e30 ms) at the largest.
    table.setLengthInSamples (std::floor ((double) timeMs * controlRate / 1000.0));
}

void TableEnvelopeRenderer::setAttribute (int index, float value) noexcept
{
    if (index == Attack)
    {
        attackTime = value;
        setTableLength (attackTable, value);
    }
    else if (index == Release)
    {
        releaseTime = value;
        setTableLength (releaseTable, value);
    }
}

float TableEnvelopeRenderer::getAttribute (int index) const noexcept
{
    switch (index)
    {
        case Attack:  return attackTime;
        case Release: return releaseTime;
        // Monophonic and Retrigger are valid indices but not kept here, so they read 0; the voice
        // calls take both from the context. An index outside the enum reads -1.
        default:      return index >= 0 && index < numAttributes ? 0.0f : -1.0f;
    }
}

float TableEnvelopeRenderer::getAttributeDefault (int index) noexcept
{
    return index >= 0 && index < numAttributes ? attributes[index].defaultValue : -1.0f;
}

void TableEnvelopeRenderer::exportProperties (juce::ValueTree& v) const
{
    v.setProperty (attributes[Attack].id, (double) attackTime, nullptr);
    v.setProperty (attributes[Release].id, (double) releaseTime, nullptr);
    v.setProperty (attackTableKey, attackTable.exportData(), nullptr);
    v.setProperty (releaseTableKey, releaseTable.exportData(), nullptr);
}

void TableEnvelopeRenderer::restoreProperties (const juce::ValueTree& v)
{
    for (int i : { (int) Attack, (int) Release })
        if (auto x = (float) v.getProperty (attributes[i].id, attributes[i].missingValue); ModulatorAttribute::acceptStored (attributes, i, x))
            setAttribute (i, x);

    attackTable.restoreData (v.getProperty (attackTableKey, juce::String()).toString());
    releaseTable.restoreData (v.getProperty (releaseTableKey, juce::String()).toString());
}

SampleLookupTable* TableEnvelopeRenderer::getTable (int index) noexcept
{
    return index == 0 ? &attackTable : index == 1 ? &releaseTable : nullptr;
}

// Monophonic mode ignores voiceIndex. Otherwise it must lie within the voice count given to the
// constructor.
TableEnvelopeRenderer::State& TableEnvelopeRenderer::stateFor (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    return context.monophonic ? monophonicState : states[(size_t) voiceIndex];
}

const TableEnvelopeRenderer::State& TableEnvelopeRenderer::getState (int voiceIndex) const noexcept
{
    return voiceIndex < 0 ? monophonicState : states[(size_t) voiceIndex];
}

float TableEnvelopeRenderer::startVoice (int voiceIndex, const EnvelopeVoiceContext& context, float attackFactor,
                                         float releaseFactor) noexcept
{
    // heldKeyCount must already include the new key, so 1 means the first key of a phrase, which
    // starts normally. A legato key still advances the running envelope by one step.
    if (context.monophonic && ! context.retrigger && context.heldKeyCount != 1)
        return calculateNextValue (voiceIndex, context); // legato: nothing restarts

    auto& s = stateFor (voiceIndex, context);
    // The factor scales time, so the step is its reciprocal: 0.5 gives a step of 2 and crosses the
    // table in half the control steps.
    s.attackStep = 1.0f / juce::jmax (attackFactor, minimumChainValue);
    s.releaseStep = 1.0f / juce::jmax (releaseFactor, minimumChainValue);
    s.position = 0.0f;

    if (attackTime == 0.0f || s.attackStep > skippedAttackStep)
    {
        s.state = sustainState;
        s.current = 1.0f;
    }
    else
    {
        // With other keys held, the shared state may still be at some level, so it glides to the
        // table's start instead of jumping there. That level is still in current, which is why
        // nothing above resets it on this path.
        s.state = context.monophonic && context.heldKeyCount != 1 ? retriggerState : attackState;
    }

    return calculateNextValue (voiceIndex, context);
}

void TableEnvelopeRenderer::stopVoice (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    // The count must already leave out the released key. The shared envelope goes on until the
    // last key is up.
    if (context.monophonic && context.heldKeyCount != 0)
        return;

    auto& s = stateFor (voiceIndex, context);
    // Taken before the release starts overwriting current. With a level of 0.6, a release table
    // value of 0.5 gives 0.3.
    s.releaseStartLevel = s.current;
    s.state = releaseState;
    s.position = 0.0f;
}

void TableEnvelopeRenderer::reset (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    // The shared state does not belong to one voice, so resetting a voice leaves it alone.
    if (context.monophonic)
        return;

    auto& s = states[(size_t) voiceIndex];
    s.state = idleState;
    s.current = 0.0f;
}

bool TableEnvelopeRenderer::isPlaying (int voiceIndex, const EnvelopeVoiceContext& context) const noexcept
{
    return context.monophonic || states[(size_t) voiceIndex].state != idleState;
}

float TableEnvelopeRenderer::calculateNextValue (int voiceIndex, const EnvelopeVoiceContext& context) noexcept
{
    auto& s = stateFor (voiceIndex, context);

    switch (s.state)
    {
        case attackState:
            // Read first, then advance, so the first value is the table's start. With length 110
            // and step 1, the 109th call reads position 108, moves to 109 and ends the stage,
            // returning 1.0 instead of the table value.
            s.current = attackTable.getInterpolatedValue (s.position);
            s.position += s.attackStep;

            // Compared as doubles: a position past what an int holds (on the longest tables)
            // ends the stage instead of overflowing.
            if ((double) s.position >= (double) attackTable.getLengthInSamples() - 1.0)
            {
                s.position = 0.0f;

                // A table that ends (nearly) silent makes a one-shot: the voice releases itself.
                if (! context.monophonic && attackTable.getTableValue (SampleLookupTable::tableSize - 1) <= oneShotEndLevel)
                {
                    // current still holds the last attack value here, so the release starts from
                    // that level; the position is back at 0 for it.
                    stopVoice (voiceIndex, context);
                }
                else
                {
                    s.state = sustainState;
                    s.current = 1.0f;
                }
            }
            break;

        case retriggerState:
        {
            const float start = attackTable.getTableValue (0);

            // Moves toward the table's start from either side and snaps onto it, so the attack
            // begins exactly there. From 0.012 down to 0 it passes 0.007 and 0.002, then -0.003 is
            // replaced by 0.
            if (s.current > start)
            {
                s.current -= retriggerGlidePerStep;
                if (s.current <= juce::jmax (start, 0.0f))
                {
                    s.current = start;
                    s.state = attackState;
                }
            }
            else
            {
                s.current += retriggerGlidePerStep;
                if (s.current >= juce::jmin (start, 1.0f))
                {
                    s.current = start;
                    s.state = attackState;
                }
            }
            break;
        }

        case releaseState:
            // Advances before reading, unlike the attack. With length 110 and step 1 it reads
            // positions 1 to 108, and the call that reaches 109 makes the voice idle at 0.
            s.position += s.releaseStep;

            if ((double) s.position < (double) releaseTable.getLengthInSamples() - 1.0)
            {
                s.current = releaseTable.getInterpolatedValue (s.position) * s.releaseStartLevel;
            }
            else
            {
                s.state = idleState;
                s.current = 0.0f;
            }
            break;

        default:
            break;
    }

    return s.current;
}

float TableEnvelopeRenderer::relativePosition (float position, const SampleLookupTable& table) const noexcept
{
    const int length = table.getLengthInSamples();
    return length > 0 ? position / (float) length : 0.0f;
}

void TableEnvelopeRenderer::computeBlock (int voiceIndex, const EnvelopeVoiceContext& context, float* values,
                                          int startIndex, int numValues) noexcept
{
    report.numEntries = 0;

    if (numValues <= 0)
        return;

    float* dest = values + startIndex;
    // Computed apart from the loop so that the report below describes the position right after the
    // first value, whatever the block length.
    dest[0] = calculateNextValue (voiceIndex, context);

    if (context.monophonic || voiceIndex == context.lastStartedVoice)
    {
        const auto& s = stateFor (voiceIndex, context);

        if (s.state == sustainState)
        {
            // While held, the attack ruler rests at its end and the release ruler at its start.
            report.entries[0] = { 0, 1.0f };
            report.entries[1] = { 1, 0.0f };
            report.numEntries = 2;
        }
        else if (s.state == attackState)
        {
            report.entries[0] = { 0, relativePosition (s.position, attackTable) };
            report.numEntries = 1;
        }
        else
        {
            report.entries[0] = { 1, relativePosition (s.position, releaseTable) };
            report.numEntries = 1;
        }
    }

    for (int i = 1; i < numValues; ++i)
        dest[i] = calculateNextValue (voiceIndex, context);
}

} // namespace ovra
