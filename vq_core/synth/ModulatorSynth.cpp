/*
 * Runs the shared part of a sound generator: it turns incoming events into voices, keeps the voice
 * count under a limit, and saves, restores and prepares the generator with its MIDI, modulation
 * and effect chains. An event enters through handleEvent, passes to the chains in preEventCallback
 * and then reaches the voices; a note-on collects its sounds, makes room by killing voices, starts
 * the modulators and effects and last the voice itself. activeVoices holds the sounding voices and
 * pendingRemoveVoices those about to leave, and the voice counts are computed from both.
 * finaliseModulationChains has to run after construction, since gainChain and pitchChain are only
 * set there, and prepareToPlay before notes are played. Timer slots hold absolute uptimes in
 * seconds that are compared with the block being rendered.
 */
#include "vq_core/synth/ModulatorSynth.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/factory/Constrainers.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/ProcessorDocumentation.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/effects/MonophonicEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace ovra
{

namespace
{
// These names are the property keys in the saved state, and the first four are also the attribute
// names. Renaming one means that values stored under the old name are no longer found on restore.
const juce::Identifier gainId ("Gain");
const juce::Identifier balanceId ("Balance");
const juce::Identifier voiceLimitId ("VoiceLimit");
const juce::Identifier killFadeTimeId ("KillFadeTime");
const juce::Identifier iconColourId ("IconColour");
const juce::Identifier routingMatrixId ("RoutingMatrix");

// Converts a whole number of decibels to a linear factor, 10^(dB/20): -6 gives about 0.501 and 0
// gives 1. At minGain or below the result is exactly 0, so a fade to the lowest value ends in true
// silence instead of a tiny remainder.
float gainFromDecibels (int decibels) noexcept
{
    return decibels <= OvraEvent::minGain ? 0.0f : std::pow (10.0f, (float) decibels * 0.05f);
}

// Shows a linear gain as decibels with one decimal: 0.5 becomes "-6.0 dB". Zero and negative
// values are caught before the logarithm, which has no finite result for them, and everything
// under -100 dB is shown as -100.
juce::String gainToText (float x)
{
    const float db = x <= 0.0f ? -100.0f : juce::jmax (-100.0f, 20.0f * std::log10 (x));
    return juce::String (db, 1) + " dB";
}

// One unit of x stands for an octave: 0.5 is shown as "6.00 st".
juce::String pitchToText (float x) { return juce::String (x * 12.0f, 2) + " st"; }
} // namespace

/** The attribute and chain descriptions of every sound generator. */
class ModulatorSynth::Documentation : public ProcessorDocumentation
{
public:
    Documentation()
    {
        auto addAttribute = [this] (int index, const char* id, const char* text) {
            attributes.add ({ index, juce::Identifier (id), id, text, {} });
        };

        addAttribute (Gain, "Gain", "The volume of the synth. It is stored as gain value from `0...1` so you need to use the conversion functions when using decibel ranges");
        addAttribute (Balance, "Balance", "The stereo balance of the synth. The range is `-100...100`");
        addAttribute (VoiceLimit, "VoiceLimit", "The number of voices that this synth can play.");
        addAttribute (KillFadeTime, "KillFadeTime", "If you play more than the number of available voices this determines the fade out time of the voice that is going to be killed in ms");

        chains.add ({ MidiProcessor, "MidiProcessor", "MIDI", "Every MIDI message that is received by the sound generator will be processed by this chain. If you ignore the message here, it won't be passed to child modules", {} });
        chains.add ({ GainModulation, "GainModulation", "Gain", "The volume modulation of this sound generator. The modulation range 0...1 will be used as gain value", {} });
        chains.add ({ PitchModulation, "PitchModulation", "Pitch", "The pitch modulation of this sound generator. The modulation range 0...1 will be converted to pitch values according to the BiPolar parameter", {} });
        chains.add ({ EffectChain, "EffectChain", "FX", "the effect chain of this module", {} });
    }
};

//==================================================================================== construction

ModulatorSynth::ModulatorSynth (MainController* mc, const juce::String& id, int numVoices)
    : Processor (mc, id, numVoices)
{
    setIsSoundGenerator();
    getMatrix().setOwningProcessor (this);

    // The chains are handed this object while it is still under construction.
    midiProcessorChain = std::make_unique<MidiProcessorChain> (mc, "Midi Processor", this);
    midiProcessorChain->setEditorState (Processor::Visible, false);

    effectChain = std::make_unique<EffectProcessorChain> (this, "FX", numVoices, &eventBuffer);

    // The position counts: finaliseModulationChains takes entry 0 as the gain chain and entry 1 as
    // the pitch chain. Further chains must be added behind these two.
    modChains.add ({ this, "GainModulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "PitchModulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Pitch });

    effectChain->setParentProcessor (this);
    midiProcessorChain->setParentProcessor (this);

    // The limit is clamped and scaled here, so getNumFreeVoices has a usable number before the
    // attribute is ever set.
    setVoiceLimit (numVoices);

    // A next callback time of 0 means that the slot is not running, and an interval of 0 means
    // that it is free.
    for (int i = 0; i < numTimerSlots; ++i)
    {
        timerIntervals[i].store (0.0);
        nextTimerCallbackTimes[i].store (0.0);
        timerChanged[i].store (false);
    }

    // The position of a name must equal its attribute index, since restoreFromValueTree looks up
    // attribute i under parameterNames[i]. A different order would load a stored value into the
    // wrong attribute.
    parameterNames.add (gainId);
    parameterNames.add (balanceId);
    parameterNames.add (voiceLimitId);
    parameterNames.add (killFadeTimeId);

    editorStateIdentifiers.add ("OverviewFolded");
    editorStateIdentifiers.add ("MidiProcessorShown");
    editorStateIdentifiers.add ("GainModulationShown");
    editorStateIdentifiers.add ("PitchModulationShown");
    editorStateIdentifiers.add ("EffectChainShown");

    setBalance (0.0f);

    // Grow the bit storage once so that the render never makes it allocate.
    disabledChains.setBit (numInternalChains, true);
    disabledChains.clear();
}

// The voices go first, while the chains still exist. gainChain and pitchChain only point into
// modChains, so they are nulled before those chains are destroyed, and getChildProcessor returns
// null for them from then on.
ModulatorSynth::~ModulatorSynth()
{
    deleteAllVoices();
    midiProcessorChain.reset();
    gainChain = nullptr;
    pitchChain = nullptr;
    effectChain.reset();

    for (auto* c : modChains)
        c->destroy();

    masterReference.clear();
    activeVoices.clear();
    pendingRemoveVoices.clear();
    soundsToBeStarted.clear();
    soundCollector.reset();
}

// Second construction step, to be run once, after all entries of modChains have been added. It
// builds the chains, sets the gainChain and pitchChain shortcuts and makes this generator the
// parent of every chain. Until then both pointers are null, and code that uses them has to check
// or wait.
void ModulatorSynth::finaliseModulationChains()
{
    jassert (! finalised);

    modChains.finalise();
    gainChain = modChains[0].getChain();
    pitchChain = modChains[1].getChain();

    modChains[0].setExpandToAudioRate (true);
    modChains[0].setIncludeMonophonicValues (false);
    modChains[1].setExpandToAudioRate (true);
    modChains[1].disableMonophonicBufferSharing();

    pitchChain->getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);

    gainChain->getModulatorHandler().tableValueConverter = gainToText;
    pitchChain->getModulatorHandler().tableValueConverter = pitchToText;

    disabledChains.clear();

    for (auto* c : modChains)
    {
        auto* chain = c->getChain();
        chain->setParentProcessor (this);

        // Modulators already inside a chain get that chain as parent, not the generator, so the
        // parent links follow the real nesting.
        for (int i = 0; i < chain->getNumChildProcessors(); ++i)
            if (auto* m = chain->getChildProcessor (i))
                m->setParentProcessor (chain);
    }

    finalised = true;
}

