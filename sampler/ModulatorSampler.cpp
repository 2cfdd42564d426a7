/*
 * Plays mapped samples with round-robin groups, several microphone positions and streaming from
 * disk. A note-on first moves the group on, then soundCanBePlayed filters the sounds, and a
 * started voice takes its start position and crossfade gain from the two modulation chains added
 * here. Attribute changes store plain values at once; work that touches voices or sample buffers
 * goes through killVoicesAndCall, which runs it in place or passes it to the sample loading
 * thread. Sound removal takes the sample lock, then the synth's lock, then the collector lock, and
 * new code has to keep that order.
 */
#include "sampler/ModulatorSampler.h"

#include "pools/PoolReference.h"
#include "sampler/GroupedRoundRobinCollector.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "sampler/ModulatorSamplerVoice.h"
#include "sampler/SampleMap.h"
#include "sampler/SamplePropertyIds.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/threading/LockHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <regex>

namespace ovra
{
namespace samplerHelpers
{
// The order matches the parameter enum from numModulatorSynthParameters on: exportAsValueTree
// finds an id by subtracting that offset, and the documentation pairs its names and texts by
// position. The ids are also property names of saved states, so after renaming one, stored values
// read as missing.
const char* const parameterIds[] = { "PreloadSize", "BufferSize", "VoiceAmount", "RRGroupAmount", "SamplerRepeatMode", "PitchTracking",
                                     "OneShot", "CrossfadeGroups", "Purged", "Reversed", "UseStaticMatrix" };

const char* const editorStateIds[] = { "SampleStartChainShown", "SettingsShown", "WaveformShown", "MapPanelShown", "TableShown",
                                       "MidiSelectActive", "CrossfadeTableShown", "BigSampleMap", "ChannelShown" };

constexpr juce::uint32 sampleStartColour = 0xff5e8127;
constexpr juce::uint32 groupFadeColour = 0xff884b29;
constexpr int sampleMapFileType = 2;

// A gain of 0.5 gives 20 * log10 (0.5), shown as "-6.0 dB". Zero and negative gains have no
// logarithm and read "-100.0 dB", which is also the floor for very small gains.
juce::String gainToDecibelText (float gain)
{
    const float db = gain <= 0.0f ? -100.0f : juce::jmax (-100.0f, 20.0f * std::log10 (gain));
    return juce::String (db, 1) + " dB";
}

juce::String tablePropertyName (int index) { return "Group" + juce::String (index) + "Table"; }

bool isSwitchOn (float v) noexcept { return v > 0.5f; }
} // namespace samplerHelpers

using namespace samplerHelpers;

//==============================================================================
juce::ValueTree ModulatorSampler::ChannelData::exportAsValueTree() const
{
    juce::ValueTree v ("channelData");
    v.setProperty ("enabled", enabled.load(), nullptr);
    // Stored in decibels, with -100 standing for silence: 0.5 becomes about -6.02, and 0 becomes
    // -100, which restoreFromValueTree turns back into exactly 0 instead of a tiny gain.
    v.setProperty ("level", level > 0.0f ? juce::jmax (-100.0, 20.0 * std::log10 ((double) level)) : -100.0, nullptr);
    v.setProperty ("suffix", suffix, nullptr);
    return v;
}

// A missing child arrives as an invalid tree whose properties all fall back. With NumChannels 3
// and two stored children, the third position ends up disabled, at 0 dB (gain 1) and without a
// suffix.
void ModulatorSampler::ChannelData::restoreFromValueTree (const juce::ValueTree& v)
{
    enabled.store ((bool) v.getProperty ("enabled", false));
    const double db = (double) v.getProperty ("level", 0.0);
    level = db > -100.0 ? (float) std::pow (10.0, db * 0.05) : 0.0f;
    suffix = v.getProperty ("suffix", "").toString();
}

//==============================================================================
void ModulatorSampler::AsyncPurger::handleAsyncUpdate()
{
    // The streaming sounds change: the voices are stopped and no map load runs alongside.
    sampler.killVoicesAndCall ([] (SuspendableProcessor* p)
    {
        if (auto* s = dynamic_cast<ModulatorSampler*> (p))
            s->applyMicPositionPurge();
        return SafeFunctionCall::Done;
    });
}

//==============================================================================
ModulatorSampler::ModulatorSampler (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    for (auto& n : heldNotes)
        n.store (0);

    // The map has to exist before changeVoiceAmount below, because a voice rebuild ends in
    // refreshTemporaryVoiceBuffer, which skips its work while there is no map.
    sampleMap = std::make_unique<SampleMap> (*this);

    // The order of these two fixes their places in modChains: getChildProcessor reaches them at
    // positions 2 and 3, behind the base's chains. Both have to be added before
    // finaliseModulationChains.
    modChains.add ({ this, "Sample Start", ModulatorChain::BufferedChain::Spec::VoiceStartOnly, Modulation::Mode::Gain });
    modChains.add ({ this, "Group Fade", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });

    finaliseModulationChains();
    // calculateCrossfadeModulationValuesForVoice overwrites this chain's values with the output of
    // a table that depends on the voice's group, so voices must not work on one common buffer.
    getCrossfadeChain().disableMonophonicBufferSharing();

    ModulatorSynth::applyInternalAttribute (Gain, 1.0f);

    for (auto* pid : parameterIds)
        parameterNames.add (pid);

    for (auto* sid : editorStateIds)
        editorStateIdentifiers.add (sid);

    setEditorState (MapPanelShown, true);
    setEditorState (BigSampleMap, true);

    // Its sources follow the microphone positions of the sample map.
    getMatrix().setResizedByOwner (true);

    if (auto* c = getSampleStartChain().getChain())
        c->setColour (juce::Colour (sampleStartColour));
    if (auto* c = getCrossfadeChain().getChain())
        c->setColour (juce::Colour (groupFadeColour));

    changeVoiceAmount (numVoices);

    for (int i = 0; i < numCrossfadeTables; ++i)
    {
        auto* t = crossfadeTables.add (new SampleLookupTable());
        t->setLengthInSamples ((double) SampleLookupTable::tableSize);
        t->fillLookUpTable();
        t->setYTextConverter (gainToDecibelText);
    }
}

// The order matters. A pending purge is cancelled first, and the collector goes while the sample
// map still exists, because its destructor takes itself off the map's listeners. With the map
// gone, removeAllSounds finds no sample pool to tidy and refreshTemporaryVoiceBuffer returns
// early. The weak references are cleared before the voices are deleted.
ModulatorSampler::~ModulatorSampler()
{
    purger.cancelPendingUpdate();
    {
        // rrCollector is a plain alias of the object soundCollector owns, so it is cleared first,
        // under the lock that the removal paths take before they use it.
        const juce::ScopedLock cl (collectorLock);
        rrCollector = nullptr;
        soundCollector.reset();
    }
    sampleMap.reset();
    removeAllSounds();
    masterReference.clear();
    deleteAllVoices();
}

//==============================================================================
ProcessorDocumentation* ModulatorSampler::createDocumentation() const
{
    std::unique_ptr<ProcessorDocumentation> base (ModulatorSynth::createDocumentation());
    return new Documentation (base.get());
}

ModulatorSampler::Documentation::Documentation (const ProcessorDocumentation* base)
{
    if (base != nullptr)
    {
        attributes = base->attributes;
        chains = base->chains;
    }

    name = "Sampler";
    description = "A Sampler is a synthesiser which allows playback of samples.";
    description << "Features:"
                << "- Disk Streaming with fast MemoryMappedFile reading\n"
                << "- Looping with crossfades & sample start modulation\n"
                << "- Round - Robin groups\n"
                << "- Application - wide sample pool with reference counting to ensure minimal memory usage.\n"
                << "- Different playback modes(pitch tracking / one shot, etc.)\n";

    const char* names[] = { "Preload Size", "Buffer Size", "Soft Limit", "RR Groups", "Retrigger", "PitchTracking",
                            "OneShot", "Group XF", "Purged", "Reversed", "UseStaticMatrix" };
    const char* texts[] = {
        "The preload size in samples for all samples that are loaded into the sampler. If the preload size is `-1`, then the whole sample will be loaded into memory.",
        "The buffer size of the streaming buffers (2 per voice) in samples.  The sampler uses two buffers which are swapped (one is used for reading from disk and one is used to supply the sampler with the audio data)",
        "The amount of voices that the sampler can play. ",
        "The number of groups that are cycled in a round robin manier. This is effectively just another dimension for mapping samples and can be used for many different purposes (handling round robins is just the default).",
        "Determines how the sampler treats repeated notes.  ",
        "Enables pitch ratio modification for different notes than the root note. Disable this for drum samples.",
        "Plays the whole sample (ignores the note off) if set to enabled.",
        "If enabled, the groups are played simultanously and can be crossfaded with the Group-Fade Modulation Chain.",
        "If this is true, all samples of this sampler won't be loaded into memory. Turning this on will load them.",
        "If this is true, the samples will be fully loaded into preload buffer and reversed",
        "If this is true, then the routing matrix will not be resized when you load a sample map with another mic position amount."
    };

    // names, texts and parameterIds are read with the same index, so a new sampler parameter needs
    // an entry at the same position in all three, or the loop runs past an array.
    for (int i = 0; i < numModulatorSamplerParameters - numModulatorSynthParameters; ++i)
        attributes.add ({ numModulatorSynthParameters + i, juce::Identifier (parameterIds[i]), names[i], texts[i], {} });

    chains.add ({ SampleStartModulation, "SampleStartModulation", "Sample Start",
                  "Allows modification of the sample start if the sound allows this. The modulation range is depending on the *SampleStartMod* value of each sample.", {} });
    chains.add ({ CrossFadeModulation, "CrossFadeModulation", "Group Fade",
                  "Fades between the RR groups. This can be used for crossfading dynamics samples.", {} });
}

//==============================================================================
float ModulatorSampler::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    auto sw = [] (bool b) { return b ? 1.0f : 0.0f; };

