#pragma once

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"

#include <atomic>

namespace vennet::core
{
/** The DSP object of the node "simple_jit" (mono only): every sample x of every channel becomes
    the value of the one-line expression "Code" for `input` = x, compiled into machine code each
    time the text changes ("input", the identity, at first). A text that does not compile leaves
    an expression without function: the audio then passes unchanged and the compiler's message
    stays readable. A value that is no finite number becomes 0.

    A new expression is compiled on the thread that changes "Code" and published with one atomic
    store; a block reads the published one once and uses it for all its samples, so every block
    is processed wholly by one expression. The changing thread keeps the old one until no block
    can still be using it, then releases it: the audio thread never waits, allocates or frees.

    Owned by value by its node. Threads: "Code" changes on the thread that writes the node's tree
    (the message thread in normal use; changes from several threads are serialised); block and
    frame on the rendering thread. */
class simple_jit : public OvraDspBase
{
public:
    simple_jit();
    ~simple_jit() override;

    static juce::Identifier getStaticId() { return "simple_jit"; }

    /** Binds "Code" (the stored text compiles at once) and keeps its "Value" for the editor. */
    void initialise (NodeBase* n) override;
    void addParameters (ParameterDataArray& data) override;
    int getDisplayWidth() const override { return 384; }
    int getDisplayHeight() const override { return 50; }

    /** Compiles the text and installs the result. The changing thread; never the audio thread. */
    void setCode (const juce::String& text);

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept {}

    /** The installed expression (null before the first compilation). The changing thread. */
    tumo::JitExpression::Ptr getExpression() const;

    /** The compiler's message for the installed text ("" when it compiled). The changing thread. */
    juce::String getErrorMessage() const;

    /** The stored "Value" of "Code", which the text editor reads and writes. */
    juce::Value& getCodeValue() noexcept { return codeValue; }

    /** The expression text as the editor reads it: the stored "Code" (the text last compiled for
        an object without node). Message thread. */
    juce::var getExpressionProperty() const;

    /** Takes a new expression from the editor: through the stored "Code" when the object has a
        node (so the change is saved and can be undone), else compiled directly. Message thread. */
    void setExpressionProperty (const juce::var& newExpression);

    /** The result of the last compilation: void before the first, else an object with "success"
        (bool) and "message" (the compiler's text, "" after a success). The changing thread. */
    juce::var getCompileResult() const;

    /** The one-line expression editor (SimpleJitComponent). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

private:
    /** The published expression for the audio thread, and the blocks that are reading it. */
    std::atomic<tumo::JitExpression*> published { nullptr };
    std::atomic<int> readers { 0 };

    mutable juce::CriticalSection changeLock;
    tumo::JitExpression::Ptr installed;

    NodePropertyT<juce::String> code { "Code", "input" };
    juce::Value codeValue;
    bool hasCodeTree = false;
    juce::String lastText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (simple_jit)
};
} // namespace vennet::core
