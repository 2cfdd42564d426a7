#pragma once

#include "codec/zorv/ZorvArchiver.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ovra
{
class MainController;

/** The sample installer without its window: it asks for the downloaded sample archive and the
    destination (message windows and choosers through the modal seam), holds the dialog's choices
    and fields as plain values, and on OK extracts the archive on a worker thread of its own. A
    successful installation records the destination as the plug-in's sample folder ("LW"), marks
    the samples found, reloads the samplers that wait for them and, when asked, deletes part 1 of
    the archive. A dialog window wraps it: it shows the fields, the status text and the progress
    values, and calls startTask for OK and cancel for Cancel.

    Threads: construction, the setters, startTask, cancel and destruction on the message thread;
    the extraction and its messages on the worker; the closing steps on the message thread after
    the task. The status text can be read from any thread; the progress values are plain doubles
    that the worker writes and a progress bar polls. */
class SampleDataImporter : private zorv::ZorvArchiver::Listener,
                           private juce::AsyncUpdater
{
public:
    /** The opening sequence: the two message windows and the two choosers, the default
        destination, the preset choices and the initial status. Message thread. */
    explicit SampleDataImporter (MainController& mc);
    ~SampleDataImporter() override;

    static constexpr const char* title = "SAMPLE INSTALLER";

    /** $XDG_DATA_HOME (or ~/.local/share)/Quenthal/Orvenilde3/Samples. */
    static juce::File getDefaultDestination();

    /** The items of the two choices; the index is the value used. */
    static juce::StringArray getOverwriteItems() { return { "Overwrite if newer", "Leave existing files", "Force overwrite" }; }
    static juce::StringArray getDeleteArchiveItems() { return { "No", "Yes" }; }

    /** The archive picked in the first chooser (empty when the user cancelled it). */
    juce::File getChosenArchive() const { return chosenArchive; }

    /** The archive field: part 1 of the archive to extract. */
    juce::File getArchiveFile() const { return archiveFile; }
    void setArchiveFile (const juce::File& f) { archiveFile = f; }

    /** The destination field. */
    juce::File getTargetDirectory() const { return targetDirectory; }
    void setTargetDirectory (const juce::File& f) { targetDirectory = f; }

    /** "Overwrite existing samples": the extraction's overwrite mode (0 if newer, 1 leave, 2 force). */
    int getOverwriteIndex() const noexcept { return overwriteIndex; }
    void setOverwriteIndex (int index) { overwriteIndex = juce::jlimit (0, 2, index); }

    /** "Delete Sample Archive after extraction": 0 "No", 1 "Yes". */
    int getDeleteArchiveIndex() const noexcept { return deleteArchiveIndex; }
    void setDeleteArchiveIndex (int index) { deleteArchiveIndex = juce::jlimit (0, 1, index); }

    /** The status text. Any thread. */
    juce::String getStatusText() const;

    /** Progress of the current file, of the current part file and over all parts (0 to 1). */
    double& getProgress() noexcept { return progress; }
    double& getPartProgress() noexcept { return partProgress; }
    double& getTotalProgress() noexcept { return totalProgress; }

    /** The OK checks: a warning and false when the archive field names no file or the
        destination is no folder. */
    bool canStartTask();

    /** OK: when the checks pass, starts the installation on the worker thread and returns true.
        While an ended installation still waits for its closing steps, runs them instead (they
        close the dialog) and returns false. */
    bool startTask();

    /** Cancel: asks the worker to stop. Nothing of the closing steps happens and no closing
        message is shown; what was written so far stays. */
    void cancel();

    /** Whether the worker is still installing. */
    bool isTaskRunning() const;

    /** Called on the message thread once the closing steps of a task that was not cancelled are
        done (the dialog closes then). */
    std::function<void()> onFinished;

    /** The task's outcome and the last critical error of the extraction; read them after the
        task has finished. */
    juce::Result getResult() const { return result; }
    juce::String getCriticalError() const { return criticalError; }

private:
    struct Worker : public juce::Thread
    {
        explicit Worker (SampleDataImporter& o) : juce::Thread ("Sample Installer"), owner (o) {}
        void run() override;
        SampleDataImporter& owner;
    };

    void runTask();
    void onTaskFinished();
    void handleAsyncUpdate() override;

    void onStatusMessage (const juce::String& message) override;
    void onVerboseMessage (const juce::String& message) override;
    void onCriticalError (const juce::String& message) override;

    void showStatusMessage (const juce::String& text);

    MainController& mc;
    juce::File chosenArchive;
    juce::File archiveFile;
    juce::File targetDirectory;
    int overwriteIndex = 0;
    int deleteArchiveIndex = 0;

    // What OK started: the fields as they were then, so that edits meanwhile do not reach the worker.
    zorv::ZorvArchiver::ExtractOptions options;
    int deleteArchiveChoice = 0;

    double progress = 0.0, partProgress = 0.0, totalProgress = 0.0;
    juce::Result result { juce::Result::ok() };
    juce::String criticalError;

    mutable juce::CriticalSection statusLock;
    juce::String statusText;

    std::atomic<bool> cancelled { false };
    std::unique_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleDataImporter)
};
} // namespace ovra
