/*
 * Plays one loaded audio file polyphonically: each voice walks a fractional position through the
 * file's range and interpolates between neighbouring samples. A note start sets the position and
 * the basic step; the block render scales that step by the tempo factor and the pitch modulation.
 * Parameters sit in atomics of the looper, while the render reads file, range and loop under the
 * file lock. Sync mode and tempo changes reach the voices as a single factor, and a newly loaded
 * file can set the root note through an installed pitch detector.
 */
#include "vq_modules/synthesisers/AudioLooper.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/TempoSyncer.h"

#include <cmath>
#include <vector>

namespace ovra
{

namespace
{
// Indexed by parameter index minus numModulatorSynthParameters, so the order must follow the
// SpecialParameters enum. The strings double as property names in the saved state: after a rename,
// values stored under the old name are no longer found.
const juce::Identifier looperIds[] = { "SyncMode", "LoopEnabled", "PitchTracking", "RootNote", "SampleStartMod", "Reversed" };

// The order the state stores them in, which is also the order a restore applies them in.
const int storedOrder[] = { AudioLooper::SyncMode,    AudioLooper::PitchTracking,  AudioLooper::LoopEnabled,
                            AudioLooper::RootNote,    AudioLooper::SampleStartMod, AudioLooper::Reversed };

// Same indexing as looperIds: RootNote is the fourth enumerator, so its default is the fourth
// entry, 64.
constexpr float looperDefaults[] = { 0.0f, 1.0f, 0.0f, 64.0f, 0.0f, 0.0f };

// Bounds the loop in Documentation, which reads looperIds, names and texts in step; a new
// parameter needs an entry in each of these tables.
constexpr int numLooperIds = (int) (sizeof (looperDefaults) / sizeof (looperDefaults[0]));

// Shared by every looper in the process. While it is null, fileChanged leaves the root note as it
// is.
std::atomic<AudioLooper::FrequencyDetector> frequencyDetector { nullptr };

/** Quarter notes a sync mode fits the range to. */
int quartersForSyncMode (int mode) noexcept
{
    // Mode 2 and every mode without a case count as one quarter. Mode 1 does not get this far,
    // because setSyncMode keeps the factor at 1 for it.
    switch (mode)
    {
        case 3: return 2;
        case 4: return 4;
        case 5: return 8;
        case 6: return 16;
        default: return 1;
    }
}

/** A phase index folded into the part of the range that plays (see calculateBlock). */
inline int readIndex (int m, bool reversed, int loopOffset, int loopLength, int last) noexcept
{
    int i;

    // Forward playback runs through the lead-in once and then repeats the loop: with loopOffset
    // 100 and loopLength 50, m = 99 reads 99 and m = 170 reads 100 + 70 % 50 = 120. Reversed
    // playback counts down from last and does not use the offset. loopLength must be above zero
    // here, which calculateBlock ensures.
    if (reversed)
        i = last - (m <= loopLength ? m : m % loopLength);
    else
        i = m < loopOffset ? m : loopOffset + (m - loopOffset) % loopLength;

    // Whatever range and loop the file holds, no read leaves the samples that are there.
    return juce::jlimit (0, last, i);
}
} // namespace

// ----------------------------------------------------------------------------------------- voice

AudioLooperVoice::AudioLooperVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner)
{
    random.setSeedRandomly();
}

void AudioLooperVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheel);

    auto* looper = static_cast<AudioLooper*> (getOwnerSynth());
    bool hasBuffer = false;
    double fileRate = 0.0;

    {
        // Only a try-lock, as this runs on the audio thread. If it fails, hasBuffer stays false
        // and the step below becomes zero, just as with no file loaded.
        const juce::ScopedTryLock sl (looper->getFileLock());

        if (sl.isLocked())
        {
            hasBuffer = looper->getAudioSampleBuffer().getNumChannels() > 0 && looper->getSampleLength() > 0;
            fileRate = looper->getSampleRateForLoadedFile();
        }
    }

    voiceUptime = (double) getCurrentEvent().getStartOffset();
    // The modulation is in milliseconds and nextFloat is below 1, so 500 ms at 44100 Hz moves the
    // start by a random amount of less than 22050 samples.
    voiceUptime += (double) random.nextFloat() * ((double) looper->getSampleStartModulation() / 1000.0 * getSampleRate());

    // File samples to advance per output sample: a 44100 Hz file at an output rate of 88200 Hz
    // steps by 0.5 before the global pitch factor. The rate check also prevents a division by
    // zero.
    uptimeDelta = hasBuffer && getSampleRate() > 0.0 ? fileRate / getSampleRate() * getGlobalPitchFactor() : 0.0;

    // Each semitone from the root note multiplies the step by the twelfth root of two: note 76
    // against root 64, untransposed, doubles it.
    if (looper->isPitchTracking())
        uptimeDelta *= std::pow (2.0, (double) (midiNoteNumber + getTransposeAmount() - looper->getRootNote()) / 12.0);
}

