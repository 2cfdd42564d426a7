/*
 * Drives a smoothed modulation value per voice from one MPE gesture. A note-on leaves its channel
 * and velocity for startVoice, which sets the voice's start and target; later gesture events move
 * the target of active voices on their channel, and computeBlock glides towards it. In monophonic
 * mode one shared state replaces the per-voice ones, and press, slide and glide values are first
 * merged across channels. Events walk the list of active states, so attribute changes that rebuild
 * it take the audio lock.
 */
#include "vq_modules/modulators/envelopes/MPEModulator.h"

#include "vq_core/main/MainController.h"
#include "vq_core/threading/LockHelpers.h"

#include <cmath>
#include <limits>

namespace ovra
{

namespace
{
// In attribute order from GestureCC on, because export and restore index it with i - GestureCC.
// The names are also the stored keys, so renaming one loses that value from saved states.
const juce::Identifier mpeAttributeIds[] = { "GestureCC", "SmoothingTime", "DefaultValue", "SmoothedIntensity" };
const juce::Identifier mpeTableId ("Table");

float mpeClamp01 (float x) noexcept { return juce::jlimit (0.0f, 1.0f, x); }
} // namespace

MPEModulator::MPEModulator (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m), EnvelopeModulator (mc, id, voices, m)
{
    resetChannelTable();
    monoState.voiceIndex = -1;
    // Stored before DefaultValue is set below, because that default depends on the gesture.
    gesture.store ((int) getGestureDefault (m));
    table.setLengthInSamples ((double) SampleLookupTable::tableSize);
    setInternalAttribute (DefaultValue, getDefaultValue (DefaultValue));
    setTableValueText();

    // Sets up the table report here, so that the audio thread's first report does not allocate.
    reportTableRead (false, &table, 0.0f);

    for (const auto& a : mpeAttributeIds)
        parameterNames.add (a);

    // The voices exist before the registration below, which resets them.
    for (int i = 0; i < voices; ++i)
        states.add (createVoiceState (i));

    if (auto* mpe = mc != nullptr ? mc->getMpeConnections() : nullptr)
    {
        mpe->sendAmountChangeMessage();
        mpe->addListener (this);
    }

    setInternalAttribute (SmoothingTime, 200.0f);
}

MPEModulator::~MPEModulator()
{
    if (auto* mc = getMainController())
    {
        if (auto* mpe = mc->getMpeConnections())
        {
            // Signs off first, so that no mode or assignment callback reaches a destroyed object.
            mpe->removeListener (this);
            mpe->removeConnection (this);
        }
    }

    masterReference.clear();
    numActive = 0;
}

// ---------------------------------------------------------------------------------- attributes

float MPEModulator::getAttribute (int index) const
{
    const auto mode = getMode();

    switch (index)
    {
        case GestureCC: return (float) gesture.load();
        case SmoothingTime: return smoothingTime.load();
        case DefaultValue:
        {
            const float n = startValue.load();
            // startValue is held as 0 to 1 and shown in the mode's range: 0.75 reads as 0.75 for
            // gain, 6 for pitch and 50 otherwise.
            return mode == Mode::Gain ? n : mode == Mode::Pitch ? (n - 0.5f) * 24.0f : (n - 0.5f) * 200.0f;
        }
        case SmoothedIntensity:
        {
            const float i = getIntensity();
            return mode == Mode::Gain ? i : mode == Mode::Pitch ? i * 12.0f : i * 100.0f;
        }
        default: return EnvelopeModulator::getAttribute (index);
    }
}

float MPEModulator::getDefaultValue (int index) const
{
    const auto mode = getMode();

    switch (index)
    {
        case GestureCC: return getGestureDefault (mode);
        case SmoothingTime: return 200.0f;
        case DefaultValue:
        {
            const int g = gesture.load();
            return mode != Mode::Pitch && (g == Slide || g == Glide) ? 0.5f : 0.0f;
        }
        case SmoothedIntensity: return mode == Mode::Gain ? 1.0f : 0.0f;
        default: return EnvelopeModulator::getDefaultValue (index);
    }
}

void MPEModulator::applyInternalAttribute (int index, float newValue)
{
    const auto mode = getMode();

    switch (index)
    {
        case Monophonic:
        {
            // The base goes first, since isMonophonic below has to answer with the new setting.
            EnvelopeModulator::applyInternalAttribute (Monophonic, newValue);

            {
                // Events walk this list on the audio thread. In monophonic mode slot 0 keeps the
                // shared state listed; reset only marks it inactive.
                LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::AudioLock, isOnAir());
                numActive = 0;
                monoVoiceCount = 0;

                if (isMonophonic())
                {
                    activeStates[0] = &monoState;
                    numActive = 1;
                    resetChannelTable();
                }
            }

            resetVoicesUnderAudioLock();
            break;
        }
        case GestureCC:
        {
            gesture.store ((int) newValue);
            setTableValueText();
            resetVoicesUnderAudioLock();
            setInternalAttribute (DefaultValue, getAttribute (DefaultValue));

            LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::AudioLock, isOnAir());
            // Drops the channel values gathered so far, so that old finger positions cannot win in
            // combineChannels.
            resetChannelTable();
            break;
        }
        case SmoothingTime:
            if (newValue != smoothingTime.load())
            {
                smoothingTime.store (newValue);
                updateSmoothing();
            }
            break;
        case DefaultValue:
        {
            // The inverse of getAttribute: a pitch value of 6 becomes 6 / 24 + 0.5 = 0.75. Results
            // outside 0 to 1 are clamped, so 18 ends at 1.
            const float n = mode == Mode::Gain ? newValue : mode == Mode::Pitch ? newValue / 24.0f + 0.5f : newValue / 200.0f + 0.5f;
            startValue.store (mpeClamp01 (n));
            break;
        }
        case SmoothedIntensity:
            setIntensity (mode == Mode::Gain ? newValue : mode == Mode::Pitch ? newValue / 12.0f : newValue / 100.0f);
            break;
        default:
            EnvelopeModulator::applyInternalAttribute (index, newValue);
            break;
    }
}

