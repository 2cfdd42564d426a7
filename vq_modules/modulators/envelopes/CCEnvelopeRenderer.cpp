/*
 * Turns one shared controller value into a separate envelope per voice. Events and the
 * DefaultValue attribute write a single target, one voice at a time steps the smoother towards it,
 * and voices read the smoothed result in their decay and follow stages. Starting a voice fixes its
 * levels and stage lengths, so level, hold and decay changes wait for the next note while
 * controller moves reach running ones. prepare has to come before the first note, because the
 * stage lengths are computed from the sample rate.
 */
#include "vq_modules/modulators/envelopes/CCEnvelopeRenderer.h"

#include <cmath>

namespace ovra
{

CCEnvelopeRenderer::CCEnvelopeRenderer (int numVoices)
    : states ((size_t) juce::jmax (0, numVoices))
{
    for (size_t i = 0; i < states.size(); ++i)
        states[i].voiceIndex = (int) i;

    table.setLengthInSamples ((double) SampleLookupTable::tableSize); // position factor 1

    // Index order matters: DefaultValue sends a controller event that depends on UseTable and
    // ControllerNumber, so both have to be set before it.
    for (int i = 0; i < numAttributes; ++i)
        setAttribute (i, initialValues[i]);
}

float CCEnvelopeRenderer::decibelsToGain (float dB) noexcept
{
    // -100 dB and below become an exact 0, which the power alone would not give: -100 would come
    // out as 0.00001.
    return dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f;
}

float CCEnvelopeRenderer::gainToDecibels (float gain) noexcept
{
    // The logarithm of 0 is minus infinity, so a zero gain answers -100 dB, the figure
    // decibelsToGain turns back into 0.
    return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
}

void CCEnvelopeRenderer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    smoother.setSampleRate ((float) sampleRate);
    smoother.setSmoothingTime (smoothTime);
}

void CCEnvelopeRenderer::setAttribute (int index, float value) noexcept
{
    switch (index)
    {
        case UseTable:         useTable = value != 0.0f; break;
        case ControllerNumber: controllerNumber = (int) value; break;
        case SmoothTime:       smoothTime = value; smoother.setSmoothingTime (value); break;
        case DefaultValue:
        {
            // Kept in full for getAttribute, while the event carries whole steps: 64.9 reads back
            // as 64.9 but sets the input to 64 / 127, about 0.504.
            defaultValue = value;
            // As if that controller message had arrived.
            handleControllerEvent (OvraEvent (OvraEvent::Type::Controller, (juce::uint8) (controllerNumber & 0xff),
                                              (juce::uint8) ((int) value & 0xff), 1));
            break;
        }
        case StartLevel:   startLevelGain = decibelsToGain (value); break;
        case HoldTime:     holdTime = value; break;
        case EndLevel:     endLevelGain = decibelsToGain (value); break;
        case FixedNoteOff: fixedNoteOff = value > 0.5f; break;
        case DecayTime:    decayTime = value; break;
        default:           break;
    }
}

float CCEnvelopeRenderer::getAttribute (int index) const noexcept
{
    switch (index)
    {
        case UseTable:         return useTable ? 1.0f : 0.0f;
        case ControllerNumber: return (float) controllerNumber;
        case SmoothTime:       return smoothTime;
        case DefaultValue:     return defaultValue;
        case StartLevel:       return gainToDecibels (startLevelGain);
        case HoldTime:         return holdTime;
        case EndLevel:         return gainToDecibels (endLevelGain);
        case FixedNoteOff:     return fixedNoteOff ? 1.0f : 0.0f;
        case DecayTime:        return decayTime;
        default:               return -1.0f;
    }
}

float CCEnvelopeRenderer::getAttributeDefault (int index) noexcept
{
    return index == ControllerNumber ? 1.0f : 0.0f;
}

void CCEnvelopeRenderer::exportProperties (juce::ValueTree& v) const
{
    for (const auto& a : attributes)
        v.setProperty (a.id, (double) getAttribute (a.index), nullptr);

    v.setProperty (tableKey, table.exportData(), nullptr);
}

void CCEnvelopeRenderer::restoreProperties (const juce::ValueTree& v)
{
    // "DefaultValue" sets the controller target through the table as it is before the table
    // data below is restored.
    for (const auto& a : attributes)
        if (auto x = (float) v.getProperty (a.id, a.missingValue); ModulatorAttribute::acceptStored (attributes, a.index, x))
            setAttribute (a.index, x);

    table.restoreData (v.getProperty (tableKey, juce::String()).toString());
}

