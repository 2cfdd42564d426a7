#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/nodes/WrapperNode.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "vq_core/data/SimpleReadWriteLock.h"
#include "vq_modules/nodes/soul/SoulCompilerCache.h"
#include "vq_modules/nodes/soul/SoulPatchFiles.h"
#include "vq_modules/nodes/soul/SoulPatchInterfaces.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace vennet
{
class SoulLoaderLibrary;

/** The node that runs a SOUL patch through the outside loader library: it hands the library the
    patch's manifest ("SoulPatch", a pool reference) through the file interface, lets it compile one
    player per voice slot, mirrors the patch's parameters as node parameters, and renders each
    block and the block's MIDI events in place through the player of the current voice. Without
    the library, or when a compile fails, blocks pass unchanged and the console says why.

    Threads: built and edited on the message or script thread. A change of "SoulPatch" compiles
    at once on the thread that changed it; a prepare that needs a compile hands it to the
    sample-loading thread through the kill-state handler. Every compile holds the network lock
    (so it never overlaps a prepare, a block or another compile of the network) and swaps players
    in under the player lock; process, handleEvent and reset run on the audio thread and never
    wait, allocate or touch files. */
class SoulNode : public WrapperNode
{
public:
    class DebugHandler;
    class SoulComponent;

    enum State : int
    {
        Idle = 0,
        NotPrepared = 1,
        Compiling = 2,
        Ready = 3,
        Error = 4
    };

    using PlayerPtr = soul::patch::RefCountingPtr<soul::patch::PatchPlayer>;

    static constexpr int maxMidiEvents = 128;
    static constexpr const char* defaultPatch = "{PROJECT_FOLDER}soul/patch.soulpatch";

    SoulNode (DspNetwork* network, const juce::ValueTree& data);
    ~SoulNode() override;

    /** The node id, made afresh on every call. */
    static juce::Identifier getStaticId() { return juce::Identifier ("soul"); }

    /** The factory's create function: a new node on the tree; the caller owns it. */
    static NodeBase* createNode (DspNetwork* network, juce::ValueTree data);

    /** Builds the players from "SoulPatch": loads the library, opens the manifest, compiles a
        player for every voice slot, checks the channels, mirrors the parameters and becomes
        Ready; any failure ends in Error, with the reason in the console. Not on the audio
        thread. */
    void compilePatch();

    void prepare (PrepareSpecs specs) override;
    void process (ProcessBlockData& d) override;
    void handleEvent (ovra::OvraEvent& e) override;
    void reset() override;

    bool isPolyphonic() const override { return true; }

    juce::Component* createDisplay() override;
    int getDisplayWidth() const override { return 200; }
    int getDisplayHeight() const override { return 30; }

    int getState() const noexcept { return state.load(); }

    /** The manifest's name as the file interface gives it; any thread. */
    juce::String getPatchName() const;

    /** MIDI records held for the next rendered block. */
    int getNumMidiEvents() const noexcept { return numMidiEvents.load (std::memory_order_relaxed); }

    /** The player of a voice slot (tests). */
    soul::patch::PatchPlayer* getPlayer (int voice) const noexcept { return players[voice].get(); }

    /** Puts the new player into the slot once no reader uses the old one, and releases the old
        one after the lock: the thread that already writes swaps directly; otherwise it claims the
        write side (writers exclude each other), waits for the readers to leave, swaps and lets
        go. */
    static void swapPlayer (ovra::SimpleReadWriteLock& lock, PlayerPtr& slot, PlayerPtr newPlayer) noexcept;

    /** Whether a parameter's "hidden" text hides it: "true" or "yes" (any case), or a text whose
        leading decimal integer is not 0. */
    static bool isHiddenText (const juce::String& text);

private:
    struct CompileFailure
    {
        juce::String message;
    };

    /** Shared by the node and its deferred compile jobs: destruction waits for a running job,
        and a job that finds the node gone does nothing. */
    struct JobGuard : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<JobGuard>;

        std::mutex running;
        std::atomic<bool> nodeDying { false };
        bool nodeGone = false;
    };

    void scheduleCompile();
    void runDeferredCompile();
    void compileUnderNetworkLock();
    void compileSteps();
    using ParameterPtr = soul::patch::RefCountingPtr<soul::patch::Parameter>;

    void updateParameters (soul::patch::PatchPlayer& player);
    static ParameterPtr findPlayerParameter (soul::patch::PatchPlayer& player, const juce::String& id);
    void log (const juce::String& message);
    /** The network lock, taken by try-locking so that a node being destroyed meanwhile (by a thread
        that may hold the lock) is never waited for: false when the node is dying. */
    bool enterNetworkLock (juce::CriticalSection& lock) const;
    ovra::MainController* findMainController() const;

    soul::patch::RefCountingPtr<DebugHandler> debugHandler;
    ovra::SimpleReadWriteLock playerLock;
    NodePropertyT<juce::String> patchProperty;
    std::array<soul::patch::MIDIMessage, maxMidiEvents> midiEvents {};
    std::atomic<int> numMidiEvents { 0 };
    std::atomic<int> numChannels { 0 };
    bool monoToStereo = false;
    bool noInputs = false;
    std::atomic<int> state { Idle };
    SoulLoaderLibrary* library = nullptr;
    soul::patch::RefCountingPtr<soul::patch::CompilerCacheFolder> cache;
    soul::patch::PlayerConfiguration configuration;
    PerVoiceData<PlayerPtr> players;
    soul::patch::RefCountingPtr<soul::patch::PatchInstance> patchInstance;
    soul::patch::RefCountingPtr<VirtualOvraFile> manifestFile;
    juce::String patchName;
    juce::String patchText;
    mutable juce::SpinLock textLock;
    JobGuard::Ptr jobGuard;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SoulNode)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoulNode)
};

/** The library's debug messages are not shown. */
class SoulNode::DebugHandler : public soul::patch::RefCountHelper<soul::patch::DebugMessageHandler>
{
public:
    explicit DebugHandler (SoulNode& n) : node (&n) {}
    void handleDebugMessage (std::uint64_t, const char*) override {}

private:
    SoulNode* node;
};

/** The node's state as a coloured strip with the patch name: white idle, orange not prepared,
    yellow compiling, green ready, red error, each at saturation 0.2 and brightness 0.4. Holds
    the node weakly: once the node is gone it paints the last state it saw. Message thread. */
class SoulNode::SoulComponent : public juce::Component,
                                private juce::Timer
{
public:
    explicit SoulComponent (SoulNode* node);
    ~SoulComponent() override;

    void paint (juce::Graphics& g) override;

    /** The fill of a state. */
    static juce::Colour getStateColour (int state);

    /** What paint draws, for any state and name. */
    static void paintState (juce::Graphics& g, juce::Rectangle<int> area, int state, const juce::String& name);

    int getShownState() const noexcept { return shownState; }

private:
    void timerCallback() override;
    void update();

    juce::WeakReference<SoulNode> node;
    int shownState = -1;
    juce::String shownName;
};
} // namespace vennet