// Gives a new generator a default envelope in its gain chain. startVoiceWithSound refuses to start
// a voice without a polyphonic gain envelope when needsGainEnvelope is set, so without this such a
// generator would stay silent. The root type is left out, as is a generator whose chains are not
// finalised yet.
void ModulatorSynth::addProcessorsWhenEmpty()
{
    if (dynamic_cast<ModulatorSynthChain*> (this) != nullptr || gainChain == nullptr)
        return;

    auto* factory = gainChain->getFactoryType();
    // A missing factory and an unknown type both end up as -1, so one check covers the two cases
    // and nothing is added.
    const int index = factory != nullptr ? factory->getProcessorTypeIndex ("SimpleEnvelope") : -1;

    if (index < 0)
        return;

    if (auto* envelope = factory->createProcessor (index, "DefaultEnvelope"))
    {
        gainChain->getHandler()->add (envelope, nullptr);
        setEditorState (GainModulationShown, true);
    }
}

//====================================================================================== attributes

float ModulatorSynth::getAttribute (int index) const
{
    switch (index)
    {
        case Gain: return getGain();
        case Balance: return getBalance();
        case VoiceLimit: return (float) voiceLimit.load();
        case KillFadeTime: return getKillFadeTime();
        default: return 0.0f;
    }
}

float ModulatorSynth::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain: return 1.0f;
        case Balance: return 0.0f;
        case VoiceLimit: return 64.0f;
        case KillFadeTime: return 20.0f;
        default: return 0.0f;
    }
}

AttributeRange ModulatorSynth::getAttributeRange (int index) const
{
    switch (index)
    {
        // a linear factor of +24 dB at most either way (a negative one inverts the signal),
        // meant as a gain from silence to unity (what a controller sweeps without a range of its
        // own); the balance is stored as set, its gains clamp it
        case Gain: return AttributeRange (-16.0f, 16.0f).withSweep (0.0f, 1.0f);
        case VoiceLimit: return { 1.0f, (float) maxVoices };
        case KillFadeTime: return { 0.0f, 60000.0f };
        default: return AttributeRange::any();
    }
}

void ModulatorSynth::applyInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Gain: gain.store (newValue); break;
        case Balance: setBalance (newValue); break;
        case VoiceLimit: setVoiceLimit ((int) newValue); break;
        case KillFadeTime: setKillFadeTime (newValue); break;
        default: break;
    }
}

void ModulatorSynth::setBalance (float newBalance)
{
    balance.store (newBalance);

    // The centre is set directly so that both gains are exactly 1, without the rounding of the
    // sine and cosine.
    if (newBalance * 100.0f == 0.0f)
    {
        leftBalanceGain.store (1.0f);
        rightBalanceGain.store (1.0f);
        return;
    }

    const float b = juce::jlimit (-1.0f, 1.0f, newBalance);
    const float angle = (b + 1.0f) * 3.1415927f / 4.0f;
    leftBalanceGain.store (std::cos (angle) * 1.4142135f);
    rightBalanceGain.store (std::sin (angle) * 1.4142135f);
}

