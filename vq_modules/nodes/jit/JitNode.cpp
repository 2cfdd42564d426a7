/*
 * Ties a code object to its node: keeps the node's parameters and their trees in step with the
 * code's set functions, writes the node out as C++ source and hands the code to an editor. A
 * change of the "Code" value runs synchronously through updateCode and then updateParameters; a
 * compile completed by the async retry reaches updateParameters through onRetriedCompile.
 * Parameters are matched by name, so those that survive a compile stay in place and have their
 * values sent again. The editors come from two process-wide hooks, and without a hook the open
 * calls do nothing.
 */
#include "vq_modules/nodes/jit/JitNode.h"

#include "jit/compiler/JitObject.h"
#include "jit/types/LibraryTypes.h"
#include "nodegraph/export/SourceEmitter.h"
#include "nodegraph/parameters/NodeParameter.h"
#include "pools/ValueTreeConverters.h"
#include "vq_modules/nodes/jit/OvraBufferHandler.h"

#include <mutex>

namespace vennet
{
namespace
{
struct EditorHooks
{
    std::mutex lock;
    JitNodeBase::CodeEditorHook codeEditor, scrollerEditor;
};

EditorHooks& editorHooks()
{
    // Created on first use, so a hook can be set even while other source files are still
    // initialising their statics.
    static EditorHooks hooks;
    return hooks;
}

// Returns a copy, so the caller runs the hook with the lock released and the hook may itself set
// another one without blocking.
JitNodeBase::CodeEditorHook getHook (bool scroller)
{
    auto& h = editorHooks();
    const std::lock_guard<std::mutex> sl (h.lock);
    return scroller ? h.scrollerEditor : h.codeEditor;
}

juce::String modeName (int mode)
{
    return tumo::CallbackCollection::getCallbackName (mode);
}

/** Whether the first voice's parameter at index has a compiled setter. */
bool hasSetter (core::JitObjectBase& object, int index)
{
    auto check = [index] (tumo::CallbackCollection& c)
    { return juce::isPositiveAndBelow (index, c.parameters.size()) && c.parameters.getReference (index).second.functionPointer != nullptr; };

    // getCollection belongs to the template and not to JitObjectBase, so the object is tried as
    // each of the two instantiated voice counts.
    if (auto* mono = dynamic_cast<core::jit_impl<1>*> (&object))
        return check (mono->getCollection (0));

    if (auto* poly = dynamic_cast<core::jit_impl<256>*> (&object))
        return check (poly->getCollection (0));

    return false;
}

/** Every line without its leading tabs, each line break (LF, CR LF or a lone CR) one LF. */
juce::String stripLeadingTabs (const juce::String& text)
{
    juce::String s;
    auto p = text.getCharPointer();
    // Starts true so that the first line loses its tabs as well.
    bool lineStart = true;

    while (! p.isEmpty())
    {
        auto c = p.getAndAdvance();

        if (c == '\r')
        {
            // After the last character *p reads the terminating zero, so a lone CR at the end of
            // the text does not lead past it.
            if (*p == '\n')
                ++p;

            c = '\n';
        }

        // Skipping leaves the flag true, so a whole run of tabs goes: tab, tab, a, tab, b becomes
        // a, tab, b. A leading space ends the run, and tabs after it stay.
        if (lineStart && c == '\t')
            continue;

        lineStart = (c == '\n');
        s << juce::String::charToString (c);
    }

    return s;
}
} // namespace

void JitNodeBase::setCodeEditorHook (CodeEditorHook hook)
{
    auto& h = editorHooks();
    const std::lock_guard<std::mutex> sl (h.lock);
    h.codeEditor = std::move (hook);
}

void JitNodeBase::setScrollerCodeEditorHook (CodeEditorHook hook)
{
    auto& h = editorHooks();
    const std::lock_guard<std::mutex> sl (h.lock);
    h.scrollerEditor = std::move (hook);
}

JitNodeBase::JitNodeBase (NodeBase& n, int numVoices) : node (n), voiceCount (numVoices) {}

JitNodeBase::~JitNodeBase()
{
    // The object outlives this part (it belongs to the node's wrapper): a retried compile must
    // not reach a mix-in that is gone.
    if (boundObject != nullptr)
        boundObject->onRetriedCompile = nullptr;
}

void JitNodeBase::initialise()
{
    // Remembered so that the destructor can clear the callback without asking for the object
    // again.
    boundObject = &getJitObject();
    boundObject->onRetriedCompile = [this] { updateParameters(); };

    // Looking up a child in an invalid ValueTree gives another invalid one, so the test below
    // covers a missing Properties child and a missing "Code" entry alike.
    auto properties = node.getValueTree().getChildWithName (PropertyIds::Properties);
    auto codeTree = properties.getChildWithProperty (PropertyIds::ID, "Code");

    // There is no value to listen to, but the parameters are still matched to the object's present
    // list.
    if (! codeTree.isValid())
    {
        updateParameters();
        return;
    }

    codeListener.setCallback (codeTree, { PropertyIds::Value }, ovra::valuetree::AsyncMode::Synchronously,
                              [this] (const juce::Identifier& id, const juce::var& value)
                              {
                                  // Whichever listener of the tree runs first, the code is
                                  // compiled before the parameters follow it (the object ignores
                                  // a text it has).
                                  getJitObject().updateCode (id, value);
                                  // Runs after a refused text too. The object then still holds its
                                  // old program, so the same definitions come back and the
                                  // parameters stay.
                                  updateParameters();
                              });
}

void JitNodeBase::updateParameters()
{
    ParameterDataArray definitions;

    // A failed read must not pass for an empty list, or the first loop below would remove every
    // parameter together with its tree.
    if (! getJitObject().readParameters (definitions))
        return;

    auto* um = node.getUndoManager();
    auto parameterTrees = node.getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, um);