    switch (index)
    {
        case PreloadSize: return (float) preloadSize.load();
        case BufferSize: return (float) bufferSize.load();
        case VoiceAmount: return (float) voiceAmount.load();
        case RRGroupAmount: return (float) rrGroupAmount.load();
        case SamplerRepeatMode: return (float) repeatMode.load();
        case PitchTracking: return sw (pitchTracking.load());
        case OneShot: return sw (oneShot.load());
        case CrossfadeGroups: return sw (crossfadeGroups.load());
        case Purged: return sw (purged.load());
        case Reversed: return sw (reversed.load());
        case UseStaticMatrix: return sw (useStaticMatrix.load());
        default: return -1.0f;
    }
}

AttributeRange ModulatorSampler::getAttributeRange (int index) const
{
    // Sizes and counts are allocated from: each has a stated bound.
    switch (index)
    {
        case PreloadSize: return { -1.0f, (float) (1 << 24) };
        case BufferSize: return { 0.0f, (float) (1 << 22) };
        case VoiceAmount: return { 1.0f, (float) maxVoices };
        case RRGroupAmount: return { 1.0f, 256.0f };
        case SamplerRepeatMode: return { 0.0f, 8.0f };
        case PitchTracking:
        case OneShot:
        case CrossfadeGroups:
        case Purged:
        case Reversed:
        case UseStaticMatrix: return AttributeRange::unit();
        default: return ModulatorSynth::getAttributeRange (index);
    }
}

// Plain switches are stored in their atomics and count from the next read on. The cases that go
// through killVoicesAndCall may take effect after this call has returned, so getAttribute can
// still give the old preload, purge or reverse state until then.
void ModulatorSampler::applyInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::applyInternalAttribute (index, newValue);
        return;
    }

    switch (index)
    {
        case PreloadSize: setPreloadSizeDeferred ((int) newValue); break;
        case BufferSize:
            bufferSize.store ((int) newValue);
            killVoicesAndCall ([] (SuspendableProcessor* p)
            {
                static_cast<ModulatorSampler*> (p)->refreshStreamingBuffers();
                return SafeFunctionCall::Done;
            }, false);
            break;
        case VoiceAmount: changeVoiceAmount ((int) newValue); break;
        case RRGroupAmount: changeRRGroupAmount ((int) newValue); break;
        case SamplerRepeatMode: repeatMode.store ((int) newValue); break;
        case PitchTracking: pitchTracking.store (isSwitchOn (newValue)); break;
        case OneShot: oneShot.store (isSwitchOn (newValue)); break;
        case CrossfadeGroups: crossfadeGroups.store (isSwitchOn (newValue)); break;
        case Purged: setPurgedState (isSwitchOn (newValue)); break;
        case Reversed: setReversedDeferred (isSwitchOn (newValue)); break;
        case UseStaticMatrix: useStaticMatrix.store (isSwitchOn (newValue)); break;
        default: break;
    }
}

void ModulatorSampler::setPreloadSizeDeferred (int newSize)
{
    // The comparison runs inside the deferred call, against the size applied by then, so queued
    // changes are judged in turn. A size of 0 leaves the preload size alone; restoreFromValueTree
    // passes 0 when the property is missing.
    killVoicesAndCall ([newSize] (SuspendableProcessor* p)
    {
        auto* s = static_cast<ModulatorSampler*> (p);

        if (newSize != 0 && newSize != s->preloadSize.load())
        {
            s->preloadSize.store (newSize);
            s->requestPreloadRefresh();
        }

        s->refreshTemporaryVoiceBuffer();
        return SafeFunctionCall::Done;
    });
}

void ModulatorSampler::setReversedDeferred (bool shouldBeReversed)
{
    // Compared with the last request, not the applied state: a request still waiting on the
    // loading thread would otherwise swallow the one that undoes it.
    if (shouldBeReversed == reverseRequest.exchange (shouldBeReversed))
        return;

    killVoicesAndCall ([shouldBeReversed] (SuspendableProcessor* p)
    {
        static_cast<ModulatorSampler*> (p)->applyReversed (shouldBeReversed);
        return SafeFunctionCall::Done;
    });
}

const Processor* ModulatorSampler::getChildProcessor (int index) const
{
    if (index == SampleStartModulation || index == CrossFadeModulation)
        return modChains[index - SampleStartModulation + 2].getChain();

    return ModulatorSynth::getChildProcessor (index);
}

Processor* ModulatorSampler::getChildProcessor (int index)
{
    if (index == SampleStartModulation || index == CrossFadeModulation)
        return modChains[index - SampleStartModulation + 2].getChain();

    return ModulatorSynth::getChildProcessor (index);
}

Table* ModulatorSampler::getTable (int index)
{
    return juce::isPositiveAndBelow (index, numCrossfadeTables) ? crossfadeTables[index] : nullptr;
}

void ModulatorSampler::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<ModulatorSamplerVoice*> (getVoice (i)))
            v->prepareToPlay (sampleRate, samplesPerBlock);

    // lastBlockSize keeps a repeated call with the same block size from scanning all sounds again.
    if (samplesPerBlock > 0 && samplesPerBlock != lastBlockSize)
    {
        lastBlockSize = samplesPerBlock;
        refreshTemporaryVoiceBuffer();
    }
}

void ModulatorSampler::offlineRenderingChanged (bool isOffline)
{
    forEachSamplerVoice ([isOffline] (ModulatorSamplerVoice& v) { v.setNonRealtime (isOffline); });
}

