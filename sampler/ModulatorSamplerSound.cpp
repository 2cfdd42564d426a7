/*
 * Joins one sample of a sample map's tree to the streaming sounds that play it, one for each
 * microphone position. The constructor fetches these sounds from the pool or makes them, then
 * applies the stored properties. Simple settings such as notes, gain and group go into members,
 * while sample ranges and the purge state are passed to the streaming sounds; once construction is
 * over, these go through the kill-state handler to the loading thread. The tree holds the values
 * as they were written and the members hold what was derived from them, so a limited value can be
 * worked out again later. Preloads stay held after construction, so releasePreloads has to follow.
 */
#include "sampler/ModulatorSamplerSound.h"

#include "pools/PoolReference.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "sampler/SampleMap.h"
#include "sampler/SamplePaths.h"
#include "sampler/SamplePropertyIds.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <array>
#include <cmath>
#include <exception>

namespace ovra
{
namespace samplerSoundHelpers
{
namespace SP = SamplePropertyIds;

constexpr int samplesFileType = 5;

// Made once: a name made from its text pools the text again, once per sound of every map loaded.
const juce::Identifier duplicateId ("Duplicate");
const juce::Identifier monolithSplitIndexId ("MonolithSplitIndex");

// Sets num bits from start in cleared bits. JUCE sets a range one bit at a time, and every new
// sound sets four of up to 128 bits; a range within 128 bits is shifted out of a full one instead.
void setBitRange (juce::BigInteger& bits, int start, int num)
{
    // Ranges outside 0..127 go to JUCE, which adds to the bits already set; the path below
    // replaces the whole content. The two agree only because the callers clear the bits first.
    if (start < 0 || num <= 0 || start + num > 128)
    {
        bits.setRange (start, num, true);
        return;
    }

    static const juce::BigInteger all128 = [] {
        juce::BigInteger b;
        b.setRange (0, 128, true);
        return b;
    }();

    // With start 60 and num 4, the shift right by 124 leaves bits 0 to 3 and the shift left by 60
    // moves them to 60 to 63.
    bits = all128;
    bits >>= 128 - num;
    bits <<= start;
}

// The lowest set bit (-1 when none), 32 bits at a time: JUCE tests one bit after another, up to
// 128 for every high end a new sound sets.
int lowestSetBit (const juce::BigInteger& bits)
{
    // The highest bit of an empty set is -1, so the loop is skipped. For a lowest bit of 72, the
    // words at 0 and 32 are zero and the word at 64 has its lowest bit at 8, giving 64 + 8. The
    // test for zero is required because __builtin_ctz is undefined for it.
    const int highest = bits.getHighestBit();

    for (int start = 0; start <= highest; start += 32)
        if (const auto word = bits.getBitRangeAsInt (start, 32); word != 0)
            return start + __builtin_ctz (word);

    return -1;
}

// Rebuilds a bit range from its current low end up to n ("HiVel", "HiKey").
void setHighEnd (juce::BigInteger& bits, int n)
{
    // An empty range counts as starting at 0, so a high end of 60 gives 0..60. If n lies below the
    // low end, the low end moves down with it: 50..70 with n = 40 becomes just 40. A negative n
    // leaves the range empty.
    const int low = juce::jmax (0, juce::jmin (lowestSetBit (bits), n, 127));
    bits.clear();
    if (n >= low)
        setBitRange (bits, low, n - low + 1);
}

// Rebuilds a bit range from n up to its current high end ("LoVel", "LoKey").
void setLowEnd (juce::BigInteger& bits, int n)
{
    // The mirror case: if n lies above the high end, the range shrinks to n alone, so 0..60 with n
    // = 72 becomes just 72. From an empty range, the low and high ends of a sample may arrive in
    // either order: high 60 then low 40, or low 40 then high 60, both end as 40..60.
    const int high = juce::jmax (0, juce::jmax (bits.getHighestBit(), n));
    bits.clear();
    if (n >= 0 && high >= n)
        setBitRange (bits, n, high - n + 1);
}

juce::String noteName (int note)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (! juce::isPositiveAndBelow (note, 128))
        return {};
    // Note 60 gives 60 / 12 - 2 = 3, hence "C3", and note 0 gives "C-2".
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

int max0 (int v) { return juce::jmax (0, v); }

juce::Range<int> makeRange (int low, int high) { return { low, juce::jmax (low, high) }; }
} // namespace samplerSoundHelpers

using namespace samplerSoundHelpers;

// The map and its sampler must exist here, as both are used without a test. The index hint and the
// group limit are set before anything else because loading a monolith position asks for the sample
// index and applying "RRGroup" is limited by maxRRGroup.
ModulatorSamplerSound::ModulatorSamplerSound (SampleMap* parent, const juce::ValueTree& sampleTree, ZorvMonolithInfo* monolith, int indexHint)
    : ControlledObject (parent->getSampler()->getMainController()), parentMap (parent), data (sampleTree)
{
    sampleIndexHint = indexHint;
    maxRRGroup = parent->getSampler()->getNumRRGroups();
    multiMic = data.getNumChildren() > 0;

    // A sample with children has one microphone position per child; without children the sample's
    // own tree serves as its single position.
    if (multiMic)
    {
        for (const auto& child : data)
            loadMicPosition (child, monolith);
    }
    else
        loadMicPosition (data, monolith);

    firstSound = soundArray.getFirst().get();

    for (auto* s : soundArray)
        s->setDelayPreloadInitialisation (true);

    // With the flag off, range properties are applied directly in this call instead of being
    // handed to the loading thread, so the streaming sounds have their stored ranges when the
    // constructor returns.
    const bool wasAsync = enableAsyncPropertyChange;
    enableAsyncPropertyChange = false;
    applyingStoredProperties = true;
    bool pitchRatioChanged = false;

    // A property written while this runs ("NormalizedPeak") is applied too.
    for (int i = 0; i < data.getNumProperties(); ++i)
    {
        const auto id = data.getPropertyName (i);
        pitchRatioChanged = pitchRatioChanged || id == SP::Root || id == SP::HiKey;
        applyProperty (id, data.getProperty (id));
    }

    applyingStoredProperties = false;

    // Root and HiKey are usually both stored; checking once after the loop avoids queueing the
    // same preload job twice.
    if (pitchRatioChanged)
        checkPitchRatio();

    // The preloads stay held until releasePreloads(): read now, at the size a new streaming sound
    // starts with, each would be emptied here and read again once the map has set its size.
    enableAsyncPropertyChange = wasAsync;
}

// Ends the hold set by the constructor. A sound that throws does not keep the later ones from
// being released: the first exception is kept and thrown again after the loop, and further ones
// are dropped.
void ModulatorSamplerSound::releasePreloads()
{
    std::exception_ptr firstError;

    for (auto* s : soundArray)
    {
        try
        {
            s->setDelayPreloadInitialisation (false);
        }
        catch (...)
        {
            if (firstError == nullptr)
                firstError = std::current_exception();
        }
    }

    if (firstError != nullptr)
        std::rethrow_exception (firstError);
}

ModulatorSamplerSound::~ModulatorSamplerSound()
{
    // The sample map may be gone before its sounds, so the pool is reached through it only after a
    // test; without a pool the array just drops its references.
    auto* map = parentMap.get();
    auto* pool = map != nullptr ? map->getSamplePool() : nullptr;

    if (pool != nullptr)
        pool->markForCleanup();

    // This plain pointer keeps nothing alive, so it is cleared before the array lets go of the
    // sounds.
    firstSound = nullptr;

    if (pool != nullptr)
        pool->releaseSounds (soundArray);
    else
        soundArray.clear();
    // Jobs still queued by applyProperty or checkPitchRatio hold weak references; from here on
    // these return null and the jobs do nothing.
    masterReference.clear();
}

ModulatorSampler* ModulatorSamplerSound::getSampler() const
{
    auto* map = parentMap.get();
    return map != nullptr ? map->getSampler() : nullptr;
}

ModulatorSamplerSoundPool* ModulatorSamplerSound::getPool() const
{
    auto* map = parentMap.get();
    return map != nullptr ? map->getSamplePool() : nullptr;
}

void ModulatorSamplerSound::setPropertyWithoutUndo (const juce::Identifier& id, const juce::var& value)
{
    // Without an undo manager, the values the sound writes for itself, such as the duplicate flag
    // and the peak, do not become undo steps.
    data.setProperty (id, value, nullptr);
}

void ModulatorSamplerSound::loadMicPosition (const juce::ValueTree& position, ZorvMonolithInfo* monolith)
{
    // Adds exactly one streaming sound to soundArray on either path, so the array index of a sound
    // equals its microphone position.
    auto* pool = getPool();
    auto name = position.getProperty (SP::FileName).toString();

    if (monolith != nullptr && isAbsoluteSamplePath (name))
        name = "{PROJECT_FOLDER}" + getRelativeSampleName (name);

    // A bare sample name (as inside a monolith) resolves to no file; it is pooled under its own
    // text, so that different samples never share one key. Such a name is known by its text, so
    // the reference is built once; another name that resolves to nothing is pooled the same way.
    const bool bare = PoolReference::isBareName (name, samplesFileType);
    PoolReference ref = bare ? PoolReference (static_cast<PoolBase*> (pool), name, samplesFileType)
                             : PoolReference (getMainController(), name, samplesFileType);

    if (! bare && ref.getReferenceString().isEmpty() && name.isNotEmpty())
        ref = PoolReference (static_cast<PoolBase*> (pool), name, samplesFileType);

    if (pool != nullptr && pool->isAllowingDuplicateSamples())
    {
        bool entryExists = false;

        if (auto existing = pool->findEntrySound (ref, entryExists))
        {
            // A pooled sound is shared only when it is of the same kind, read from a monolith or
            // from a single file. An entry of the other kind is removed, so that the sound made
            // below can take over its key.
            if (existing->isMonolithic() == (monolith != nullptr))
            {
                soundArray.add (existing);
                setPropertyWithoutUndo (duplicateId, true);
                return;
            }

            pool->removeEntry (ref);
        }
    }

    setPropertyWithoutUndo (duplicateId, false);

    StreamingSamplerSound::Ptr s;

    if (monolith != nullptr)
    {
        // The position's place among the sample's children selects its part of the monolith, 0 for
        // a sample without children; a stored split index takes precedence over it.
        int micIndex = multiMic ? data.indexOf (position) : 0;
        if (position.hasProperty (monolithSplitIndexId))
            micIndex = (int) position.getProperty (monolithSplitIndexId);

        s = new StreamingSamplerSound (ZorvMonolithInfo::Ptr (monolith), micIndex, getSampleIndex());
    }
    else
        s = new StreamingSamplerSound (ref.getFile().getFullPathName(), pool);

    soundArray.add (s);

    if (pool != nullptr)
        pool->addEntry (ref, s.get());
}

bool ModulatorSamplerSound::appliesToNote (int note)
{
    // One missing microphone file silences the whole sound, since filesExist covers all positions.
    // Purging a single channel does not, because setChannelPurged leaves purged alone.
    return ! purged && filesExist && midiNotes[note];
}

int ModulatorSamplerSound::getSampleIndex() const
{
    auto parent = data.getParent();

    if (! parent.isValid())
        return -1;

    // The hint goes stale when samples before this one are added or removed, so it counts only if
    // the child found there is this very tree. With a hint of 5 after an earlier sample was
    // removed, child 5 is another sample; the search finds 4 and stores it for the next call. A
    // hint outside the list yields an invalid tree and fails the test too.
    if (const int hint = sampleIndexHint.load(); parent.getChild (hint) == data)
        return hint;

    const int index = parent.indexOf (data);
    sampleIndexHint = index;
    return index;
}

//==============================================================================
juce::var ModulatorSamplerSound::getTreeValueOrDefault (const juce::Identifier& id) const
{
    // One search of the sample's properties rather than one to test and one to read.
    if (const auto* stored = data.getPropertyPointer (id))
        return *stored;

    if (id == SP::HiKey || id == SP::HiVel)
        return 127;
    if (id == SP::Normalized || id == SP::LoopEnabled || id == SP::SampleState)
        return false;
    if (id == SP::SampleEnd || id == SP::LoopEnd)
    {
        // The first sound stands for all positions, as applySampleRangeProperty passes the same
        // values to each. Without any sound the end is 0.
        auto* s = soundArray.getFirst().get();
        if (s == nullptr)
            return 0;
        return id == SP::SampleEnd ? s->getSampleEnd() : s->getLoopEnd();
    }
    return 0;
}

juce::var ModulatorSamplerSound::getSoundProperty (const juce::Identifier& id) const
{
    // The ID is the current place in the map, not a stored value, so it changes when the samples
    // before this one do.
    if (id == SP::ID)
        return getSampleIndex();

    auto v = getTreeValueOrDefault (id);

    // Limited on reading only; the tree keeps what was written. getMaxPitchRatio depends on this
    // limit for its table index.
    if (id == SP::Root || id == SP::HiKey || id == SP::LoKey || id == SP::HiVel || id == SP::LoVel || id == SP::RRGroup
        || id == SP::LowerVelocityXFade || id == SP::UpperVelocityXFade)
        return juce::jlimit (0, 127, (int) v);

    return v;
}

juce::String ModulatorSamplerSound::formatPropertyForDisplay (const juce::Identifier& id) const
{
    auto* s = soundArray.getFirst().get();
    if (s == nullptr)
        return {};

    if (id == SP::Root || id == SP::HiKey || id == SP::LoKey)
        return noteName ((int) getSoundProperty (id));
    if (id == SP::FileName)
        return s->getFileName (true);
    // Read from the gain in use rather than from the tree. A gain of 0.5 shows as "-6.0 dB", and
    // silence, a gain of 0, as "-100.0 dB".
    if (id == SP::Volume)
        return juce::String (juce::Decibels::gainToDecibels (gain.load(), -100.0f), 1) + " dB";
    if (id == SP::Pan)
    {
        const int p = (int) getSoundProperty (id);
        if (p == 0)
            return "C";
        return juce::String (std::abs (p)) + (p < 0 ? " L" : " R");
    }
    if (id == SP::Normalized)
        return (bool) getSoundProperty (id) ? "Enabled" : "Disabled";
    if (id == SP::Pitch)
        return juce::String ((int) getSoundProperty (id)) + " ct";
    if (id == SP::LoopEnabled)
        return s->isLoopEnabled() ? "Enabled" : "Disabled";
    if (id == SP::SampleState)
    {
        // The state comes from the first streaming sound, not from the stored number, so a missing
        // file shows up although the tree knows nothing of it.
        if (s->isPurged())
            return s->isMissing() ? "Purged+Missing" : "Purged";
        return s->isMissing() ? "Missing" : "Normal";
    }
    return getSoundProperty (id).toString();
}

juce::Range<int> ModulatorSamplerSound::getPropertyRange (const juce::Identifier& id) const
{
    // The end of each range returned here is itself an allowed value, unlike in getNoteRange and
    // getVelocityRange. The limits depend on the other current values, so they have to be asked
    // for again after each edit.
    auto* s = soundArray.getFirst().get();
    if (s == nullptr)
        return {};

    auto prop = [this] (const juce::Identifier& p) { return (int) getSoundProperty (p); };

    const int start = s->getSampleStart(), end = s->getSampleEnd(), mod = s->getSampleStartModulation();
    const int loopStart = s->getLoopStart(), loopEnd = s->getLoopEnd(), xfade = s->getLoopCrossfade();
    const bool loop = s->isLoopEnabled();

    if (id == SP::ID) return makeRange (0, std::numeric_limits<int>::max());
    if (id == SP::Root) return makeRange (0, 127);
    if (id == SP::HiKey) return makeRange (prop (SP::LoKey), 127);
    if (id == SP::LoKey) return makeRange (0, max0 (prop (SP::HiKey)));
    // The two velocity fades must fit between LoVel and HiVel without overlapping: with HiVel 127
    // and fades of 10 and 20, LoVel may go up to 97.
    if (id == SP::LoVel) return makeRange (0, max0 (prop (SP::HiVel) - lowerXFade - upperXFade));
    if (id == SP::HiVel) return makeRange (prop (SP::LoVel) + lowerXFade + upperXFade, 127);
    // The sampler's current group amount counts while the sampler can be reached; otherwise the
    // last limit given to this sound does.
    if (id == SP::RRGroup) return makeRange (1, juce::jmax (1, getSampler() != nullptr ? getSampler()->getNumRRGroups() : maxRRGroup));
    if (id == SP::Volume) return makeRange (-100, 18);
    if (id == SP::Pan) return makeRange (-100, 100);
    if (id == SP::Normalized || id == SP::LoopEnabled) return makeRange (0, 1);
    if (id == SP::Pitch) return makeRange (-100, 100);
    // The start must leave room for the start modulation and, with a loop, for the crossfade
    // before the loop. With end 1000, modulation 100, loop start 600 and crossfade 50, the limit
    // is min (900, 550) = 550, or 900 without the loop.
    if (id == SP::SampleStart) return makeRange (0, loop ? max0 (juce::jmin (end - mod, loopStart - xfade)) : max0 (end - mod));
    if (id == SP::SampleEnd)
    {
        const int low = loop ? juce::jmax (start + mod, loopEnd) : start + mod;
        return makeRange (low, s->getFileReader().getFileLength());
    }
    if (id == SP::SampleStartMod) return makeRange (0, max0 (end - start));
    if (id == SP::LoopStart) return makeRange (start + xfade, loopEnd - xfade);
    if (id == SP::LoopEnd) return makeRange (loopStart + xfade, end);
    // The crossfade may be no longer than the loop, nor than the audio between sample start and
    // loop start: start 100 and a loop of 600..800 give min (200, 500) = 200.
    if (id == SP::LoopXFade) return makeRange (0, max0 (juce::jmin (loopEnd - loopStart, loopStart - start)));
    if (id == SP::LowerVelocityXFade) return makeRange (0, max0 (prop (SP::HiVel) - upperXFade - prop (SP::LoVel)));
    if (id == SP::UpperVelocityXFade) return makeRange (0, max0 (prop (SP::HiVel) - lowerXFade - prop (SP::LoVel)));
    if (id == SP::SampleState) return makeRange (0, 2);
    return {};
}

//==============================================================================
void ModulatorSamplerSound::applyProperty (const juce::Identifier& id, const juce::var& value)
{
    const int n = (int) value;

    if (SP::isAsyncProperty (id))
    {
        // Streaming sounds may be playing, so their ranges change on the loading thread once the
        // voices are stopped. Without a sampler, or during construction, the value is applied at
        // once.
        if (enableAsyncPropertyChange && getSampler() != nullptr)
        {
            // The sound can be deleted before the job runs, hence the weak reference. The job
            // carries id and value itself and does not read the tree again.
            juce::WeakReference<ModulatorSamplerSound> weak (this);
            auto f = [weak, id, n] (SuspendableProcessor*)
            {
                if (auto* s = weak.get())
                    s->applySampleRangeProperty (id, n);
                return SafeFunctionCall::Done;
            };

            auto* mc = getMainController();
            // A pooled streaming sound can belong to more than one sampler sound, so the main
            // synth chain is the preferred target; this sampler is used when there is no chain.
            SuspendableProcessor* target = mc->getMainSynthChain();
            if (target == nullptr)
                target = getSampler();

            mc->getKillStateHandler().killVoicesAndCall (target, f, MainController::KillStateHandler::SampleLoadingThread);
        }
        else
            applySampleRangeProperty (id, n);

        return;
    }

    if (id == SP::Root)
        rootNote = n;
    else if (id == SP::HiVel)
        setHighEnd (velocityRange, n);
    else if (id == SP::LoVel)
        setLowEnd (velocityRange, n);
    else if (id == SP::HiKey)
        setHighEnd (midiNotes, n);
    else if (id == SP::LoKey)
        setLowEnd (midiNotes, n);
    else if (id == SP::Normalized)
    {
        // A stored "NormalizedPeak" spares the samples from being scanned again. Despite its name
        // it holds the finished gain, not the peak, so it is used as it stands.
        isNormalized = n != 0;

        if (isNormalized)
        {
            if (data.hasProperty (SP::NormalizedPeak))
                normalizationGain = (float) data.getProperty (SP::NormalizedPeak);
            else
                calculateNormalizedPeak();
        }
        else
            normalizationGain = 1.0f;
    }
    else if (id == SP::RRGroup)
        rrGroup.store (juce::jmin (n, maxRRGroup));
    else if (id == SP::Volume)
        gain.store (n > -100 ? std::pow (10.0f, (float) n * 0.05f) : 0.0f);
    else if (id == SP::Pan)
    {
        // The centre is set outright to exactly 1 on both sides, free of rounding.
        const float p = juce::jlimit (-1.0f, 1.0f, (float) n / 100.0f);
        if (p == 0.0f)
            leftBalance = rightBalance = 1.0f;
        else
        {
            // An equal-power curve: the squares of both factors add up to 2 at each position. A
            // pan of 50 gives an angle of 1.5 * pi / 4, so left is about 0.54 and right about
            // 1.31; fully left gives about 1.41 and 0.
            const float angle = (p + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
            leftBalance = std::cos (angle) * juce::MathConstants<float>::sqrt2;
            rightBalance = std::sin (angle) * juce::MathConstants<float>::sqrt2;
        }
    }
    else if (id == SP::Pitch)
        pitchFactor.store ((double) std::pow (2.0f, (float) n / 1200.0f));
    else if (id == SP::LowerVelocityXFade)
        lowerXFade = n;
    else if (id == SP::UpperVelocityXFade)
        upperXFade = n;

    // The highest pitch ratio follows from these two alone; other edits leave it as it was.
    if ((id == SP::Root || id == SP::HiKey) && ! applyingStoredProperties)
        checkPitchRatio();
}

void ModulatorSamplerSound::applySampleRangeProperty (const juce::Identifier& id, int n)
{
    // Handled once for the whole sound, since setPurged visits the streaming sounds itself and
    // keeps the flag that appliesToNote reads. Only 1 purges; other values bring the samples back.
    if (id == SP::SampleState)
    {
        setPurged (n == 1);
        return;
    }

    // The array keeps its sounds alive meanwhile: a counted pointer would write each sound's
    // count twice for every range property of every new sound.
    for (auto* s : soundArray)
    {
        if (id == SP::SampleStart)
            s->setSampleStart (n);
        else if (id == SP::SampleEnd)
            s->setSampleEnd (n);
        else if (id == SP::SampleStartMod)
            s->setSampleStartModulation (n);
        else if (id == SP::LoopEnabled)
            s->setLoopEnabled (n == 1);
        else if (id == SP::LoopStart)
            s->setLoopStart (n);
        else if (id == SP::LoopEnd)
            s->setLoopEnd (n);
        else if (id == SP::LoopXFade)
            s->setLoopCrossfade (n);
    }
}

void ModulatorSamplerSound::calculateNormalizedPeak()
{
    // The loudest position sets one gain for all of them, which keeps the balance between the
    // microphones.
    float peak = 0.0f;

    for (auto* s : soundArray)
        peak = juce::jmax (peak, s->calculatePeakValue());

    // Silence would divide by zero and gets gain 0. Otherwise the gain stays within 1 to 1024, so
    // normalizing never makes a sample quieter: a peak of 0.25 gives 4, a peak of 1.25 gives 1 and
    // a peak of 0.0001 gives 1024.
    if (peak == 0.0f)
        normalizationGain = 0.0f;
    else
        normalizationGain = 1.0f / peak < 1.0f ? 1.0f : juce::jmin (1024.0f, 1.0f / peak);

    setPropertyWithoutUndo (SP::NormalizedPeak, (double) normalizationGain);
}

//==============================================================================
void ModulatorSamplerSound::setMaxRRGroupIndex (int n)
{
    maxRRGroup = n;
    // The group is taken from the tree again, not from the limited member, so raising the amount
    // restores it: a stored group 5 plays as 3 while the limit is 3 and as 5 once it is 6. A
    // sample without the property gets group 0.
    rrGroup.store (juce::jmin (n, (int) data.getProperty (SP::RRGroup, 0)));
}

float ModulatorSamplerSound::getNormalizationGain() const noexcept
{
    // A gain of -1 counts as not set and gives 1; calculateNormalizedPeak cannot produce it.
    return isNormalized && normalizationGain != -1.0f ? normalizationGain : 1.0f;
}

float ModulatorSamplerSound::getGainValueForVelocityXFade (int v) const
{
    if (upperXFade == 0 && lowerXFade == 0)
        return 1.0f;

    const int hi = velocityRange.getHighestBit();
    const int lo = velocityRange.findNextSetBit (0);
    const juce::Range<int> upper (hi - upperXFade, juce::jmax (hi - upperXFade, hi));
    const juce::Range<int> lower (lo, juce::jmax (lo, lo + lowerXFade));

    // The upper fade is tested first and wins where the two overlap. A fade of length 0 is an
    // empty range that contains no velocity, so neither division can be by zero. For velocities
    // 20..100 with fades of 10, velocity 95 gives 1 - 5 / 10 = 0.5 and velocity 25 gives 5 / 10 =
    // 0.5.
    if (upper.contains (v))
        return 1.0f - (float) (v - upper.getStart()) / (float) upper.getLength();
    if (lower.contains (v))
        return (float) (v - lo) / (float) lower.getLength();
    return 1.0f;
}

juce::Range<int> ModulatorSamplerSound::getVelocityRange() const
{
    // The end is one past the highest velocity, so the full span reads 0..128.
    return makeRange ((int) getSoundProperty (SP::LoVel), (int) getSoundProperty (SP::HiVel) + 1);
}

juce::Range<int> ModulatorSamplerSound::getNoteRange() const
{
    return makeRange ((int) getSoundProperty (SP::LoKey), (int) getSoundProperty (SP::HiKey) + 1);
}

double ModulatorSamplerSound::getMaxPitchRatio() const
{
    if (soundArray.isEmpty())
        return 1.0;

    // Both notes are limited to 0...127, so the ratio is one of 255 values; each is computed once,
    // by the same expression, rather than twice for every sound a map makes.
    static const auto ratios = [] {
        std::array<double, 255> r {};
        for (int d = -127; d <= 127; ++d)
            r[(size_t) (d + 127)] = std::pow (2.0, d / 12.0);
        return r;
    }();

    // The offset of 127 makes the lowest difference index 0. HiKey 84 with Root 60 reads index
    // 151, the ratio for 24 semitones, which is 4.
    return ratios[(size_t) ((int) getSoundProperty (SP::HiKey) - (int) getSoundProperty (SP::Root) + 127)];
}

void ModulatorSamplerSound::checkPitchRatio()
{
    // A ratio of 8 is three octaves: HiKey 36 semitones above Root still passes, 37 does not.
    // Beyond that, each streaming sound is preloaded whole, which is what the size -1 asks for.
    // Bringing the ratio down again does not undo this here.
    if (getMaxPitchRatio() <= 8.0 || getSampler() == nullptr)
        return;

    // Only a weak reference: this runs in the constructor too, where a counted one would delete
    // the sound when the job is done at once.
    juce::WeakReference<ModulatorSamplerSound> weak (this);
    auto f = [weak] (SuspendableProcessor*)
    {
        if (auto* s = weak.get())
            for (auto* ss : s->soundArray)
                ss->setPreloadSize (-1, false);
        return SafeFunctionCall::Done;
    };

    getMainController()->getKillStateHandler().killVoicesAndCall (getSampler(), f, MainController::KillStateHandler::SampleLoadingThread);
}

void ModulatorSamplerSound::checkFileReference()
{
    filesExist = true;

    for (auto* s : soundArray)
    {
        // Files are looked up again only where they were missing, and monolith sounds are left out
        // of that. The second test comes afterwards, so a file that has reappeared counts as
        // present.
        if (! s->isMonolithic() && s->isMissing())
            s->checkFileReference();

        if (s->isMissing())
            filesExist = false;
    }
}

void ModulatorSamplerSound::setPurged (bool shouldBePurged)
{
    if (purged == shouldBePurged)
        return;

    purged = shouldBePurged;
    for (auto* s : soundArray)
        s->setPurged (shouldBePurged);
}

void ModulatorSamplerSound::setChannelPurged (int index, bool shouldBePurged)
{
    // While the whole sound is purged, a channel change is ignored and not recorded in
    // purgedChannels either.
    if (purged)
        return;

    purgedChannels.setBit (index, shouldBePurged);
    // An index beyond this sound's positions finds no streaming sound, so just its bit changes.
    if (auto* s = soundArray[index].get())
        s->setPurged (shouldBePurged);
}

void ModulatorSamplerSound::setReversed (bool shouldBeReversed)
{
    // The flag guards against passing the same state on twice, which matters because the sounds
    // are told on each real change only.
    if (reversed == shouldBeReversed)
        return;

    reversed = shouldBeReversed;
    for (auto* s : soundArray)
        s->setReversed (shouldBeReversed);
}

bool ModulatorSamplerSound::preloadBufferIsNonZero() const
{
    // One position with preloaded data is enough. Purged positions are passed over, so a sound
    // whose positions are all purged answers false.
    for (auto* s : soundArray)
        if (! s->isPurged() && s->getPreloadBuffer().getNumSamples() > 0)
            return true;
    return false;
}
} // namespace ovra
