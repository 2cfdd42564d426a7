#pragma once

#include "nodegraph/parameters/NodeProperty.h"
#include "vq_core/notification/broadcasters/GlobalScriptCompileBroadcaster.h"
#include "vq_core/notification/updaters/LockFreeUpdater.h"

#include <atomic>

namespace ovra
{
class JavascriptProcessor;
}

namespace vennet
{
/** The piece a DSP object embeds to pass its values through a top-level function of the script
    that owns its network: a node property "Callback" (public, "undefined" by default) whose value
    names the function. The function is looked up on the message thread whenever the property
    changes and again after every compilation of that script; the function and its validity are
    swapped together under a spin lock, and the old function is released there too, never on the
    audio thread. */
class ScriptFunctionManager : public ovra::GlobalScriptCompileListener,
                              public NodeProperty
{
public:
    ScriptFunctionManager();
    ~ScriptFunctionManager() override;

    /** Registers for compile messages, finds the node's script processor and follows "Value"
        asynchronously. */
    void postInit (NodeBase* n) override;

    /** Looks the function named by value up in the script's root (message thread). */
    void updateFunction (const juce::Identifier& id, const juce::var& value);

    /** Looks the function up again when p is this manager's processor. */
    void onScriptCompiled (ovra::JavascriptProcessor* p);
    void scriptWasCompiled (ovra::JavascriptProcessor* p) override { onScriptCompiled (p); }

    /** x through the function: x unchanged without a valid function, the result as a number
        otherwise (0 for a failed call, whose message goes to lastResult). Called on the owner's
        processing thread: it enters the interpreter only by try-lock of the script lock and under
        the short audio-thread time limit; busy or over time, x passes unchanged and the skip is
        counted. A call that reaches the time limit suspends the function: later calls pass x
        (counted) without entering the script until the function is looked up again (a new name
        or a compilation of the script), and the console names the function and its node at the
        next turn of the pooled updater (nothing is written from the calling thread). */
    double callWithDouble (double x);

    bool isValid() const noexcept;
    juce::Result getLastResult() const;
    juce::var getFunctionName() const;

    /** Calls that passed their value unchanged because the interpreter was busy or over time. */
    int getNumSkippedCalls() const noexcept { return skippedCalls.load(); }

    /** True from a call that reached the time limit until the next lookup. */
    bool isSuspended() const noexcept { return suspended.load(); }

    /** The time limit of one call (seconds). */
    static constexpr double callTimeLimit = 0.03;

private:
    /** The function and whether it is one, swapped as one under bindingLock. */
    struct Binding
    {
        juce::var function;
        bool isValid = false;
    };

    void setBinding (Binding newBinding);

    /** Looks the function up on the message thread after a "Value" delivery. The delivery holds
        the listener's lock, and the lookup takes the script lock, which a compiling thread holds
        while it sets nodes up (taking listener locks): so the lookup waits for its own message. */
    struct Rebinder : public juce::AsyncUpdater
    {
        explicit Rebinder (ScriptFunctionManager& m) : owner (m) {}
        void handleAsyncUpdate() override { owner.updateFunction ("Callback", owner.getFunctionName()); }
        ScriptFunctionManager& owner;
    };

    ovra::valuetree::PropertyListener callbackListener;
    Rebinder rebinder { *this };
    juce::WeakReference<ovra::JavascriptProcessor> processor;
    juce::Result lastResult = juce::Result::ok();
    juce::var functionName;
    Binding binding;
    juce::Array<juce::var> arguments;
    ovra::GlobalScriptCompileBroadcaster* broadcaster = nullptr;

    juce::SpinLock bindingLock;
    /** Guards lastResult and functionName. */
    mutable juce::SpinLock resultLock;
    std::atomic<int> skippedCalls { 0 };
    std::atomic<bool> suspended { false };
    /** The suspension's console line, sent from the calling thread, written on the message thread. */
    ovra::PooledCallback suspensionReport { nullptr };
    juce::WeakReference<NodeBase> owner;
    void reportSuspension();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptFunctionManager)
};
} // namespace vennet