//==============================================================================
juce::ValueTree ModulatorSampler::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    const int storedOrder[] = { PreloadSize, BufferSize, VoiceAmount, SamplerRepeatMode, RRGroupAmount, PitchTracking,
                                OneShot, CrossfadeGroups, Purged, Reversed };

    for (const int index : storedOrder)
        v.setProperty (parameterIds[index - numModulatorSynthParameters], (double) getAttribute (index), nullptr);

    v.setProperty ("NumChannels", getNumMicPositions(), nullptr);
    v.setProperty ("UseStaticMatrix", (double) getAttribute (UseStaticMatrix), nullptr);

    juce::ValueTree channels ("channels");

    {
        // The suffixes are strings that setMicPositionName may replace from another thread, so the
        // lock is held while the positions are copied.
        const juce::ScopedLock sl (micLock);
        for (int i = 0; i < getNumMicPositions(); ++i)
            channels.addChild (channelData[i].exportAsValueTree(), -1, nullptr);
    }

    v.addChild (channels, -1, nullptr);

    for (int i = 0; i < numCrossfadeTables; ++i)
        v.setProperty (tablePropertyName (i), crossfadeTables[i]->exportData(), nullptr);

    const auto mapTree = sampleMap->getValueTree();
    const auto reference = sampleMap->getReference();

    // The map is embedded when it has samples but no reference to be loaded by, or when it holds
    // unsaved changes; otherwise its reference is enough. restoreFromValueTree looks for the
    // embedded tree first and reads SampleMapID only without one.
    if (reference.getReferenceString().isEmpty() && mapTree.getNumChildren() > 0)
        v.addChild (mapTree.createCopy(), -1, nullptr);
    else if (sampleMap->hasUnsavedChanges())
        v.addChild (mapTree.createCopy(), -1, nullptr);
    else
        v.setProperty ("SampleMapID", reference.getReferenceString(), nullptr);

    return v;
}

void ModulatorSampler::restoreFromValueTree (const juce::ValueTree& v)
{
    // The base first: it checks the whole tree and restores the chains; its voice limit is set
    // again at the end, so that a lower voice amount does not override the stored limit.
    ModulatorSynth::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    auto prop = [&v] (const char* id, const juce::var& fallback) { return (float) (double) v.getProperty (id, fallback); };

    setInternalAttribute (PreloadSize, prop ("PreloadSize", 0.0));
    setInternalAttribute (UseStaticMatrix, prop ("UseStaticMatrix", 0.0));
    setInternalAttribute (BufferSize, prop ("BufferSize", 4096.0));
    setInternalAttribute (PitchTracking, prop ("PitchTracking", 0.0));
    setInternalAttribute (OneShot, prop ("OneShot", 0.0));

    const int numChannels = (int) v.getProperty ("NumChannels", 1);

    // A new number of positions rebuilds the voices and resets the channel data, so the call is
    // skipped when the number already fits, and it has to come before the channel data is restored
    // below.
    if (numChannels != getNumMicPositions())
        setNumMicPositions (numChannels);

    const auto channels = v.getChildWithName ("channels");

    if (channels.isValid())
    {
        const juce::ScopedLock sl (micLock);
        for (int i = 0; i < getNumMicPositions(); ++i)
            channelData[i].restoreFromValueTree (channels.getChild (i));
    }

    setInternalAttribute (VoiceAmount, prop ("VoiceAmount", voiceAmount.load()));

    setInternalAttribute (Reversed, prop ("Reversed", 0.0));
    setInternalAttribute (SamplerRepeatMode, prop ("SamplerRepeatMode", 0.0));
    setInternalAttribute (Purged, prop ("Purged", 0.0));

    const auto mapTree = v.getChildWithName ("samplemap");

    if (mapTree.isValid())
    {
        // ValueTree handles share their data, so the deferred call gets a copy of its own;
        // otherwise the caller's later edits would show up in the load.
        const auto copy = mapTree.createCopy();
        killVoicesAndCall ([copy] (SuspendableProcessor* p)
        {
            auto* s = static_cast<ModulatorSampler*> (p);
            s->reportMapLoad (s->getSampleMap()->loadFromValueTree (copy));
            return SafeFunctionCall::Done;
        }, false);
    }
    else
    {
        const PoolReference reference (getMainController(), v.getProperty ("SampleMapID", "").toString(), sampleMapFileType);

        // Behind the work this restore has already handed to the loading thread (voice rebuild,
        // buffers), never alongside it.
        if (reference.isValid())
            killVoicesAndCall ([reference] (SuspendableProcessor* p)
            {
                auto* s = static_cast<ModulatorSampler*> (p);
                s->loadSampleMap (reference);
                return SafeFunctionCall::Done;
            }, false);
    }

    setInternalAttribute (CrossfadeGroups, prop ("CrossfadeGroups", 0.0));
    // A state without RRGroupAmount passes 0, which ends up as 1 group.
    setInternalAttribute (RRGroupAmount, prop ("RRGroupAmount", 0.0));

    for (int i = 0; i < numCrossfadeTables; ++i)
        crossfadeTables[i]->restoreData (v.getProperty (tablePropertyName (i), "").toString());

    if (v.hasProperty ("VoiceLimit"))
        ModulatorSynth::applyInternalAttribute (VoiceLimit, (float) (double) v.getProperty ("VoiceLimit"));
}

//==============================================================================
void ModulatorSampler::renderNextBlockWithModulators (juce::AudioSampleBuffer& output, OvraEventBuffer& events)
{
    // Purging empties the preload buffers, so the whole block is skipped and the output buffer is
    // left as it came.
    if (purged.load())
        return;

    ModulatorSynth::renderNextBlockWithModulators (output, events);
}

int ModulatorSampler::getNumActiveVoices() const
{
    if (purged.load())
        return 0;

    // Each enabled position counts separately per voice: 4 voices with 3 enabled positions give
    // 12.
    return ModulatorSynth::getNumActiveVoices() * getNumEnabledMicPositions();
}

bool ModulatorSampler::soundCanBePlayed (ModulatorSynthSound* sound, int channel, int note, float velocity)
{
    if (! ModulatorSynth::soundCanBePlayed (sound, channel, note, velocity))
        return false;

    auto* s = static_cast<ModulatorSamplerSound*> (sound);

    // With crossfading on, sounds of all groups pass this test and can start together, with the
    // group fade tables setting their balance. Otherwise only the current group passes.
    if (! crossfadeGroups.load() && s->getRRGroup() != currentRRGroup.load())
        return false;

    return s->preloadBufferIsNonZero();
}

void ModulatorSampler::notifyVoiceStart (int voiceIndex, const OvraEvent& e)
{
    ModulatorSynth::notifyVoiceStart (voiceIndex, e);

    auto& chain = getSampleStartChain();
    float startValue;

    // The voice gets one number from either source: the chain's value as it is, or the event's
    // start offset negated, so an offset of 480 arrives as -480. While the chain is in use, the
    // event's offset is ignored.
    if (chain.getChain() != nullptr && ! chain.getChain()->isBypassed() && chain.shouldBeProcessed())
    {
        startValue = chain.getLastVoiceStartValue();
    }
    else
    {
        startValue = -(float) e.getStartOffset();

        if (chain.getChain() != nullptr)
            chain.setDisplayValue (0.0f);
    }

    if (auto* v = dynamic_cast<ModulatorSamplerVoice*> (getVoice (voiceIndex)))
        v->setSampleStartModValue (startValue);
}

