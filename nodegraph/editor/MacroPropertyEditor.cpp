/*
 * Builds the popup that lists the connections of one parameter or modulation source and lets the
 * user search, edit, remove, follow or add them. The constructor fills the connections array,
 * either from a stored child list or from the macros that drive the parameter, and
 * rebuildEditors() turns the entries that pass the search into ConnectionEditor rows.
 * updateContentLayout() then stacks the rows, and resized() places the outer parts. Removing a
 * connection and jumping to its target are posted to the message loop and capture no raw pointer
 * to a row. The add menu and its callback both read collectAddEntries(), so an item number maps
 * back to a list built in the same order.
 */
#include "nodegraph/editor/MacroPropertyEditor.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/NodeHelpManager.h"
#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/KeyboardPopup.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "nodegraph/parameters/ConnectionBase.h"
#include "nodegraph/parameters/MacroParameter.h"
#include "nodegraph/parameters/NodeParameter.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <memory>

namespace vennet
{
namespace
{
using ovra::EmbeddedFonts::Face;

juce::String idOf (const juce::ValueTree& v)
{
    return v.getProperty (PropertyIds::ID).toString();
}
} // namespace

// ================================================================================= connection editor

const juce::Array<juce::Identifier>& MacroPropertyEditor::ConnectionEditor::getRowsHiddenByExpression()
{
    // Built once and shared by all editors. expressionChanged() compares these IDs with the
    // component names of the panel's rows, so a row whose name differs from its property ID would
    // stay visible.
    static const juce::Array<juce::Identifier> ids { PropertyIds::MinValue, PropertyIds::MaxValue, PropertyIds::StepSize, PropertyIds::SkewFactor,
                                                     PropertyIds::Converter, PropertyIds::OpType,   PropertyIds::Enabled };
    return ids;
}

MacroPropertyEditor::ConnectionEditor::ConnectionEditor (NodeBase* n, juce::ValueTree c, bool source)
    : node (n),
      connection (c),
      deleteButton ("delete", this, factory),
      gotoButton ("goto", this, factory),
      propertyEditor (n, true, c,
                      { PropertyIds::NodeId, PropertyIds::ParameterId, PropertyIds::UpperLimit, PropertyIds::LowerLimit, PropertyIds::Inverted }),
      showSource (source)
{
    // The bar colour comes from the node the connection points to. Without a node, a network or a
    // target found by ID, colour keeps its alpha of 0 and paint() draws the name alone.
    if (n != nullptr)
    {
        if (auto* network = n->getRootNetwork())
            if (auto* target = network->findNode (connection.getProperty (PropertyIds::NodeId).toString()))
                colour = juce::Colour (NodeBase::HelpManager::readColour (target->getValueTree()));
    }

    // Asynchronous delivery keeps the row changes out of the property write itself. The lambda
    // captures this, so the listener must not outlive the editor; as the last member it is
    // destroyed before the panel that the callback touches.
    expressionListener.setCallback (connection, { PropertyIds::Expression }, ovra::valuetree::AsyncMode::Asynchronously,
                                    [this] (const juce::Identifier&, const juce::var& v) { expressionChanged (v); });

    addAndMakeVisible (propertyEditor);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (gotoButton);
    updateSize();
}

MacroPropertyEditor::ConnectionEditor::~ConnectionEditor() = default;

void MacroPropertyEditor::ConnectionEditor::expressionChanged (const juce::var& value)
{
    // Only emptiness counts: the text is not checked for being a valid expression, and clearing it
    // brings the rows back.
    const bool hide = value.toString().isNotEmpty();

    for (auto* row : propertyEditor.getPanel().getRows())
        if (getRowsHiddenByExpression().contains (juce::Identifier (row->getName())))
            row->setVisible (! hide);

    // Changing a child's visibility does not lay out its parent in JUCE, so the panel has to be
    // told to close or open the gaps before any height is read from it.
    propertyEditor.getPanel().resized();

    // A changed height moves every row below this one, so inside the popup the whole stack is laid
    // out again, which also calls updateSize() here. An editor used on its own only has to resize
    // itself.
    if (auto* parent = findParentComponentOfClass<MacroPropertyEditor>())
        parent->updateContentLayout();
    else
        updateSize();
}

void MacroPropertyEditor::ConnectionEditor::updateSize()
{
    // The property editor goes first, because this component's size is derived from its new
    // bounds.
    propertyEditor.updateSize();
    setSize (propertyEditor.getWidth(), propertyEditor.getHeight() + headerHeight);
}

void MacroPropertyEditor::ConnectionEditor::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    const auto header = getLocalBounds().removeFromTop (juce::jmin (getHeight(), headerHeight));
    const auto font = ovra::EmbeddedFonts::getFont (Face::SourceCodeProRegular, 15.0f);
    const auto text = MacroPropertyEditor::getConnectionName (connection, showSource);
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText (text, header, juce::Justification::centred, true);

