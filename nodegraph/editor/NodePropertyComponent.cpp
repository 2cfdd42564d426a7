/*
 * Builds the row for one property of a node: the entry's ID picks an editor, and a juce::Value
 * bound to the entry's tree carries edits both ways, through the undo manager when there is one.
 * Switches and text fields share that Value directly, while combo boxes are linked to it by the
 * two listener callbacks. Two registered function pointers bring in the code editor and the list
 * of receive nodes. The lister is read while a row is built, so it has to be registered before
 * that; the opener is read only on a click.
 */
#include "nodegraph/editor/NodePropertyComponent.h"

#include "nodegraph/core/DspNetwork.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/ScriptFunctions.h"
#include "scripting/engine/ScriptNamespaces.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/LockHelpers.h"

#include <atomic>

namespace vennet
{
namespace
{
// Null means that nothing is registered; both places that call through these pointers test for it
// first.
std::atomic<NodePropertyComponent::CodeEditorOpener> codeEditorOpener { nullptr };
std::atomic<NodePropertyComponent::ReceiveNodeLister> receiveNodeLister { nullptr };

using Root = ovra::OvraJavascriptEngine::RootObject;

/** The inline functions with that many parameters (-1: any) of one namespace of a script; names
    outside the root carry the namespace's name and ".". */
void addScriptFunctionNames (int numParameters, const Root::JavascriptNamespace& ns, bool isRoot, juce::StringArray& names)
{
    // The root's functions keep their plain name: "shape" stays "shape", while the same function
    // in a namespace "Synth" is listed as "Synth.shape".
    for (auto* f : ns.inlineFunctions)
        if (f != nullptr && (numParameters == -1 || f->parameterNames.size() == numParameters))
            names.add (isRoot ? f->name.toString() : ns.id.toString() + "." + f->name.toString());
}

// The button keeps only a pointer to the look-and-feel, so it has to be reset before the
// look-and-feel is destroyed; the Comp destructor does that.
void setupButton (juce::TextButton& b, juce::LookAndFeel& laf)
{
    b.setClickingTogglesState (true);
    b.setLookAndFeel (&laf);
}
} // namespace

void NodePropertyComponent::setCodeEditorOpener (CodeEditorOpener opener)
{
    codeEditorOpener.store (opener);
}

NodePropertyComponent::CodeEditorOpener NodePropertyComponent::getCodeEditorOpener()
{
    return codeEditorOpener.load();
}

void NodePropertyComponent::setReceiveNodeLister (ReceiveNodeLister lister)
{
    receiveNodeLister.store (lister);
}

// Climbs from the node to its root network, the network's holder, the script processor and its
// main controller. A null or a holder of another type at any step leaves mc null, and the list
// comes back empty without the lock being taken.
juce::StringArray NodePropertyComponent::getCallbackNames (NodeBase* n)
{
    juce::StringArray names;
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    auto* jp = network != nullptr ? dynamic_cast<ovra::JavascriptProcessor*> (network->getParentHolder()) : nullptr;
    auto* mc = jp != nullptr ? jp->getMainControllerOfScript() : nullptr;

    if (mc == nullptr)
        return names;

    // The engine and its root are replaced only under the script lock.
    const juce::ScopedLock sl (ovra::LockHelpers::getLockUnchecked (mc, ovra::LockHelpers::ScriptLock));
    auto* engine = jp->getScriptEngine();
    auto* root = engine != nullptr ? engine->getRoot() : nullptr;

    if (root == nullptr)
        return names;

    // The root's own functions are its globals; its inline functions live in its namespace.
    for (const auto& p : root->getProperties())
        if (auto* fo = dynamic_cast<Root::FunctionObject*> (p.value.getObject()))
            if (fo->parameterNames.size() == 1)
                names.add (p.name.toString());

    // Namespaces are walked one level deep, so a name gets at most one prefix.
    if (auto* sd = root->specialData.get())
    {
        addScriptFunctionNames (1, *sd, true, names);

        for (auto* ns : sd->namespaceList)
            if (ns != nullptr)
                addScriptFunctionNames (1, *ns, false, names);
    }

    return names;
}

NodePropertyComponent::Comp::Comp (NodeBase* n, juce::ValueTree tree) : node (n), propertyTree (tree)
{
    auto* um = n != nullptr ? n->getUndoManager() : nullptr;
    // Bound before any editor is made, because the editors below refer to this Value or read their
    // first text from it. The false lets changes in the tree be reported asynchronously.
    value.referTo (propertyTree.getPropertyAsValue (PropertyIds::Value, um, false));

    setupButton (publicButton, laf);
    publicButton.getToggleStateValue().referTo (propertyTree.getPropertyAsValue (PropertyIds::Public, um, false));
    addAndMakeVisible (publicButton);

    // An ID is matched without its part up to the first dot: "a.Callback" becomes "Callback".
    // "Callback" has no dot, which gives an empty text, so the whole ID is used. "a.b.Code"
    // becomes "b.Code", matches no case and gets a text field.
    const auto shortId = propertyTree.getProperty (PropertyIds::ID).toString().fromFirstOccurrenceOf (".", false, false);
    const auto id = shortId.isEmpty() ? propertyTree.getProperty (PropertyIds::ID).toString() : shortId;

    if (id == "FillMode" || id == "UseMidi" || id == "UseResetValue" || id == "UseFreqDomain")
    {
        auto b = std::make_unique<juce::TextButton> ("Enabled");
        setupButton (*b, laf);
        b->getToggleStateValue().referTo (value);
        editor = std::move (b);
    }
    else if (id == "Callback" || id == "Connection")
    {
        // The choices are gathered once, here; a row that is already open does not follow later
        // changes to the script or the network.
        const auto items = id == "Callback" ? getCallbackNames (n)
                                            : (receiveNodeLister.load() != nullptr ? receiveNodeLister.load() (n) : juce::StringArray());
        auto box = std::make_unique<juce::ComboBox>();
        box->addItemList (items, 1);
        // Shows the stored text even when it is not among the choices, and without a notification,
        // so that building the row writes nothing to the tree.
        box->setText (value.toString(), juce::dontSendNotification);
        box->addListener (this);
        value.addListener (this);
        editor = std::move (box);
    }
    else if (id == "Code")
    {
        auto b = std::make_unique<juce::TextButton> ("Edit Code");
        b->setLookAndFeel (&laf);
        b->onClick = [this] { openCodeEditor(); };
        editor = std::move (b);
    }
    else
    {
        auto te = std::make_unique<juce::TextEditor>();
        te->setLookAndFeel (&laf);
        te->getTextValue().referTo (value);
        editor = std::move (te);
    }

    addAndMakeVisible (*editor);
}

// The look-and-feel is declared last and thus destroyed first, before the button and the editor
// that point to it. Both pointers are therefore cleared here, in the body.
NodePropertyComponent::Comp::~Comp()
{
    value.removeListener (this);

    if (auto* box = dynamic_cast<juce::ComboBox*> (editor.get()))
        box->removeListener (this);

    if (editor != nullptr)
        editor->setLookAndFeel (nullptr);

    editor = nullptr;
    publicButton.setLookAndFeel (nullptr);
}

void NodePropertyComponent::Comp::resized()
{
    // The switch has priority in a narrow row: at width 200 the editor gets 160 and the switch 40,
    // at width 30 the editor gets 0.
    const int bw = juce::jmin (getWidth(), publicButtonWidth);
    publicButton.setBounds (getWidth() - bw, 0, bw, getHeight());

    if (editor != nullptr)
        editor->setBounds (0, 0, getWidth() - bw, getHeight());
}

void NodePropertyComponent::Comp::comboBoxChanged (juce::ComboBox* box)
{
    value.setValue (box->getText());
}

// Brings undo and other outside changes into the box. Setting the text silently keeps this from
// calling comboBoxChanged and writing the value again.
void NodePropertyComponent::Comp::valueChanged (juce::Value&)
{
    if (auto* box = dynamic_cast<juce::ComboBox*> (editor.get()))
        box->setText (value.toString(), juce::dontSendNotification);
}

void NodePropertyComponent::Comp::openCodeEditor()
{
    auto* n = node.get();
    auto opener = codeEditorOpener.load();

    if (n == nullptr || opener == nullptr)
        return;

    const auto code = n->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "Code");

    if (! code.isValid())
        return;

    // Opened after the click has been handled, and only while the node still exists.
    juce::WeakReference<NodeBase> target (n);
    // The lambda captures no pointer to this row, so the row may be deleted before the call runs.
    juce::MessageManager::callAsync ([target, code, opener]
                                     {
                                         if (auto* t = target.get())
                                             opener (*t, code);
                                     });
}

NodePropertyComponent::NodePropertyComponent (NodeBase* n, const juce::String& name, juce::ValueTree propertyTree)
    : juce::PropertyComponent (name, 25), comp (n, propertyTree)
{
    addAndMakeVisible (comp);
}

NodePropertyComponent::~NodePropertyComponent() = default;
} // namespace vennet