void ModulatorSampler::preEventCallback (const OvraEvent& e)
{
    const bool noteOn = e.isNoteOn();
    const bool noteOff = e.isNoteOff();

    // The group advances before the note's sounds are chosen: with round robin on, the first
    // note-on after construction plays group 2.
    if (noteOn && roundRobinEnabled.load())
    {
        // The group wraps past the last one: with 3 groups it runs 2, 3, 1, 2. With one group, 1 +
        // 1 exceeds the amount and the group stays 1. With round robin off, the group stays where
        // setCurrentRRGroup put it.
        const int next = currentRRGroup.load() + 1;
        currentRRGroup.store (next > rrGroupAmount.load() ? 1 : next);
    }

    if (noteOn || noteOff)
    {
        // Held notes are kept by sounding pitch: 60 transposed by 5 lands in slot 65, and a result
        // outside 0 to 127 is not recorded. A note-off writes 0 here even in one-shot mode, since
        // the early return comes later.
        const int index = (int) e.getNoteNumber() + e.getTransposeAmount();

        if (juce::isPositiveAndBelow (index, 128))
            heldNotes[index].store (noteOn ? (juce::uint8) juce::jlimit (0, 127, (int) e.getVelocity()) : (juce::uint8) 0);

        sendPooledChangeMessage();
    }

    // A one-shot note plays to its end: its note-off reaches neither the chains nor the effects.
    if (noteOff && oneShot.load())
        return;

    ModulatorSynth::preEventCallback (e);
}

void ModulatorSampler::handleNoteOff (const OvraEvent& e)
{
    // The second half of the one-shot rule in preEventCallback: the voices do not get the note-off
    // either.
    if (oneShot.load())
        return;

    ModulatorSynth::handleNoteOff (e);
}

void ModulatorSampler::setGroupMatchedVoiceAmount (int numVoices)
{
    setInternalAttribute (VoiceAmount, (float) numVoices);
    sendChangeMessage();
}

void ModulatorSampler::handleRetriggeredNote (ModulatorSynthVoice* v)
{
    // Mode 0 kills the voice, 1 stops it with its tail allowed, and 3 keeps it but kills older
    // voices of the same note; other values leave everything playing. In mode 3, if the note's
    // voices started at times 1, 2 and 3 and v is the one from 3, those from 1 and 2 are killed.
    switch (repeatMode.load())
    {
        case 0: v->killVoice(); break;
        case 1: v->stopNote (1.0f, true); break;
        case 3:
        {
            // Only the previous and the new voice of a note stay.
            const int note = v->getCurrentlyPlayingNote();
            const double start = v->getVoiceStartTime();

            for (auto* w : activeVoices)
                if (w != v && w->isActive() && w->getCurrentlyPlayingNote() == note && w->getVoiceStartTime() < start)
                    w->killVoice();
            break;
        }
        default: break;
    }
}

// Returns gains per sample when they move within the block, or null when a single gain, left in
// currentCrossfadeValue, holds for all of it. A returned pointer comes with currentCrossfadeValue
// at 1, so using both applies the fade once. groupIndex counts from 0.
const float* ModulatorSampler::calculateCrossfadeModulationValuesForVoice (int voiceIndex, int startSample, int numSamples, int groupIndex) noexcept
{
    // Only groups 1 to 8 have tables; other voices keep their plain gain (the gain of the voice
    // computed before must not reach them).
    if (! crossfadeGroups.load() || ! juce::isPositiveAndBelow (groupIndex, numCrossfadeTables))
    {
        currentCrossfadeValue = 1.0f;
        return nullptr;
    }

    auto* table = crossfadeTables.getUnchecked (groupIndex);
    auto lookup = [table] (float x) { return table->getInterpolatedValue ((double) juce::jlimit (0.0f, 1.0f, x) * (double) SampleLookupTable::tableSize); };
    auto& chain = getCrossfadeChain();

    // Asking for the control-rate values marks them as used for this block.
    const float* controlValues = chain.getControlRateVoiceValues (startSample);
    // Control values come at one per 8 samples: 512 samples have 64 of them. A block of fewer than
    // 8 samples has none and takes the constant path.
    const int numControlValues = numSamples / 8;

    if (controlValues == nullptr || numControlValues <= 0)
    {
        currentCrossfadeValue = lookup (chain.getConstantValue());
        // The value stored for the voice is the table's output, the gain it plays with, not the
        // chain's raw value.
        chain.setVoiceRampValue (voiceIndex, currentCrossfadeValue);
        return nullptr;
    }

    const float first = controlValues[0];
    const float last = controlValues[numControlValues - 1];

    // Only the two ends are compared: 0.5000 and 0.5005 count as constant, while 0.50 and 0.52
    // take the ramp path below.
    if (std::abs (first - last) < 0.001f)
    {
        // A constant block costs one lookup.
        currentCrossfadeValue = lookup (first);
        chain.setVoiceRampValue (voiceIndex, currentCrossfadeValue);
        return nullptr;
    }

    // The table is applied in place at control rate, so 512 samples cost 64 lookups, before the
    // values are stretched to one per sample. The offset is startSample / 8 because this buffer is
    // addressed in control-rate steps.
    float* values = chain.getWritableVoiceValues (startSample / 8);

    for (int i = 0; i < numControlValues; ++i)
        values[i] = lookup (values[i]);

    chain.expandVoiceValuesToAudioRate (voiceIndex, startSample, numSamples);

    if (const float* gains = chain.getVoiceValues (startSample))
    {
        currentCrossfadeValue = 1.0f;
        return gains;
    }

    currentCrossfadeValue = chain.getConstantValue();
    return nullptr;
}

//==============================================================================
void ModulatorSampler::setSortByRRGroup (bool shouldSort)
{
    if (shouldSort == (rrCollector != nullptr))
        return;

    std::unique_ptr<GroupedRoundRobinCollector> fresh;

    // The collector is made before the locks are taken, because its construction allocates and
    // registers with the sample map. It starts without groups and adds no sounds until its first
    // asynchronous rebuild.
    if (shouldSort)
        fresh = std::make_unique<GroupedRoundRobinCollector> (*this);

    LockHelpers::SafeLock sl (getMainController(), LockHelpers::AudioLock);
    const juce::ScopedLock cl (collectorLock);

    // Read before the move below, which leaves fresh empty.
    rrCollector = fresh.get();
    soundCollector = std::move (fresh);
}

void ModulatorSampler::selectSoundsByRegex (const juce::String& expression, ModulatorSampler& sampler, SoundSelection& selection)
{
    // The prefix decides what a match does: "sub:kick" takes matching sounds out of the selection,
    // "add:kick" puts them in, and "kick" alone replaces the selection.
    enum class Mode { replace, add, subtract };

    Mode mode = Mode::replace;
    juce::String pattern = expression;

    // "sub:" first; a prefix counts only at the very beginning and only in lower case.
    if (expression.startsWith ("sub:"))
    {
        mode = Mode::subtract;
        pattern = expression.fromFirstOccurrenceOf ("sub:", false, false);
    }
    else if (expression.startsWith ("add:"))
    {
        mode = Mode::add;
        pattern = expression.fromFirstOccurrenceOf ("add:", false, false);
    }

    // Cleared before the pattern is compiled, so an invalid expression without a prefix leaves an
    // empty selection, while one with a prefix leaves the selection as it was.
    if (mode == Mode::replace)
        selection.deselectAll();

    std::regex re;

    try
    {
        re = std::regex (pattern.toStdString());
    }
    catch (const std::regex_error&)
    {
        return; // an invalid expression selects nothing more
    }

    sampler.scanSounds ([&] (ModulatorSamplerSound& sound) {
        const auto name = sound.formatPropertyForDisplay ("FileName").toStdString();

        // A match anywhere in the name is enough, and case counts: "kick" finds "Room_kick_01" but
        // not "Kick_01".
        if (! std::regex_search (name, re))
            return;

        ModulatorSamplerSound::Ptr p (&sound);

        if (mode == Mode::subtract)
        {
            if (selection.isSelected (p))
                selection.deselect (p);
        }
        else if (! selection.isSelected (p))
        {
            selection.addToSelection (p);
        }
    });
}

