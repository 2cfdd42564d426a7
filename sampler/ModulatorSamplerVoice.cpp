/*
 * Plays sampler notes by driving streaming voices and laying the sampler's gains over what they
 * produce. A start resolves note, root and start offset once and hands them to one streaming
 * voice, or to one per microphone position. Every block then sets pitch first, renders, runs voice
 * effects, applies gains, publishes the display position and, last of all, resets a voice that has
 * ended, because the reset drops the sound pointer the earlier steps read. The block memory, the
 * temporary join buffer and the modulation values belong to the sampler and are shared between
 * voices, so their contents count for the current block alone.
 */
#include "sampler/ModulatorSamplerVoice.h"

#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"

#include <cmath>

namespace ovra
{
namespace samplerVoiceHelpers
{
// Null at any step gives a null pool, and a SampleLoader without a pool reads its data inline on
// the calling thread instead of queueing a job.
SampleThreadPool* threadPoolOf (ModulatorSynth* owner)
{
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;
    return mc != nullptr ? &mc->getSampleManager().getSampleThreadPool() : nullptr;
}

/** Above this many streaming voices of one sampler, the lines a voice fetches ahead for its next
    blocks (about ten at 64 samples) are pushed out of the first-level cache by the other voices
    before it comes round again: fetching them only costs. */
constexpr int maxPrefetchingVoices = 16;

// Counts streams rather than voices: 4 voices with 4 positions make 16 and still prefetch, 5 such
// voices make 20 and do not.
bool shouldPrefetch (ModulatorSampler& s, int positionsPerVoice) noexcept
{
    return s.ModulatorSynth::getNumActiveVoices() * positionsPerVoice <= maxPrefetchingVoices;
}

void multiplyIfNotOne (float* data, float gain, int numSamples) noexcept
{
    // The exact comparison is enough: it skips the pass over the samples at unity gain, and a
    // value merely close to 1 is still multiplied.
    if (gain != 1.0f)
        juce::FloatVectorOperations::multiply (data, gain, numSamples);
}
} // namespace samplerVoiceHelpers

using namespace samplerVoiceHelpers;

//==============================================================================
ModulatorSamplerVoice::ModulatorSamplerVoice (ModulatorSynth* ownerSynth)
    : ModulatorSynthVoice (ownerSynth),
      sampler (dynamic_cast<ModulatorSampler*> (ownerSynth)),
      wrappedVoice (threadPoolOf (ownerSynth))
{
    // Done in the body because it needs both the sampler pointer and the finished streaming voice.
    setupStreamingVoice (wrappedVoice);
}

ModulatorSamplerVoice::~ModulatorSamplerVoice() = default;

void ModulatorSamplerVoice::setupStreamingVoice (StreamingSamplerVoice& v)
{
    // An owner that is not a ModulatorSampler leaves the voice without buffers; beginStart then
    // refuses its notes.
    if (sampler == nullptr)
        return;

    // Before the sampler has a sample rate there is nothing to prepare with; prepareToPlay does it
    // later.
    if (sampler->getSampleRate() > 0.0)
        v.prepareToPlay (sampler->getSampleRate(), sampler->getLargestBlockSize());

    // The per-voice share of the streaming budget, as refreshStreamingBuffers gives every voice:
    // the raw buffer size times 256 new voices asked for gigabytes, and a loader never shrinks.
    v.setLoaderBufferSize (sampler->getStreamingBufferSizePerVoice());
    // One buffer serves the voices of the sampler: a block that crosses the end of a stream buffer
    // is joined there, so it must be used up before another voice renders.
    v.setTempVoiceBuffer (&sampler->getTemporaryVoiceBuffer());
}

void ModulatorSamplerVoice::shareVoiceBuffer()
{
    // Asks for shared memory of exactly the channels and length the buffer has now, so the buffer
    // must have its final size before this call. An empty buffer has nothing to share.
    if (sampler != nullptr && voiceBuffer.getNumSamples() > 0)
        sampler->shareVoiceBuffer (*this, voiceBuffer.getNumChannels(), voiceBuffer.getNumSamples());
}

void ModulatorSamplerVoice::renderVoiceEffects (int startSample, int numSamples) noexcept
{
    // Without voice effects there is nothing to run or to time.
    if (hasVoiceEffects())
        sampler->getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
}

void ModulatorSamplerVoice::clearVoiceBuffer (int startSample, int numSamples) noexcept
{
    // Through the channel pointers: the memory is shared, so this buffer's own record of being
    // clear says nothing about what another voice left in it.
    for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (voiceBuffer.getWritePointer (c, startSample), numSamples);
}

int ModulatorSamplerVoice::calculateStartOffset (const StreamingSamplerSound& s, float startValue) noexcept
{
    // With a range of 1000, a start value of 0.25 gives 250 and 1.5 is capped to 1000.
    const int range = s.getSampleStartModulation();

    if (startValue >= 0.0f)
        return (int) ((float) range * juce::jmin (startValue, 1.0f));

    // Negative values are sample counts: with a range of 1000, -300 gives 300 and -5000 is limited
    // to 1000.
    return juce::jlimit (0, range, (int) -startValue);
}

void ModulatorSamplerVoice::initTemporaryVoiceBuffer (zorv::CodecSampleBuffer& buffer, int blockSize, double factor)
{
    // The factor is the highest number of source samples consumed per output sample: a block of
    // 512 at factor 4 needs 2048.
    const int n = juce::roundToInt ((double) blockSize * factor);

    // Only grows, so voices with different needs can pass the same buffer one after the other and
    // the largest need wins.
    if (buffer.getNumSamples() < n)
    {
        buffer.setSize (buffer.getNumChannels(), n);
        buffer.clear();
    }
}

bool ModulatorSamplerVoice::beginStart (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int& note, int& root, int& offset)
{
    // The framework's start runs first and gets a fixed -1 for the pitch wheel; the wheel value
    // handed to startNote is not used.
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, -1);
    note = midiNoteNumber + getTransposeAmount();