void AudioLooperVoice::calculateBlock (int startSample, int numSamples)
{
    auto* looper = static_cast<AudioLooper*> (getOwnerSynth());
    bool finished = false;
    // Position and span are collected under the lock and published after it; -1 means that this
    // block has no position to report.
    int readPosition = -1;
    int span = 0;

    {
        const juce::ScopedTryLock sl (looper->getFileLock());

        // The file is being swapped: this block plays silence rather than wait.
        if (! sl.isLocked())
        {
            voiceBuffer.clear (startSample, numSamples);
            return;
        }

        const auto& buffer = looper->getAudioSampleBuffer();
        const auto range = looper->getRange();
        const bool loop = looper->isLoopEnabled();
        // The range never reaches past the samples that are there.
        const int length = juce::jmin (looper->getSampleLength(), buffer.getNumSamples() - range.getStart());

        // Nothing can be read, or a one-shot position (perhaps a random start) already lies past
        // the range. The voice is freed at once, before any sample pointer is taken.
        if (buffer.getNumChannels() == 0 || length <= 0 || range.getStart() < 0 || (! loop && voiceUptime > (double) length))
        {
            voiceBuffer.clear (startSample, numSamples);
            resetVoice();
            return;
        }

        const float* src0 = buffer.getReadPointer (0, range.getStart());
        const float* src1 = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1, range.getStart()) : src0;
        const auto loopRange = looper->getLoopRange();
        // Phase indices are relative to the range start, where src0 and src1 begin. With a range
        // of 1000 to 5000 and a loop of 2000 to 3000, loopStart is 2000, offset 1000 and
        // loopLength 1000.
        const int loopStart = juce::jmax (range.getStart(), loopRange.getStart());
        const int offset = juce::jmax (0, loopStart - range.getStart());
        int loopLength = loop ? juce::jmin (loopRange.getEnd(), range.getEnd()) - loopStart : length;

        // An empty loop, or one outside the range, falls back to the full length. This also keeps
        // the modulo in readIndex from dividing by zero.
        if (loopLength <= 0)
            loopLength = length;

        const int last = length - 1;
        const bool reversed = looper->isReversed();
        const float tempoFactor = getTempoFactor();
        const float* pitch = looper->getVoicePitchValues (startSample);
        auto* left = voiceBuffer.getWritePointer (0, startSample);
        auto* right = voiceBuffer.getWritePointer (1, startSample);
        const double increment = (double) tempoFactor * uptimeDelta;

        for (int k = 0; k < numSamples; ++k)
        {
            const int m = (int) voiceUptime;

            // Interpolation needs sample m + 1 as well. With a length of 100, m = 98 still plays
            // (98 and 99), while m = 99 ends the voice and silences the rest of the block.
            if (! loop && m + 2 > length)
            {
                juce::FloatVectorOperations::clear (left + k, numSamples - k);
                juce::FloatVectorOperations::clear (right + k, numSamples - k);
                finished = true;
                break;
            }

            // Both neighbours are folded separately, so at the end of a forward loop the last
            // sample blends into the loop's first one instead of the sample behind it.
            const int i = readIndex (m, reversed, offset, loopLength, last);
            const int j = readIndex (m + 1, reversed, offset, loopLength, last);
            const float f = (float) (voiceUptime - (double) m);

            left[k] = (1.0f - f) * src0[i] + f * src0[j];
            right[k] = (1.0f - f) * src1[i] + f * src1[j];

            // The position keeps growing and is not wrapped here; readIndex does the folding. The
            // modulation value is applied per sample, so the pitch can glide within a block.
            voiceUptime += pitch != nullptr ? increment * (double) pitch[k] : increment;
        }

        if (looper->isLastStartedVoice (this) && looper->getDisplayCounter().tick())
        {
            readPosition = readIndex ((int) voiceUptime, reversed, offset, loopLength, last);
            // When looping, the span runs from the range start to the loop end, lead-in included,
            // so the displayed fraction relates to the part that is heard.
            span = loop ? juce::jmax (range.getStart(), juce::jmin (loopRange.getEnd(), range.getEnd())) - range.getStart() : length;
        }
    }

    if (! looper->isEffectChainDisabled())
        looper->getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);

    applyGainModulation (startSample, numSamples);

    // Must stay ahead of the reset below, which sets the display to -1 for a finished voice; the
    // other way round, a stale position would remain.
    if (readPosition >= 0 && span > 0)
        looper->setDisplayPosition ((float) readPosition / (float) span);

    if (finished)
        resetVoice();
}