//==============================================================================
bool ModulatorSampler::killVoicesAndCall (const SafeFunctionCall::Function& f, bool loadingThreadOnly)
{
    // The result is true when f has already run and false when it was handed over for the sample
    // loading thread. What f captures must therefore be held by value, since the caller's frame
    // may be gone by then. The direct path does not pass on the result of f.
    auto* mc = getMainController();
    auto& ksh = mc->getKillStateHandler();
    const auto thread = ksh.getCurrentThread();

    // Passing false for loadingThreadOnly also admits the scripting thread; a call from any other
    // thread is deferred.
    const bool mayRunHere = thread == MainController::KillStateHandler::SampleLoadingThread
                         || (! loadingThreadOnly && thread == MainController::KillStateHandler::ScriptingThread);

    // Even an admitted thread defers while the sampler is on air and another thread holds the
    // sample lock. For example, a script that changes BufferSize while the loading thread holds
    // that lock gets its refresh queued; with the lock free, or held by the script's own thread,
    // it runs directly.
    const auto sampleLockOwner = ksh.getLockOwner (LockHelpers::SampleLock);
    const bool mustDefer = isOnAir() && sampleLockOwner != MainController::KillStateHandler::Free && sampleLockOwner != thread;

    if (mayRunHere && ! mustDefer)
    {
        f (this);
        return true;
    }

    ksh.killVoicesAndCall (this, f, MainController::KillStateHandler::SampleLoadingThread);
    return false;
}

bool ModulatorSampler::callDeferredIfBusy (const SafeFunctionCall::Function& f)
{
    // While a preload of this sampler is pending, f goes to the loading thread. Otherwise it runs
    // on the calling thread without the voices being stopped, so f has to be fit for both.
    if (getMainController()->getSampleManager().isPreloadPending (this))
        return killVoicesAndCall (f, true);

    f (this);
    return true;
}

//==============================================================================
template <class F>
bool ModulatorSampler::scanSounds (F&& f, bool waitForWriter)
{
    // With waitForWriter the scan waits for a map load to finish. Without it, the scan gives up
    // and returns false without calling f, so such a caller must cope with seeing no sounds.
    if (waitForWriter)
        soundLock.enterRead();
    else if (! soundLock.tryEnterRead())
        return false;

    {
        // Held across the calls to f, so no other thread changes the list meanwhile; f should be
        // quick, as whatever else needs this lock waits for it.
        const juce::ScopedLock sl (lock);

        for (int i = 0; i < getNumSounds(); ++i)
            if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()))
                f (*s);
    }

    soundLock.exitRead();
    return true;
}

bool ModulatorSampler::scanSoundsWith (const std::function<void (ModulatorSamplerSound&)>& f)
{
    return scanSounds (f);
}

void ModulatorSampler::shareVoiceBuffer (ModulatorSamplerVoice& voice, int numChannels, int numSamples)
{
    // The voices share one block of memory, so what one voice leaves there lasts until the next
    // one writes. The buffer only grows here: after requests for 1024 and then 512 samples it
    // still holds 1024.
    numChannels = juce::jlimit (1, sharedVoiceBuffer.getNumChannels(), numChannels);

    if (sharedVoiceBuffer.getNumSamples() < numSamples)
    {
        sharedVoiceBuffer.setSize (sharedVoiceBuffer.getNumChannels(), numSamples);
        sharedVoiceBuffer.clear();

        // The voices still point at the old memory. No lock: the voices are being prepared, by
        // whoever holds the audio lock, and do not change meanwhile.
        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* v = dynamic_cast<ModulatorSamplerVoice*> (getVoice (i)); v != nullptr && v != &voice)
                v->voiceBuffer.setDataToReferTo (sharedVoiceBuffer.getArrayOfWritePointers(), v->voiceBuffer.getNumChannels(),
                                                 sharedVoiceBuffer.getNumSamples());
    }

    voice.voiceBuffer.setDataToReferTo (sharedVoiceBuffer.getArrayOfWritePointers(), numChannels, sharedVoiceBuffer.getNumSamples());
}

template <class F>
void ModulatorSampler::forEachSamplerVoice (F&& f)
{
    // The lock is held for the whole walk, the calls included: a rebuild on the loading thread
    // deletes the voices under it, so a voice found under the lock may be gone once it is released.
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<ModulatorSamplerVoice*> (getVoice (i)))
            f (*v);
}

juce::Result ModulatorSampler::loadSampleMap (const PoolReference& reference)
{
    // Asking for the map that is already loaded does nothing, so edits made to it are kept.
    if (reference.getHashCode() == sampleMap->getReference().getHashCode() && reference.getReferenceString().isNotEmpty())
        return juce::Result::ok();

    // Held for the whole load, so scanSounds on other threads waits or gives up instead of seeing
    // a half-built list. JUCE's lock lets the writing thread enter as a reader, so the load itself
    // may still scan.
    const juce::ScopedWriteLock sl (soundLock);
    return reportMapLoad (sampleMap->load (reference));
}

juce::Result ModulatorSampler::reportMapLoad (juce::Result result)
{
    if (result.failed())
        getMainController()->writeToConsole (getId() + ": the sample map could not be loaded: " + result.getErrorMessage());

    return result;
}

void ModulatorSampler::suspendStateChanged (bool shouldBeSuspended)
{
    sampleMap->getNotifier().suspendCollector (shouldBeSuspended);
}

void ModulatorSampler::addSamplerSound (ModulatorSamplerSound* s)
{
    LockHelpers::SafeLock sl (getMainController(), LockHelpers::SampleLock);
    addSound (s);
}

void ModulatorSampler::removeSamplerSound (ModulatorSamplerSound* s)
{
    // Voices still playing the sound are reset before it leaves the list, so that none goes on
    // reading it afterwards.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<ModulatorSamplerVoice*> (getVoice (i)); v != nullptr && v->getCurrentlyPlayingSamplerSound() == s)
            v->resetVoice();

    {
        LockHelpers::SafeLock sl (getMainController(), LockHelpers::SampleLock);
        const juce::ScopedLock al (lock);

        // The collector's groups hold plain pointers: the sound leaves them before it can go
        // away, under the same lock as the sound list, so that no rebuild keeps it.
        {
            const juce::ScopedLock cl (collectorLock);
            if (rrCollector != nullptr)
                rrCollector->forgetSound (s);
        }

        // Cleared only if it still names this sound; if another sound has started since, that
        // pointer stays.
        ModulatorSamplerSound* expected = s;
        lastStartedSound.compare_exchange_strong (expected, nullptr);

        for (int i = 0; i < getNumSounds(); ++i)
        {
            if (getSound (i).get() == s)
            {
                // This may release the last reference, so s is not used afterwards. The loop ends
                // here, as the sounds behind i have moved up.
                removeSound (i);
                break;
            }
        }
    }

    refreshTemporaryVoiceBuffer();
    sendChangeMessage();
}