// The device type is checked before the multiplier: type 2 with multiplier 8 gives 0.25, not
// 0.125. A multiplier other than 2, 4 or 8 leaves the limit unscaled.
float ModulatorSynth::getVoiceLimitFactor (int deviceType, int multiplier) noexcept
{
    // The plug-in versions on mobile devices always get a quarter of the voices.
    if (deviceType == 2 || deviceType == 4)
        return 0.25f;

    switch (multiplier)
    {
        case 2: return 0.5f;
        case 4: return 0.25f;
        case 8: return 0.125f;
        default: return 1.0f;
    }
}

// Keeps two numbers: voiceLimit is the clamped request that getAttribute reports and the state
// saves, effectiveVoiceLimit the scaled one used for counting voices. A request of 64 with a
// factor of 0.5 gives 64 and 32. The second number is held at 2 or more as well, so a request of 3
// with the same factor gives 2 and not 1.
void ModulatorSynth::setVoiceLimit (int newVoiceLimit)
{
    const int limit = juce::jlimit (2, maxVoices, newVoiceLimit);
    voiceLimit.store (limit);

    // This build always runs on a desktop (device type 0), so only this instance's voice-amount
    // multiplier scales the limit.
    const float factor = getMainController()->getVoiceAmountMultiplier();
    effectiveVoiceLimit.store (juce::jmax (2, (int) ((float) limit * factor)));
}

// Returns the factor that takes a level down to 0.001 (-60 dB) when it is multiplied in once per
// sample for the whole fade. 20 ms at 44100 Hz are 882 steps, which gives about 0.9922.
float ModulatorSynth::calculateKillFadeFactor (double ms, double sampleRate) noexcept
{
    // At least one step: a fade shorter than a sample, or no sample rate yet, ends at once
    // instead of producing a factor of 0.001^(1/0).
    const int n = juce::jmax (1, (int) (ms * 0.001 * sampleRate));
    return std::pow (0.001f, 1.0f / (float) n);
}

// Stores the time and hands the resulting factor to every voice. The factor depends on the sample
// rate, so it has to be computed again whenever the rate changes, which prepareToPlay does by
// calling this with the stored time.
void ModulatorSynth::setKillFadeTime (double ms)
{
    killFadeTime.store ((float) ms);

    const float factor = calculateKillFadeFactor (ms, getSampleRate());

    // A voice-count change rebuilds the voices on the loading thread while the message thread may
    // set this attribute: the voice list is only walked under the lock that guards its changes.
    const juce::ScopedLock voiceLock (lock);

    for (auto* v : voices)
        static_cast<ModulatorSynthVoice*> (v)->setKillFadeFactor (factor);
}

void ModulatorSynth::setChainDisabled (int childIndex, bool shouldBeDisabled)
{
    disabledChains.setBit (childIndex, shouldBeDisabled);
}

void ModulatorSynth::setOutputLevels (float left, float right) noexcept
{
    setLevelValue (LeftOutput, left);
    setLevelValue (RightOutput, right);
}

ProcessorDocumentation* ModulatorSynth::createDocumentation() const { return new Documentation(); }

juce::Colour ModulatorSynth::getColour() const { return juce::Colour (0xff414141); }

//======================================================================================== children

const Processor* ModulatorSynth::getChildProcessor (int index) const
{
    return const_cast<ModulatorSynth*> (this)->getChildProcessor (index);
}

// The MIDI and effect chains exist from construction on, but the two modulation entries are null
// until finaliseModulationChains has run, so callers have to check the result.
Processor* ModulatorSynth::getChildProcessor (int index)
{
    switch (index)
    {
        case MidiProcessor: return midiProcessorChain.get();
        case GainModulation: return gainChain;
        case PitchModulation: return pitchChain;
        case EffectChain: return effectChain.get();
        default: return nullptr;
    }
}

//=================================================================================== bypass, prepare

void ModulatorSynth::setBypassed (bool shouldBeBypassed, juce::NotificationType notify)
{
    // The master effects start to fade before the voices are killed, so their tails are not cut
    // off when the generator gets suspended.
    Processor::setBypassed (shouldBeBypassed, notify);

    if (shouldBeBypassed)
        effectChain->fadeOutMasterEffects();
    else
        effectChain->resetMasterEffects();

    auto* mc = getMainController();

    // Without a main controller there is no kill state handler to wait for, so the state changes
    // at once.
    if (mc == nullptr)
    {
        setSuspended (shouldBeBypassed);
        return;
    }

    // The voices are killed before the sound generator stops (or starts again) rendering.
    mc->getKillStateHandler().killVoicesAndCall (
        this,
        [shouldBeBypassed] (SuspendableProcessor* p) {
            if (auto* s = dynamic_cast<ModulatorSynth*> (p))
                s->setSuspended (shouldBeBypassed);
            return SafeFunctionCall::Done;
        },
        MainController::KillStateHandler::SampleLoadingThread);
}