    // Returns a pointer into definitions, or null for an unknown name; the array must not change
    // while such a pointer is in use.
    auto findDefinition = [&definitions] (const juce::String& id) -> const ParameterData*
    {
        for (const auto& d : definitions)
            if (d.id == id)
                return &d;

        return nullptr;
    };

    // Goes backwards because a removal shifts the later entries: when 1 of 0, 1, 2 is removed, the
    // old 2 moves to 1 but has already been checked.
    for (int i = node.getNumParameters(); --i >= 0;)
    {
        auto* p = node.getParameter (i);

        if (p == nullptr || findDefinition (p->getId()) != nullptr)
            continue;

        // The ID is read while p is still part of the node; after removeParameter below, p is not
        // used again.
        auto t = parameterTrees.getChildWithProperty (PropertyIds::ID, p->getId());

        if (t.isValid())
            parameterTrees.removeChild (t, um);

        node.removeParameter (i);
    }

    for (const auto& d : definitions)
    {
        if (auto* existing = node.findParameter (d.id))
        {
            // By name: a parameter whose set function moved in the list follows it.
            existing->replaceCallback (d.callback);
            // Newly installed class data is as the compile left it, so without this call the code
            // would run with its own initial value instead of the one the parameter shows.
            existing->callSetterWithCurrentValue();
            continue;
        }

        // A tree already stored under this name is reused with what it holds; only a name without
        // one gets a tree made from the definition.
        auto t = parameterTrees.getChildWithProperty (PropertyIds::ID, d.id);

        if (! t.isValid())
        {
            t = d.toParameterTree();
            parameterTrees.appendChild (t, um);
        }

        // The ends are sorted so that the lower one comes first: a range given as 1 to 0 becomes 0
        // to 1.
        auto* p = new NodeBase::Parameter (&node, t, { juce::jmin (d.range.start, d.range.end), juce::jmax (d.range.start, d.range.end) });
        p->replaceCallback (d.callback);
        node.addParameter (p);
    }
}