    if (colour.getAlpha() == 0)
        return;

    // The coloured bars fill the space on both sides of the centred name. With a width of 300 and
    // a text width of 85, iw is 294 and half is (300 - 100) / 2 = 100, so the left bar runs from
    // 23 to 103 and the right one from 197 to 297, while the text covers about 107 to 193.
    const float tw = font.getStringWidthFloat (text);
    const float iw = (float) juce::jmax (w - 6, 0);
    const float half = ((float) w - (tw + 15.0f)) / 2.0f;
    const float free = juce::jmin (iw, half);

    g.setColour (colour);

    // The first 20 pixels on the left stay free for the goto button. A name too long for the
    // header makes half small or negative; the differences then fall to zero or below and no bar
    // is drawn.
    if (free - juce::jmin (free, 20.0f) > 0.0f)
        g.fillRoundedRectangle (3.0f + juce::jmin (free, 20.0f), 4.0f, free - juce::jmin (free, 20.0f), 16.0f, 3.0f);

    const float rightWidth = juce::jmin (half, iw - free);

    if (rightWidth > 0.0f)
        g.fillRoundedRectangle (3.0f + iw - rightWidth, 4.0f, rightWidth, 16.0f, 3.0f);
}

void MacroPropertyEditor::ConnectionEditor::resized()
{
    const int w = getWidth();
    gotoButton.setBounds (2, 2, 16, 16);
    // The button sits in a header-high square at the right edge, inset by 4. For a width of 300
    // that gives x = 300 - 24 + 4 = 280.
    deleteButton.setBounds (w - juce::jmin (w, headerHeight) + 4, 4, 16, 16);
    propertyEditor.setBounds (0, headerHeight, w, juce::jmax (0, getHeight() - headerHeight));
}

void MacroPropertyEditor::ConnectionEditor::buttonClicked (juce::Button* b)
{
    if (b == &deleteButton)
    {
        // The removal deletes this editor (the list follows its tree): it runs after the click.
        juce::WeakReference<NodeBase> owner (node);
        // Copying a ValueTree copies a reference to the same shared data, so the posted step
        // removes the real connection even if this editor is gone by then.
        auto tree = connection;

        juce::MessageManager::callAsync ([owner, tree]() mutable
                                         {
                                             auto* n = owner.get();
                                             // The parent is looked up when the step runs, not at
                                             // the click. A connection that something else removed
                                             // in between has no valid parent, and nothing
                                             // happens.
                                             auto parent = tree.getParent();

                                             if (n == nullptr || ! parent.isValid())
                                                 return;

                                             auto* um = n->getUndoManager();

                                             // A new transaction makes the removal an undo step of
                                             // its own. With a null undo manager the child is
                                             // still removed, but cannot be undone.
                                             if (um != nullptr)
                                                 um->beginNewTransaction();

                                             parent.removeChild (tree, um);
                                         });
        return;
    }

    if (b == &gotoButton)
    {
        auto* n = node.get();
        auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
        auto* target = network != nullptr ? network->findNode (connection.getProperty (PropertyIds::NodeId).toString()) : nullptr;

        if (target == nullptr)
            return;

        // Everything the posted step needs is found now, while this editor is still in the
        // component tree. Closing the window may delete the editor, so the lambda captures weak
        // pointers and never this.
        juce::Component::SafePointer<DspNetworkGraph::ScrollableParent> scroller (findParentComponentOfClass<DspNetworkGraph::ScrollableParent>());
        juce::Component::SafePointer<juce::Component> window (findParentComponentOfClass<MacroPropertyEditor>());
        juce::WeakReference<NodeBase> targetNode (target);
        juce::WeakReference<DspNetwork> net (network);

        juce::MessageManager::callAsync ([scroller, window, targetNode, net]
                                         {
                                             auto* t = targetNode.get();
                                             auto* nw = net.get();

                                             if (t == nullptr || nw == nullptr)
                                                 return;

                                             auto* s = scroller.getComponent();

                                             // The window is closed before the focus is moved, so
                                             // the keyboard focus ends up on the target's
                                             // component. Without a scroller or a visible
                                             // component both parts are skipped, but the selection
                                             // below still changes.
                                             if (s != nullptr)
                                                 s->closeModalWindowIfShowing (window.getComponent());

                                             if (auto* graph = s != nullptr ? s->getGraph() : nullptr)
                                                 if (auto* c = graph->findNodeComponent (t))
                                                     c->grabKeyboardFocus();

                                             nw->getSelection().deselectAll();
                                             nw->updateSelection (t, 0);
                                         });
    }
}

