/*
 * Keeps the files included by the last compile and their editor windows, closing the windows still
 * open when the listener is destroyed.
 */
#include "scripting/processors/FileChangeListener.h"

#include "vq_core/main/MainController.h"

namespace ovra
{
FileChangeListener::FileChangeListener (MainController* mc) : fileMainController (mc) {}

FileChangeListener::~FileChangeListener()
{
    // A window deleted earlier leaves a null SafePointer, so it is skipped.
    for (auto& w : fileEditorWindows)
        if (auto* window = w.getComponent())
            window->closeButtonPressed();

    fileEditorWindows.clear();
    watchedFiles.clear();
    masterReference.clear();
}

void FileChangeListener::addWatchedFile (const juce::File& file)
{
    if (fileMainController != nullptr)
        watchedFiles.add (fileMainController->getExternalScriptFile (file));
}

void FileChangeListener::setWatchedFileResult (const juce::String& fullPath, const juce::String& errorText)
{
    // No early exit: the same file added twice gets the text on both entries.
    for (auto* f : watchedFiles)
        if (f->getFile().getFullPathName() == fullPath)
            f->setErrorText (errorText);
}
} // namespace ovra