void MPEModulator::resetToDefault()
{
    // Set before the loop, whose default for DefaultValue depends on the gesture.
    gesture.store ((int) getGestureDefault (getMode()));

    for (int i : { (int) DefaultValue, (int) SmoothingTime, (int) SmoothedIntensity })
        setInternalAttribute (i, getDefaultValue (i));

    table.reset();
    table.sendChangeMessage();
    reportTableRead (false, &table, 0.0f);
    sendChangeMessage();
}

void MPEModulator::setTableValueText()
{
    // Positions along the table as the MIDI values of the gesture.
    if (gesture.load() == Slide)
        table.setXTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 16384.0f - 8192.0f)); });
    else
        table.setXTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 127.0f)); });
}

void MPEModulator::updateSmoothing()
{
    coefficients.setSmoothingTime (smoothingTime.load());
    // computeBlock reads this atomic alone, not the coefficients object, so a new time reaches it
    // as one value.
    pole.store (coefficients.getPole());
}

// -------------------------------------------------------------------------------- MPE callbacks

void MPEModulator::mpeModeChanged (bool isEnabled)
{
    // Remembered for mpeModulatorAssigned: the modulator is bypassed unless MPE is on and it is
    // connected, whichever happens first.
    mpeEnabled.store (isEnabled);
    resetVoicesUnderAudioLock();

    auto* mpe = getMainController() != nullptr ? getMainController()->getMpeConnections() : nullptr;
    const bool connected = mpe != nullptr && mpe->contains (this);

    // The chain refiles a bypassed modulator under the audio lock itself.
    setBypassed (! (isEnabled && connected), juce::dontSendNotification);
    sendChangeMessage();
}