// Holds the audio lock for the whole change, so the render never meets buffers of one size and
// voices or chains prepared for another. A sample rate of -1 leaves everything as it was.
void ModulatorSynth::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    LockHelpers::SafeLock sl (getMainController(), LockHelpers::AudioLock, isOnAir());

    if (newSampleRate == -1.0)
        return;

    // Only the channel count changes here; the length is handled below, where the buffers only
    // ever grow. A smaller block size keeps the larger memory, so switching back to the old size
    // needs no allocation.
    internalBuffer.setSize (getMatrix().getNumSourceChannels(), internalBuffer.getNumSamples(), true, false, true);

    if (samplesPerBlock >= 1)
    {
        for (auto* b : { &gainBuffer, &pitchBuffer, &internalBuffer })
        {
            if (b->getNumSamples() < samplesPerBlock)
            {
                b->setSize (b->getNumChannels(), samplesPerBlock);
                b->clear();
            }
        }
    }

    for (int i = 0; i < voices.size(); ++i)
        static_cast<ModulatorSynthVoice*> (voices.getUnchecked (i))->prepareToPlay (newSampleRate, samplesPerBlock);

    setCurrentPlaybackSampleRate (newSampleRate);

    Processor::prepareToPlay (newSampleRate, samplesPerBlock);
    midiProcessorChain->prepareToPlay (newSampleRate, samplesPerBlock);

    for (auto* c : modChains)
        c->prepareToPlay (newSampleRate, samplesPerBlock);

    effectChain->prepareToPlay (newSampleRate, samplesPerBlock);

    // This has to come after the new rate is stored, since the fade factor is counted in samples.
    setKillFadeTime (getKillFadeTime());

    const auto type = getType();
    // Read by startVoiceWithSound. A generator inside a group and the two types named here may
    // start voices without a gain envelope of their own.
    needsGainEnvelope = group == nullptr && type != juce::Identifier ("GlobalModulatorContainer") && type != juce::Identifier ("MacroModulationSource");
}

//============================================================================================ state

juce::ValueTree ModulatorSynth::exportAsValueTree() const
{
    auto v = Processor::exportAsValueTree();
    v.addChild (getMatrix().exportAsValueTree(), -1, nullptr);

    v.setProperty (gainId, (double) getAttribute (Gain), nullptr);
    v.setProperty (balanceId, (double) getAttribute (Balance), nullptr);
    v.setProperty (voiceLimitId, (double) getAttribute (VoiceLimit), nullptr);
    v.setProperty (killFadeTimeId, (double) getAttribute (KillFadeTime), nullptr);
    v.setProperty (iconColourId, juce::String::toHexString ((int) iconColour), nullptr);
    return v;
}

// Order matters: the base class goes first and may refuse the tree, in which case routing,
// attributes and colour keep their present values. After that the routing matrix is restored, then
// the attributes.
void ModulatorSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    Processor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    const auto matrixTree = v.getChildWithName (routingMatrixId);

    if (matrixTree.isValid())
        getMatrix().restoreFromValueTree (matrixTree);

    // A missing attribute keeps the value it has (a missing "VoiceLimit" must not become 2 voices,
    // a missing "Gain" silence).
    for (int i = 0; i < numModulatorSynthParameters; ++i)
    {
        const auto id = parameterNames[i];

        if (v.hasProperty (id))
            setInternalAttribute (i, (float) v.getProperty (id));
    }

    // Unlike the attributes, a missing colour does not keep its present value but falls back to
    // the default.
    const auto colourText = v.getProperty (iconColourId, juce::String::toHexString ((int) defaultHighlightColour)).toString();
    iconColour = (juce::uint32) colourText.getHexValue64();
}

// Resizes the internal buffer and passes the new count to the effects that have a routing matrix
// of their own, as both sides of their matrix work on this many channels.
void ModulatorSynth::sourceChannelCountChanged()
{
    auto* mc = getMainController();
    const int numChannels = getMatrix().getNumSourceChannels();

    {
        // A pointer makes the lock optional, as there may be no main controller. The block ends
        // the lock before the effects are updated, so it is held only while the buffer changes.
        std::unique_ptr<juce::ScopedLock> sl;

        if (mc != nullptr)
            sl = std::make_unique<juce::ScopedLock> (mc->getLock());

        internalBuffer.setSize (numChannels, internalBuffer.getNumSamples(), true, true, true);
    }

    for (int i = 0; i < effectChain->getNumChildProcessors(); ++i)
    {
        if (auto* r = dynamic_cast<RoutableProcessor*> (effectChain->getChildProcessor (i)))
        {
            r->getMatrix().setNumSourceChannels (numChannels);
            r->getMatrix().setNumDestinationChannels (numChannels);
        }
    }
}

void ModulatorSynth::destinationChannelCountChanged()
{
    // The effects are sized by the source count here as well, which is the channel count of
    // internalBuffer.
    const int numChannels = getMatrix().getNumSourceChannels();

    for (int i = 0; i < effectChain->getNumChildProcessors(); ++i)
    {
        if (auto* r = dynamic_cast<RoutableProcessor*> (effectChain->getChildProcessor (i)))
        {
            r->getMatrix().setNumSourceChannels (numChannels);
            r->getMatrix().setNumDestinationChannels (numChannels);
        }
    }
}

bool ModulatorSynth::isRootChain() const noexcept
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return false;

    // Both pointers are converted to the same base class before they are compared, so the test
    // works on equal types.
    const SuspendableProcessor* root = mc->getMainSynthChain();
    return root == static_cast<const SuspendableProcessor*> (this);
}

//============================================================================== events and voices

