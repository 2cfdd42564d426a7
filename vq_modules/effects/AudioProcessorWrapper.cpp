/*
 * Swaps processors made by registered factories in and out of an effect while audio runs, and
 * keeps on-screen editors in step. setAudioProcessor looks a factory up in the registry, builds
 * and prepares the new processor, exchanges it under wrapperLock and hands the old one to
 * refreshEditorContents. That method rebuilds the registered editor contents on the message thread
 * before the old processor is released, because an editor must not outlive its processor.
 * applyEffect runs the hosted processor either in place or on a copy that it blends with the dry
 * signal.
 */
#include "vq_modules/effects/AudioProcessorWrapper.h"


#include <array>
#include <mutex>

namespace ovra
{

namespace
{
const juce::Identifier audioProcessorIdKey ("AudioProcessorId");
const juce::Identifier audioProcessorDataKey ("AudioProcessorData");
const char* const unusedId = "unused";

/** The process-wide list of named processor factories, filled in registration order. */
struct ProcessorRegistry
{
    struct Entry
    {
        juce::Identifier name;
        AudioProcessorWrapper::ProcessorFactory factory = nullptr;
    };

    AudioProcessorWrapper::ProcessorFactory find (const juce::Identifier& name)
    {
        const std::lock_guard<std::mutex> sl (lock);

        // Entries are searched in registration order, so when a name was registered twice the
        // earlier factory is found and the later one only takes up a place.
        for (int i = 0; i < count; ++i)
            if (entries[(size_t) i].name == name)
                return entries[(size_t) i].factory;

        return nullptr;
    }

    std::mutex lock;
    std::array<Entry, (size_t) AudioProcessorWrapper::maxRegisteredProcessors> entries;
    int count = 0;
};

ProcessorRegistry& getRegistry()
{
    // Built on first use, with initialisation the language makes thread-safe, so factories may
    // also be registered from static initialisers of other source files.
    static ProcessorRegistry r;
    return r;
}

// Without a message manager there is no message loop to post to, so the calling thread counts as
// the message thread and the work is done directly.
bool onWrapperMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}
} // namespace

bool AudioProcessorWrapper::registerAudioProcessor (const juce::Identifier& name, ProcessorFactory factory)
{
    if (name.isNull() || factory == nullptr)
        return false;

    auto& r = getRegistry();
    const std::lock_guard<std::mutex> sl (r.lock);

    // With 1023 entries the next one goes to index 1023 and the count becomes 1024; the call after
    // that is refused.
    if (r.count >= maxRegisteredProcessors)
        return false;

    r.entries[(size_t) r.count++] = { name, factory };
    return true;
}

int AudioProcessorWrapper::getNumRegisteredAudioProcessors()
{
    auto& r = getRegistry();
    const std::lock_guard<std::mutex> sl (r.lock);
    return r.count;
}