void MPEModulator::mpeModulatorAssigned (MPEModulator* m, bool wasAssigned)
{
    if (m != this)
        return;

    setBypassed (! (mpeEnabled.load() && wasAssigned), juce::sendNotification);
    sendChangeMessage();
}

void MPEModulator::resetVoicesUnderAudioLock()
{
    LockHelpers::SafeLock audioLock (getMainController(), LockHelpers::AudioLock, isOnAir());

    for (int i = 0; i < states.size(); ++i)
        reset (i);
}

// ------------------------------------------------------------------------------------- playback

void MPEModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    // computeBlock takes one smoothing step per value, so the control rate applies; the pole then
    // has to be worked out again for it.
    coefficients.setSampleRate ((float) getControlRate());
    updateSmoothing();
}

MPEModulator::MPEState* MPEModulator::getState (int voiceIndex) const noexcept
{
    // In monophonic mode every index leads to the shared state, even one out of range. Otherwise a
    // bad index gives null, which callers have to check.
    if (isMonophonic())
        return const_cast<MPEState*> (&monoState);

    if (! juce::isPositiveAndBelow (voiceIndex, states.size()))
        return nullptr;

    return static_cast<MPEState*> (states.getUnchecked (voiceIndex));
}

void MPEModulator::resetChannelTable() noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        pressValues[c] = 0.0f;
        slideValues[c] = 0.0f;
        glideValues[c] = 0.5f;
    }
}

// Merges the channels' latest values for the shared monophonic state, so a finger that eases off
// hands over to the next strongest. For Press, channel 2 at 0.3 and channel 5 at 0.8 give 0.8;
// when channel 5 drops to 0.1 the result is 0.3. Channels count from 1; one outside the table is
// not stored, but the merged value is still returned.
float MPEModulator::combineChannels (int channel, float x) noexcept
{
    const int c = channel - 1;
    const bool valid = juce::isPositiveAndBelow (c, numChannels);

    switch (gesture.load())
    {
        case Press:
        case Slide:
        {
            auto* values = gesture.load() == Press ? pressValues : slideValues;

            if (valid)
                values[c] = x;

            float result = values[0];

            for (int i = 1; i < numChannels; ++i)
                result = juce::jmax (result, values[i]);

            return result;
        }
        case Glide:
        {
            if (valid)
                glideValues[c] = x;

            // For example 0.2, which is 0.3 from the centre, beats 0.7, which is 0.2 away.
            float result = glideValues[0];

            // The bend furthest from the centre wins; the higher channel on a tie.
            for (int i = 1; i < numChannels; ++i)
                if (std::abs (glideValues[i] - 0.5f) >= std::abs (result - 0.5f))
                    result = glideValues[i];

            return result;
        }
        default: return 1.0f;
    }
}