ModulatorSynthVoice* ModulatorSynth::getSynthVoice (int index) const noexcept
{
    // The voice array only changes under the audio lock, which the render holds.
    return juce::isPositiveAndBelow (index, voices.size()) ? static_cast<ModulatorSynthVoice*> (voices.getUnchecked (index)) : nullptr;
}

// Voices waiting to be removed are still in activeVoices, so they are subtracted. This is right
// only as long as pendingRemoveVoices is a subset of activeVoices.
int ModulatorSynth::getNumActiveVoices() const
{
    return activeVoices.size() - pendingRemoveVoices.size();
}

// With a limit of 32, 30 active voices and 3 of them pending, 5 are free. The result turns
// negative when the limit is lowered below the number of sounding voices: 8 minus 12 gives -4.
int ModulatorSynth::getNumFreeVoices() const noexcept
{
    return effectiveVoiceLimit.load() - activeVoices.size() + pendingRemoveVoices.size();
}

void ModulatorSynth::addToPendingRemoval (ModulatorSynthVoice* v) noexcept
{
    // Only sounding voices can be waiting to leave: the active count subtracts this list.
    if (activeVoices.contains (v))
        pendingRemoveVoices.insert (v);
}

// A voice that is already fading out is the least audible loss, so it is taken first. Otherwise
// the choice is left to the JUCE rules.
juce::SynthesiserVoice* ModulatorSynth::findVoiceToSteal (juce::SynthesiserSound* s, int midiChannel, int midiNoteNumber) const
{
    for (auto* v : activeVoices)
        if (v->isBeingKilled())
            return v;

    return juce::Synthesiser::findVoiceToSteal (s, midiChannel, midiNoteNumber);
}

// Removal in two steps lets a voice be marked while someone walks activeVoices, which itself
// changes only here, once the walk is over.
void ModulatorSynth::purgePendingVoices() noexcept
{
    for (auto* v : pendingRemoveVoices)
        activeVoices.remove (v);

    pendingRemoveVoices.clear();
}

void ModulatorSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) midiNoteNumber, (juce::uint8) (velocity * 127.0f), (juce::uint8) midiChannel);
    noteOn (e);
}

bool ModulatorSynth::soundCanBePlayed (ModulatorSynthSound* s, int channel, int note, float velocity)
{
    return s->appliesToChannel (channel) && s->appliesToNote (note) && s->appliesToVelocity ((int) (velocity * 127.0f));
}

// Fills soundsToBeStarted and returns its size. The set is cleared first, so sounds of the
// previous note cannot start again. A sound collector, when set, replaces the default search,
// which tests channel, transposed note and velocity of every sound.
int ModulatorSynth::collectSoundsToBeStarted (const OvraEvent& e)
{
    soundsToBeStarted.clear();

    if (soundCollector != nullptr)
    {
        soundCollector->collectSounds (e, soundsToBeStarted);
    }
    else
    {
        const int note = e.getNoteNumber() + e.getTransposeAmount();
        const float velocity = (float) e.getVelocity() / 127.0f;

        for (int i = 0; i < sounds.size(); ++i)
            if (auto* s = static_cast<ModulatorSynthSound*> (sounds.getObjectPointerUnchecked (i)))
                if (soundCanBePlayed (s, e.getChannel(), note, velocity))
                    soundsToBeStarted.insert (s);
    }

    return soundsToBeStarted.size();
}

void ModulatorSynth::handleRetriggeredNote (ModulatorSynthVoice* v)
{
    if (killRetriggeredNotes)
        v->killVoice();
}

// Starts one voice for each sound that matches the event. killVoicesForNewNotes may shorten the
// sound set, so the loop reads the set only after that call.
void ModulatorSynth::noteOn (const OvraEvent& e)
{
    ScopedPerformanceCheck probe (FaultRecorder::NoteOnCallback, this);

    if (collectSoundsToBeStarted (e) > 0)
        killVoicesForNewNotes (soundsToBeStarted.size());

    auto* mc = getMainController();
    // With MPE the notes are spread over channels, so the same note on another channel counts as a
    // retrigger too.
    const bool anyChannel = mc != nullptr && mc->isMpeEnabled();

    for (auto* s : soundsToBeStarted)
    {
        ModulatorSynthVoice* freeVoice = nullptr;

        for (int i = 0; i < voices.size(); ++i)
        {
            auto* v = static_cast<ModulatorSynthVoice*> (voices.getUnchecked (i));

            // The note is compared without the transposition, since startVoiceWithSound passes the
            // plain number to the voice as well. The event comparison spares the voices that this
            // same note-on has just started for other sounds; without it the layers would kill
            // each other.
            if (v->getCurrentlyPlayingNote() == (int) e.getNoteNumber()
                && (anyChannel || v->isPlayingChannel (e.getChannel()))
                && v->getCurrentEvent() != e)
                handleRetriggeredNote (v);

            // The first matching idle voice is kept, but the loop goes on, because voices further
            // down may still play the retriggered note.
            if (freeVoice == nullptr && ! v->isActive() && v->canPlaySound (s))
                freeVoice = v;
        }

        // A sound without a free voice is dropped, while the remaining sounds still get their
        // chance.
        if (freeVoice == nullptr)
            continue;

        freeVoice->setVoiceStartTime (mc != nullptr ? mc->getUptime() : 0.0);
        // The event is set before the start, so the voice can already read it while it is being
        // started.
        freeVoice->setStartEvent (e);
        notifyVoiceStart (freeVoice->getVoiceIndex(), e);
        startVoiceWithSound (freeVoice, s, e);
    }
}

