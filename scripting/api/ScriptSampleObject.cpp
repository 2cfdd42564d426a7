/*
 * Gives scripts a handle on one sampler sound by turning numeric property indexes into
 * identifiers, reading values from the sound and writing them into its value tree with undo.
 * Script calls arrive through the functions bound in addMethods, which cast the object back and
 * forward to the member functions. The sound may be null from the start and the weakly held
 * sampler may vanish later, so methods test what they need before doing work. Copying a sample
 * suspends the audio before it takes any lock, whereas reading and replacing audio walk the
 * microphone positions in index order, one or two buffers at a time.
 */
#include "scripting/api/ScriptSampleObject.h"

#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/SampleMap.h"
#include "sampler/SamplePropertyIds.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/SuspendHelpers.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
using KSH = MainController::KillStateHandler;

// The cast is unchecked. It holds because the functions that use it are registered by
// ScriptingSamplerSound on itself.
ScriptingSamplerSound* sampleOf (ApiClass* a) { return static_cast<ScriptingSamplerSound*> (a); }

const char* const noSoundMessage = "Sound does not exist";

/** Sets a flag of the sample map for as long as it lives and then puts the old setting back. */
struct ScopedDirectAdd
{
    // Switching the flag on hands back the setting it had, so nested scopes unwind to the right
    // value.
    explicit ScopedDirectAdd (SampleMap& m) : map (m), previous (m.setAddSoundsDirectly (true)) {}
    ~ScopedDirectAdd() { map.setAddSoundsDirectly (previous); }

    SampleMap& map;
    const bool previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedDirectAdd)
};

/** A reader's whole audio as buffers: left and right for two channels, the first channel
    otherwise. Nothing for an empty reader. */
void appendReaderAudio (juce::AudioFormatReader& reader, juce::Array<juce::var>& result)
{
    // Reader lengths are 64-bit but buffers are sized with an int, so a longer file is cut at
    // 2147483647 samples and a negative length becomes 0.
    const auto length = (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), reader.lengthInSamples);

    if (length <= 0)
        return;

    const int numBuffers = reader.numChannels == 2 ? 2 : 1;
    // These references keep the buffers alive until the result array holds them too.
    juce::VariantBuffer::Ptr buffers[2];
    float* channels[2] = { nullptr, nullptr };

    for (int c = 0; c < numBuffers; ++c)
    {
        buffers[c] = new juce::VariantBuffer (length);
        channels[c] = buffers[c]->getWritePointer();
    }

    reader.read (channels, numBuffers, 0, length);

    for (int c = 0; c < numBuffers; ++c)
        result.add (juce::var (buffers[c].get()));
}
} // namespace

const juce::Array<juce::Identifier>& ScriptingSamplerSound::getPropertyIds()
{
    using namespace SamplePropertyIds;
    // The position in this list is the number scripts pass to get and set: ID is 0, FileName 1,
    // Reversed 22. Inserting or moving an entry changes the meaning of indexes in existing
    // scripts, and the length has to agree with numProperties.
    static const juce::Array<juce::Identifier> ids { ID,         FileName,       Root,      HiKey,       LoKey,
                                                     LoVel,      HiVel,          RRGroup,   Volume,      Pan,
                                                     Normalized, Pitch,          SampleStart, SampleEnd, SampleStartMod,
                                                     LoopStart,  LoopEnd,        LoopXFade, LoopEnabled, LowerVelocityXFade,
                                                     UpperVelocityXFade, SampleState, Reversed };
    return ids;
}

juce::Identifier ScriptingSamplerSound::getPropertyId (int index)
{
    const auto& ids = getPropertyIds();
    // Indexes such as -1 and 23 yield the null identifier, which get and set test for instead of
    // checking the range themselves.
    return juce::isPositiveAndBelow (index, ids.size()) ? ids.getReference (index) : juce::Identifier();
}

