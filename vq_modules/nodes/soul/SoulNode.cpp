#include "vq_modules/nodes/soul/SoulNode.h"

#include "nodegraph/parameters/NodeParameter.h"
#include "nodegraph/parameters/ParameterData.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_modules/nodes/soul/SoulLoaderLibrary.h"

#include <cmath>
#include <thread>

namespace vennet
{
namespace
{
const juce::Identifier soulPatchId ("SoulPatch");

juce::String textOf (soul::patch::String* s)
{
    return s != nullptr ? juce::String::fromUTF8 (s->getCharPointer()) : juce::String();
}

/** A text the library handed over with a reference of the caller's. */
juce::String takeText (soul::patch::String* s)
{
    const auto owned = soul::patch::RefCountingPtr<soul::patch::String>::adopt (s);
    return textOf (owned.get());
}

std::uint32_t sumOfChannels (soul::patch::Span<soul::patch::Bus> buses)
{
    std::uint32_t n = 0;

    for (std::size_t i = 0; i < buses.size(); ++i)
        n += buses.begin()[i].numChannels;

    return n;
}
} // namespace

SoulNode::SoulNode (DspNetwork* network, const juce::ValueTree& d)
    : WrapperNode (network, d),
      debugHandler (new DebugHandler (*this)),
      patchProperty (soulPatchId, juce::String (defaultPatch)),
      library (SoulLoaderLibrary::join()),
      cache (new soul::patch::CompilerCacheFolder (soul::patch::CompilerCacheFolder::getDefaultFolder (findMainController()),
                                                   soul::patch::CompilerCacheFolder::defaultMaxNumFiles)),
      jobGuard (new JobGuard())
{
    patchProperty.changeCallback = [this] (juce::Identifier, juce::var value)
    {
        {
            const juce::SpinLock::ScopedLockType sl (textLock);
            patchText = value.toString();
        }

        compilePatch();
    };

    // Binding hands the stored text to the callback at once: the first compile, which finds the
    // node unprepared.
    patchProperty.initialise (this, nullptr);
}

SoulNode::~SoulNode()
{
    // A deferred compile that is running finishes (or gives up waiting for the network lock)
    // before anything goes; one that starts later finds the node gone.
    jobGuard->nodeDying.store (true);

    {
        const std::lock_guard<std::mutex> sl (jobGuard->running);
        jobGuard->nodeGone = true;
    }

    // The setters hold the library's parameter objects; they go before the library can.
    for (int i = 0; i < getNumParameters(); ++i)
        getParameter (i)->replaceCallback ({});

    for (int i = 0; i < PerVoiceData<PlayerPtr>::numVoices; ++i)
        players[i].reset();

    patchInstance.reset();
    masterReference.clear();

    manifestFile.reset();
    cache.reset();
    library = nullptr;
    SoulLoaderLibrary::leave();
}

NodeBase* SoulNode::createNode (DspNetwork* network, juce::ValueTree data)
{
    return new SoulNode (network, data);
}

ovra::MainController* SoulNode::findMainController() const
{
    auto* p = getProcessor();
    return p != nullptr ? p->getMainController() : nullptr;
}

juce::String SoulNode::getPatchName() const
{
    const juce::SpinLock::ScopedLockType sl (textLock);
    return patchName;
}

void SoulNode::log (const juce::String& message)
{
    if (auto* mc = findMainController())
        mc->writeToConsole (readId() + ": " + message);
}

// ----------------------------------------------------------------------------------- compiling

bool SoulNode::enterNetworkLock (juce::CriticalSection& lock) const
{
    while (! lock.tryEnter())
    {
        if (jobGuard->nodeDying.load())
            return false;

        std::this_thread::yield();
    }

    return true;
}

void SoulNode::compilePatch()
{
    auto* network = getRootNetwork();

    if (network == nullptr)
    {
        compileUnderNetworkLock();
        return;
    }

    auto& lock = network->getNetworkLock();

    if (! enterNetworkLock (lock))
        return;

    compileUnderNetworkLock();
    lock.exit();
}

void SoulNode::compileUnderNetworkLock()
{
    if (configuration.sampleRate == 0.0 || configuration.maxFramesPerBlock == 0 || numChannels.load() == 0)
    {
        state.store (NotPrepared);
        return;
    }

    state.store (Compiling);

    try
    {
        compileSteps();
    }
    catch (const CompileFailure& f)
    {
        // The message first: whoever sees the error state finds its reason in the console.
        log (f.message);
        state.store (Error);
    }
    catch (...)
    {
        // Whatever else went wrong on the way: no error leaves the node.
        state.store (Error);
    }
}

void SoulNode::swapPlayer (ovra::SimpleReadWriteLock& lock, PlayerPtr& slot, PlayerPtr newPlayer) noexcept
{
    {
        const ovra::SimpleReadWriteLock::ScopedWriteLock sl (lock);
        slot.swap (newPlayer);
    }

    // newPlayer now holds the previous one: released outside the lock.
    newPlayer.reset();
}

void SoulNode::compileSteps()
{
    const auto libraryFile = SoulLoaderLibrary::getLibraryFile();
    const auto create = library != nullptr ? library->load (libraryFile) : nullptr;

    if (create == nullptr)
        throw CompileFailure { "Can't find Soul DLL at " + libraryFile.getFullPathName() };

    auto* mc = findMainController();
    juce::String text;

    {
        const juce::SpinLock::ScopedLockType sl (textLock);
        text = patchText;
    }

    const ovra::PoolReference reference (mc, text, ovra::PoolFileHandler::AdditionalSourceCode);
    manifestFile = soul::patch::RefCountingPtr<VirtualOvraFile> (new VirtualOvraFile (mc, reference));
    const auto name = takeText (manifestFile->getName());

    {
        const juce::SpinLock::ScopedLockType sl (textLock);
        patchName = name;
    }

    if (! manifestFile->hasStream())
        throw CompileFailure { "Can't find soul patch " + name };

    soul::patch::RefCountingPtr<soul::patch::PatchInstance> instance (create (manifestFile.get(), nullptr));

    // The library gave no patch: no player can come of it.
    if (instance == nullptr)
        throw CompileFailure { "Can't create SOUL patch player from " + name };

    auto compileOne = [&]
    {
        return PlayerPtr::adopt (instance->compileNewPlayer (configuration, cache.get(), nullptr, nullptr, debugHandler.get()));
    };

    if (players.getVoiceIndexSource() != nullptr)
    {
        for (int i = 0; i < PerVoiceData<PlayerPtr>::numVoices; ++i)
            swapPlayer (playerLock, players[i], compileOne());
    }
    else
    {
        juce::PerformanceCounter counter ("s", 100);
        counter.start();
        auto player = compileOne();
        counter.stop();
        swapPlayer (playerLock, players[0], std::move (player));
    }

    const auto player = players[0];

    if (player == nullptr)
        throw CompileFailure { "Can't create SOUL patch player from " + name };

    // The library's compile messages are not shown.
    juce::ignoreUnused (player->getCompileMessages());

    const auto inputs = sumOfChannels (player->getInputBuses());
    const auto outputs = sumOfChannels (player->getOutputBuses());
    const auto expected = juce::String (numChannels.load());

    if ((int) outputs != numChannels.load())
        throw CompileFailure { "Channel mismatch: " + juce::String (inputs) + "/" + juce::String (outputs) + ". Expected: " + expected + "/" + expected };

    if (! player->isPlayable())
        throw CompileFailure { "Can't play soul patch " + name };

    updateParameters (*player);

    {
        const ovra::SimpleReadWriteLock::ScopedWriteLock sl (playerLock);
        monoToStereo = inputs == 1 && outputs == 2;
        noInputs = inputs == 0 && outputs != 0;
        state.store (Ready);
        patchInstance.swap (instance);
    }

    instance.reset();
    reset();
}

bool SoulNode::isHiddenText (const juce::String& text)
{
    if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
        return true;

    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    if (*p == '-' || *p == '+')
        ++p;

    // A leading integer that is not zero: any digit other than 0 before the first non-digit.
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        if (*p != '0')
            return true;

    return false;
}

void SoulNode::updateParameters (soul::patch::PatchPlayer& player)
{
    const auto list = player.getParameters();
    juce::StringArray existing, patchIds;

    for (int i = 0; i < getNumParameters(); ++i)
        existing.add (getParameter (i)->getId());

    for (std::size_t i = 0; i < list.size(); ++i)
    {
        auto* p = list.begin()[i];

        if (p == nullptr || p->ID == nullptr)
            continue;

        if (isHiddenText (takeText (p->getProperty ("hidden"))))
            continue;

        patchIds.add (textOf (p->ID));
    }

    auto* um = getUndoManager();

    if (existing.size() < patchIds.size())
    {
        auto parameterTrees = data.getOrCreateChildWithName (PropertyIds::Parameters, um);

        for (const auto& id : patchIds)
        {
            if (existing.contains (id))
                continue;

            // A tree stored for this id (a saved network) keeps its value.
            auto t = parameterTrees.getChildWithProperty (PropertyIds::ID, id);

            if (! t.isValid())
            {
                t = juce::ValueTree (PropertyIds::Parameter);
                t.setProperty (PropertyIds::ID, id, nullptr);
                parameterTrees.appendChild (t, um);
            }

            addParameter (new Parameter (this, t));
        }
    }
    else if (existing.size() > patchIds.size())
    {
        for (const auto& id : existing)
        {
            if (patchIds.contains (id))
                continue;

            if (auto* p = findParameter (id))
                for (int i = 0; i < getNumParameters(); ++i)
                    if (getParameter (i) == p)
                        removeParameter (i);
        }
    }

    for (std::size_t i = 0; i < list.size(); ++i)
    {
        auto* pp = list.begin()[i];

        if (pp == nullptr || pp->ID == nullptr)
            continue;

        auto* np = findParameter (textOf (pp->ID));

        if (np == nullptr)
            continue;

        const auto minValue = (double) pp->minValue, maxValue = (double) pp->maxValue, step = (double) pp->step;

        // A range from the library is stored only when it is one.
        if (std::isfinite (minValue) && std::isfinite (maxValue) && maxValue > minValue)
            storeRangeInTree (np->data, juce::NormalisableRange<double> (minValue, maxValue, std::isfinite (step) && step > 0.0 ? step : 0.0, 1.0, false), um);

        // The parameter of this id in every voice slot's player, chosen as the node's own values
        // are: the voice being rendered, or every voice outside voice rendering.
        const auto id = textOf (pp->ID);
        auto targets = std::make_shared<PerVoiceData<ParameterPtr>>();
        targets->prepare (players.getVoiceIndexSource());

        for (int v = 0; v < PerVoiceData<PlayerPtr>::numVoices; ++v)
            if (auto* slotPlayer = players[v].get())
                (*targets)[v] = findPlayerParameter (*slotPlayer, id);

        np->replaceCallback ([targets] (double v)
                             {
                                 targets->forCurrentOrAll ([v] (ParameterPtr& target)
                                                           {
                                                               if (target != nullptr)
                                                                   target->setValue ((float) v);
                                                           });
                             });

        const auto value = (float) np->getValue();
        targets->forEachSlot ([value] (ParameterPtr& target)
                              {
                                  if (target != nullptr)
                                      target->setValue (value);
                              });
    }
}

SoulNode::ParameterPtr SoulNode::findPlayerParameter (soul::patch::PatchPlayer& player, const juce::String& id)
{
    const auto list = player.getParameters();

    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto* p = list.begin()[i]; p != nullptr && p->ID != nullptr && textOf (p->ID) == id)
            return ParameterPtr (p);

