#pragma once

#include "vq_core/util/ExternalScriptFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class MainController;

/** The part of a script processor that knows the files its last compile included: one shared
    record per file (kept by the main controller, so its document and error text are shared by every
    processor that includes it), rebuilt after every compile, and the editor windows opened on
    them, which are closed when the processor goes.

    The list is changed only by the compile (before the interpreter is rebuilt) and on the message
    thread after it. */
class FileChangeListener
{
public:
    explicit FileChangeListener (MainController* mc);
    virtual ~FileChangeListener();

    /** Called when a watched file has changed. */
    virtual void watchedFileChanged() = 0;

    /** Appends the main controller's shared record of the file. */
    void addWatchedFile (const juce::File& file);

    /** Gives the error text to every watched file of that full path. */
    void setWatchedFileResult (const juce::String& fullPath, const juce::String& errorText);

    void clearWatchedFiles() { watchedFiles.clear(); }

    int getNumWatchedFiles() const noexcept { return watchedFiles.size(); }
    ExternalScriptFile* getWatchedFile (int index) const { return watchedFiles[index].get(); }
    const juce::ReferenceCountedArray<ExternalScriptFile>& getWatchedFiles() const noexcept { return watchedFiles; }

    /** An editor window of a watched file; told to close when the listener goes. Message thread. */
    void addFileEditorWindow (juce::DocumentWindow* window) { fileEditorWindows.add (window); }

private:
    MainController* fileMainController;
    juce::ReferenceCountedArray<ExternalScriptFile> watchedFiles;
    juce::Array<juce::Component::SafePointer<juce::DocumentWindow>> fileEditorWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileChangeListener)
    JUCE_DECLARE_NON_COPYABLE (FileChangeListener)
};
} // namespace ovra