ScriptingSamplerSound::ScriptingSamplerSound (ScriptObjectOwner* host, ModulatorSampler* s, SoundPtr so)
    : ConstScriptingObject (host, numProperties + 1), propertyIds (getPropertyIds()), sampler (s), sound (std::move (so))
{
    addMethods();

    // Starts at 1, so scripts get named constants from FileName = 1 to Reversed = 22 but none for
    // ID, which stays readable through index 0.
    for (int i = 1; i < propertyIds.size(); ++i)
        addConstant (propertyIds[i], i);
}

ScriptingSamplerSound::~ScriptingSamplerSound() = default;

juce::String ScriptingSamplerSound::getDebugValue() const
{
    return sound != nullptr ? sound->getSoundProperty (SamplePropertyIds::FileName).toString() : juce::String();
}

ModulatorSampler* ScriptingSamplerSound::getSampler() const
{
    // Null once the sampler has been deleted, because the weak reference clears itself; callers
    // test for that.
    return dynamic_cast<ModulatorSampler*> (sampler.get());
}

MainController* ScriptingSamplerSound::getController() const
{
    // The sound is asked first because it can outlive the sampler; the sampler is the fallback.
    if (sound != nullptr)
        if (auto* mc = sound->getMainController())
            return mc;

    if (auto* s = getSampler())
        return s->getMainController();

    return nullptr;
}

bool ScriptingSamplerSound::isCalledOnAudioThread() const
{
    auto* mc = getController();
    // Without a controller the thread can't be determined, and the answer is false.
    return mc != nullptr && mc->getKillStateHandler().getCurrentThread() == KSH::AudioThread;
}

//==============================================================================
void ScriptingSamplerSound::setFromJSON (const juce::var& object)
{
    auto* o = object.getDynamicObject();

    if (o == nullptr)
        return;

    if (sound == nullptr)
    {
        reportScriptError (noSoundMessage);
        return;
    }

    // A ValueTree is a handle to shared data, so writing through this local variable changes the
    // sound's own tree.
    auto tree = sound->getData();
    const MainController::ScopedControlUndo undo (getController());

    for (const auto& property : o->getProperties())
        tree.setProperty (property.name, property.value, undo.undoManager);
}

juce::var ScriptingSamplerSound::get (int propertyIndex) const
{
    if (sound == nullptr)
    {
        reportScriptError (noSoundMessage);
        return juce::var::undefined();
    }

    const auto id = getPropertyId (propertyIndex);
    // An unknown index gives 0 with no error reported, while a missing sound gives undefined and
    // an error.
    return id.isNull() ? juce::var (0) : sound->getSoundProperty (id);
}

void ScriptingSamplerSound::set (int propertyIndex, const juce::var& newValue)
{
    if (sound == nullptr)
    {
        reportScriptError (noSoundMessage);
        return;
    }

    const auto id = getPropertyId (propertyIndex);

    if (id.isNull())
        return;

    auto tree = sound->getData();
    const MainController::ScopedControlUndo undo (getController());
    tree.setProperty (id, newValue, undo.undoManager);
}