void ModulatorSynth::startVoiceWithSound (ModulatorSynthVoice* v, ModulatorSynthSound* s, const OvraEvent& e)
{
    // A plain sound generator without a polyphonic gain envelope could never end its notes.
    if (needsGainEnvelope && (gainChain->isBypassed() || ! gainChain->getModulatorHandler().hasPolyEnvelopes))
        return;

    // A reused voice may still be waiting for removal. If it stayed in that list, the next purge
    // would take it out of activeVoices while it sounds.
    pendingRemoveVoices.remove (v);
    activeVoices.insert (v);

    startVoice (v, s, juce::jlimit (1, 16, (int) e.getChannel()), e.getNoteNumber(), (float) e.getVelocity() / 127.0f);
    // Read after startVoice, so that whatever the start has set is included.
    v->setBaseUptimeDelta (v->uptimeDelta);
}

// Starts a voice chosen by a group, optionally later than the event says. The offset has to fit
// into 16 bits, so 65000 plus 1000 ends at 65535, and a negative extra offset counts as 0.
void ModulatorSynth::startVoiceForGroup (ModulatorSynthVoice* v, ModulatorSynthSound* s, const OvraEvent& e, int extraStartOffset) noexcept
{
    auto* mc = getMainController();
    OvraEvent copy (e);
    copy.setStartOffset ((juce::uint16) juce::jmin (0xffff, (int) e.getStartOffset() + juce::jmax (0, extraStartOffset)));

    // The group's own voice carries the event's gain and detune (and their fades); taken here as
    // well they would count twice.
    copy.setGain (0);
    copy.setCoarseDetune (0);
    copy.setFineDetune (0);

    v->setVoiceStartTime (mc != nullptr ? mc->getUptime() : 0.0);
    v->setStartEvent (copy);
    notifyVoiceStart (v->getVoiceIndex(), e);
    startVoiceWithSound (v, s, e);
}

// Prepares everything that works per voice before the voice itself starts: the modulation chains
// first, then the effects. Bypassed effects are skipped, and a bypassed effect chain skips them
// all.
void ModulatorSynth::notifyVoiceStart (int voiceIndex, const OvraEvent& e)
{
    lastStartedVoice = getSynthVoice (voiceIndex);

    for (auto* c : modChains)
        c->startVoice (voiceIndex);

    if (effectChain->isBypassed())
        return;

    for (auto* v : effectChain->voiceEffects)
        if (! v->isBypassed())
            v->startVoice (voiceIndex, e);

    for (auto* m : effectChain->monophonicEffects)
        if (! m->isBypassed())
            m->startMonophonicVoice (e);

    for (auto* m : effectChain->masterEffects)
        if (m->getSoftBypassState() != MasterEffectProcessor::Bypassed)
            m->startMonophonicVoice();
}

// Finds the voices by event id and not by note number, so two overlapping notes of the same pitch
// are released separately.
void ModulatorSynth::handleNoteOff (const OvraEvent& e)
{
    const int channel = e.getChannel();

    for (int i = voices.size(); --i >= 0;)
    {
        auto* v = static_cast<ModulatorSynthVoice*> (voices.getUnchecked (i));

        if (! v->isActive() || v->getCurrentEvent().getEventId() != e.getEventId() || ! v->isPlayingChannel (channel))
            continue;

        // The returned pointer holds a reference, so the sound stays alive while the voice is
        // stopped.
        auto sound = v->getCurrentlyPlayingSound();

        if (sound != nullptr && sound->appliesToChannel (channel))
        {
            // Set even when a pedal holds the note: JUCE stops the held voices on pedal release
            // only if their key is up.
            v->setKeyDown (false);

            if (! (v->isSustainPedalDown() || v->isSostenutoPedalDown()))
                v->stopNote ((float) e.getVelocity() / 127.0f, true);
        }
    }
}

// Passes each event to the modulation and effect chains before the voices act on it. All-notes-off
// also stops every timer. Chains that are bypassed or have no active modulator are left out to
// save time.
void ModulatorSynth::preEventCallback (const OvraEvent& e)
{
    if (e.isAllNotesOff())
        for (int i = 0; i < numTimerSlots; ++i)
            stopTimer (i);

    for (auto* c : modChains)
    {
        auto* chain = c->getChain();

        if (! chain->isBypassed() && chain->getModulatorHandler().hasAnyActive)
            c->handleEvent (e);
    }

    if (effectChain->isBypassed())
        return;

    for (auto* v : effectChain->voiceEffects)
        if (! v->isBypassed())
            v->handleEventForChains (e);

    for (auto* m : effectChain->monophonicEffects)
        if (! m->isBypassed())
            m->handleEventForChains (e);

    for (auto* m : effectChain->masterEffects)
        if (! m->isBypassed())
            m->handleEventForChains (e);
}