AudioProcessorWrapper::AudioProcessorWrapper (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
{
    modChains.add ({ this, "Wet Amount", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    finaliseModChains();
    modChains[WetChain].setExpandToAudioRate (true);
}

AudioProcessorWrapper::~AudioProcessorWrapper()
{
    // The contents are components that can outlive this effect. Each one drops its editor here,
    // while the processor that editor refers to still exists.
    for (auto& c : editorContents)
        if (auto* content = c.get())
            content->wrapperWasDeleted();

    editorContents.clear();

    const juce::ScopedLock sl (wrapperLock);
    processor.reset();
}

const Processor* AudioProcessorWrapper::getChildProcessor (int) const { return modChains[WetChain].getChain(); }
Processor* AudioProcessorWrapper::getChildProcessor (int) { return modChains[WetChain].getChain(); }

float AudioProcessorWrapper::getAttribute (int index) const
{
    const juce::ScopedLock sl (wrapperLock);

    // JUCE's array answers a null pointer for an index out of range, so a bad index falls through
    // to 0.
    if (processor != nullptr)
        if (auto* p = processor->getParameters()[index])
            return p->getValue();

    return 0.0f;
}

float AudioProcessorWrapper::getDefaultValue (int index) const
{
    const juce::ScopedLock sl (wrapperLock);

    if (processor != nullptr)
        if (auto* p = processor->getParameters()[index])
            return p->getDefaultValue();

    return 0.0f;
}

void AudioProcessorWrapper::applyInternalAttribute (int index, float value)
{
    const juce::ScopedLock sl (wrapperLock);

    if (processor != nullptr)
        if (auto* p = processor->getParameters()[index])
            p->setValue (value);
}

void AudioProcessorWrapper::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // Held through the hosted processor's preparation and the resize, so applyEffect sees neither
    // a half-prepared processor nor a wet buffer being reallocated.
    const juce::ScopedLock sl (wrapperLock);

    if (processor != nullptr)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
        processor->prepareToPlay (sampleRate, samplesPerBlock);
    }

    wetBuffer.setSize (2, juce::jmax (0, samplesPerBlock));
}

void AudioProcessorWrapper::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The audio thread never waits for a load: a held lock leaves this block unchanged.
    const juce::ScopedTryLock sl (wrapperLock);

    if (! sl.isLocked() || processor == nullptr)
        return;

    noMidi.clear();
    auto& wet = modChains[WetChain];

    // Without modulators, or for a block longer than the prepared wet buffer, the processor works
    // directly on the caller's samples and the output is fully wet. This path allocates nothing.
    if (! wet.shouldBeProcessed() || numSamples > wetBuffer.getNumSamples())
    {
        juce::AudioSampleBuffer view (buffer.getArrayOfWritePointers(), 2, startSample, numSamples);
        processor->processBlock (view, noMidi);
        return;
    }

    // A view of the first numSamples samples of wetBuffer, so the processor sees the real block
    // length rather than the buffer's full size.
    juce::AudioSampleBuffer processed (wetBuffer.getArrayOfWritePointers(), 2, numSamples);

    for (int c = 0; c < 2; ++c)
        processed.copyFrom (c, 0, buffer, c, startSample, numSamples);

    processor->processBlock (processed, noMidi);

    const float* w = wet.getVoiceValues (startSample);
    const float constantWet = wet.getConstantValue();

    for (int c = 0; c < 2; ++c)
    {
        float* out = buffer.getWritePointer (c, startSample);
        const float* in = processed.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            // Without per-sample values the chain's constant value holds for the whole block.
            const float g = w != nullptr ? w[i] : constantWet;
            // With g = 0.25, a dry sample of 0.8 and a processed one of 0.4 give 0.8 x 0.75 + 0.4
            // x 0.25 = 0.7.
            out[i] = out[i] * (1.0f - g) + in[i] * g;
        }
    }
}

void AudioProcessorWrapper::setAudioProcessor (const juce::Identifier& processorName)
{
    if (processorName.isNull())
        return;

    auto factory = getRegistry().find (processorName);

    if (factory == nullptr)
        return;

    // Made and prepared before the lock: the audio thread is kept from this effect only for
    // the swap itself.
    std::unique_ptr<juce::AudioProcessor> created (factory());

    if (created == nullptr)
        return;

    // Before the first preparation there is no sample rate to pass on; prepareToPlay then prepares
    // the hosted processor later.
    if (getSampleRate() > 0.0)
    {
        created->setRateAndBufferSizeDetails (getSampleRate(), getLargestBlockSize());
        created->prepareToPlay (getSampleRate(), getLargestBlockSize());
    }

    std::unique_ptr<juce::AudioProcessor> old;

    {
        const juce::ScopedLock sl (wrapperLock);
        // The old processor is moved out rather than destroyed here, so its destructor does not
        // run under the lock and its editors can still be deleted first.
        old = std::move (processor);
        processor = std::move (created);
        processorId = processorName;
    }

    refreshEditorContents (std::move (old));
}