    // canPlaySound accepts any sound that is not null, so the type is checked here; a foreign
    // sound leaves the pointer null and the start fails.
    currentlyPlayingSamplerSound = dynamic_cast<ModulatorSamplerSound*> (sound);

    if (currentlyPlayingSamplerSound == nullptr || sampler == nullptr)
        return false;

    // The crossfade is looked up on the MIDI scale, cut to a whole number: velocity 0.5 becomes
    // 63. The value stays fixed for the whole note.
    velocityXFadeValue = currentlyPlayingSamplerSound->getGainValueForVelocityXFade ((int) (velocity * 127.0f));

    // The first position decides the offset for all of them, so that several microphones start at
    // the same sample.
    auto* first = currentlyPlayingSamplerSound->getReferenceToSound (0);
    offset = first != nullptr ? calculateStartOffset (*first, sampleStartModValue) : 0;

    // Only the newest voice reports its start, as the sampler displays one voice at a time.
    if (sampler->isLastStartedVoice (this))
    {
        // The offset is published as a fraction of the range, 250 of 1000 as 0.25; a range of zero
        // would divide by zero and is reported as 0.
        const int range = first != nullptr ? first->getSampleStartModulation() : 0;
        sampler->publishVoiceStart (this, currentlyPlayingSamplerSound, range > 0 ? (double) offset / (double) range : 0.0);
    }

    // Without pitch tracking the root equals the played note, so the distance between them is zero
    // and the key does not transpose the sample.
    root = sampler->isPitchTracking() ? currentlyPlayingSamplerSound->getRootNote() : note;
    return true;
}

bool ModulatorSamplerVoice::startStreamingVoice (StreamingSamplerVoice& v, StreamingSamplerSound* s, int note, int root, float velocity, int offset)
{
    // Pitch and offset are handed over before startNote, so that the start already finds them.
    v.setPitchFactor (note, root, s, getGlobalPitchFactor());
    v.setSampleStartModValue (offset);
    v.startNote (note, velocity, s, -1);

    // A streaming voice can refuse a sound, for instance because its preload is empty; the caller
    // learns it here and this voice's own pitch state stays untouched.
    if (! v.isVoiceActive())
        return false;

    // Takes over the stream's position and speed. The speed is also the base from which
    // preparePitch works out each block's ratio. With several positions the last one started
    // leaves its values.
    voiceUptime = v.getVoiceUptime();
    uptimeDelta = v.getUptimeDelta();
    setBaseUptimeDelta (uptimeDelta);
    return true;
}

void ModulatorSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int)
{
    int note = 0, root = 0, offset = 0;

    // The order of the two tests matters: the sound pointer is dereferenced only after beginStart
    // has confirmed that it is valid.
    if (! beginStart (midiNoteNumber, velocity, sound, note, root, offset)
        || ! startStreamingVoice (wrappedVoice, currentlyPlayingSamplerSound->getReferenceToSound (0), note, root, velocity, offset))
    {
        // Nothing to play: the voice ends in its first block.
        uptimeDelta = 0.0;
        setBaseUptimeDelta (0.0);
    }
}

const float* ModulatorSamplerVoice::preparePitch (int startSample, int numSamples, double& ratio, double& advance) noexcept
{
    // The speed set at the start times the sound's current pitch factor: 1.5 with a factor of 2
    // gives 3 source samples per output sample.
    ratio = uptimeDelta * currentlyPlayingSamplerSound->getPitchFactor();

    // Modulated pitch: the sampler's values are turned into ratios in place, so this may run once
    // per voice and block. A second call would apply the ratio twice.
    if (float* values = sampler->getWritablePitchValues (startSample))
    {
        juce::FloatVectorOperations::multiply (values, (float) ratio, numSamples);
        juce::FloatVectorOperations::min (values, values, (float) StreamingSamplerVoice::maxStreamingPitchRatio, numSamples);

        // Summed after the clamp, so that the advance matches the ratios the interpolation really
        // uses.
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += (double) values[i];

        advance = sum;
        // Shifted back so that the result is indexed by position in the whole block: with
        // startSample 64, element 64 is the first value computed here.
        return values - startSample;
    }

    // Constant pitch: 64 samples at a ratio of 1.5 advance the stream by 96. The null result tells
    // the streaming voice to use the one ratio.
    advance = (double) numSamples * ratio;
    return nullptr;
}

const float* ModulatorSamplerVoice::calculateCrossfadeGains (int startSample, int numSamples) noexcept
{
    // Groups count from 1 in the sound and from 0 in the sampler's crossfade tables.
    return sampler->calculateCrossfadeModulationValuesForVoice (getVoiceIndex(), startSample, numSamples,
                                                                 currentlyPlayingSamplerSound->getRRGroup() - 1);
}

float ModulatorSamplerVoice::getConstantGain (bool perSampleGains, bool crossfadeGroups) const noexcept
{
    // Example: a chain value of 0.5, a sound gain of 0.8 and a velocity crossfade of 0.5, the rest
    // at 1, give 0.2. Balance is left out because it differs per channel.
    auto* s = currentlyPlayingSamplerSound;
    const bool groupFade = crossfadeGroups && sampler->getCrossfadeChain().shouldBeProcessed();
    const float crossfadeGain = groupFade ? sampler->getCurrentCrossfadeValue() : 1.0f;
    // Per-sample chain values have already been multiplied in by the caller, so the chain counts
    // as 1 here; otherwise it would be applied twice.
    const float chainGain = perSampleGains ? 1.0f : sampler->getGainChain().getConstantValue();
    return crossfadeGain * chainGain * s->getGain() * s->getNormalizationGain() * velocityXFadeValue;
}

void ModulatorSamplerVoice::applySamplerGains (float* left, float* right, int startSample, int numSamples, const float* xf) noexcept
{
    auto* s = currentlyPlayingSamplerSound;
    // Null when the gain chain has one value for the block; that value then enters through
    // getConstantGain.
    const float* g = sampler->getGainChain().getVoiceValues (startSample);

    if (g != nullptr)
    {
        juce::FloatVectorOperations::multiply (left, g, numSamples);
        juce::FloatVectorOperations::multiply (right, g, numSamples);
    }

    if (xf != nullptr)
    {
        juce::FloatVectorOperations::multiply (left, xf, numSamples);
        juce::FloatVectorOperations::multiply (right, xf, numSamples);
    }

    // The constant factors are merged with the balance into one multiplication per channel.
    const float gain = getConstantGain (g != nullptr, sampler->isUsingCrossfadeGroups());
    multiplyIfNotOne (left, gain * s->getBalance (false), numSamples);
    multiplyIfNotOne (right, gain * s->getBalance (true), numSamples);
}