    return {};
}

// -------------------------------------------------------------------------------- running

void SoulNode::scheduleCompile()
{
    auto* mc = findMainController();
    auto* processor = getProcessor();

    if (mc == nullptr || processor == nullptr)
    {
        compilePatch();
        return;
    }

    const JobGuard::Ptr guard (jobGuard);
    const juce::WeakReference<SoulNode> weak (this);

    const ovra::SafeFunctionCall::Function job = [guard, weak] (ovra::SuspendableProcessor*)
    {
        const std::lock_guard<std::mutex> sl (guard->running);

        if (! guard->nodeGone)
            if (auto* n = weak.get())
                n->compilePatch();

        return ovra::SafeFunctionCall::Done;
    };

    using KillStateHandler = ovra::MainController::KillStateHandler;
    auto& handler = mc->getKillStateHandler();

    // A host that prepares on its audio thread: the handler takes no tree work from there, so the
    // job goes straight to the loading thread's queue.
    if (handler.isActive() && handler.getCurrentThread() == KillStateHandler::AudioThread)
        handler.deferToThread (processor, job, KillStateHandler::SampleLoadingThread);
    else
        handler.killVoicesAndCall (processor, job, KillStateHandler::SampleLoadingThread);
}

void SoulNode::prepare (PrepareSpecs specs)
{
    WrapperNode::prepare (specs);
    prepareParameters (specs);

    players.prepare (specs.voiceIndex);
    configuration.maxFramesPerBlock = specs.blockSize;
    configuration.sampleRate = specs.sampleRate;
    numChannels.store (specs.numChannels);

    auto& current = players.get();

    if (state.load() == NotPrepared || (current != nullptr && current->needsRebuilding (configuration)))
        scheduleCompile();
}