void AudioLooperVoice::resetVoice()
{
    auto* looper = static_cast<AudioLooper*> (getOwnerSynth());

    // An older voice that ends must not blank the display while it still follows a newer one.
    if (looper->isLastStartedVoice (this))
        looper->setDisplayPosition (-1.0f);

    ModulatorSynthVoice::resetVoice();
}

// ----------------------------------------------------------------------------------- synthesiser

void AudioLooper::setFrequencyDetector (FrequencyDetector d) noexcept
{
    frequencyDetector.store (d);
}

AudioLooper::AudioLooper (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices), AudioSampleProcessor (this)
{
    for (const auto& pid : looperIds)
        parameterNames.add (pid);

    displayCounter.setPeriod (5);

    for (int i = 0; i < numVoices; ++i)
        addVoice (new AudioLooperVoice (this));

    addSound (new AudioLooperSound());

    finaliseModulationChains();

    if (mc != nullptr)
        mc->addTempoListener (this);
}

AudioLooper::~AudioLooper()
{
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);

    // Turns weak references to this looper null now, before its members and base classes are
    // destroyed.
    masterReference.clear();
}

ProcessorDocumentation* AudioLooper::createDocumentation() const
{
    std::unique_ptr<ProcessorDocumentation> base (ModulatorSynth::createDocumentation());
    // The constructor copies what it needs from base, which is deleted on return; the new object
    // is passed out as a raw pointer.
    return new Documentation (base.get());
}

float AudioLooper::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case SyncMode: return (float) syncMode.load();
        case LoopEnabled: return isLoopEnabled() ? 1.0f : 0.0f;
        case PitchTracking: return pitchTracking.load() ? 1.0f : 0.0f;
        case RootNote: return (float) rootNote.load();
        case SampleStartMod: return (float) sampleStartMod.load();
        case Reversed: return reversed.load() ? 1.0f : 0.0f;
        default: return -1.0f;
    }
}

float AudioLooper::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    if (index < numAudioLooperParameters)
        return looperDefaults[index - numModulatorSynthParameters];

    return -1.0f;
}

AttributeRange AudioLooper::getAttributeRange (int index) const
{
    switch (index)
    {
        case SyncMode: return { 0.0f, 16.0f };
        case LoopEnabled:
        case PitchTracking:
        case Reversed: return AttributeRange::unit();
        case RootNote: return { 0.0f, 127.0f };
        default: return ModulatorSynth::getAttributeRange (index);
    }
}

void AudioLooper::applyInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::applyInternalAttribute (index, newValue);
        return;
    }

    // Switches turn on above 0.5, and the integer parameters drop their fraction, so 64.9 becomes
    // root note 64. A negative start modulation is stored as 0.
    switch (index)
    {
        case SyncMode: setSyncMode ((int) newValue); break;
        case LoopEnabled: setLoopEnabled (newValue > 0.5f); break;
        case PitchTracking: pitchTracking.store (newValue > 0.5f); break;
        case RootNote: rootNote.store ((int) newValue); break;
        case SampleStartMod: sampleStartMod.store (juce::jmax (0, (int) newValue)); break;
        case Reversed: reversed.store (newValue > 0.5f); break;
        default: break;
    }
}

void AudioLooper::setSyncMode (int mode)
{
    syncMode.store (mode);

    auto bpm = getMainController() != nullptr ? getMainController()->getBpm() : 120.0;

    if (bpm <= 0.0)
        bpm = 120.0;

    const auto rate = getSampleRate();
    const auto length = getSampleLength();
    float factor = 1.0f;

    if (bpm < 1000.0 && rate != -1.0 && rate > 0.0 && length != 0 && mode != 1)
    {
        // If a quarter lasts 22050 samples, mode 4 covers 4 * 22050 = 88200; a range of 176400
        // samples then gets factor 2 and is stepped through twice as fast.
        const auto quarter = getTempoInSamples (bpm, rate);

        if (quarter != 0)
            factor = (float) length / (float) (quartersForSyncMode (mode) * quarter);
    }

    // Every voice gets the factor, so that every note plays synced.
    for (int i = 0; i < getNumVoices(); ++i)
    {
        AudioLooperVoice* v = nullptr;

        {
            // Held only for the lookup, since it is also the file lock: a voice whose try-lock
            // fails meanwhile renders a silent block. The factor itself is atomic.
            const juce::ScopedLock sl (lock);
            v = dynamic_cast<AudioLooperVoice*> (getVoice (i));
        }

        if (v != nullptr)
            v->setTempoFactor (factor);
    }
}