void CCEnvelopeRenderer::handleControllerEvent (const OvraEvent& e) noexcept
{
    float x;

    if (controllerNumber == aftertouchNumber && e.isAftertouch())
        x = (float) e.getControllerValue() / 127.0f;
    else if (e.isController())
    {
        if ((int) e.getControllerNumber() != controllerNumber)
            return;

        x = (float) e.getControllerValue() / 127.0f;
    }
    else if (e.isPitchWheel())
        x = controllerNumber == pitchWheelNumber ? (float) e.getPitchWheelValue() / 16383.0f
                                                 : (float) e.getControllerValue() / 127.0f;
    else
        return;

    inputValue = x;

    // Table positions run from 0 to tableSize, so an input of 0.5 reads the middle.
    if (useTable)
        x = table.getInterpolatedValue ((double) x * (double) SampleLookupTable::tableSize);

    targetValue = x;
}

float CCEnvelopeRenderer::startVoice (int voiceIndex, const NoteFactors& factors) noexcept
{
    auto& s = states[(size_t) voiceIndex];

    // The lowest started voice steps the smoother; noSmoothingVoice is the largest int, so a real
    // index beats it.
    if (voiceIndex < smoothingVoice)
        smoothingVoice = voiceIndex;

    if (s.state != idleState)
        reset (voiceIndex);

    // Chain factors apply once per note. 20 ms with a factor of 0.5 at 48000 Hz makes 10 / 1000 *
    // 48000 = 480 steps.
    const float hold = holdTime * factors.holdTime;
    const float decay = decayTime * factors.decayTime;
    s.startLevel = startLevelGain * factors.startLevel;
    s.endLevel = endLevelGain * factors.endLevel;

    // Lengths in samples, though the envelope steps once per control value (see the class note).
    s.holdSteps = (int) (hold / 1000.0f * (float) sampleRate);
    s.decaySteps = (int) (decay / 1000.0f * (float) sampleRate);
    s.stepCount = 0;
    s.state = holdState;
    return 0.0f;
}

void CCEnvelopeRenderer::stopVoice (int voiceIndex) noexcept
{
    auto& s = states[(size_t) voiceIndex];
    // Taken before reset clears current: an idle voice that is still rendered puts out this value.
    s.stopValue = s.current;
    reset (voiceIndex);
}

void CCEnvelopeRenderer::reset (int voiceIndex) noexcept
{
    // Frees the smoother for another voice; kept by a voice no longer rendered, it would stand
    // still for the others.
    if (voiceIndex == smoothingVoice)
        smoothingVoice = noSmoothingVoice;

    auto& s = states[(size_t) voiceIndex];
    s.state = idleState;
    s.current = 0.0f;
    s.stepCount = 0;
}

bool CCEnvelopeRenderer::isPlaying (int voiceIndex) const noexcept
{
    return states[(size_t) voiceIndex].state != idleState;
}

float CCEnvelopeRenderer::calculateNextValue (int voiceIndex) noexcept
{
    auto& s = states[(size_t) voiceIndex];

    // If each voice stepped the smoother, the controller would move faster with more notes held.
    // The other voices read the value the last step left.
    if (voiceIndex == smoothingVoice)
        smoothedValue = smoother.smooth (targetValue);

    switch (s.state)
    {
        case holdState:
            // A length of 0 fails this test, so the division is never by 0 and the same call moves
            // on to the next stage. From 1.0 to 0.5 over 960 steps, step 240 gives t = 0.25 and
            // 0.875.
            if (s.stepCount < s.holdSteps)
            {
                const float t = (float) s.stepCount / (float) s.holdSteps;
                s.current = (1.0f - t) * s.startLevel + t * s.endLevel;
                ++s.stepCount;
                return s.current;
            }
            s.state = decayState;
            [[fallthrough]];

        case decayState:
            // stepCount runs on from the hold stage, hence the subtraction below. The sum is
            // widened because two int lengths could overflow.
            if (s.stepCount < (juce::int64) s.holdSteps + s.decaySteps)
            {
                const float t = (float) (s.stepCount - s.holdSteps) / (float) s.decaySteps;
                s.current = (1.0f - t) * s.endLevel + t * smoothedValue;
                ++s.stepCount;
                return s.current;
            }
            s.state = followState;
            [[fallthrough]];

        case followState:
            s.current = smoothedValue;
            break;

        default:
            s.current = s.stopValue;
            break;
    }

    return s.current;
}

void CCEnvelopeRenderer::computeBlock (int voiceIndex, float* values, int startIndex, int numValues) noexcept
{
    // Needed after the smoothing voice was stopped or reset: the first voice rendered takes over.
    if (smoothingVoice == noSmoothingVoice)
        smoothingVoice = voiceIndex;

    float* dest = values + startIndex;

    for (int i = 0; i < numValues; ++i)
        dest[i] = calculateNextValue (voiceIndex);
}

float CCEnvelopeRenderer::getProgress (int voiceIndex) const noexcept
{
    const auto& s = states[(size_t) voiceIndex];
    const auto total = (juce::int64) s.holdSteps + s.decaySteps;
    // Two zero lengths count as complete, which also avoids dividing by 0. 480 of 1920 steps give
    // 0.25.
    return total > 0 ? juce::jmin (1.0f, (float) s.stepCount / (float) total) : 1.0f;
}

} // namespace ovra
