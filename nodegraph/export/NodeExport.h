#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
class NodeBase;

/** Writes the class text of a node as a source file into a node folder, and the folder's
    "includes.cpp" that includes every such file: the global node folder (compiled into the
    framework's own build; the "CustomNodePath" setting names it) or the project node folder
    (compiled into a project's plug-in; nothing names it yet, so it stays empty).

    Files are written beside their target and moved into place, with CR LF line ends; a failed
    write keeps the old file and is reported. Only class names that are C++ identifiers are
    written, so a file never lands outside its folder. The user is told through
    ovra::showMessageWindow. Message thread only. */
struct NodeExport
{
    static juce::File getGlobalFolder();

    /** The folder becomes the path when it is absolute, else (empty or relative) none. */
    static void setGlobalFolder (const juce::String& path);

    static juce::File getProjectFolder();

    /** Nothing in the engine calls it yet: a project setting for the folder is still to come. */
    static void setProjectFolder (const juce::File& folder);

    /** True when the folder is an existing directory (asked each time). */
    static bool globalFolderExists();
    static bool projectFolderExists();

    /** Writes className.cpp into the folder (in namespace vennet::project for the project folder,
        vennet::custom for any other), rewrites the folder's include file and tells the user. A
        class name that is no C++ identifier, an empty class text or a failed write is refused
        with a message; then nothing is written and the include file stays as it was. */
    static juce::Result exportNode (const juce::String& className, const juce::String& classText, const juce::File& folder);

    static juce::Result exportToGlobalFolder (const juce::String& className, const juce::String& classText);
    static juce::Result exportToProjectFolder (const juce::String& className, const juce::String& classText);

    /** Exports the node's whole class under its ID; a container whose tree cannot be written as
        source is refused with a message naming the node (checkCppExport). */
    static juce::Result exportNodeClass (NodeBase& node, const juce::File& folder);

    /** Rewrites the folder's "includes.cpp": one include per "name.cpp" in the folder (name a C++
        identifier; plain files, links not followed), sorted by file name; in the project folder
        with the header include before and the project factory after. Returns the line that
        includes the file; an empty text when the folder is no directory (nothing written) or
        the file could not be written. */
    static juce::String createIncludeFile (const juce::File& folder);
};
} // namespace vennet
