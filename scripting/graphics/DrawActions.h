#pragma once

#include "ui/effects/ImageEffectRenderer.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

namespace ovra
{
/** Recorded drawing: commands that replay themselves onto a juce::Graphics, layers that group
    commands so that their picture can be post-processed, and the handler that collects a drawing
    function's commands and hands them to whoever paints them.

    Commands are made on the thread that runs the script's drawing function and performed on the
    message thread; they never change after they were recorded, and their (atomic) reference count
    keeps them alive while either side holds them. Cached images, scratch buffers and everything
    perform touches belong to the message thread. */
namespace DrawActions
{
/** One recorded drawing command. The cached image is empty unless the painter gives the command
    a picture to work on (a layer with post-draw effects, a shadow drawn from alpha). */
class ActionBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ActionBase>;
    using List = juce::ReferenceCountedArray<ActionBase>;

    ActionBase() = default;
    ~ActionBase() override;

    /** Replays the command (message thread). */
    virtual void perform (juce::Graphics& g) = 0;

    virtual bool wantsCachedImage() const { return false; }
    virtual bool wantsToDrawOnParent() const { return false; }

    /** Set by the painter before perform (message thread). */
    juce::Image cachedImage;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionBase)
    JUCE_DECLARE_NON_COPYABLE (ActionBase)
};

/** An effect applied to a layer's picture after its commands have drawn it. */
class PostActionBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PostActionBase>;

    ~PostActionBase() override = default;

    virtual void perform (ImageEffectRenderer& renderer) = 0;
    virtual bool needsScratchBuffer() const = 0;
};

/** A group of commands with the post-draw effects that act on their picture. The painter gives a
    layer with effects its cached image and a context on it; a layer without an image (nested in
    another, or performed by a painter that makes no images) performs its commands and skips its
    effects. */
class ActionLayer : public ActionBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ActionLayer>;

    explicit ActionLayer (bool drawOnParent);

    /** While the layer is open, on the recording thread. */
    void addDrawAction (ActionBase* action);
    void addPostAction (PostActionBase* effect);

    void perform (juce::Graphics& g) override;

    bool wantsCachedImage() const override { return ! postActions.isEmpty(); }
    bool wantsToDrawOnParent() const override { return drawOnParent; }

    int getNumDrawActions() const noexcept { return internalActions.size(); }
    ActionBase* getDrawAction (int index) const noexcept { return internalActions[index].get(); }
    int getNumPostActions() const noexcept { return postActions.size(); }
    PostActionBase* getPostAction (int index) const noexcept { return postActions[index].get(); }

    /** The effects' reusable buffers (message thread). */
    const ImageEffectRenderer::ScratchPool& getScratchBuffers() const noexcept { return scratchBuffers; }

private:
    const bool drawOnParent;
    ActionBase::List internalActions;
    juce::ReferenceCountedArray<PostActionBase> postActions;
    ImageEffectRenderer::ScratchPool scratchBuffers;
};

/** The compare-and-swap lock of the hand-over: 20 busy tries, then the thread yields. It guards
    only short list swaps and copies, never drawing. */
class HandoverLock
{
public:
    void enter() const noexcept;
    void exit() const noexcept { flag.store (0, std::memory_order_release); }

private:
    mutable std::atomic<int> flag { 0 };
};

/** Collects one drawing function's commands and publishes them.

    The recording side (the thread that runs the drawing function; one function at a time per
    handler, which the owner guarantees) appends to the pending list, or into the innermost open
    layer, without a lock. flush publishes the pending list as the current list under the
    hand-over lock and tells the listeners asynchronously on the message thread, where the painter
    takes a copy of the current list under the same lock. */
class Handler : private juce::AsyncUpdater
{
public:
    /** Whoever paints a handler's list; held weakly, so a dead listener is skipped. */
    class Listener
    {
    public:
        virtual ~Listener() { masterReference.clear(); }

        /** Message thread, after each publication of a new list. */
        virtual void newPaintActionsAvailable() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Bounds against scripts that record without end: the commands (layers and effects
        included) between two flushes, the depth of nested layers (performing and releasing them
        recurses), and the effects of one layer (each one works on every pixel). */
    static constexpr int maxRecordedActions = 100000;
    static constexpr int maxLayerDepth = 64;
    static constexpr int maxEffectsPerLayer = 64;

    Handler() = default;
    ~Handler() override;

    // ------------------------------------------------------------------ recording side

    /** Into the innermost open layer, else at the end of the pending list; false (nothing
        recorded) once the bound of recorded commands is reached. */
    bool addDrawAction (ActionBase* action);

    /** Records the layer like any command, then opens it: later commands go into it. False
        (nothing recorded) beyond the bounds. */
    bool beginLayer (ActionLayer* layer);

    /** The effect on the innermost open layer; false with no open layer or beyond the bounds. */
    bool addPostAction (PostActionBase* effect);

    /** What was recorded since the last flush, layers and effects included. */
    int getNumRecorded() const noexcept { return numRecorded; }

    /** How often flush or clearPending started a new recording (recording thread). */
    juce::int64 getNumFlushes() const noexcept { return numFlushes; }

    /** Closes the innermost open layer; nothing when none is open. */
    void endLayer();

    /** The innermost open layer, or null. */
    ActionLayer* getCurrentLayer() const noexcept { return layerStack.getLast().get(); }

    /** Drops what was recorded since the last flush (and closes every open layer). */
    void clearPending();

    /** Publishes the pending list as the current list (closing open layers), under the
        hand-over lock, then triggers the asynchronous update. */
    void flush();

    /** Empties the published list under the hand-over lock (a fixed image replaces it). The
        painter is told with the next flush. */
    void clearCurrentList();

    // ------------------------------------------------------------------ painting side

    /** A copy of the current list (every action referenced), taken under the hand-over lock; an
        empty list for a null handler. Any thread. */
    static ActionBase::List getActionListCopy (const Handler* handler);

    /** Message thread. Added once; removal drops every entry of the listener. */
    void addDrawActionListener (Listener* l);
    void removeDrawActionListener (Listener* l);

    // ------------------------------------------------------------------ tests

    /** Read access to the lists for tests, on the recording thread (no lock). */
    struct TestAccess
    {
        static const ActionBase::List& pending (const Handler& h) noexcept { return h.pendingActions; }
        static const ActionBase::List& current (const Handler& h) noexcept { return h.currentActions; }
        static int numOpenLayers (const Handler& h) noexcept { return h.layerStack.size(); }
        static int numListeners (const Handler& h) noexcept { return h.listeners.size(); }
    };

private:
    void handleAsyncUpdate() override;

    HandoverLock lock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::ReferenceCountedArray<ActionLayer> layerStack;
    ActionBase::List currentActions;
    ActionBase::List pendingActions;
    int numRecorded = 0;
    juce::int64 numFlushes = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Handler)
    JUCE_DECLARE_NON_COPYABLE (Handler)
};
} // namespace DrawActions
} // namespace ovra