void ModulatorSamplerVoice::calculateBlock (int startSample, int numSamples)
{
    // Reached when the start failed or the stream has lost its sound. The range is cleared first,
    // since the shared memory may still hold another voice's block.
    if (currentlyPlayingSamplerSound == nullptr || wrappedVoice.getLoadedSound() == nullptr)
    {
        clearVoiceBuffer (startSample, numSamples);
        resetVoice();
        return;
    }

    renderIntoVoiceBuffer (startSample, numSamples, calculateCrossfadeGains (startSample, numSamples));
}

void ModulatorSamplerVoice::prepareStreamingVoice (int startSample, int numSamples) noexcept
{
    // preparePitch fills in ratio and advance, so it has to be called before the two are handed
    // on.
    double ratio = 0.0, advance = 0.0;
    wrappedVoice.setPitchData (preparePitch (startSample, numSamples, ratio, advance));
    wrappedVoice.setBlockAdvance (advance);
    wrappedVoice.setUptimeDelta (ratio);
    wrappedVoice.setPrefetchNextBlock (shouldPrefetch (*sampler, 1));
}

void ModulatorSamplerVoice::renderIntoVoiceBuffer (int startSample, int numSamples, const float* crossfadeGains) noexcept
{
    prepareStreamingVoice (startSample, numSamples);
    wrappedVoice.renderNextBlock (voiceBuffer, startSample, numSamples);

    // Only what the voice did not write is cleared: a playing voice writes the whole block.
    if (const int rendered = juce::jlimit (0, numSamples, wrappedVoice.getNumSamplesRendered()); rendered < numSamples)
        clearVoiceBuffer (startSample + rendered, numSamples - rendered);

    // Read after the render, when the stream has moved on to the end of the block.
    voiceUptime = wrappedVoice.getVoiceUptime();
    // Noted now but acted on in endBlock: the last block still needs its effects and gains, and
    // those read the sound that a reset would clear.
    const bool finished = ! wrappedVoice.isVoiceActive();

    renderVoiceEffects (startSample, numSamples);

    applySamplerGains (voiceBuffer.getWritePointer (0, startSample), voiceBuffer.getWritePointer (1, startSample), startSample, numSamples,
                       crossfadeGains);

    endBlock (numSamples, finished);
}

void ModulatorSamplerVoice::endBlock (int numSamples, bool finished) noexcept
{
    // Before the reset, which would leave no sound to compute a position from.
    publishPlaybackPosition();

    // Notes which memory the stream will read if the next block has the same length.
    blockDataHint.numLines = wrappedVoice.getNextBlockData (numSamples, blockDataHint.data[0], blockDataHint.data[1]);

    if (finished)
        resetVoice();
}

bool ModulatorSamplerVoice::hasVoiceEffects() const noexcept
{
    auto* fx = sampler->getEffectChain();
    // Order matters: the chain may be null, and its effect list is looked at only when it exists.
    return fx != nullptr && ! fx->voiceEffects.isEmpty() && ! sampler->isEffectChainDisabled();
}

void ModulatorSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! isActive())
        return;

    // A block whose gains and volume are one factor per channel, with no voice effects, is added
    // to the output as it is interpolated: no pass writes it to the voice buffer, scales it there
    // and reads it back. Anything else takes the buffer.
    float volume = 1.0f;

    // The sound tests come first because the later ones and the gains rely on a loaded sound. A
    // pending request also takes the buffer path, where the missing part is cleared.
    // getSteadyVolume fills in the volume as it answers.
    if (output.getNumChannels() < 2 || currentlyPlayingSamplerSound == nullptr || wrappedVoice.getLoadedSound() == nullptr
        || ! getSteadyVolume (volume) || hasVoiceEffects() || sampler->getGainChain().getVoiceValues (startSample) != nullptr
        || wrappedVoice.getLoader().isRequestPending())
    {
        ModulatorSynthVoice::renderNextBlock (output, startSample, numSamples);
        return;
    }

    // Without crossfade groups there are no group-fade gains (and the sampler's value of them
    // is not read).
    const bool crossfadeGroups = sampler->isUsingCrossfadeGroups();

    if (const float* crossfadeGains = crossfadeGroups ? calculateCrossfadeGains (startSample, numSamples) : nullptr)
    {
        // The group-fade values have been rewritten in place by now, so they are passed on; going
        // through calculateBlock would compute them again.
        renderIntoVoiceBuffer (startSample, numSamples, crossfadeGains);
        finishBlock (output, startSample, numSamples);
        return;
    }

    // What the voice does not produce stays as it is: the clear and the sum of zeros the buffer
    // path does there change nothing.
    prepareStreamingVoice (startSample, numSamples);
    auto* s = currentlyPlayingSamplerSound;
    // The gain chain is known to have no per-sample values here, so its constant value is part of
    // the product.
    const float gain = getConstantGain (false, crossfadeGroups);
    wrappedVoice.addNextBlock (output.getWritePointer (0), output.getWritePointer (1), gain * s->getBalance (false),
                               gain * s->getBalance (true), volume, startSample, numSamples);

    // Copied before endBlock, which derives the display position from it.
    voiceUptime = wrappedVoice.getVoiceUptime();
    endBlock (numSamples, ! wrappedVoice.isVoiceActive());
    checkRelease();
}

void ModulatorSamplerVoice::publishPlaybackPosition() noexcept
{
    if (! sampler->isLastStartedVoice (this) || currentlyPlayingSamplerSound == nullptr)
        return;

    // An empty sample has no relative position, and the division below needs a length above zero.
    if (auto* s = currentlyPlayingSamplerSound->getReferenceToSound (0); s != nullptr && s->getSampleLength() > 0)
    {
        const int pos = (int) voiceUptime;
        double p = voiceUptime;

        if (s->isLoopEnabled() && s->getLoopLength() > 0 && pos + s->getSampleStart() > s->getLoopEnd())
            p = (double) (s->getLoopStart() + (pos % s->getLoopLength()) - s->getSampleStart());
        else if (s->isLoopEnabled() && s->getLoopLength() > 0)
            p = (double) pos;

        // Published relative to the sample's length: position 500 in a sample of 2000 is shown as
        // 0.25.
        sampler->setCurrentSamplePosition (p / (double) s->getSampleLength());
    }
}

void ModulatorSamplerVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The framework goes first because the sharing needs the voice buffer's new size.
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);
    shareVoiceBuffer();

    // A rate of -1.0 leaves the streaming voice as it was prepared before.
    if (sampleRate != -1.0)
        wrappedVoice.prepareToPlay (sampleRate, samplesPerBlock);
}

void ModulatorSamplerVoice::resetVoice()
{
    if (sampler != nullptr)
    {
        // Switches off the key that really sounded, transposition included, while the framework
        // still knows the note. The limit keeps the index valid: note 120 transposed by 12 becomes
        // 127.
        if (getCurrentlyPlayingNote() >= 0)
            sampler->setHeldNoteVelocity (juce::jlimit (0, 127, getCurrentlyPlayingNote() + getTransposeAmount()), 0);

        sampler->publishVoiceEnd (this);
        sampler->sendPooledChangeMessage();
    }

    // The stream lets go of its sound before this voice forgets it and the framework marks the
    // voice as free.
    wrappedVoice.resetVoice();
    currentlyPlayingSamplerSound = nullptr;
    ModulatorSynthVoice::resetVoice();
}

void ModulatorSamplerVoice::setNonRealtime (bool shouldBeNonRealtime) { wrappedVoice.setNonRealtime (shouldBeNonRealtime); }

void ModulatorSamplerVoice::setLoaderBufferSize (int numSamples)
{
    // The loading thread holds this lock while it fills a buffer, so the buffers cannot be resized
    // under a read. The lock is re-entrant, so the loader may take it again inside.
    const juce::ScopedLock sl (wrappedVoice.getLoader().getLock());
    wrappedVoice.setLoaderBufferSize (numSamples);
}

float ModulatorSamplerVoice::getDiskUsage() { return wrappedVoice.getLoader().getDiskUsage(); }