void MPEModulator::handleEvent (const OvraEvent& e)
{
    EnvelopeModulator::handleEvent (e);

    const int g = gesture.load();

    if (e.isNoteOn())
    {
        // startVoice receives only a voice index, so it takes channel and velocity from here; the
        // note-on has to be handled before its voice starts.
        noteOnChannel = e.getChannel();
        const float p = mpeClamp01 ((float) e.getVelocity() / 127.0f);

        // For Stroke the velocity is the gesture, so it passes through the table. Otherwise it
        // stays raw, and Press scales its start with it.
        if (g == Stroke)
        {
            noteOnValue = table.getInterpolatedValue ((double) p * SampleLookupTable::tableSize);
            reportTableRead (false, &table, p);
        }
        else
        {
            noteOnValue = p;
        }

        return;
    }

    float x;

    if (g == Press && e.isAftertouch())
        x = (float) e.getNoteNumber() / 127.0f;
    else if (g == Slide && e.isController() && e.getControllerNumber() == slideController)
        x = (float) e.getControllerValue() / 127.0f;
    else if (g == Glide && e.isPitchWheel())
        x = (float) (e.getPitchWheelValue() - 8192) * (1.0f / 2048.0f) * 0.5f + 0.5f;
    else if (g == Lift && e.isNoteOff())
        x = (float) e.getVelocity() / 127.0f;
    else
        return;

    // Glide can leave the range, as 2048 bend steps either way cover all of it: 9216 gives 1024 /
    // 2048 * 0.5 + 0.5 = 0.75, while anything above 10240 is held at 1.
    x = mpeClamp01 (x);

    const bool mono = isMonophonic();

    if (mono)
        x = combineChannels (e.getChannel(), x);

    // Read after the merging, so the curve acts on the winning value.
    const float v = table.getInterpolatedValue ((double) x * SampleLookupTable::tableSize);
    bool reported = false;

    for (int i = 0; i < numActive; ++i)
    {
        auto* s = activeStates[(size_t) i];

        // Stopped voices stay listed until reset but take no new target. In polyphonic mode the
        // channel test lets each finger shape its own note.
        if (! s->active || ! (mono || s->channel == (int) e.getChannel()))
            continue;

        s->target = v;

        if (! reported && (s == &monoState || s->voiceIndex == lastStartedVoice))
        {
            reportTableRead (false, &table, x);
            reported = true;
        }
    }
}

void MPEModulator::setStateValues (MPEState& s, float start, float target) noexcept
{
    s.y = start;
    // With no smoothing time there is no glide, so the target counts as reached at once.
    s.lastOutput = smoothingTime.load() > 0.0f ? start : target;
    s.startValue = start;
    s.target = target;
}

// Lists a state once at most, which lets removeFromActive stop at the first match. When the list
// is full, the voice still runs towards its target but events do not reach it.
void MPEModulator::addToActive (MPEState* s) noexcept
{
    for (int i = 0; i < numActive; ++i)
        if (activeStates[(size_t) i] == s)
            return;

    if (numActive < maxActiveStates - 1)
        activeStates[(size_t) numActive++] = s;
}

void MPEModulator::removeFromActive (MPEState* s) noexcept
{
    for (int i = 0; i < numActive; ++i)
    {
        if (activeStates[(size_t) i] == s)
        {
            // The last entry fills the gap; the order changes, which handleEvent does not depend
            // on.
            activeStates[(size_t) i] = activeStates[(size_t) (numActive - 1)];
            --numActive;
            return;
        }
    }
}

float MPEModulator::startVoice (int voiceIndex)
{
    auto* s = getState (voiceIndex);

    if (s == nullptr)
        return 0.0f;

    s->endedAtZero = false;

    const int g = gesture.load();
    // Press scales the start by velocity: 0.5 with a note-on value of 0.8 starts at 0.4. Stroke
    // glides from the start to the mapped velocity; the others stay at the start until an event
    // moves them.
    const float start = startValue.load() * (g == Press ? noteOnValue : 1.0f);
    const float target = g == Stroke ? noteOnValue : start;
    s->channel = noteOnChannel;

    if (isMonophonic())
    {
        // The first voice wakes the shared state. Later ones leave its running value alone unless
        // retrigger is on, and are counted so that reset lets go only with the last.
        if (monoVoiceCount <= 0)
        {
            s->active = true;
            setStateValues (*s, start, target);
        }
        else if (shouldRetrigger())
        {
            setStateValues (*s, start, start);
        }

        ++monoVoiceCount;
    }
    else
    {
        s->active = true;
        setStateValues (*s, start, target);
        addToActive (s);
    }

    return start;
}

void MPEModulator::stopVoice (int voiceIndex)
{
    if (isMonophonic())
        return;

    if (auto* s = getState (voiceIndex))
    {
        // Gliding to the last target goes on after the stop. Only a target of exactly 0 marks the
        // voice as one that isPlaying may end.
        s->active = false;
        s->endedAtZero = s->target == 0.0f;
    }
}

