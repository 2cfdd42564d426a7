#pragma once

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/jit/CompileGuard.h"

#include <array>
#include <functional>
#include <memory>

namespace vennet::core
{
/** What every code object shares, whatever its voice count: the compile guard, the prepared
    specs, the object's own global scope, the code text and its "Code" property. The voice
    store and the calls into compiled code are jit_impl's.

    Threads: "Code" changes, compiles and parameter reads on the message thread (or the thread
    that changes the node's tree); a compile that meets a call in progress is retried from the
    message thread. Block, frame, event, reset and the setters run on any thread and never wait:
    while a compile installs new code they skip their work. */
class JitObjectBase : public OvraDspBase,
                      public juce::AsyncUpdater
{
public:
    static constexpr int maxParameters = 13;
    static constexpr int maxFrameChannels = ProcessBlockData::maxFrameChannels;

    /** How long the exclusive side waits for calls in progress to leave before a compile is
        retried asynchronously, and before a parameter read gives up (attempts, see CompileGuard). */
    static constexpr int compileAttempts = 1000;
    static constexpr int parameterReadAttempts = 4000;

    JitObjectBase();
    ~JitObjectBase() override;

    /** Sets up the scope (optimisation passes, the buffer handler of the network's processor) and
        binds "Code", whose stored text compiles at once. */
    void initialise (NodeBase* n) override;

    /** The "Code" property's callback: a changed text is stored and compiled on this thread. */
    void updateCode (const juce::Identifier& id, const juce::var& newValue);

    /** Compiles the stored text into every voice (the first alone before a voice-index source is
        known) and installs it under the exclusive side of the guard; when calls stay in progress
        the compile is retried from the message thread. A failed compile keeps the old code and
        sends "Line N: ..." with the node's ID to the console. Never on the audio thread. */
    void handleAsyncUpdate() override;

    /** The parameter definitions of the first voice's list (at most 13, up to the first entry
        without a name), read on the exclusive side of the guard, which it waits for. False (and
        nothing appended) when calls stayed in progress: the caller must keep its parameters. */
    virtual bool readParameters (ParameterDataArray& data) = 0;

    /** The ParameterHolder entry: readParameters, ignoring whether it could read. */
    void addParameters (ParameterDataArray& data) override;

    /** The first voice's frame (forBlocks false) or block mode: 0 Channel, 1 Frame, 2 Sample, -1. */
    virtual int getCallbackMode (bool forBlocks) const = 0;

    juce::String getCode() const { return codeText; }
    juce::String getLastError() const { return lastError; }
    tumo::jit::GlobalScope& getGlobalScope() noexcept { return *scope; }
    CompileGuard& getGuard() noexcept { return guard; }
    const PrepareSpecs& getLastSpecs() const noexcept { return lastSpecs; }
    NodeBase* getNode() const noexcept { return node; }

    /** Called after a compile that was retried from the message thread installed its code, so
        that the node brings its parameters in step (a direct compile's caller does that). */
    std::function<void()> onRetriedCompile;

    /** The number of compiles that installed code, and of those refused (tests). */
    int getNumInstalledCompiles() const noexcept { return numInstalled; }
    int getNumFailedCompiles() const noexcept { return numFailed; }

    /** The number of times the compiler ran: one per code change, whatever the voice count. */
    int getNumCompilerRuns() const noexcept { return numCompilerRuns; }

protected:
    /** Compiles text once into voices first .. first + num - 1 (so a failure changes nothing),
        then installs it with installInto. True when installed. */
    bool compileInto (const juce::String& text, int first, int num);

    /** Installs a compiled program into voices first .. first + num - 1, each with a copy of
        its class data as the compile left it (made before), at once under the guard. */
    bool installInto (const tumo::jit::JitObject& obj, int first, int num);

    /** The collection of voice i and the number of voices the store reaches now. */
    virtual tumo::CallbackCollection& getVoice (int index) noexcept = 0;
    virtual int getNumReachableVoices() const noexcept = 0;

    /** Whether compiled prepare may run with these specs: a positive finite rate, a positive
        block size and channel count. */
    static bool isRunnable (const PrepareSpecs& s) noexcept;

    void prepareVoice (tumo::CallbackCollection& c) const;

    CompileGuard guard;
    PrepareSpecs lastSpecs { 0, 0, -1.0, nullptr };
    std::unique_ptr<tumo::jit::GlobalScope> scope;

    /** The text in the property, and the text every installed voice holds (the text of the last
        compile that succeeded); voicesWithCode counts the leading voices that hold it. */
    juce::String codeText, installedText, lastError;
    tumo::jit::JitObject installedObject;
    int voicesWithCode = 0;
    bool compilingDirectly = false;

    NodePropertyT<juce::String> codeProperty { "Code", juce::String() };
    NodeBase* node = nullptr;

private:
    void logError (const juce::String& message) const;

    int numInstalled = 0, numFailed = 0, numCompilerRuns = 0;

    JUCE_DECLARE_NON_COPYABLE (JitObjectBase)
};

/** The DSP object of the code node "jit": Tumo code from "Code", compiled once into one callback
    set per voice (one, or 256 for the polyphonic node, which share the compiled program and each
    keep a copy of its class data), run by the block mode (block processing) and
    the frame mode (frame processing), with one parameter per compiled "set" function (at most 13).
    Frames of more than 16 channels process their first 16; the rest pass unchanged. A call that
    finds a compile installing new code leaves the signal, the event and the value as they are.
    Nothing here allocates on the block, frame, event, reset or setter paths. */
template <int NV>
class jit_impl : public JitObjectBase
{
public:
    static_assert (NV == 1 || NV == 256, "one voice or the 256 of a polyphonic network");
    static constexpr int NumVoices = NV;

