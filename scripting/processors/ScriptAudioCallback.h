#pragma once

#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <atomic>
#include <initializer_list>

namespace ovra
{
/** How the script kinds that render audio call their callbacks from the render path (the audio
    thread, or a thread that prepares the tree). The interpreter is entered only by try-lock on the
    script lock: while another thread is inside (a compile, a control callback) nothing runs, the
    skip is counted and the caller keeps its input or its previous values. A callback runs with
    the 30 ms limit of the MIDI callbacks, never the interpreter's long default; its result becomes
    the processor's last result, and a callback that fails is suspended until the next compile
    (JavascriptProcessor::executeRenderCallback). */
class ScriptAudioCallback
{
public:
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer build runs the interpreter several times slower: the same script gets the same
    // budget in steps, not in seconds.
    static constexpr double audioTimeLimit = 0.3;
#else
    static constexpr double audioTimeLimit = 0.03;
#endif

    /** The limit of a prepareToPlay callback, which runs where the tree is prepared. */
    static constexpr double prepareTimeLimit = 3.0;

    explicit ScriptAudioCallback (JavascriptProcessor& p) noexcept : processor (p) {}

    /** Holds the script lock (taken by try-lock) while it lives; the script objects may be used
        and callbacks executed only while isEntered. */
    class ScopedEntry
    {
    public:
        explicit ScopedEntry (ScriptAudioCallback& owner);
        ~ScopedEntry();

        bool isEntered() const noexcept { return entered; }

        /** Sets the parameters and runs the callback; its result becomes the last result. */
        juce::var execute (int callbackIndex, std::initializer_list<juce::var> parameters, double timeLimit = audioTimeLimit);

    private:
        ScriptAudioCallback& owner;
        juce::CriticalSection* lock = nullptr;
        bool entered = false;
        bool wasOwner = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedEntry)
    };

    /** Enters, runs the callback and leaves; false when the interpreter was busy or absent. */
    bool run (int callbackIndex, std::initializer_list<juce::var> parameters, juce::var* returnValue = nullptr,
              double timeLimit = audioTimeLimit);

    /** Callbacks skipped because another thread was inside the interpreter. */
    int getNumSkippedCallbacks() const noexcept { return skipped.load(); }

    /** Hands a copy of the event to the network's root on behalf of one voice, restoring the
        network's voice index afterwards. A node that throws must not take the audio thread
        down: the throw ends the forwarding and nothing else. */
    static void forwardEventToVoice (vennet::DspNetwork& network, int voiceIndex, const OvraEvent& e) noexcept;

    /** The network's parameter handler while the active network forwards the interface's
        controls to its parameters, else the content's. Chosen anew for every call. */
    static ScriptParameterHandler& chooseParameterHandler (const vennet::DspNetwork::Holder& h, ProcessorWithScriptingContent& content);

    /** The objects of the kinds that only render: "Engine", "Console", "Libraries", "Buffer". */
    static void registerRenderingObjects (JavascriptProcessor& p, ScriptObjectOwner* owner, Processor* processor);

private:
    JavascriptProcessor& processor;
    std::atomic<int> skipped { 0 };
};
} // namespace ovra