void ModulatorSampler::removeAllSounds()
{
    if (getNumSamplerSounds() == 0)
        return;

    deletingSounds.store (true);

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<ModulatorSamplerVoice*> (getVoice (i)); v != nullptr && v->isActive())
            v->resetVoice();

    {
        LockHelpers::SafeLock sl (getMainController(), LockHelpers::SampleLock);
        const juce::ScopedLock al (lock);

        // Marked before the list drops them, because a counted pointer from elsewhere, such as one
        // from getLastStartedSound, can keep a sound alive longer.
        for (int i = 0; i < getNumSounds(); ++i)
            if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()))
                s->setDeletePending();

        {
            const juce::ScopedLock cl (collectorLock);
            if (rrCollector != nullptr)
                rrCollector->forgetAllSounds();
        }

        lastStartedSound.store (nullptr);
        clearSounds();
    }

    // Monoliths can lose their last user only once clearSounds has run, so the pool is tidied
    // afterwards.
    if (auto* pool = getSamplePool())
        pool->clearUnusedMonoliths();

    deletingSounds.store (false);

    refreshTemporaryVoiceBuffer();
    sendChangeMessage();
}

// positionVoice goes first: from then on, publishVoiceEnd of the previous voice finds another
// voice there and leaves the new position alone.
void ModulatorSampler::publishVoiceStart (const ModulatorSynthVoice* voice, ModulatorSamplerSound* sound, double startModPosition) noexcept
{
    // The position of the voice before stays no longer than this voice's first block.
    positionVoice.store (voice);
    samplePosition.store (0.0);
    sampleStartModPosition.store (startModPosition);
    lastStartedSound.store (sound);
}

// A voice that ends resets the position only if it was the last to start. If voice A starts and
// then voice B, the end of A changes nothing, and the end of B sets -1.
void ModulatorSampler::publishVoiceEnd (const ModulatorSynthVoice* voice) noexcept
{
    if (voice != nullptr && positionVoice.load() == voice)
        samplePosition.store (-1.0);
}

juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> ModulatorSampler::getLastStartedSound() const
{
    // Removal takes the same lock, so a matching sound cannot leave the list before the returned
    // counted pointer holds it.
    const juce::ScopedLock al (lock);
    auto* published = lastStartedSound.load();

    if (published == nullptr)
        return nullptr;

    // The pointer may name a sound that has left the list (and died) since the voice started:
    // it is only compared, never followed, until a sound of the list matches it.
    for (int i = 0; i < getNumSounds(); ++i)
        if (auto* s = dynamic_cast<ModulatorSamplerSound*> (getSound (i).get()); s == published)
            return s;

    return nullptr;
}

int ModulatorSampler::getNumSamplerSounds() const
{
    const juce::ScopedLock al (lock);
    return getNumSounds();
}

ModulatorSamplerSound* ModulatorSampler::getSamplerSound (int index) const
{
    const juce::ScopedLock al (lock);
    return dynamic_cast<ModulatorSamplerSound*> (getSound (index).get());
}

juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> ModulatorSampler::getSoundForTree (const juce::ValueTree& tree)
{
    return sampleMap != nullptr ? sampleMap->getSoundForTree (tree) : nullptr;
}

ModulatorSamplerSoundPool* ModulatorSampler::getSamplePool() const
{
    return sampleMap != nullptr ? sampleMap->getSamplePool() : nullptr;
}

//==============================================================================
void ModulatorSampler::changeRRGroupAmount (int newAmount)
{
    // Stored before the deferred call, which reads the amount again when it runs: if 4 and then 6
    // are set before either call runs, both give the sounds 6.
    rrGroupAmount.store (juce::jmax (1, newAmount));

    // The notes are released and the sounds take the new amount where voices may be touched: at
    // once on the loading thread or while audio does not run, otherwise with the voices stopped.
    killVoicesAndCall ([] (SuspendableProcessor* p)
    {
        auto* s = static_cast<ModulatorSampler*> (p);
        const int amount = s->rrGroupAmount.load();
        s->allNotesOff (1, true);
        s->scanSounds ([amount] (ModulatorSamplerSound& sound) { sound.setMaxRRGroupIndex (amount); });
        return SafeFunctionCall::Done;
    }, false);
}

void ModulatorSampler::adoptRRGroupAmount (int largestGroupOfSounds, bool everySoundHasItsGroup)
{
    // At least 1, so a map without sounds still has one group. A largest group of 300 is compared
    // as 256, the attribute's upper limit, so sounds made with 256 groups are not rescanned for
    // it.
    const int largest = juce::jmax (1, largestGroupOfSounds);

    // The sounds were made with the current amount as their limit: when the attribute keeps it,
    // the rescan of every sound would leave each as it is.
    if (! everySoundHasItsGroup || juce::jmax (1, (int) getAttributeRange (RRGroupAmount).clip ((float) largest)) != rrGroupAmount.load())
        setInternalAttribute (RRGroupAmount, (float) largest);

    sendChangeMessage();
}

void ModulatorSampler::refreshRRMap()
{
    // Built aside and copied in at the end, so the scan does not disturb the table in use. A cell
    // holds the highest group mapped there: sounds of groups 1 to 4 on note 60 at velocity 100
    // leave 4 in [60][100], and 0 means that no group is mapped. Cells are bytes, so a group above
    // 255 is held as 255.
    juce::uint8 fresh[128][128] {};

    scanSounds ([&fresh] (ModulatorSamplerSound& s) {
        if (! s.allFilesExist() || s.isPurged())
            return;

        const auto keys = s.getNoteRange();
        const auto velocities = s.getVelocityRange();
        const auto group = (juce::uint8) juce::jlimit (0, 255, s.getRRGroup());

        // Both ends of the ranges are included, and what lies outside 0 to 127 is cut off.
        for (int n = juce::jmax (0, keys.getStart()); n <= juce::jmin (127, keys.getEnd()); ++n)
            for (int v = juce::jmax (0, velocities.getStart()); v <= juce::jmin (127, velocities.getEnd()); ++v)
                fresh[n][v] = juce::jmax (fresh[n][v], group);
    }, true);

    std::memcpy (rrMap, fresh, sizeof (rrMap));
}

int ModulatorSampler::lookupRRGroupCount (int note, int velocity) const noexcept
{
    // -1 means that the question was out of range, unlike 0 for a place without a mapped group.
    if (! juce::isPositiveAndBelow (note, 128) || ! juce::isPositiveAndBelow (velocity, 128))
        return -1;

    return rrMap[note][velocity];
}

bool ModulatorSampler::isNoteNumberMapped (int note)
{
    bool mapped = false;
    scanSounds ([&] (ModulatorSamplerSound& s) { mapped = mapped || s.appliesToNote (note); });
    return mapped;
}

bool ModulatorSampler::setCurrentRRGroup (int group) noexcept
{
    // A group above the amount is refused and the current one stays: with 4 groups, 5 returns
    // false.
    if (group > rrGroupAmount.load())
        return false;

    currentRRGroup.store (group);
    return true;
}

//==============================================================================
void ModulatorSampler::changeVoiceAmount (int n)
{
    // Inside a group, the group's voice amount replaces the requested one.
    if (auto* g = getGroup())
        n = g->getVoiceAmount();

    // A rebuild deletes all voices, so an unchanged amount stops here. setNumMicPositions stores
    // -1 beforehand to get past this test.
    if (n == voiceAmount.load())
        return;

    voiceAmount.store (juce::jlimit (1, maxVoices, n));

    // The limit may not exceed the number of voices: going from 64 to 32 voices with a limit of 48
    // lowers it to 32, while a limit of 16 stays.
    if (getVoiceLimit() > voiceAmount.load())
    {
        ModulatorSynth::applyInternalAttribute (VoiceLimit, (float) voiceAmount.load());
        sendChangeMessage();
    }

    killVoicesAndCall ([] (SuspendableProcessor* p)
    {
        static_cast<ModulatorSampler*> (p)->rebuildVoices();
        return SafeFunctionCall::Done;
    }, false);
}