// Entry point for events. The chains see the event first, so modulators already know about a
// note-on when its voice starts.
void ModulatorSynth::handleEvent (const OvraEvent& e)
{
    auto* mc = getMainController();

    // While a kill is pending or in force only all-notes-off gets through.
    if (mc != nullptr && mc->getKillStateHandler().isKillPendingOrInForce())
    {
        if (e.isAllNotesOff())
        {
            preEventCallback (e);
            allNotesOff (e.getChannel(), true);
        }

        return;
    }

    preEventCallback (e);

    switch (e.getType())
    {
        case OvraEvent::Type::NoteOn: noteOn (e); break;
        case OvraEvent::Type::NoteOff: handleNoteOff (e); break;
        case OvraEvent::Type::Controller:
        {
            // A pedal counts as down from 64 on, so 63 releases it.
            const bool down = e.getControllerValue() >= 64;

            switch (e.getControllerNumber())
            {
                case 64: handleSustainPedal (e.getChannel(), down); break;
                case 66: handleSostenutoPedal (e.getChannel(), down); break;
                case 67: handleSoftPedal (e.getChannel(), down); break;
                default: break;
            }
            break;
        }
        case OvraEvent::Type::AllNotesOff: allNotesOff (e.getChannel(), true); break;
        case OvraEvent::Type::VolumeFade:
            // The event carries milliseconds and decibels, while the voice expects seconds and a
            // linear gain.
            addVolumeFade (e.getEventId(), e.getFadeTime(), gainFromDecibels (e.getGain()));
            break;
        case OvraEvent::Type::PitchFade:
            addPitchFade (e.getEventId(), e.getFadeTime(), e.getPitchFactor());
            break;
        default: break;
    }
}

void ModulatorSynth::addVolumeFade (int eventId, int fadeTimeMilliseconds, float targetGain)
{
    for (auto* v : activeVoices)
        if (v->getCurrentEvent().getEventId() == eventId)
            v->setVolumeFade ((double) fadeTimeMilliseconds * 0.001, targetGain);
}

void ModulatorSynth::addPitchFade (int eventId, int fadeTimeMilliseconds, double targetPitchFactor)
{
    for (int i = voices.size(); --i >= 0;)
    {
        auto* v = static_cast<ModulatorSynthVoice*> (voices.getUnchecked (i));

        if (v->isActive() && v->getCurrentEvent().getEventId() == eventId)
            v->setPitchFade ((double) fadeTimeMilliseconds * 0.001, targetPitchFactor);
    }
}

// A negative index is taken as voice 0, and one beyond the last voice is ignored.
void ModulatorSynth::setVoiceGainValue (int voiceIndex, float value)
{
    if (auto* v = getSynthVoice (juce::jmax (0, voiceIndex)))
        v->setScriptGainValue (value);
}

void ModulatorSynth::setVoicePitchValue (int voiceIndex, double value)
{
    if (auto* v = getSynthVoice (juce::jmax (0, voiceIndex)))
        v->setScriptPitchValue (value);
}

// Stealing is switched off, so the result is null when no voice is idle.
ModulatorSynthVoice* ModulatorSynth::getFreeVoice (juce::SynthesiserSound* s, int midiNoteNumber)
{
    return static_cast<ModulatorSynthVoice*> (findFreeVoice (s, 1, midiNoteNumber, false));
}

//===================================================================================== voice killing

bool ModulatorSynth::killVoicesForNewNotes (int numNeeded)
{
    int numFree = getNumFreeVoices();
    const int limit = effectiveVoiceLimit.load();

    // More sounds than the limit allows can never all play. With a limit of 4 and 6 sounds the
    // last two are dropped, and room is made for 4.
    if (limit < numNeeded)
    {
        const int keep = juce::jmax (0, juce::jmin (soundsToBeStarted.size(), limit));

        while (soundsToBeStarted.size() > keep)
            soundsToBeStarted.remove (soundsToBeStarted[soundsToBeStarted.size() - 1]);

        numNeeded = limit;
    }

    bool anyKilled = false;

    while (numFree <= numNeeded)
    {
        // While some voices are left the victim fades out; with exactly none free it is reset
        // without a fade. A result of 0 means nothing is left to kill, and stopping there keeps
        // the loop from running forever.
        const int killed = killVoice (numFree != 0);

        if (killed == 0)
            break;

        anyKilled = true;
        numFree += killed;
    }

    return anyKilled;
}

// Picks a victim and returns how many voices were stopped with it, 0 when there was none. Released
// voices are preferred to held ones, and within each kind the oldest goes first: a released voice
// from 1.0 s is taken before a held one from 0.5 s.
int ModulatorSynth::killVoice (bool fadeOut)
{
    // Voices started by one event (layers of one note-on) always stop together.
    auto killGroup = [this] (ModulatorSynthVoice* chosen, bool fade) {
        const OvraEvent e = chosen->getCurrentEvent();
        // The members are gathered in a stack array first, which allocates nothing and keeps the
        // walk over activeVoices unaffected by what killing a voice does to the list.
        ModulatorSynthVoice* group[maxVoices];
        int n = 0;

        for (auto* v : activeVoices)
            if (v->isActive() && v->getCurrentEvent() == e)
                group[n++] = v;

        for (int i = 0; i < n; ++i)
        {
            if (fade)
                group[i]->killVoice();
            else
                group[i]->resetVoice();
        }

        return n;
    };

    for (const bool releasedOnly : { true, false })
    {
        ModulatorSynthVoice* oldest = nullptr;

        for (auto* v : activeVoices)
        {
            if (! v->isActive() || (releasedOnly && ! v->isReleased()))
                continue;

            // A voice that is already fading cannot be faded again, so it is skipped. When the
            // room is needed at once, it is the best candidate and is reset.
            if (v->isBeingKilled())
            {
                if (! fadeOut)
                    return killGroup (v, false);

                continue;
            }

            if (oldest == nullptr || v->getVoiceStartTime() < oldest->getVoiceStartTime())
                oldest = v;
        }

        if (oldest != nullptr)
            return killGroup (oldest, fadeOut);
    }

    // Reached only when all remaining voices are already fading. One group of them is cut short.
    for (auto* v : activeVoices)
        if (v->isBeingKilled())
            return killGroup (v, false);

    return 0;
}