// Builds the text from the inside out: macros, the code, the generated functions, then the struct,
// the namespace and the alias around them. For a node with the ID osc and one voice, the struct
// goes into osc_impl, and the alias osc is made from hardcoded_jit with the arguments
// osc_impl::instance and 1.
juce::String JitNodeBase::createCppClass (int numVoices, bool addRegistration)
{
    const auto id = node.readId();
    auto& object = getJitObject();

    juce::String body;
    SourceEmitter::appendCommentHeader (body, "Definitions");
    body << "\n";
    SourceEmitter::appendMacroCall (body, "SET_OVRA_NODE_ID", id, true);
    SourceEmitter::appendMacroCall (body, "SET_OVRA_FRAME_CALLBACK", modeName (object.getCallbackMode (false)), false);
    SourceEmitter::appendMacroCall (body, "SET_OVRA_BLOCK_CALLBACK", modeName (object.getCallbackMode (true)), false);
    body << "\n";
    SourceEmitter::appendCommentHeader (body, "Tumo code body");

    const auto code = object.getCode();
    body << code;

    // Without a final line break the comment header that follows would continue the last line of
    // the code.
    if (! code.endsWithChar ('\n') && ! code.endsWithChar ('\r'))
        body << "\n";

    SourceEmitter::appendCommentHeader (body, "Autogenerated empty functions");
    body << "\n";

    SourceEmitter::FunctionText snippet;
    snippet.returnType = "String";
    snippet.name = "getSnippetText";
    snippet.qualifiers = " const override";
    snippet.body = "return \"" + ovra::ValueTreeConverters::convertValueTreeToBase64 (node.getValueTree()) + "\";\n";
    snippet.appendTo (body);

    // A C++ struct cannot list its own functions: the class names the parameters the node made
    // of the code's set functions, in the node's order, and calls the setter of each that has
    // one the node calls.
    ParameterDataArray parameters;
    object.readParameters (parameters);

    SourceEmitter::FunctionText names;
    names.returnType = "static StringArray";
    names.name = "getParameterNames";
    SourceEmitter::FunctionText setter;
    setter.returnType = "void";
    setter.name = "setParameter";
    setter.arguments.addArray ({ "int index", "double value" });
    juce::StringArray quoted;

    // Index i means the same entry here and in the first voice's list, because readParameters
    // appends from entry 0 and stops at the first gap. Parameters Gain and Mix give the list {
    // "Gain", "Mix" }, and if only Mix has a compiled setter, the one line is if (index == 1)
    // setMix(value);
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto name = parameters.getReference (i).id;
        quoted.add ("\"" + name + "\"");

        if (hasSetter (object, i))
            setter.body << "if (index == " << i << ") set" << name << "(value);\n";
    }

    names.body = "return { " + quoted.joinIntoString (", ") + " };\n";
    names.appendTo (body);
    setter.appendTo (body);

    // Also strips the tabs that indent the user's code; getCodeNodeCppClass passes the finished
    // text through formatIndentation.
    auto s = SourceEmitter::jitInstanceStruct (stripLeadingTabs (body));

    if (addRegistration)
        s << SourceEmitter::registrationLine (numVoices >= 2, true);

    s = SourceEmitter::wrapInNamespace (id + "_impl", s);
    s << SourceEmitter::usingTemplateAlias (id, "hardcoded_jit", { id + "_impl::instance", numVoices == 1 ? "1" : "NUM_POLYPHONIC_VOICES" });
    return s;
}

// Compiles the stored text afresh in the object's own global scope and drops the result, so the
// playing voices and the object's compile counters do not change. Unlike compileInto, it does not
// turn off the keeping of function bodies. A text that fails to compile is reported with its
// error, and the search for operations is not reached.
juce::String JitNodeBase::whyNotExportable()
{
    auto& object = getJitObject();
    tumo::jit::Compiler compiler (object.getGlobalScope());
    tumo::jit::registerLibraryTypes (compiler);
    compiler.setAssemblyListing (false);
    compiler.compileJitObject (object.getCode());

    if (const auto error = compiler.getLastError(); error.isNotEmpty())
        return "its code does not compile (" + error.trim() + ")";

    return compiler.findOperationWithoutCppForm();
}

