#pragma once

#include "nodegraph/core/DspNetwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
class NodeComponent;

/** The actions on one node that every menu and command of the editor leads to, by number (the
    node component carries them out in handleContextMenuResult), and the steps the editor's
    popups post to insert or paste nodes. Message thread only. */
namespace NodeActions
{
enum Result
{
    exportToCustomFolder = 1,
    exportToProjectFolder,
    copyAsSnippet,
    createScreenshot,
    editProperties,
    unfreeze,
    freeze,
    wrapInChain,
    wrapInSplit,
    wrapInMulti,
    wrapInFrame,
    wrapInOversample,
    surroundWithFeedback,
    surroundWithMidSide
};

/** The clipboard marker in front of a node snippet. */
inline const juce::String snippetMarker ("Vennet");

/** The most nodes a paste makes: a larger snippet is refused with a message before any node is
    made (the canvas shows every node, and a few thousand make every edit slow). */
inline constexpr int maxPastedNodes = 1000;

/** The marker and the node tree in the engine's compressed tree text. */
juce::String createSnippet (const juce::ValueTree& nodeTree);

/** The node tree of the first snippet in the text; invalid when there is none, when it does not
    pass the bounded tree reader, or when it is no "Node" tree. */
juce::ValueTree readSnippet (const juce::String& text);

/** The documentation repository folder of the screenshots (the "DocRepository" setting). The
    settings live above this folder, which registers the reader; while none is registered (or it
    gives an empty text) screenshots do nothing. */
using DocRepositoryReader = juce::String (*)();
void setDocRepositoryReader (DocRepositoryReader reader);

/** Opens the language playground on a code node's "Code" entry with the buffer handler of the
    processor that hosts the network, as the canvas scroller's window (getCodeEditorSize gives
    its size). The playground lies above this folder; the front end registers the opener at
    start-up, and while none is registered the popup's O key does nothing. */
using CodeEditorOpener = void (*) (NodeBase& node, juce::Component& scroller);
void setCodeEditorOpener (CodeEditorOpener opener);
CodeEditorOpener getCodeEditorOpener();

/** The playground's size in a scroller: 200 pixels less than the scroller each way, at most
    1280 x 800, never negative. */
juce::Rectangle<int> getCodeEditorSize (const juce::Component& scroller);

/** The action menu of the node popup editor for a kind (0: freeze and export, 1: wrap, 2:
    surround); empty for other kinds. */
juce::PopupMenu createNodeMenu (NodeBase& node, int kind);

/** What a chosen entry of the action menu does: 0 (dismissed) nothing; any other result is
    carried out by the node view, then the scroller's window closes. */
void handleNodeMenuResult (NodeComponent* component, juce::Component* scroller, int result);

/** The ID a wrap gives its container: "wrap" + the node ID + the smallest k from 1 that names no
    node of the network. */
juce::String getWrapContainerId (DspNetwork& network, const juce::String& nodeId);

/** The factory path of a wrap result (8 to 12) for a node; empty for other results. */
juce::String getWrapContainerPath (int result, const NodeBase& node);

} // namespace NodeActions

/** Pasting: the first node snippet of the clipboard goes, with fresh IDs, into the container at
    the index (-1 or past the end: appended) through the undo manager, and becomes the only
    selected node. The scroller's window is closed before and after. A clipboard without a
    readable node snippet pastes nothing; one of more than maxPastedNodes nodes pastes nothing and
    says so in a message. Returns the new node, or null. */
NodeBase* pasteNodesFromClipboard (juce::Component* scroller, NodeBase* container, int index);

/** Inserting by token: the node whose ID the token is, or else a new node of the token as factory
    path, goes into the container at the index and becomes the only selected node; an empty token
    inserts nothing. The scroller's window is closed in every case. Returns the node, or null. */
NodeBase* getOrCreateAndInsertNode (juce::Component* scroller, NodeBase* container, int index, const juce::String& token);
} // namespace vennet
