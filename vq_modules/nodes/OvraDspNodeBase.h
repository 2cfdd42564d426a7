#pragma once

#include "nodegraph/containers/SingleWrapper.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/export/HardcodedNode.h"
#include "nodegraph/nodes/WrapperNode.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/notification/valuetree/PropertyListener.h"
#include "vq_modules/nodes/NodeTypeTable.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace vennet
{
/** Marks the thread that is inside a network's node operations (block, frame, event, reset or
    prepare), so that a parameter value arriving on it (a modulation source driving a target, a
    prepare recalling the stored values) is applied at once, while values from any other thread
    wait for the renderer. One mark per thread; nested marks restore the outer one. */
class NodeRenderingThread
{
public:
    // Inline: every node marks each block and frame it renders, and a call into another
    // translation unit for each mark cost more than the mark itself.
    explicit NodeRenderingThread (const DspNetwork* network) noexcept : previous (renderingNetwork) { renderingNetwork = network; }
    ~NodeRenderingThread() { renderingNetwork = previous; }

    /** True when the calling thread is inside an operation of that network's nodes. */
    static bool isRendering (const DspNetwork* network) noexcept { return network != nullptr && renderingNetwork == network; }

private:
    static inline thread_local const DspNetwork* renderingNetwork = nullptr;
    const DspNetwork* const previous;

    JUCE_DECLARE_NON_COPYABLE (NodeRenderingThread)
};

namespace detail
{
template <class T, class = void>
struct HasHandleModulation : std::false_type
{
};

template <class T>
struct HasHandleModulation<T, std::void_t<decltype (std::declval<T&>().handleModulation (std::declval<double&>()))>> : std::true_type
{
};

template <class T, class = void>
struct DeclaresModulation : std::false_type
{
};

template <class T>
struct DeclaresModulation<T, std::void_t<decltype (T::emitsModulation)>> : std::bool_constant<T::emitsModulation>
{
};
} // namespace detail

/** The node that carries one DSP object of type T into a network: T inside a bypass crossfade
    (bypass::smoothed<T>), one node parameter per ParameterData that T announces (its stored tree
    reused, a missing one created with the default), the node's "Bypassed" and
    "BypassRampTimeMs" bound to the crossfade, and the node's operations forwarded to the
    object. A modulation-source type sends the object's value (T::handleModulation) to its targets
    after every block (with its length), frame (1), event and polyphonic voice reset (0).

    T needs `static juce::Identifier getStaticId()`, process (ProcessBlockData&), processFrame
    (float*, int) and reset (); a modulation source also handleModulation (double&). Whether a
    type is a modulation source and how large its display is come from the library's table
    (NodeTypeTable) by the node id; a type without a row answers its own `emitsModulation`
    (false without one) and its object's display size.

    Threads: built on the thread that builds the network. Block, frame, event and reset run on
    the rendering thread under the network lock, prepare under the same lock. Parameter values,
    "Bypassed" and the ramp time may change on any thread: from a thread other than the renderer
    they wait, the latest per parameter, in an atomic slot each (the bypass state and the ramp
    time in the crossfade's mailbox), and the renderer applies them before the node's next
    block, frame, event or reset, to every voice (in a polyphonic network before the voice's block
    begins, so a block of one sample does not carry 256 voices' updates); before the node is
    prepared they are applied at
    once (under the network lock when it is free, else at the next renderer call). Only the
    renderer (or a thread holding the network lock) writes the object. A value that is not a
    number never reaches the object, an infinite one is held at its parameter's range. Nothing
    here allocates after construction. */
template <class T>
class OvraDspNodeBase : public WrapperNode
{
public:
    using ObjectType = T;
    using Wrapper = bypass::smoothed<T>;

    static juce::Identifier getStaticId() { return T::getStaticId(); }

    OvraDspNodeBase (DspNetwork* network, const juce::ValueTree& d)
        : WrapperNode (network, d),
          typeInfo (NodeTypeTable::find (T::getStaticId().toString())),
          modulationSource (typeInfo != nullptr ? typeInfo->isModulationSource : detail::DeclaresModulation<T>::value)
    {
        // The object binds its node properties and outside data before it describes its
        // parameters, which may depend on them.
        wrapper.initialise (this);
        setPropertyIfMissing (PropertyIds::BypassRampTimeMs, 20.0);

        auto parameterTrees = data.getOrCreateChildWithName (PropertyIds::Parameters, getUndoManager());
        ParameterDataArray list;
        wrapper.addParameters (list);

        for (const auto& entry : list)
        {
            auto t = parameterTrees.getChildWithProperty (PropertyIds::ID, entry.id);

            if (! t.isValid())
            {
                t = entry.toParameterTree();
                parameterTrees.appendChild (t, getUndoManager());
            }

            auto* slot = slots.add (new ParameterSlot (entry));
            // The object's own span bounds what the stored tree states, and stands in for bounds
            // the tree lacks or holds as no number.
            auto* p = new Parameter (this, t, { slot->lowest, slot->highest });
            p->replaceCallback ([this, slot] (double v) { receiveParameterValue (*slot, v); });

            if (! entry.valueNames.isEmpty())
                p->valueNames = entry.valueNames;

            // Calls the setter once with the stored (or default) value.
            addParameter (p);
        }

        // Synchronous: the stored state is taken over now, "Bypassed" before the ramp time, so a
        // bypassed tree starts at gain 0 without a ramp.
        bypassListener.setCallback (data, { PropertyIds::Bypassed, PropertyIds::BypassRampTimeMs }, ovra::valuetree::AsyncMode::Synchronously,
                                    [this] (const juce::Identifier& id, const juce::var& value)
                                    {
                                        wrapper.onPropertyChange (id, value);

                                        if (! isPrepared())
                                            applyWhileUnprepared();
                                    });
    }

    ~OvraDspNodeBase() override
    {
        // Parameters may outlive the node (a script holds one): their setters must not reach the
        // object any more.
        for (int i = 0; i < getNumParameters(); ++i)
            if (auto* p = getParameter (i))
                p->replaceCallback ({});
    }

    // ------------------------------------------------------------------------------ processing (rendering thread)

    void prepare (PrepareSpecs specs) override
    {
        const NodeRenderingThread mark (getRootNetwork());

        ModulationSourceNode::prepare (specs);

        if (auto* n = getRootNetwork())
            wrapper.useScratch (n->getCrossfadeScratch(), getCrossfadeLevel (*this));

        wrapper.prepare (specs);

        // Values set before the object knew its voices reached only its first voice, and those
        // that depend on the rate were computed for the old one: every parameter sends its
        // current value again, outside voice rendering, so every voice takes it.
        discardPendingValues();
        const AllVoicesScope allVoices (getRootNetwork());

        for (int i = 0; i < getNumParameters(); ++i)
            if (auto* p = getParameter (i))
                p->callSetterWithCurrentValue();
    }

    void process (ProcessBlockData& d) override
    {
        const NodeRenderingThread mark (getRootNetwork());

        // The wrapper takes its own changes; the call for the rest only when something waits.
        if (resetPending.load (std::memory_order_relaxed) || anyPending.load (std::memory_order_relaxed))
            takeUpPendingValues (true);

        wrapper.process (d);
        sendModulationValue (d.numSamples);
    }

    void takeUpValuesForEveryVoice() override
    {
        if (resetPending.load (std::memory_order_relaxed) || anyPending.load (std::memory_order_relaxed))
        {
            const NodeRenderingThread mark (getRootNetwork());
            takeUpPendingValues();
        }
    }

    void processFrame (float* frame, int numChannels) override
    {
        const NodeRenderingThread mark (getRootNetwork());
        takeUpPendingValues (true);
        wrapper.processFrame (frame, numChannels);
        sendModulationValue (1);
    }

    /** The object gets the event whatever the bypass state. */
    void handleEvent (ovra::OvraEvent& e) override
    {
        const NodeRenderingThread mark (getRootNetwork());
        takeUpPendingValues();
        wrapper.handleEvent (e);
        sendModulationValue (0);
    }

    /** Ends a running crossfade at its target and resets the object; a modulation source sends
        its reset value only when a voice of a polyphonic network starts. From a thread other
        than the renderer (a script's "reset") while the network renders, the reset waits and the
        renderer applies it, to every voice, before the node's next block, frame, event or reset. */
    void reset() override
    {
        auto* n = getRootNetwork();

        if (n != nullptr && ! NodeRenderingThread::isRendering (n))
        {
            // The renderer holds the network lock (taken again here, it is recursive); a free lock
            // means nothing renders. Anyone else would write the object while the audio thread
            // reads it.
            const juce::ScopedTryLock sl (n->getNetworkLock());

            if (! sl.isLocked())
            {
                resetPending.store (true, std::memory_order_release);
                n->noteValuesForEveryVoice();
                return;
            }

            resetNow();
            return;
        }

        resetNow();
    }

    // ------------------------------------------------------------------------------ description

    HardcodedNode* asHardcodedNode() override { return wrapper.asHardcodedNode(); }

    RestorableNode* asRestorableNode() override
    {
        if (auto* h = asHardcodedNode())
            return h;

        return dynamic_cast<RestorableNode*> (&wrapper.obj);
    }

    bool isPolyphonic() const override { return wrapper.isPolyphonic(); }

    /** Binds the object to this node again while it asks for it. */
    void checkInitialise() override
    {
        if (wrapper.obj.needsInitialise())
            wrapper.initialise (this);
    }

    bool isModulationSource() const override { return modulationSource; }

    /** The object's display with the UI updater of the network's script processor; null when the
        object has none or the network's owner is gone. Message thread. */
    juce::Component* createDisplay() override
    {
        auto* n = getRootNetwork();

        if (n == nullptr || n->getParentHolder() == nullptr)
            return nullptr;

        return wrapper.createDisplay (n->getUIUpdater());
    }

    int getDisplayWidth() const override { return typeInfo != nullptr ? typeInfo->displayWidth : wrapper.getDisplayWidth(); }
    int getDisplayHeight() const override { return typeInfo != nullptr ? typeInfo->displayHeight : wrapper.getDisplayHeight(); }

    // ------------------------------------------------------------------------------ access

    Wrapper& getWrapper() noexcept { return wrapper; }
    T& getObject() noexcept { return wrapper.obj; }
    const T& getObject() const noexcept { return wrapper.obj; }

    /** Parameter values waiting for the renderer (tests). */
    bool hasPendingValues() const noexcept { return anyPending.load(); }

    /** A reset from another thread waiting for the renderer (tests). */
    bool hasPendingReset() const noexcept { return resetPending.load(); }

private:
    /** One parameter's setter into the object, its range for infinite values and the value that
        waits for the renderer (NaN: none). */
    struct ParameterSlot
    {
        explicit ParameterSlot (const ParameterData& p)
            : setter (p.callback), lowest (p.getAcceptedRange().getStart()), highest (p.getAcceptedRange().getEnd())
        {
        }

        void apply (double v) const
        {
            if (setter)
                setter (v);
        }

        const std::function<void (double)> setter;
        const double lowest, highest;
        std::atomic<double> pending { std::numeric_limits<double>::quiet_NaN() };
    };

    /** While it lives in a polyphonic network inside voice rendering, the voice index is -1, so
        that what the object's setters write reaches every voice (the write rule of values set
        outside voice rendering). */
    struct AllVoicesScope
    {
        explicit AllVoicesScope (DspNetwork* n) noexcept
        {
            if (n != nullptr && n->isPolyphonic() && n->getVoiceIndex() != -1)
                setter.emplace (*n, -1);
        }

        std::optional<DspNetwork::ScopedVoiceSetter> setter;
    };

    void resetNow()
    {
        const NodeRenderingThread mark (getRootNetwork());
        resetPending.store (false, std::memory_order_relaxed);
        takeUpPendingValues();
        wrapper.reset();

        auto* n = getRootNetwork();

        if (n != nullptr && n->isPolyphonic() && n->getVoiceIndex() != -1)
            sendModulationValue (0);
    }

    void receiveParameterValue (ParameterSlot& slot, double v)
    {
        if (std::isnan (v))
            return;

        if (std::isinf (v))
            v = v > 0.0 ? slot.highest : slot.lowest;

        if (NodeRenderingThread::isRendering (getRootNetwork()))
        {
            // A value another thread left for this slot is older than this one (a modulation
            // source computed this one from the records that value came from): it goes first,
            // to every voice as it would have, so that it never overwrites this one later.
            const double older = slot.pending.exchange (std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);

            if (! std::isnan (older))
            {
                const AllVoicesScope allVoices (getRootNetwork());
                slot.apply (older);
            }

            slot.apply (v);
            return;
        }

        slot.pending.store (v, std::memory_order_relaxed);
        anyPending.store (true, std::memory_order_release);

        if (! isPrepared())
            applyWhileUnprepared();
        else if (auto* n = getRootNetwork())
            n->noteValuesForEveryVoice();
    }

    /** Before the first prepare nothing renders the node: what waits is applied now, under the
        network lock so that an audio entry cannot meet it; a busy lock leaves it for the
        renderer's next call. */
    void applyWhileUnprepared()
    {
        auto* n = getRootNetwork();

        if (n == nullptr)
        {
            takeUpPendingValues();
            return;
        }

        const juce::ScopedTryLock sl (n->getNetworkLock());

        if (sl.isLocked())
        {
            const NodeRenderingThread mark (n);
            takeUpPendingValues();
        }
    }

    /** Rendering thread (or under the network lock): the bypass and ramp changes, a reset that
        waited, then every waiting parameter value, to every voice. With wrapperDrains the
        bypass and ramp changes are left to the wrapper's own process or processFrame that
        follows, which takes them first thing (draining here too would do it twice per block);
        they touch nothing the reset and the parameter values do. */
    void takeUpPendingValues (bool wrapperDrains = false) noexcept
    {
        if (! wrapperDrains)
            wrapper.applyPendingChanges();

        // A plain load first: the exchange is a locked instruction, and this runs per block.
        if (resetPending.load (std::memory_order_relaxed) && resetPending.exchange (false, std::memory_order_acquire))
        {
            const AllVoicesScope allVoices (getRootNetwork());
            wrapper.reset();
        }

        if (! anyPending.load (std::memory_order_relaxed) || ! anyPending.exchange (false, std::memory_order_acquire))
            return;

        const AllVoicesScope allVoices (getRootNetwork());

        for (auto* s : slots)
        {
            const double v = s->pending.exchange (std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);

            if (! std::isnan (v))
            {
                try
                {
                    s->apply (v);
                }
                catch (...)
                {
                }
            }
        }
    }

    void discardPendingValues() noexcept
    {
        anyPending.store (false);

        for (auto* s : slots)
            s->pending.store (std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
    }

    void sendModulationValue (int numSamples) noexcept
    {
        if constexpr (detail::HasHandleModulation<T>::value)
        {
            // Also while a crossfade towards the dry signal still runs.
            if (! modulationSource || wrapper.bypassed)
                return;

            double v = 0.0;

            if (wrapper.obj.handleModulation (v))
                emitModulationValue (v, numSamples);
        }
        else
        {
            juce::ignoreUnused (numSamples);
        }
    }

    Wrapper wrapper;
    ovra::valuetree::PropertyListener bypassListener;
    const NodeTypeInfo* const typeInfo;
    const bool modulationSource;
    juce::OwnedArray<ParameterSlot> slots;
    std::atomic<bool> anyPending { false };
    std::atomic<bool> resetPending { false };

    JUCE_DECLARE_NON_COPYABLE (OvraDspNodeBase)
};
} // namespace vennet