juce::String JitNodeBase::getCodeNodeCppClass (bool outerClass)
{
    // The ID alone is enough for a reference, since it is the alias name that createCppClass
    // defines.
    if (! outerClass)
        return node.readId();

    return SourceEmitter::formatIndentation (createCppClass (voiceCount, true));
}

// May add an empty Properties child but never a "Code" entry, so callers have to test the result
// for validity.
juce::ValueTree JitNodeBase::findCodeTree()
{
    auto properties = node.getValueTree().getOrCreateChildWithName (PropertyIds::Properties, node.getUndoManager());
    return properties.getChildWithProperty (PropertyIds::ID, "Code");
}

void JitNodeBase::openCodeEditor()
{
    auto hook = getHook (false);

    if (! hook)
        return;

    auto codeTree = findCodeTree();

    if (! codeTree.isValid())
        return;

    auto* network = node.getRootNetwork();
    CodeEditorRequest r;
    // This Value is tied to the tree's property: an edit made through it is written to the tree
    // and so reaches the listener from initialise, which compiles the new text.
    r.code = codeTree.getPropertyAsValue (PropertyIds::Value, node.getUndoManager());
    r.bufferHandler = std::make_unique<OvraBufferHandler> (network != nullptr ? network->getParentHolder() : nullptr);
    r.node = &node;
    // The request is a local that ends with this function, so the hook has to take over what the
    // editor needs before it returns.
    hook (r);
}

void JitNodeBase::openCodeEditorInScroller (juce::Component* poster)
{
    auto hook = getHook (true);

    if (! hook)
        return;

    auto codeTree = findCodeTree();

    if (! codeTree.isValid() || poster == nullptr)
        return;

    // Carries the poster component and, unlike the request in openCodeEditor, is given no buffer
    // handler.
    CodeEditorRequest r;
    r.code = codeTree.getPropertyAsValue (PropertyIds::Value, node.getUndoManager());
    r.poster = poster;
    r.node = &node;
    hook (r);
}

// ---------------------------------------------------------------------------------- the nodes

namespace
{
template <class Node>
void setUpCodeNode (Node& n)
{
    // The node's own log target, after the first compile; it discards every message.
    n.getObject().getGlobalScope().addDebugHandler (&n);
    // Comes last because it installs the listener through which later edits compile; the debug
    // handler is in the scope by then. The constructors call this from their bodies, when the DSP
    // base that owns the object and the JitNodeBase part both exist.
    n.initialise();
}
} // namespace

// The number passed to JitNodeBase must match the template argument: it sets the voice argument
// and the registration line of the exported class.
JitNode::JitNode (DspNetwork* network, const juce::ValueTree& data)
    : OvraDspNodeBase<core::jit_impl<1>> (network, data), JitNodeBase (static_cast<NodeBase&> (*this), 1)
{
    setUpCodeNode (*this);
}

JitNode::~JitNode() = default;

juce::Identifier JitNode::getStaticId()
{
    static const juce::Identifier id ("jit");
    return id;
}

NodeBase* JitNode::createNode (DspNetwork* network, juce::ValueTree data)
{
    return new JitNode (network, data);
}

JitPolyNode::JitPolyNode (DspNetwork* network, const juce::ValueTree& data)
    : OvraDspNodeBase<core::jit_impl<256>> (network, data), JitNodeBase (static_cast<NodeBase&> (*this), 256)
{
    setUpCodeNode (*this);
}

JitPolyNode::~JitPolyNode() = default;

// The same ID as the mono node's, so the ID alone does not tell the two classes apart.
juce::Identifier JitPolyNode::getStaticId()
{
    static const juce::Identifier id ("jit");
    return id;
}

NodeBase* JitPolyNode::createNode (DspNetwork* network, juce::ValueTree data)
{
    return new JitPolyNode (network, data);
}
} // namespace vennet