// Widened before the multiplication, so that large buffers do not overflow an int: 8192 samples
// count as 32768.
juce::int64 ModulatorSamplerVoice::getStreamingBufferSize() const { return 4 * (juce::int64) wrappedVoice.getLoader().getBufferSize(); }

void ModulatorSamplerVoice::setStreamingBufferDataType (bool floatingPoint) { wrappedVoice.setStreamingBufferDataType (floatingPoint); }

int ModulatorSamplerVoice::getLateBlocks() const
{
    // A late request ends the note, while a silenced part is a gap within one; both mean that the
    // data did not arrive in time.
    return wrappedVoice.getLoader().getNumLateRequests() + wrappedVoice.getLoader().getNumSilencedBlockParts();
}

//==============================================================================
MultiMicModulatorSamplerVoice::MultiMicModulatorSamplerVoice (ModulatorSynth* ownerSynth, int numPositions)
    : ModulatorSamplerVoice (ownerSynth)
{
    // The positions get streaming voices of their own; the base class's single one is not started
    // by this class.
    for (int i = 0; i < numPositions; ++i)
    {
        auto* v = wrappedVoices.add (new StreamingSamplerVoice (threadPoolOf (ownerSynth)));
        setupStreamingVoice (*v);
    }

    // Two channels per position and at least one pair: 3 positions give 6 channels, 0 give 2. The
    // length stays as it is.
    voiceBuffer.setSize (2 * juce::jmax (1, numPositions), voiceBuffer.getNumSamples());
}

MultiMicModulatorSamplerVoice::~MultiMicModulatorSamplerVoice() = default;

void MultiMicModulatorSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int)
{
    int note = 0, root = 0, offset = 0;
    bool started = false;

    if (beginStart (midiNoteNumber, velocity, sound, note, root, offset))
    {
        for (int i = 0; i < wrappedVoices.size(); ++i)
        {
            // Position i plays the sound's sample i, which ties the index to channels 2i and 2i +
            // 1 as well.
            auto* s = currentlyPlayingSamplerSound->getReferenceToSound (i);

            if (s == nullptr || s->isMissing() || s->isPurged())
                continue;

            // The call stands left of the || on purpose: with started first, the short circuit
            // would skip the remaining positions once one had started.
            started = startStreamingVoice (*wrappedVoices[i], s, note, root, velocity, offset) || started;
        }
    }

    // One playing position is enough for a note; with none, the pitch is set to zero as in the
    // single-position voice.
    if (! started)
    {
        uptimeDelta = 0.0;
        setBaseUptimeDelta (0.0);
    }
}

void MultiMicModulatorSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // Every position renders into its own channels of the voice buffer, which are summed as they are.
    ModulatorSynthVoice::renderNextBlock (output, startSample, numSamples);
}