juce::var ScriptingSamplerSound::duplicateSample()
{
    auto* s = getSampler();

    if (s == nullptr)
    {
        reportScriptError ("Can't find sampler");
        return juce::var::undefined();
    }

    if (sound == nullptr)
    {
        reportScriptError (noSoundMessage);
        return juce::var::undefined();
    }

    auto* mc = s->getMainController();
    auto& ksh = mc->getKillStateHandler();

    // The copy must wait for the audio to stop, which the audio thread itself can never see.
    if (ksh.getCurrentThread() == KSH::AudioThread)
    {
        reportScriptError ("duplicateSample() can't be called on the audio thread");
        return juce::var::undefined();
    }

    auto* map = s->getSampleMap();
    // Declared before the ticket and therefore destroyed after it: the map gets its old setting
    // back once the suspension request has been released. It must cover the append below, since
    // the new sound is looked up immediately afterwards.
    const ScopedDirectAdd directAdd (*map);
    SuspendHelpers::ScopedTicket ticket;

    if (ksh.isAudioRunning())
    {
        // The ticket has to exist before the waiting starts, as it is what requests the
        // suspension. It is held until the method returns, so the audio stays suspended while the
        // map changes. If the audio wasn't running, the ticket stays empty.
        ticket = SuspendHelpers::ScopedTicket (mc);
        auto* owner = getScriptProcessor();
        mc->getJavascriptThreadPool().waitForAudioSuspension (owner != nullptr ? owner->getOwnerAsProcessor() : nullptr);

        // Ends as soon as the audio has stopped or the state has reached Suspended; the comparison
        // relies on the order of the State enum.
        for (int waited = 0; ksh.isAudioRunning() && (int) ksh.getState() < (int) KSH::State::Suspended; waited += 100)
        {
            // With a limit of 2000 this allows twenty sleeps of 100 ms and gives up on the next
            // check. The map is still untouched then, and the destructors undo the flag and the
            // ticket.
            if (waited >= maxSuspensionWaitMs)
            {
                reportScriptError ("duplicateSample(): the audio did not stop, the sample was not copied");
                return juce::var::undefined();
            }

            juce::Thread::sleep (100);
        }
    }

    SoundPtr copy;

    {
        // The same order as the map's own loads: the sound list, then the sample lock.
        const juce::ScopedWriteLock listLock (s->getSoundLock());
        const LockHelpers::SafeLock sampleLock (mc, LockHelpers::SampleLock);

        // A deep copy is needed because a tree can have only one parent, and the original already
        // belongs to the map.
        auto copiedTree = sound->getData().createCopy();
        auto mapTree = map->getValueTree();
        const MainController::ScopedControlUndo undo (mc);
        mapTree.appendChild (copiedTree, undo.undoManager);

        // The tree is appended at the end, so its sound is expected last: with five sounds before
        // the call, the copy is at index 5.
        const int last = s->getNumSamplerSounds() - 1;
        auto* newest = last >= 0 ? s->getSamplerSound (last) : nullptr;

        // ValueTree equality compares the shared data object, not the contents. Another sound with
        // identical properties therefore doesn't pass for the copy, and a failed append is
        // noticed.
        if (newest != nullptr && newest->getData() == copiedTree)
            copy = newest;
    }

    // Requested after both locks have been released at the end of the block above.
    s->requestPreloadRefresh();

    if (copy == nullptr)
    {
        reportScriptError ("duplicateSample(): the copy did not become a sound");
        return juce::var::undefined();
    }

    return juce::var (new ScriptingSamplerSound (getScriptProcessor(), s, copy));
}

juce::var ScriptingSamplerSound::loadIntoBufferArray()
{
    juce::Array<juce::var> result;

    // A missing sound gives an empty array here without an error.
    if (sound == nullptr)
        return juce::var (result);

    if (isCalledOnAudioThread())
    {
        reportScriptError ("loadIntoBufferArray() can't be called on the audio thread");
        return juce::var (result);
    }

    // Unreadable positions leave no placeholder. With three stereo positions and the second
    // unreadable, the array has 4 buffers, so its indexes no longer map directly to positions.
    for (int i = 0; i < sound->getNumMultiMicSamples(); ++i)
        if (auto* position = sound->getReferenceToSound (i))
            if (auto reader = position->createAudioReader())
                appendReaderAudio (*reader, result);

    return juce::var (result);
}