void AudioProcessorWrapper::refreshEditorContents (std::unique_ptr<juce::AudioProcessor> oldProcessor)
{
    // Editors of the old processor go before the processor does.
    auto refreshAll = [] (AudioProcessorWrapper& w)
    {
        // Contents that were deleted leave null weak references behind; they are dropped before
        // the others are refreshed.
        w.editorContents.removeIf ([] (const juce::WeakReference<WrappedAudioProcessorEditorContent>& c)
                                   { return c.get() == nullptr; });

        for (auto& c : w.editorContents)
            c->refresh();
    };

    // On this path the old processor is destroyed with the parameter, after the editors were
    // rebuilt.
    if (onWrapperMessageThread())
    {
        refreshAll (*this);
        return;
    }

    // The posted callback must be copyable, which a unique_ptr capture would prevent, so ownership
    // moves into a shared_ptr.
    std::shared_ptr<juce::AudioProcessor> old (std::move (oldProcessor));
    // The effect may be deleted before the callback runs; the weak reference then reads null and
    // only the old processor is let go.
    juce::WeakReference<Processor> self (this);

    juce::MessageManager::callAsync ([self, old, refreshAll]() mutable
    {
        if (auto* w = dynamic_cast<AudioProcessorWrapper*> (self.get()))
            refreshAll (*w);

        old.reset();
    });
}

juce::Identifier AudioProcessorWrapper::getProcessorId() const
{
    const juce::ScopedLock sl (wrapperLock);
    return processorId;
}

bool AudioProcessorWrapper::hasAudioProcessor() const
{
    const juce::ScopedLock sl (wrapperLock);
    return processor != nullptr;
}

juce::AudioProcessor* AudioProcessorWrapper::getAudioProcessor() const
{
    const juce::ScopedLock sl (wrapperLock);
    return processor.get();
}

juce::ValueTree AudioProcessorWrapper::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();

    // Id and state are read under one lock, so a swap on another thread cannot pair the name of
    // one processor with the data of another.
    const juce::ScopedLock sl (wrapperLock);
    v.setProperty (audioProcessorIdKey, processorId.toString(), nullptr);

    if (processor != nullptr)
    {
        juce::MemoryBlock data;
        processor->getStateInformation (data);
        v.setProperty (audioProcessorDataKey, data.toBase64Encoding(), nullptr);
    }

    return v;
}

void AudioProcessorWrapper::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    const auto name = v.getProperty (audioProcessorIdKey, unusedId).toString();

    // An Identifier must not be built from an empty string, so an empty name skips the load and
    // keeps the current processor.
    if (name.isNotEmpty())
        setAudioProcessor (juce::Identifier (name));

    // Taken only after the load, which locks for itself; the saved state has to reach the
    // processor that was just swapped in.
    const juce::ScopedLock sl (wrapperLock);

    if (processor != nullptr)
    {
        juce::MemoryBlock data;

        // Text that does not decode leaves the processor with the state it has.
        if (data.fromBase64Encoding (v.getProperty (audioProcessorDataKey, "").toString()))
            processor->setStateInformation (data.getData(), (int) data.getSize());
    }
}

//================================================================================ editor content

WrappedAudioProcessorEditorContent::WrappedAudioProcessorEditorContent (AudioProcessorWrapper* w) : wrapper (w)
{
    notice.setText ("No processor loaded", juce::dontSendNotification);
    notice.setJustificationType (juce::Justification::centred);
    addChildComponent (notice);

    // The wrapper keeps a weak reference, so a content can be deleted without signing off;
    // refreshEditorContents clears out the empty entry later.
    if (w != nullptr)
        w->editorContents.add (this);

    refresh();
}

WrappedAudioProcessorEditorContent::~WrappedAudioProcessorEditorContent()
{
    editor.reset();
}

void WrappedAudioProcessorEditorContent::refresh()
{
    // The old editor goes before a new one is made. During a swap its processor is still alive,
    // held by refreshEditorContents.
    editor.reset();

    auto* w = dynamic_cast<AudioProcessorWrapper*> (wrapper.get());

    if (w != nullptr)
    {
        // Keeps the processor from being swapped while it creates its editor; audio blocks that
        // arrive meanwhile pass unchanged.
        const juce::ScopedLock sl (w->wrapperLock);

        if (w->processor != nullptr)
            editor.reset (w->processor->createEditor());
    }

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        notice.setVisible (false);
    }
    else
    {
        notice.setVisible (true);
    }

    resized();
}

void WrappedAudioProcessorEditorContent::wrapperWasDeleted()
{
    editor.reset();
    wrapper = nullptr;
    notice.setVisible (false);
    resized();
}

void WrappedAudioProcessorEditorContent::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());

    notice.setBounds (getLocalBounds());
}

} // namespace ovra
