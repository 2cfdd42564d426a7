#pragma once

#include "nodegraph/export/CodeNodeClassSource.h"
#include "vq_core/notification/valuetree/PropertyListener.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/jit/JitImpl.h"

#include <functional>
#include <memory>

namespace tumo::jit
{
class BufferHandler;
}

namespace vennet
{
/** The part both code nodes share: it keeps the node's parameters in step with the compiled
    "set" functions after every change of "Code", writes the node's own class text for the source
    export, and opens the language playground on the code through the hooks the editor registers
    (this layer knows neither the playground nor the canvas). Message thread. */
class JitNodeBase : public CodeNodeClassSource
{
public:
    /** What an editor hook receives: the "Code" property's "Value" (changes go through the undo
        manager), the buffer handler of the processor that hosts the network (null for the
        scroller variant) and the component that posted the request (null for openCodeEditor). */
    struct CodeEditorRequest
    {
        juce::Value code;
        std::unique_ptr<tumo::jit::BufferHandler> bufferHandler;
        juce::Component* poster = nullptr;
        NodeBase* node = nullptr;
    };

    using CodeEditorHook = std::function<void (CodeEditorRequest&)>;

    /** Registers (or, with an empty function, removes) the hook of openCodeEditor and that of
        openCodeEditorInScroller. Message thread. */
    static void setCodeEditorHook (CodeEditorHook hook);
    static void setScrollerCodeEditorHook (CodeEditorHook hook);

    JitNodeBase (NodeBase& node, int numVoices);
    ~JitNodeBase() override;

    /** The node's code object. */
    virtual core::JitObjectBase& getJitObject() = 0;

    /** Listens to the "Value" of "Code" (synchronously) and brings the parameters in step now and
        after every change. */
    void initialise();

    /** Parameters follow the first voice's definitions: a parameter whose name has no definition
        goes (with its tree, through the undo manager), every remaining parameter is bound again
        to the setter of the definition of its own name and gets its value, a new definition
        becomes a parameter at the end. A read that met calls in progress changes nothing. */
    void updateParameters();

    /** The struct "instance" around the code, in its namespace, with the alias that names the
        class (the registration line too when addRegistration is set). */
    juce::String createCppClass (int numVoices, bool addRegistration) override;

    /** The code compiled once more with its bodies kept: an operation C++ computes otherwise
        (a float remainder, an int division by a value that may be 0), or the compile error. */
    juce::String whyNotExportable() override;

    /** Finds "Code" under "Properties" (made through the undo manager when missing) and hands it
        with the processor's buffer handler to the registered hook; nothing without a hook or a
        "Code" property. */
    void openCodeEditor();

    /** The same without buffer handler, for the canvas scroller around the posting component. */
    void openCodeEditorInScroller (juce::Component* poster);

    /** The node class text: the node's ID (inside a container), or the whole formatted class
        with its registration line (a single-node export). */
    juce::String getCodeNodeCppClass (bool outerClass);

private:
    juce::ValueTree findCodeTree();

    NodeBase& node;
    const int voiceCount;
    ovra::valuetree::PropertyListener codeListener;
    core::JitObjectBase* boundObject = nullptr;

    JUCE_DECLARE_NON_COPYABLE (JitNodeBase)
};

/** The mono code node ("core.jit" in a mono network). */
class JitNode : public OvraDspNodeBase<core::jit_impl<1>>,
                public JitNodeBase
{
public:
    JitNode (DspNetwork* network, const juce::ValueTree& data);
    ~JitNode() override;

    static juce::Identifier getStaticId();
    static NodeBase* createNode (DspNetwork* network, juce::ValueTree data);

    juce::String getCppClass (bool outerClass) override { return getCodeNodeCppClass (outerClass); }
    core::JitObjectBase& getJitObject() override { return getObject(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JitNode)
};

/** The polyphonic code node ("core.jit" in a polyphonic network): one compiled object per voice. */
class JitPolyNode : public OvraDspNodeBase<core::jit_impl<256>>,
                    public JitNodeBase
{
public:
    JitPolyNode (DspNetwork* network, const juce::ValueTree& data);
    ~JitPolyNode() override;

    static juce::Identifier getStaticId();
    static NodeBase* createNode (DspNetwork* network, juce::ValueTree data);

    juce::String getCppClass (bool outerClass) override { return getCodeNodeCppClass (outerClass); }
    core::JitObjectBase& getJitObject() override { return getObject(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JitPolyNode)
};
} // namespace vennet