bool ScriptingSamplerSound::replaceAudioFile (const juce::var& audioData)
{
    if (sound == nullptr)
    {
        reportScriptError (noSoundMessage);
        return false;
    }

    const auto* list = audioData.getArray();

    if (list == nullptr)
    {
        reportScriptError ("You need to pass in an array of buffers.");
        return false;
    }

    if (isCalledOnAudioThread())
    {
        reportScriptError ("replaceAudioFile() can't be called on the audio thread");
        return false;
    }

    const int numPositions = sound->getNumMultiMicSamples();
    int expected = 0;

    for (int i = 0; i < numPositions; ++i)
    {
        auto* position = sound->getReferenceToSound (i);

        if (position != nullptr && position->isMonolithic())
        {
            reportScriptError ("Can't write to monolith files");
            return false;
        }

        // A stereo position followed by a mono one makes 3 expected buffers. A null position
        // counts as one.
        expected += position != nullptr && position->isStereo() ? 2 : 1;
    }

    if (list->size() != expected)
    {
        reportScriptError ("Channel amount doesn't match.");
        return false;
    }

    // Every element is checked before any file is written.
    int length = 0;

    for (int i = 0; i < list->size(); ++i)
    {
        auto* b = juce::VariantBuffer::getBuffer (list->getReference (i));

        if (b == nullptr)
        {
            reportScriptError ("Invalid channel data at index " + juce::String (i));
            return false;
        }

        // The first buffer sets the length that the others must match; zero is accepted.
        if (i == 0)
            length = b->getNumSamples();
        else if (b->getNumSamples() != length)
        {
            reportScriptError ("channel length mismatch: " + juce::String (b->getNumSamples()) + ", Expected: " + juce::String (length));
            return false;
        }
    }

    // One audio buffer per position over the script's own samples.
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> audio;
    // Holds raw pointers to the buffers owned by the vector above. Those are allocated
    // individually, so they stay put when the vector grows, and both containers live until the
    // write has finished.
    juce::Array<StreamingSamplerSound::Replacement> replacements;
    // Runs through the script's list across positions: stereo then mono takes elements 0 and 1,
    // then 2. The channel test must match the one used for the expected count, or this would run
    // past the checked elements.
    int next = 0;

    for (int i = 0; i < numPositions; ++i)
    {
        auto* position = sound->getReferenceToSound (i);
        const int numChannels = position != nullptr && position->isStereo() ? 2 : 1;
        float* channels[2] = { nullptr, nullptr };

        // The AudioBuffer constructor for external memory takes writable pointers, hence the
        // const_cast. No samples are copied, so the script's array must keep its buffers alive
        // during the call.
        for (int c = 0; c < numChannels; ++c)
            channels[c] = const_cast<float*> (juce::VariantBuffer::getBuffer (list->getReference (next++))->getReadPointer());

        // With length 0 the position gets an empty buffer that has its channel count but doesn't
        // refer to script memory.
        if (length > 0)
            audio.push_back (std::make_unique<juce::AudioBuffer<float>> (channels, numChannels, length));
        else
            audio.push_back (std::make_unique<juce::AudioBuffer<float>> (numChannels, 0));

        replacements.add ({ position, audio.back().get() });
    }

    juce::String failedFile;

    // All positions go into one call so that they succeed or fail together; failedFile supplies
    // the name for the error message.
    if (! StreamingSamplerSound::replaceAudioFiles (replacements, failedFile))
    {
        reportScriptError ("Error writing sample " + failedFile);
        return false;
    }

    return true;
}

//==============================================================================
void ScriptingSamplerSound::addMethods()
{
    addFunction ("setFromJSON", [] (ApiClass* a, juce::var object) -> juce::var
                 {
                     sampleOf (a)->setFromJSON (object);
                     return juce::var::undefined();
                 });
    // Text that doesn't start with a number converts to 0, which addresses ID rather than being
    // rejected.
    addFunction ("get", [] (ApiClass* a, juce::var index) -> juce::var { return sampleOf (a)->get ((int) index); });
    addFunction ("set", [] (ApiClass* a, juce::var index, juce::var value) -> juce::var
                 {
                     sampleOf (a)->set ((int) index, value);
                     return juce::var::undefined();
                 });
    // Removing a sound from its sampler is not offered to scripts.
    addFunction ("deleteSample", [] (ApiClass*) -> juce::var { return juce::var::undefined(); });
    addFunction ("duplicateSample", [] (ApiClass* a) -> juce::var { return sampleOf (a)->duplicateSample(); });
    addFunction ("loadIntoBufferArray", [] (ApiClass* a) -> juce::var { return sampleOf (a)->loadIntoBufferArray(); });
    addFunction ("replaceAudioFile", [] (ApiClass* a, juce::var data) -> juce::var { return sampleOf (a)->replaceAudioFile (data); });
}
} // namespace ScriptingObjects
} // namespace ovra
