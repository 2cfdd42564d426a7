#pragma once

#include "docs/browser/DocCacheTools.h"
#include "docs/help/MarkdownHelpButton.h"
#include "docs/markdown/MarkdownContentProcessor.h"
#include "ui/windows/DialogWindowWithBackgroundThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace ovra
{
/** The dialog "Update documentation": on its worker it builds the cache content from the markdown
    files (action 0), brings "content.dat" and "images.dat" up to date from the documentation
    server (action 1), or writes an HTML version of the documentation (action 2). Silent, it shows
    no choices and no messages, only updates from the server and starts at once; the project holder
    starts it that way and it deletes itself when done.

    The server is asked for "cache/hash.json", "cache/content.dat" and "cache/images.dat" under the
    holder's base address, and only when that address is http or https (redirects too, on its
    host alone). A file whose hash differs from the installed one (or that is missing) is
    downloaded into a temporary file of this dialog's own beside it (two instances updating at once
    never share one), at most maxDownloadBytes, and installed only when its bytes have the CRC-32
    the server's "hash.json" names for it and it is one zstd frame holding a valid value tree (its
    content checksum verified when it has one); a file that fails keeps the installed file and its
    old hash, so the next update asks for it again, and the status line says why.

    Cancel while the task runs stops it without waiting on the message thread: the running download
    is cancelled at once, and the dialog closes when the task has ended, with "Operation aborted by
    user".

    Threads: runTask and what it calls on the worker; the holder's listeners and the message
    windows on the message thread; everything else on the message thread. */
class DocUpdater : public DialogWindowWithBackgroundThread,
                   public MarkdownContentProcessor,
                   public DocCacheTools::Logger,
                   public juce::ComboBox::Listener
{
public:
    /** The outcome bits of an update (an update that read the server's hashes holds 4). */
    enum ResultBits
    {
        imagesDownloaded = 1,
        contentDownloaded = 2,
        hashesRead = 4,
        failed = 8,
        stoppedByUser = 16
    };

    enum Action
    {
        buildCacheAction = 0,
        updateFromServerAction = 1,
        exportHtmlAction = 2
    };

    /** Larger downloads are stopped and fail their check. */
    static constexpr juce::int64 maxDownloadBytes = (juce::int64) 64 * 1024 * 1024;

    /** The silent update's first question to the server gives up after this. */
    static constexpr int probeTimeoutMs = 2000;

    /** How often a running download is looked at. */
    static constexpr int downloadPollMs = 500;

    DocUpdater (MarkdownDatabaseHolder& holder, bool silent, bool editing);

    /** Stops the worker (no lock held) before it lets go of the holder. */
    ~DocUpdater() override;

    /** The message for a final result; empty for values without one. */
    static juce::String getResultMessage (int result);

    static juce::String getActionHelpText();
    static juce::String getBaseUrlHelpText();

    /** The base address of the HTML export: the text, or for an empty text the target folder as a
        file address with a final "/". */
    static juce::String getHtmlBaseURL (const juce::String& text, const juce::File& targetFolder);

    int getResult() const noexcept { return result.load(); }
    bool isSilent() const noexcept { return silent; }

    /** The last status text (also the ones a stop dropped from the status line). */
    juce::String getLastStatus() const;

    juce::FilenameComponent* getRepositoryChooser() const noexcept { return repositoryChooser.get(); }
    juce::FilenameComponent* getTargetChooser() const noexcept { return targetChooser.get(); }
    MarkdownHelpButton* getActionHelp() const noexcept { return actionHelp.getComponent(); }
    MarkdownHelpButton* getBaseUrlHelp() const noexcept { return baseUrlHelp.getComponent(); }

    // DocCacheTools::Logger
    void logMessage (const juce::String& message) override;

    /** The running download's bytes so far and its total (-1 when unknown). Download thread. */
    void progress (juce::int64 done, juce::int64 total);

    // juce::ComboBox::Listener
    void comboBoxChanged (juce::ComboBox* box) override;

    /** "Cancel" while the task runs asks it to stop and cancels its download, and returns at once:
        the dialog closes after the task has ended. Otherwise as the base does. */
    void buttonClicked (juce::Button* b) override;

protected:
    void runTask() override;
    void taskFinished() override;

    /** Takes the chosen action and fields for the worker. */
    bool canStartTask() override;

private:
    class Fetch;

    void setStatus (const juce::String& text);
    void tellUpdateListeners (bool started, bool successful);

    void runSilentUpdate();
    /** Waits until the message thread has handled what was posted before; false when the task
        was asked to stop meanwhile. Worker only. */
    bool waitForMessageThread();
    void buildCache();
    void updateFromServer();
    void exportHtml();

    enum class DownloadOutcome
    {
        installed,
        refused, // not fetched whole, or not a valid cache: the installed file stays
        stopped
    };

    /** Downloads, checks against the server's hash and installs one cache file. */
    DownloadOutcome downloadCacheFile (const juce::String& name, const juce::var& serverHash);

    /** Runs one download on its own thread until it ends or the task is asked to stop; the
        message thread can cancel it meanwhile (Cancel). */
    void runFetch (Fetch& fetch, int pollMs);
    void abortByUser();
    void refuseExport (const juce::String& message);

    static bool isFetchableAddress (const juce::URL& url);
    /** One zstd frame holding a valid tree of the file's root type, through the cache's bounded
        readers. */
    static bool isValidCacheFile (const juce::File& file, const juce::String& name);

    // Fields in their order.
    // The "?" beside the action box and the base-URL field; children of the dialog that follow
    // their control.
    juce::Component::SafePointer<MarkdownHelpButton> actionHelp;
    juce::Component::SafePointer<MarkdownHelpButton> baseUrlHelp;
    const bool silent;
    const bool editing;
    // Made here, on the message thread: the worker only copies it.
    const juce::WeakReference<MarkdownDatabaseHolder> holderRef;
    // The holder's address when the dialog was made: the worker never reads the holder's own,
    // which the message thread may change meanwhile.
    const juce::URL serverBase;
    std::unique_ptr<juce::FilenameComponent> repositoryChooser;
    std::unique_ptr<juce::FilenameComponent> targetChooser;
    std::unique_ptr<DocCacheTools::Builder> builder;
    std::atomic<int> result { 0 };

    // What the worker reads, taken on the message thread when the task starts.
    std::atomic<int> chosenAction { updateFromServerAction };
    juce::String chosenBaseURL;
    juce::File chosenTarget;
    // Whether the cache build wrote its files: set by the worker, read by taskFinished.
    juce::Result cacheWritten = juce::Result::ok();

    juce::CriticalSection statusLock;
    juce::String lastStatus;

    // The download the worker waits for, cancelled by Cancel (under fetchLock).
    juce::CriticalSection fetchLock;
    Fetch* runningFetch = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocUpdater)
};
} // namespace ovra