// ================================================================================= content

MacroPropertyEditor::Content::Content (MacroPropertyEditor& parent) : editor (&parent)
{
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x33ffffff));
    searchField.setFont (ovra::EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f));
    searchField.setSelectAllWhenFocused (true);
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    // The popup itself listens, not the content, because the search filters the popup's
    // connections. The parent is still under construction here, so the reference may only be
    // stored, not used.
    searchField.addListener (&parent);
    addAndMakeVisible (searchField);
}

void MacroPropertyEditor::Content::resized()
{
    // The field starts right of the 16 pixel search icon and ends at y = 64, which leaves 20
    // pixels before the first row at contentTop. The limits keep its size from going negative when
    // the content is very small.
    searchField.setBounds (24, 40, juce::jmax (0, getWidth() - 24), juce::jmax (0, juce::jmin (getHeight() - 40, 24)));
}

void MacroPropertyEditor::Content::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (ovra::EmbeddedFonts::getFont (Face::OxygenBold, 15.0f));
    g.drawText ("Connections", juce::Rectangle<int> (16, 5, juce::jmax (0, getWidth() - 16), juce::jmax (0, juce::jmin (getHeight() - 5, 30))),
                juce::Justification::centred, true);

    auto p = KeyboardPopup::createSearchIcon();
    // The rotation has to come before the fit: the scaling transform is computed from the path's
    // current bounds, and rotating afterwards would turn the icon about the origin and out of its
    // box.
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    p.applyTransform (p.getTransformToScaleToFit (juce::Rectangle<float> (4.0f, 44.0f, 16.0f, 16.0f), true));
    g.setColour (juce::Colour (0x99ffffff));
    g.fillPath (p);
}

// ================================================================================= editor

MacroPropertyEditor::MacroPropertyEditor (NodeBase* n, juce::ValueTree data, const juce::Identifier& childType)
    : isSourceList (dynamic_cast<NodeContainer*> (n) != nullptr || childType == PropertyIds::ModulationTargets),
      node (n),
      propertyEditor (n, false, data),
      content (*this),
      resizer (this, &constrainer)
{
    if (isSourceList)
    {
        // Opening the popup can itself add an empty child list to the tree, since the listener
        // needs a valid tree to watch. That write goes through the node's undo manager if there is
        // a node.
        connectionList = data.getOrCreateChildWithName (childType, n != nullptr ? n->getUndoManager() : nullptr);
        childListener.setCallback (connectionList, ovra::valuetree::AsyncMode::Asynchronously,
                                   [this] (juce::ValueTree child, bool wasAdded) { connectionListChanged (child, wasAdded); });

        for (const auto& c : connectionList)
            connections.add (c);
    }
    else if (n != nullptr)
    {
        // ValueTree equality means the same shared data, not equal contents, so this finds the
        // parameter that was built on exactly this tree. Without a match, parameter stays null and
        // the list stays empty.
        for (int i = 0; i < n->getNumParameters(); ++i)
            if (auto* p = n->getParameter (i); p != nullptr && p->data == data)
                parameter = p;

        if (auto* p = parameter.get())
        {
            // One macro can drive several parameters, so its connections are filtered down to
            // those that target this one.
            for (auto* macro : p->getConnectedMacroParameters())
                for (const auto& c : macro->getOrCreateConnectionTree())
                    if (ConnectionBase::matchesTarget (p, c))
                        connections.add (c);
        }
    }

    addAndMakeVisible (propertyEditor);
    addAndMakeVisible (viewport);
    // The false keeps ownership here: content is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);

    // The starting height grows with the list up to a limit: two connections give 110 * 2 + 100 =
    // 320, five give 650, and six would give 760 but stop at 700. Beyond that the viewport
    // scrolls.
    int listHeight = connections.isEmpty() ? emptyListHeight : juce::jmin (connectionHeight * connections.size() + listExtraHeight, maxListHeight);

    if (! isSourceList)
    {
        listHeight += addButtonHeight;
        addButton.setLookAndFeel (&buttonLaf);
        addButton.addListener (this);
        addAndMakeVisible (addButton);
    }

    // The scroll bar gets its own strip beside the rows, which are as wide as the property editor,
    // so it does not cover them.
    const int width = propertyEditor.getWidth() + viewport.getScrollBarThickness();
    setSize (width, listHeight + propertyEditor.getHeight());

    // Equal limits fix the width, so dragging the corner changes only the height.
    constrainer.setMinimumWidth (width);
    constrainer.setMaximumWidth (width);
    addChildComponent (resizer);
    rebuildEditors();
}