void ModulatorSampler::rebuildVoices()
{
    // No voice may be in use here, since all are deleted and made anew. The new ones lack the
    // settings of the old, so buffer type, sample rate, kill fade time and buffer sizes are
    // applied again below.
    deleteAllVoices();

    const int numMics = getNumMicPositions();
    const bool floatBuffer = temporaryVoiceBuffer.isFloatingPointBuffer();

    for (int i = 0; i < voiceAmount.load(); ++i)
    {
        // The voice class depends on the number of positions, which is why setNumMicPositions
        // forces a rebuild.
        ModulatorSamplerVoice* v = numMics == 1 ? new ModulatorSamplerVoice (this) : new MultiMicModulatorSamplerVoice (this, numMics);
        addVoice (v);
        v->setStreamingBufferDataType (floatBuffer);

        if (getSampleRate() != -1.0)
            v->prepareToPlay (getSampleRate(), getLargestBlockSize());
    }

    setKillFadeTime ((double) (int) getAttribute (KillFadeTime));

    refreshTemporaryVoiceBuffer();
    refreshStreamingBuffers();
}

int ModulatorSampler::getStreamingBufferSizePerVoice() const noexcept
{
    // The wanted size is cut so that all voices together fit maxStreamingBufferBytes, but not
    // below the loader's minimum. With 2 positions and 256 voices, one sample of size costs 32 *
    // 256 = 8192 bytes, so the cut is at the budget divided by 8192. The 64-bit types keep the
    // products from overflowing, and the maxima keep the divisor above zero.
    const juce::int64 wanted = (juce::int64) bufferSize.load() * diskModeMultiplier.load();
    const juce::int64 voices = juce::jmax (1, voiceAmount.load(), getNumVoices());
    const juce::int64 perSample = 16 * juce::jmax (1, getNumMicPositions());
    const juce::int64 fits = juce::jmax ((juce::int64) SampleLoader::defaultMinimumBufferSize, maxStreamingBufferBytes / (perSample * voices));
    return (int) juce::jmin (wanted, fits);
}

void ModulatorSampler::refreshStreamingBuffers()
{
    const int size = getStreamingBufferSizePerVoice();

    // Each voice is reset before its loader buffers change size, as it may still be streaming from
    // them.
    forEachSamplerVoice ([size] (ModulatorSamplerVoice& v) {
        v.resetVoice();
        v.setLoaderBufferSize (size);
    });
}

//==============================================================================
int ModulatorSampler::getEffectivePreloadSize() const noexcept
{
    // Doubling -1 would give -2 and lose its meaning, so it bypasses the multiplier; 8192 becomes
    // 16384 with a multiplier of 2.
    const int size = preloadSize.load();

    // -1 means whole samples in either disk mode.
    return size == -1 ? -1 : size * diskModeMultiplier.load();
}

void ModulatorSampler::setDiskModeMultiplier (int multiplier)
{
    // Anything but 2 counts as 1. Preload sizes and streaming buffers both depend on the
    // multiplier, so both are refreshed below.
    diskModeMultiplier.store (multiplier == 2 ? 2 : 1);

    if (getNumSamplerSounds() > 0)
        requestPreloadRefresh();

    killVoicesAndCall ([] (SuspendableProcessor* p)
    {
        auto* s = static_cast<ModulatorSampler*> (p);
        s->refreshStreamingBuffers();
        s->refreshTemporaryVoiceBuffer();
        return SafeFunctionCall::Done;
    }, false);
}

void ModulatorSampler::requestPreloadRefresh()
{
    auto& sm = getMainController()->getSampleManager();

    // While preloading is skipped, the request is only noted, here and in the sample manager, so
    // several changes leave one pending mark. An empty sampler has nothing to preload and leaves
    // none.
    if (sm.isSkippingPreloading())
    {
        if (getNumSamplerSounds() > 0)
        {
            pendingPreloadRefresh.exchange (true);
            sm.setPreloadRefreshPending();
        }

        return;
    }

    if (getNumSamplerSounds() == 0)
        return;

    killVoicesAndCall ([] (SuspendableProcessor* p)
    {
        return static_cast<ModulatorSampler*> (p)->updatePreloadBuffers() ? SafeFunctionCall::Done : SafeFunctionCall::Cancelled;
    });
}

bool ModulatorSampler::updatePreloadBuffers()
{
    // The first failure ends the work with false. pendingPreloadRefresh then stays as it was and
    // no change message is sent, while samples handled before the failure keep their new preload.
    const int size = getEffectivePreloadSize();

    forEachSamplerVoice ([] (ModulatorSamplerVoice& v) { v.resetVoice(); });

    const bool reverse = getAttribute (Reversed) > 0.5f;
    const int numMics = getNumMicPositions();
    auto* mc = getMainController();
    auto& pool = mc->getSampleManager().getSampleThreadPool();
    // At least 1, so the progress division has no zero divisor. 10 sounds with 3 positions make 30
    // steps.
    const int total = juce::jmax (1, getNumSamplerSounds() * numMics);
    int done = 0;
    bool ok = true;

    scanSounds ([&] (ModulatorSamplerSound& sound) {
        // scanSounds cannot be stopped early, so after a failure the remaining sounds are passed
        // over here.
        if (! ok)
            return;

        if (pool.threadShouldExit())
        {
            ok = false;
            return;
        }

        sound.checkFileReference();

        if (numMics == 1)
        {
            mc->getSampleManager().setPreloadProgress ((double) done / (double) total);
            if (auto* s = sound.getReferenceToSound (0))
                ok = preloadMicSample (s, size);
            ++done;
        }
        else
        {
            for (int i = 0; i < numMics && ok; ++i)
            {
                mc->getSampleManager().setPreloadProgress ((double) done / (double) total);
                // Counted before the null check, so that a position without a sample still moves
                // the progress on.
                ++done;

                auto* s = sound.getReferenceToSound (i);

                if (s == nullptr)
                    continue;

                // A disabled position is purged, so its preload is emptied.
                if (! getChannelData (i).enabled.load())
                    s->setPurged (true);

                ok = preloadMicSample (s, size);
            }
        }

        // Applied after the preload, because reversing works on the data it loaded.
        if (ok)
            sound.setReversed (reverse);
    }, true);

    if (! ok)
        return false;

    refreshTemporaryVoiceBuffer();
    pendingPreloadRefresh.exchange (false);
    sendChangeMessage();
    return true;
}

bool ModulatorSampler::preloadMicSample (StreamingSamplerSound* s, int size)
{
    try
    {
        // An inactive sample, such as a purged one, gets a preload of 0. File handles are closed
        // after each sample, so a large map does not keep them all open.
        s->setPreloadSize (s->hasActiveState() ? size : 0, true);
        s->closeFileHandles();
        return true;
    }
    catch (const StreamingSamplerSound::LoadingError& e)
    {
        // The exception has to end here: scanSounds releases soundLock by a plain call, which an
        // exception passing through would skip. The false result stops the refresh instead.
        getMainController()->sendOverlayMessage (11, "Error at preloading sample " + e.fileName + ": " + e.errorDescription);
        return false;
    }
}