    jit_impl();
    ~jit_impl() override;

    /** The node id, made once. */
    static juce::Identifier getStaticId()
    {
        static const juce::Identifier id ("jit");
        return id;
    }

    bool isPolyphonic() const override { return NV > 1; }

    /** Stores the specs and the voice-index source; the first prepare that brings the source
        installs the compiled program into every voice that lacks it; then every reachable voice's
        compiled prepare and reset run (under the guard). Never on the audio thread. */
    void prepare (PrepareSpecs specs) override;

    /** The compiled handleEvent of the voice being rendered (the only voice of the mono node)
        with a copy of the event; dropped outside voice rendering and while a compile installs. */
    void handleEvent (ovra::OvraEvent& e) override;

    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;

    /** The compiled reset of the voice being rendered, or of every voice (0 ... 255 in order)
        outside voice rendering. */
    void reset() noexcept;

    bool readParameters (ParameterDataArray& data) override;
    int getCallbackMode (bool forBlocks) const override;

    /** Slot P's registration: entry P of the first voice's list as a definition; false (nothing
        added) when the entry has no name or does not exist. */
    template <int P>
    bool addParameter (ParameterDataArray& data);

    /** Slot P's setter: entry P's compiled function with the value, for the voice being rendered
        or for every voice outside voice rendering; nothing while a compile installs, or when the
        entry or its function is missing. */
    template <int P>
    void setParameter (double value) noexcept;

    tumo::CallbackCollection& getCollection (int voice) noexcept { return voices[voice]; }
    PerVoiceData<tumo::CallbackCollection, NV>& getVoiceData() noexcept { return voices; }

protected:
    tumo::CallbackCollection& getVoice (int index) noexcept override { return voices[index]; }
    int getNumReachableVoices() const noexcept override { return (NV == 1 || voices.getVoiceIndexSource() == nullptr) ? 1 : NV; }

private:
    /** Calls f on the voice being rendered, or on every reachable voice outside voice rendering. */
    template <typename F>
    void forCurrentOrAllVoices (F&& f) noexcept
    {
        voices.forCurrentOrAll (f);
    }

    static void callParameter (tumo::CallbackCollection& c, int index, double value) noexcept;

    PerVoiceData<tumo::CallbackCollection, NV> voices;

    JUCE_DECLARE_NON_COPYABLE (jit_impl)
};

template <int NV>
inline void jit_impl<NV>::callParameter (tumo::CallbackCollection& c, int index, double value) noexcept
{
    // By reference: a copy of the entry would allocate.
    if (! juce::isPositiveAndBelow (index, c.parameters.size()))
        return;

    const auto& f = c.parameters.getReference (index).second;

    if (f.functionPointer != nullptr)
        c.template call<void> (f, value);
}

template <int NV>
template <int P>
inline void jit_impl<NV>::setParameter (double value) noexcept
{
    const CompileGuard::Reader reader (guard);

    if (! reader)
        return;

    forCurrentOrAllVoices ([value] (tumo::CallbackCollection& c) { callParameter (c, P, value); });
}

extern template class jit_impl<1>;
extern template class jit_impl<256>;
} // namespace vennet::core