MacroPropertyEditor::~MacroPropertyEditor()
{
    // buttonLaf is declared after addButton and therefore destroyed first, so the button has to
    // let go of it here.
    addButton.setLookAndFeel (nullptr);
    editors.clear();
}

void MacroPropertyEditor::connectionListChanged (juce::ValueTree child, bool wasAdded)
{
    // Only a removal changes the array. It holds its own references to the trees, so a removed
    // connection would otherwise stay listed.
    if (! wasAdded)
    {
        for (int i = connections.size(); --i >= 0;)
        {
            if (connections.getReference (i) == child)
            {
                connections.remove (i);
                break;
            }
        }
    }

    rebuildEditors();
}

void MacroPropertyEditor::textEditorTextChanged (juce::TextEditor& e)
{
    searchText = e.getText().toLowerCase();
    rebuildEditors();
}

void MacroPropertyEditor::rebuildEditors()
{
    // This deletes every row, so it must not run inside a callback of one of them. The delete
    // button's posted removal and the asynchronous child listener keep to that.
    editors.clear();

    for (const auto& c : connections)
    {
        // Both sides are lower case, so "gain" finds "A.Gain". The match is made on the same name
        // that the row's header shows.
        if (searchText.isNotEmpty() && ! getConnectionName (c, ! isSourceList).toLowerCase().contains (searchText))
            continue;

        // The array owns the row and content only displays it. In target view every row has the
        // same target, so the header names the source instead.
        content.addAndMakeVisible (editors.add (new ConnectionEditor (node.get(), c, ! isSourceList)));
    }

    updateContentLayout();
    resized();
}

void MacroPropertyEditor::updateContentLayout()
{
    int h = contentTop;

    for (auto* e : editors)
    {
        // Heights are settled in a first pass, because a row with hidden properties is shorter.
        // Two rows of 134 pixels give 84 + 144 + 144 = 372 for the content, and the second pass
        // puts them at 84 and 228.
        e->updateSize();
        h += e->getHeight() + editorGap;
    }

    content.setSize (propertyEditor.getWidth(), h);

    int y = contentTop;

    for (auto* e : editors)
    {
        e->setTopLeftPosition (0, y);
        y += e->getHeight() + editorGap;
    }
}

void MacroPropertyEditor::resized()
{
    // The title and the search field live in the viewport, so they disappear with it when there
    // are no connections. A search without hits keeps them, since the unfiltered array is tested.
    viewport.setVisible (! connections.isEmpty());
    resizer.setVisible (connections.size() > 2);

    propertyEditor.setTopLeftPosition (0, 0);
    auto rest = getLocalBounds().withTrimmedTop (juce::jmin (getHeight(), propertyEditor.getBottom()));

    // The button takes its strip from the bottom before the viewport gets the remainder, so the
    // list cannot cover it.
    if (! isSourceList)
        addButton.setBounds (rest.removeFromBottom (juce::jmin (rest.getHeight(), addButtonHeight)));

    viewport.setBounds (rest);

    const int side = viewport.getScrollBarThickness();
    resizer.setBounds (getLocalBounds().getIntersection ({ getWidth() - side, getHeight() - side, side, side }));
}