void AudioLooper::tempoChanged (double)
{
    // The new tempo is not taken from the argument, because setSyncMode asks the main controller
    // for it.
    setSyncMode (syncMode.load());
}

const float* AudioLooper::getVoicePitchValues (int startSample) noexcept
{
    // Per-voice modulation values take precedence, then the chain's scratch buffer if it was
    // filled. Null tells the voice to use its constant step.
    if (auto* values = getPitchChain().getVoiceValues (startSample))
        return values;

    return pitchBufferWasFilled ? getPitchChain().getScratchBuffer() + startSample : nullptr;
}

int AudioLooper::getMidiNoteForFrequency (double c) noexcept
{
    auto freq = [] (int k) { return 440.0 * std::pow (2.0, (double) (k - 69) / 12.0); };

    if (c >= 0.0 && c < freq (1) / 2.0)
        return 0;

    for (int k = 1; k <= 125; ++k)
    {
        // A band reaches halfway, in Hz, to each neighbour. Note 69 (440 Hz) lies between 415.3
        // and 466.2 Hz, so it covers about 427.7 to 453.1 Hz.
        const auto lower = (freq (k - 1) + freq (k)) / 2.0;
        const auto upper = juce::jmax (lower, (freq (k) + freq (k + 1)) / 2.0);

        if (lower <= c && c < upper)
            return k;
    }

    return -1;
}

void AudioLooper::fileChanged()
{
    if (! pitchTracking.load())
        return;

    std::vector<double> mono;

    {
        // A file already read: copying it out is quick, and the audio thread only try-locks.
        const juce::ScopedLock sl (getFileLock());
        const auto& buffer = getAudioSampleBuffer();

        if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
            return;

        mono.resize ((size_t) buffer.getNumSamples());
        const auto* l = buffer.getReadPointer (0);
        const auto* r = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr;

        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = r != nullptr ? ((double) l[i] + (double) r[i]) / 2.0 : (double) l[i];
    }

    // Detection runs on the mono copy after the lock is released, so however long it takes, no
    // voice is silenced by it.
    const auto detect = frequencyDetector.load();

    if (detect == nullptr)
        return;

    auto b = detect (mono.data(), 0, (int) mono.size());

    // -1 and 0 both count as no pitch found, and the root note then keeps its value.
    if (b == -1.0)
        b = 0.0;

    const auto c = getSampleRate() / 44100.0 * b;

    if (c == 0.0)
        return;

    if (const auto note = getMidiNoteForFrequency (c); note >= 0)
    {
        setInternalAttribute (RootNote, (float) note);
        sendChangeMessage();
    }
}

juce::ValueTree AudioLooper::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    for (const auto index : storedOrder)
        v.setProperty (looperIds[index - numModulatorSynthParameters], (double) getAttribute (index), nullptr);

    // Adds the file's own state to the same tree, from which restoreFromValueTree reads both
    // parts.
    saveToValueTree (v);
    return v;
}

void AudioLooper::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // After a refusal by the base class, neither the file nor the looper's parameters are touched.
    if (restoreWasRefused())
        return;

    // The file first: its range decides the tempo factor, and a stored root note wins over a
    // detected one.
    AudioSampleProcessor::restoreFromValueTree (v);

    // A property missing from the tree is read as 0, not as its entry in looperDefaults.
    for (const auto index : storedOrder)
        setInternalAttribute (index, (float) v.getProperty (looperIds[index - numModulatorSynthParameters], 0.0));
}

// --------------------------------------------------------------------------------- documentation

AudioLooper::Documentation::Documentation (const ProcessorDocumentation* base)
{
    if (base != nullptr)
    {
        description = base->description;
        attributes = base->attributes;
        chains = base->chains;
    }

    name = "Audio Loop Player";

    const char* names[] = { "Sync Mode", "Loop Enabled", "Pitch Tracking", "Root Note", "Sample Start modulation", "Reversed" };
    const char* texts[] = { "Syncs the looper to the host tempo",
                            "Enables looped playback",
                            "Repitches the sample based on the note and the root note.",
                            "Sets the root note when pitch tracking is enabled",
                            "Modulates the sample start",
                            "Reverses the sample" };

    // Continues the numbering after the inherited parameters, so each entry's index is the one
    // getAttribute expects.
    for (int i = 0; i < numLooperIds; ++i)
    {
        Entry e;
        e.index = ModulatorSynth::numModulatorSynthParameters + i;
        e.id = looperIds[i];
        e.name = names[i];
        e.description = texts[i];
        attributes.add (e);
    }
}

} // namespace ovra