void MPEModulator::reset (int voiceIndex)
{
    EnvelopeModulator::reset (voiceIndex);

    if (isMonophonic())
    {
        // Clamped because resets also come without a matching start, as from
        // resetVoicesUnderAudioLock. After three starts the third reset reaches 0, and the shared
        // state then heads for 0.
        monoVoiceCount = juce::jmax (0, monoVoiceCount - 1);

        if (monoVoiceCount == 0)
        {
            monoState.target = 0.0f;
            monoState.active = false;
            resetChannelTable();
        }

        return;
    }

    if (auto* s = getState (voiceIndex))
    {
        removeFromActive (s);
        s->channel = -1;
        s->active = false;
    }
}

bool MPEModulator::isPlaying (int voiceIndex) const
{
    // Only a polyphonic voice at full intensity can end here, once it was stopped with target 0
    // and its output is exactly 0. The range check also keeps getState below from returning null.
    if (isMonophonic() || getIntensity() < 1.0f || ! juce::isPositiveAndBelow (voiceIndex, states.size()))
        return true;

    const auto* s = getState (voiceIndex);
    return ! (s->endedAtZero && s->lastOutput == 0.0f);
}

EnvelopeModulator::ModulatorState* MPEModulator::createVoiceState (int voiceIndex) const
{
    // getState casts the entries of states to MPEState unchecked, so this type has to be created
    // here.
    auto* s = new MPEState();
    s->voiceIndex = voiceIndex;
    return s;
}

void MPEModulator::computeBlock (int startIndex, int numValues)
{
    auto* s = getState (currentVoice);

    if (s == nullptr)
        return;

    // Read once, so that a new smoothing time cannot bend the curve in mid-block.
    const float b = pole.load (std::memory_order_relaxed);
    const float a = 1.0f - b;
    const float targetA = s->target * a;
    float y = s->y;
    float* out = getBlockWritePointer() + startIndex;

    for (int i = 0; i < numValues; ++i)
    {
        // One-pole smoothing: with b = 0.9 and target 1, a start of 0 goes to 0.1, then 0.19.
        y = b * y + targetA;
        out[i] = y;
    }

    // A decay towards 0 ends in the denormal range, where y = b * y can round back to itself and
    // never reach the 0 that ends the voice (the audio callback flushes denormals; other callers
    // need not).
    if (std::abs (y) < std::numeric_limits<float>::min())
        y = 0.0f;

    s->y = y;
    s->lastOutput = y;

    // One voice feeds the display, with the first value of its block; an empty block has none to
    // show.
    if (numValues > 0 && (isMonophonic() || currentVoice == lastStartedVoice))
        setDisplayValue (out[0]);
}

float MPEModulator::getLastOutput (int voiceIndex) const noexcept
{
    auto* s = getState (voiceIndex);
    return s != nullptr ? s->lastOutput : 0.0f;
}

// ---------------------------------------------------------------------------------------- state

juce::ValueTree MPEModulator::exportAsValueTree() const
{
    auto v = EnvelopeModulator::exportAsValueTree();

    // Written in getAttribute's mode-dependent units, which restoring converts back through the
    // attribute setter.
    for (int i = GestureCC; i < numAttributes; ++i)
        v.setProperty (mpeAttributeIds[i - GestureCC], (double) getAttribute (i), nullptr);

    v.setProperty (mpeTableId, table.exportData(), nullptr);
    return v;
}

void MPEModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    // After a refusal the gesture settings and the table stay as they were.
    if (restoreWasRefused())
        return;

    // A missing key restores 0, not the default: without a stored SmoothingTime the value is 0
    // instead of 200.
    for (int i = GestureCC; i < numAttributes; ++i)
        setInternalAttribute (i, (float) v.getProperty (mpeAttributeIds[i - GestureCC], 0.0f));

    table.restoreData (v.getProperty (mpeTableId, juce::String()).toString());
}

} // namespace ovra