void SoulNode::process (ProcessBlockData& d)
{
    // A compile that installs players holds the write side: the block passes unchanged.
    const ovra::SimpleReadWriteLock::ScopedTryReadLock sl (playerLock);

    if (! sl.locked || state.load() != Ready || isBypassedForRendering())
        return;

    auto& player = players.get();

    if (player == nullptr)
        return;

    soul::patch::RenderContext rc;
    rc.inputChannels = d.data;
    rc.outputChannels = d.data;
    rc.incomingMIDI = midiEvents.data();
    rc.numMIDIMessagesIn = (std::uint32_t) numMidiEvents.load (std::memory_order_relaxed);
    rc.numFrames = (std::uint32_t) juce::jmax (0, d.numSamples);
    rc.numOutputChannels = (std::uint32_t) juce::jmax (0, d.numChannels);
    rc.numInputChannels = noInputs ? 0u : (monoToStereo ? 1u : rc.numOutputChannels);

    const auto result = player->render (rc);

    if (result == soul::patch::PatchPlayer::noProgramLoaded)
        state.store (Idle);
    else if (result == soul::patch::PatchPlayer::wrongNumberOfChannels)
        state.store (Error);

    numMidiEvents.store (0, std::memory_order_relaxed);
}

void SoulNode::handleEvent (ovra::OvraEvent& e)
{
    // Only this node's record store is written, and no compile touches it; events beyond the
    // store's size before the next block are not kept.
    const int n = numMidiEvents.load (std::memory_order_relaxed);

    if (n >= maxMidiEvents)
        return;

    const auto m = e.toMidiMessage();
    const auto* raw = m.getRawData();
    const int size = m.getRawDataSize();
    auto& r = midiEvents[(size_t) n];

    r.frameIndex = (std::uint32_t) e.getTimestamp();
    r.byte0 = size > 0 ? raw[0] : 0;
    r.byte1 = size > 1 ? raw[1] : 0;
    r.byte2 = size > 2 ? raw[2] : 0;
    numMidiEvents.store (n + 1, std::memory_order_relaxed);
}