void MultiMicModulatorSamplerVoice::calculateBlock (int startSample, int numSamples)
{
    // The whole range is cleared up front, since positions without a sound write nothing and the
    // shared memory would let another voice's audio through.
    clearVoiceBuffer (startSample, numSamples);

    if (currentlyPlayingSamplerSound == nullptr)
    {
        resetVoice();
        return;
    }

    double ratio = 0.0, advance = 0.0;
    // Once for all positions, outside the loop: it rewrites the values in place, and a ratio of 2
    // applied twice would become 4.
    const float* pitchData = preparePitch (startSample, numSamples, ratio, advance);
    bool finished = false, anyPlaying = false;
    // Records which positions rendered, so that the gains skip the silent ones. It has a fixed
    // size to avoid an allocation, so the number of positions must not exceed maxMicPositions.
    bool rendered[ModulatorSampler::maxMicPositions] {};
    const bool prefetch = shouldPrefetch (*sampler, wrappedVoices.size());

    for (int i = 0; i < wrappedVoices.size(); ++i)
    {
        auto* v = wrappedVoices[i];

        if (v->getLoadedSound() == nullptr)
            continue;

        anyPlaying = rendered[i] = true;
        // The view refers to the position's two channels without copying. The pointers start at
        // sample 0 because the render call adds startSample itself.
        float* channels[2] = { voiceBuffer.getWritePointer (2 * i), voiceBuffer.getWritePointer (2 * i + 1) };
        juce::AudioBuffer<float> view (channels, 2, voiceBuffer.getNumSamples());

        v->setPitchData (pitchData);
        v->setBlockAdvance (advance);
        v->setUptimeDelta (ratio);
        v->setPrefetchNextBlock (prefetch);
        v->renderNextBlock (view, startSample, numSamples);

        voiceUptime = v->getVoiceUptime();
        // The first position to end finishes the whole voice, but only after this block has been
        // completed for all of them.
        finished = finished || ! v->isVoiceActive();
    }

    // Nothing was loaded at any position: the cleared block stands and the voice is given up.
    if (! anyPlaying)
    {
        resetVoice();
        return;
    }

    // Runs over all channels at once and before the gains, in the same order as the
    // single-position voice.
    renderVoiceEffects (startSample, numSamples);

    // The group-fade gains rewrite the chain's values in place: computed once for all positions.
    const float* crossfadeGains = calculateCrossfadeGains (startSample, numSamples);

    for (int i = 0; i < wrappedVoices.size(); ++i)
        if (rendered[i])
            applySamplerGains (voiceBuffer.getWritePointer (2 * i, startSample), voiceBuffer.getWritePointer (2 * i + 1, startSample),
                               startSample, numSamples, crossfadeGains);

    // Uses the uptime of the last position that rendered, and must come before the reset clears
    // the sound.
    publishPlaybackPosition();

    if (finished)
        resetVoice();
}

void MultiMicModulatorSamplerVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    // Restores two channels per position if the framework's preparation changed the layout,
    // without shortening the buffer. This must precede the sharing, which goes by the channel
    // count.
    if (samplesPerBlock > 0 && voiceBuffer.getNumChannels() != 2 * wrappedVoices.size())
    {
        voiceBuffer.setSize (2 * wrappedVoices.size(), juce::jmax (samplesPerBlock, voiceBuffer.getNumSamples()));
        voiceBuffer.clear();
    }

    shareVoiceBuffer();

    if (sampleRate != -1.0)
        for (auto* v : wrappedVoices)
            v->prepareToPlay (sampleRate, samplesPerBlock);
}

void MultiMicModulatorSamplerVoice::resetVoice()
{
    // The positions release their sounds first; the base class then reports the end of the voice
    // and clears the common state.
    for (auto* v : wrappedVoices)
        v->resetVoice();

    ModulatorSamplerVoice::resetVoice();
}

void MultiMicModulatorSamplerVoice::setNonRealtime (bool shouldBeNonRealtime)
{
    for (auto* v : wrappedVoices)
        v->setNonRealtime (shouldBeNonRealtime);
}

void MultiMicModulatorSamplerVoice::setLoaderBufferSize (int numSamples)
{
    for (auto* v : wrappedVoices)
    {
        // Locked one loader at a time, so that a read at one position does not hold up the others
        // for longer than needed.
        const juce::ScopedLock sl (v->getLoader().getLock());
        v->setLoaderBufferSize (numSamples);
    }
}

float MultiMicModulatorSamplerVoice::getDiskUsage()
{
    float sum = 0.0f;
    for (auto* v : wrappedVoices)
        sum += v->getLoader().getDiskUsage();
    return sum;
}

juce::int64 MultiMicModulatorSamplerVoice::getStreamingBufferSize() const
{
    // Summed in 64 bits, as many positions with large buffers could exceed an int.
    juce::int64 sum = 0;
    for (auto* v : wrappedVoices)
        sum += 4 * (juce::int64) v->getLoader().getBufferSize();
    return sum;
}

void MultiMicModulatorSamplerVoice::setStreamingBufferDataType (bool floatingPoint)
{
    for (auto* v : wrappedVoices)
        v->setStreamingBufferDataType (floatingPoint);
}
} // namespace ovra

namespace ovra
{
// Adds up both kinds of late data over the positions, so one slow moment can count once per
// microphone.
int MultiMicModulatorSamplerVoice::getLateBlocks() const
{
    int n = 0;
    for (auto* v : wrappedVoices)
        n += v->getLoader().getNumLateRequests() + v->getLoader().getNumSilencedBlockParts();
    return n;
}
} // namespace ovra