//============================================================================= whole-voice operations

void ModulatorSynth::killAllVoices() noexcept
{
    // Inside a group the request is handed to the group, so its voices and those of its children
    // end together. The effects faded below are those of this generator alone.
    if (group != nullptr)
    {
        group->killAllVoices();
    }
    else
    {
        for (auto* v : activeVoices)
            v->killVoice();
    }

    effectChain->fadeOutMasterEffects();
}

// Stops everything without a fade. The lists and lastStartedVoice are cleared under the same lock
// as the voices, so the render never sees one without the other. The lock is released before the
// master effects are killed.
void ModulatorSynth::resetAllVoices() noexcept
{
    {
        LockHelpers::SafeLock sl (getMainController(), LockHelpers::AudioLock, isOnAir());

        for (int i = 0; i < voices.size(); ++i)
            static_cast<ModulatorSynthVoice*> (voices.getUnchecked (i))->resetVoice();

        lastStartedVoice = nullptr;
        activeVoices.clear();
        pendingRemoveVoices.clear();
    }

    effectChain->killMasterEffects();
}

void ModulatorSynth::deleteAllVoices()
{
    // The audio lock is taken before the voice list lock, the same order as in prepareToPlay,
    // which reaches the second one through setKillFadeTime. Taking them the other way round could
    // deadlock.
    LockHelpers::SafeLock sl (getMainController(), LockHelpers::AudioLock, isOnAir());

    // These lists point to voices without owning them, so they are emptied before clearVoices
    // deletes the objects.
    activeVoices.clear();
    pendingRemoveVoices.clear();
    lastStartedVoice = nullptr;

    const juce::ScopedLock voiceLock (lock);
    clearVoices();
}

bool ModulatorSynth::isRenderingNeeded() const noexcept
{
    if (isSuspended())
        return false;

    // The effects keep the generator rendering after its last voice for as long as their tail
    // lasts. Voices pending removal still count here until they are purged.
    return ! activeVoices.isEmpty() || effectChain->getTailCountdown() >= 1;
}

//============================================================================================ timers

void ModulatorSynth::startTimer (int slot, double interval, int offsetSamples)
{
    const double sr = getSampleRate();
    const double offset = sr > 0.0 ? (double) offsetSamples / sr : 0.0;
    auto* mc = getMainController();
    const double uptime = mc != nullptr ? mc->getUptime() : 0.0;
    startTimerFrom (slot, interval, uptime + offset);
}

// Counts from the slot's tick time and not from the current uptime, so the timer does not drift:
// after a tick at 10.51 with an interval of 0.5 the next one is due at 11.01, wherever in the
// block the callback ran.
void ModulatorSynth::restartTimerFromTick (int slot, double interval)
{
    if (juce::isPositiveAndBelow (slot, numTimerSlots))
        startTimerFrom (slot, interval, tickTimes[slot]);
}

void ModulatorSynth::startTimerFrom (int slot, double interval, double startTime)
{
    if (! juce::isPositiveAndBelow (slot, numTimerSlots))
        return;

    timerChanged[slot].store (true);

    // An interval under 4 ms, zero and negative ones included, disarms the slot instead of
    // starting it, which keeps the callbacks from flooding the render.
    if (interval < 0.004)
    {
        nextTimerCallbackTimes[slot].store (0.0);
        return;
    }

    timersInUse = true;
    timerIntervals[slot].store (interval);
    nextTimerCallbackTimes[slot].store (startTime + interval);
}

void ModulatorSynth::stopTimer (int slot)
{
    if (! juce::isPositiveAndBelow (slot, numTimerSlots))
        return;

    nextTimerCallbackTimes[slot].store (0.0);
    timerIntervals[slot].store (0.0);
    timerChanged[slot].store (true);
}

double ModulatorSynth::getTimerInterval (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numTimerSlots) ? timerIntervals[slot].load() : 0.0;
}

// A slot is free when its interval is 0, as after construction or stopTimer. Returns -1 when all
// are taken.
int ModulatorSynth::getFreeTimerSlot() const noexcept
{
    for (int i = 0; i < numTimerSlots; ++i)
        if (timerIntervals[i].load() == 0.0)
            return i;

    return -1;
}

// Tells whether a slot fires in the block starting at uptime. With 512 samples at 48000 Hz and an
// uptime of 10 s the block ends near 10.0107, so 10.005 is due and 10.02 is not. A time already
// passed counts as due too, so a late timer is not lost. The slot is used as an index directly and
// must be in range.
bool ModulatorSynth::isTimerDue (int slot, double uptime, int numSamples) const noexcept
{
    const double due = nextTimerCallbackTimes[slot].load();

    if (! timersInUse || due == 0.0)
        return false;

    const double sr = getSampleRate();
    const double blockEnd = sr > 0.0 ? uptime + (double) numSamples / sr : uptime;
    return due < uptime || due < blockEnd;
}

} // namespace ovra