juce::String MacroPropertyEditor::getConnectionName (const juce::ValueTree& connection, bool sourceSide)
{
    if (sourceSide)
    {
        // Two levels up from the connection is the parameter's tree, and two more levels up is its
        // node, with a list tree in between each time. A connection already detached from its tree
        // yields invalid parents and the name ".".
        const auto parameterTree = connection.getParent().getParent();
        const auto ownerTree = parameterTree.getParent().getParent();
        return idOf (ownerTree) + "." + idOf (parameterTree);
    }

    return connection.getProperty (PropertyIds::NodeId).toString() + "." + connection.getProperty (PropertyIds::ParameterId).toString();
}

void MacroPropertyEditor::collectAddEntries (juce::Array<Entry>& macros, juce::Array<Entry>& modulations) const
{
    auto* n = node.get();

    // Walking from the direct parent outwards puts the nearest container first. The order matters,
    // because menu results are indices into these arrays.
    for (auto* c = n != nullptr ? n->findParentNode() : nullptr; c != nullptr; c = c->findParentNode())
    {
        const auto containerId = c->readId();

        if (auto* container = dynamic_cast<NodeContainer*> (c))
        {
            for (int i = 0; i < container->getNumChildNodes(); ++i)
                if (auto* mod = dynamic_cast<ModulationSourceNode*> (container->getChildNode (i)); mod != nullptr && mod->isModulationSource())
                    modulations.add ({ containerId, mod->readId() });
        }

        for (int i = 0; i < c->getNumParameters(); ++i)
            if (auto* p = c->getParameter (i))
                macros.add ({ containerId, p->getId() });
    }
}

juce::PopupMenu MacroPropertyEditor::createAddConnectionMenu()
{
    juce::Array<Entry> macros, modulations;
    collectAddEntries (macros, modulations);

    juce::PopupMenu m;

    if (! macros.isEmpty())
    {
        m.addSectionHeader ("Connect to Macro Parameter");

        // Item IDs start well above 0, which JUCE reports for a dismissed menu. The third macro
        // gets 9002 and the second modulation source 12001; the ranges stay apart for up to 3000
        // macros.
        for (int i = 0; i < macros.size(); ++i)
            m.addItem (macroResultOffset + i, macros[i].containerId + macros[i].secondId);
    }

    if (! modulations.isEmpty())
    {
        m.addSectionHeader ("Connect to Modulation");

        for (int i = 0; i < modulations.size(); ++i)
            m.addItem (modulationResultOffset + i, modulations[i].containerId + modulations[i].secondId);
    }

    return m;
}

std::function<void (int)> MacroPropertyEditor::createAddConnectionCallback()
{
    // The menu is asynchronous, so the popup may have been deleted by the time a result arrives.
    juce::Component::SafePointer<MacroPropertyEditor> safeThis (this);

    return [safeThis] (int result)
    {
        auto* e = safeThis.getComponent();

        if (e == nullptr || result < macroResultOffset)
            return;

        auto* p = e->parameter.get();

        if (p == nullptr || e->isSourceList)
            return;

        // The entries are read again: the menu's indices name the list as it is built.
        juce::Array<Entry> macros, modulations;
        e->collectAddEntries (macros, modulations);

        if (result < modulationResultOffset)
        {
            const int index = result - macroResultOffset;

            // The network can change while the menu is open, so an index that no longer exists in
            // the fresh list is ignored.
            if (juce::isPositiveAndBelow (index, macros.size()))
                p->addConnectionFrom (createConnectionDragDescription (macros[index].containerId, macros[index].secondId, false));
        }
        else
        {
            const int index = result - modulationResultOffset;

            // A modulation source is named by its node ID alone, so the container's ID shown in
            // the menu is not passed on.
            if (juce::isPositiveAndBelow (index, modulations.size()))
                p->addConnectionFrom (createConnectionDragDescription (modulations[index].secondId, {}, true));
        }
    };
}

void MacroPropertyEditor::buttonClicked (juce::Button* b)
{
    if (b != &addButton || parameter.get() == nullptr)
        return;

    auto menu = createAddConnectionMenu();
    // showMenuAsync() returns at once. The lambda's shared pointer keeps the look and feel alive
    // until the menu has finished with it; a local object would be gone while the menu is still
    // drawn.
    auto laf = std::make_shared<ovra::PopupLookAndFeel>();
    menu.setLookAndFeel (laf.get());
    auto callback = createAddConnectionCallback();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addButton), [laf, callback] (int result) { callback (result); });
}
} // namespace vennet