void SoulNode::reset()
{
    if (const auto* voiceIndex = players.getVoiceIndexSource())
        if (voiceIndex->load() != -1 && ! juce::MessageManager::existsAndIsLockedByCurrentThread())
            return;

    const ovra::SimpleReadWriteLock::ScopedTryReadLock sl (playerLock);

    if (! sl.locked || state.load() != Ready)
        return;

    players.forEachSlot ([] (PlayerPtr& p)
                         {
                             if (p != nullptr)
                                 p->reset();
                         });
}

// -------------------------------------------------------------------------------- display

juce::Component* SoulNode::createDisplay()
{
    return new SoulComponent (this);
}

SoulNode::SoulComponent::SoulComponent (SoulNode* n) : node (n)
{
    setSize (200, 30);
    update();
    startTimer (50);
}

SoulNode::SoulComponent::~SoulComponent()
{
    stopTimer();
}

juce::Colour SoulNode::SoulComponent::getStateColour (int s)
{
    juce::Colour c;

    switch (s)
    {
        case Idle:        c = juce::Colour (0xFFFFFFFF); break;
        case NotPrepared: c = juce::Colour (0xFFFFA500); break;
        case Compiling:   c = juce::Colour (0xFFFFFF00); break;
        case Ready:       c = juce::Colour (0xFF008000); break;
        case Error:       c = juce::Colour (0xFFFF0000); break;
        default:          return juce::Colours::transparentBlack;
    }

    return c.withSaturation (0.2f).withBrightness (0.4f);
}

void SoulNode::SoulComponent::update()
{
    if (auto* n = node.get())
    {
        const auto s = n->getState();
        const auto name = n->getPatchName();

        if (s != shownState || name != shownName)
        {
            shownState = s;
            shownName = name;
            repaint();
        }
    }
}

void SoulNode::SoulComponent::timerCallback()
{
    update();
}

void SoulNode::SoulComponent::paint (juce::Graphics& g)
{
    paintState (g, getLocalBounds(), shownState, shownName);
}

void SoulNode::SoulComponent::paintState (juce::Graphics& g, juce::Rectangle<int> area, int s, const juce::String& name)
{
    g.setColour (getStateColour (s));
    g.fillRect (area);
    g.setColour (juce::Colours::white);
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText (name, area, juce::Justification::centred, true);
}
} // namespace vennet