void ModulatorSampler::refreshTemporaryVoiceBuffer()
{
    const int blockSize = getLargestBlockSize();

    // Without a block size there is nothing to size yet, and without a map, as during destruction,
    // nothing to measure; memoryUsage is then left alone.
    if (sampleMap == nullptr || blockSize <= 0)
        return;

    // A SaveMode of 2 selects the format that is not floating point. When the format changes, the
    // streaming buffers of the voices are switched along with the temporary buffer, so that both
    // keep the same type.
    const bool monolithic = (int) sampleMap->getValueTree().getProperty ("SaveMode", 0) == 2;
    const bool wantFloat = ! monolithic;

    if (temporaryVoiceBuffer.isFloatingPointBuffer() != wantFloat || temporaryVoiceBuffer.getNumSamples() == 0)
    {
        temporaryVoiceBuffer = zorv::CodecSampleBuffer (wantFloat, 2, 0);
        ModulatorSamplerVoice::initTemporaryVoiceBuffer (temporaryVoiceBuffer, blockSize, StreamingSamplerVoice::maxStreamingPitchRatio);

        forEachSamplerVoice ([wantFloat] (ModulatorSamplerVoice& v) { v.setStreamingBufferDataType (wantFloat); });
    }

    juce::int64 bytes = 0;
    double maxRatio = StreamingSamplerVoice::maxStreamingPitchRatio;
    const int numMics = getNumMicPositions();

    scanSounds ([&] (ModulatorSamplerSound& sound) {
        for (int i = 0; i < numMics; ++i)
            if (auto* s = sound.getReferenceToSound (i))
                bytes += s->getMemoryUsage();

        maxRatio = juce::jmax (maxRatio, sound.getMaxPitchRatio());
    }, true);

    // The default size covers ratios up to maxStreamingPitchRatio. Above that, the buffer grows
    // with a fifth to spare: if 10 is above it, a block of 512 needs 10 * 1.2 * 512 = 6144
    // samples.
    if (maxRatio > StreamingSamplerVoice::maxStreamingPitchRatio)
    {
        const int needed = juce::roundToInt (maxRatio * 1.2 * (double) blockSize);

        if (temporaryVoiceBuffer.getNumSamples() < needed)
        {
            temporaryVoiceBuffer.setSize (temporaryVoiceBuffer.getNumChannels(), needed);
            temporaryVoiceBuffer.clear();
        }
    }

    // The streaming buffers are added to the sample data: at 16 bytes, with 1 position, a size of
    // 4096 and 64 voices, they add 4194304 bytes. The 64-bit first factor makes the whole product
    // 64-bit.
    bytes += (juce::int64) (monolithic ? 8 : 16) * numMics * juce::jmin (bufferSize.load(), getStreamingBufferSizePerVoice()) * voiceAmount.load();
    memoryUsage.store (bytes);

    sendChangeMessage();

    if (auto* pool = getSamplePool())
        pool->sendChangeMessage();
}

void ModulatorSampler::setPurgedState (bool shouldBePurged)
{
    // Compared with the last request (see setReversedDeferred).
    if (shouldBePurged == purgeRequest.exchange (shouldBePurged))
        return;

    killVoicesAndCall ([shouldBePurged] (SuspendableProcessor* p)
    {
        auto* s = static_cast<ModulatorSampler*> (p);
        s->purged.store (shouldBePurged);
        // The sounds change state before the preload refresh, so that unpurging loads them again
        // and purging empties them.
        s->scanSounds ([shouldBePurged] (ModulatorSamplerSound& sound) { sound.setPurged (shouldBePurged); }, true);

        // Purging empties the preload buffers; the refresh sees the sounds purged.
        if (s->getNumSamplerSounds() > 0)
            s->updatePreloadBuffers();

        s->refreshTemporaryVoiceBuffer();
        return SafeFunctionCall::Done;
    });
}

void ModulatorSampler::applyMicPositionPurge()
{
    // All positions of all sounds are set, not just the one that changed, so the result fits the
    // flags however many toggles came before. The refresh then loads or empties the preloads to
    // match.
    scanSounds ([this] (ModulatorSamplerSound& sound) {
        for (int j = 0; j < sound.getNumMultiMicSamples(); ++j)
            sound.setChannelPurged (j, ! getChannelData (j).enabled);
    }, true);

    requestPreloadRefresh();
}

void ModulatorSampler::applyReversed (bool shouldBeReversed)
{
    reversed.store (shouldBeReversed);
    scanSounds ([shouldBeReversed] (ModulatorSamplerSound& s) { s.setReversed (shouldBeReversed); }, true);
    refreshTemporaryVoiceBuffer();
}

//==============================================================================
void ModulatorSampler::setNumMicPositions (int n)
{
    numMicPositions.store (juce::jlimit (1, maxMicPositions, n));
    const int count = numMicPositions.load();

    // Two source channels per position, at most 16: 3 positions give 6. With two destinations,
    // even sources go to channel 0 and odd ones to channel 1; otherwise source and destination
    // numbers are equal. A static matrix keeps its connections.
    if (! useStaticMatrix.load())
    {
        auto& matrix = getMatrix();
        matrix.setNumSourceChannels (juce::jmax (1, juce::jmin (2 * count, 16)));
        matrix.clearAllConnections();

        const bool stereoOut = matrix.getNumDestinationChannels() == 2;

        for (int i = 0; i < matrix.getNumSourceChannels(); ++i)
            matrix.addConnection (i, stereoOut ? (i & 1) : i);
    }

    const int amount = voiceAmount.load();
    const int limit = getVoiceLimit();
    // -1 differs from the stored amount, so changeVoiceAmount rebuilds the voices even though
    // their number stays. It may lower the voice limit on the way, hence the limit is read before
    // and written back after.
    voiceAmount.store (-1);
    changeVoiceAmount (amount);
    ModulatorSynth::applyInternalAttribute (VoiceLimit, (float) limit);

    const juce::ScopedLock sl (micLock);

    for (int i = 0; i < maxMicPositions; ++i)
    {
        auto& c = channelData[i];
        c.enabled.store (c.enabled.load() && i <= count);
        // Suffixes and levels start afresh, so restoreFromValueTree and setMicPositionSuffixes
        // write their own values after this call.
        c.suffix = {};
        c.level = c.enabled ? 1.0f : 0.0f;
    }
}

void ModulatorSampler::setMicPositionSuffixes (const juce::StringArray& suffixes)
{
    if (suffixes.isEmpty())
        return;

    setNumMicPositions (suffixes.size());

    {
        const juce::ScopedLock sl (micLock);
        for (int i = 0; i < getNumMicPositions(); ++i)
            channelData[i].suffix = suffixes[i];
    }

    sendChangeMessage();
}

void ModulatorSampler::setMicPositionName (int index, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (index, maxMicPositions))
        return;

    const juce::ScopedLock sl (micLock);
    channelData[index].suffix = name;
}

juce::String ModulatorSampler::getMicPositionName (int index) const
{
    if (! juce::isPositiveAndBelow (index, maxMicPositions))
        return {};

    const juce::ScopedLock sl (micLock);
    return channelData[index].suffix;
}

void ModulatorSampler::setMicEnabled (int index, bool shouldBeEnabled)
{
    if (! juce::isPositiveAndBelow (index, maxMicPositions))
        return;

    // An unchanged flag requests no purge, since a purge pass goes through all sounds and asks for
    // a new preload.
    bool changed = false;

    {
        const juce::ScopedLock sl (micLock);
        changed = channelData[index].enabled != shouldBeEnabled;
        channelData[index].enabled.store (shouldBeEnabled);
    }

    if (changed)
        purger.triggerAsyncUpdate();
}

int ModulatorSampler::getNumEnabledMicPositions() const noexcept
{
    // The flags are atomic, so counting them needs no micLock.
    int n = 0;

    for (int i = 0; i < numMicPositions.load(); ++i)
        n += channelData[i].enabled ? 1 : 0;

    return n;
}

//==============================================================================
void ModulatorSampler::setHeldNoteVelocity (int note, int velocity) noexcept
{
    // A velocity of 200 is stored as 127. A note outside 0 to 127 is ignored, and
    // getHeldNoteVelocity answers 0 for it, the same as for a note that is not held.
    if (juce::isPositiveAndBelow (note, 128))
        heldNotes[note].store ((juce::uint8) juce::jlimit (0, 127, velocity));
}

int ModulatorSampler::getHeldNoteVelocity (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) ? (int) heldNotes[note].load() : 0;
}
} // namespace ovra
