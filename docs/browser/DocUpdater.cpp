#include "docs/browser/DocUpdater.h"

#include "docs/markdown/BoundedDownload.h"

#include "docs/export/DocumentationCache.h"
#include "docs/help/MarkdownHelpButton.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/OutsideText.h"
#include "vq_core/util/ReplaceFileWithText.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
namespace
{
constexpr int docDownloadConnectionTimeoutMs = 10000;
constexpr juce::int64 maxHashTextBytes = 64 * 1024;


/** The template's files and folders, without following symbolic links: a link in the template
    must not copy whatever it points at into the exported site. */
bool copyTemplate (const juce::File& source, const juce::File& target)
{
    if (! target.createDirectory())
        return false;

    for (const auto& folder : SafeFiles::findChildFiles (source, juce::File::findDirectories, true))
        if (! target.getChildFile (folder.getRelativePathFrom (source)).createDirectory())
            return false;

    for (const auto& file : SafeFiles::findChildFiles (source, juce::File::findFiles, true))
        if (! SafeFiles::isRegularFile (file) || ! file.copyFileTo (target.getChildFile (file.getRelativePathFrom (source))))
            return false;

    return true;
}

juce::String withWindowsLineEnds (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}
} // namespace

/** The updater's downloads, their progress shown by the dialog when it is given. */
class DocUpdater::Fetch : public BoundedDownload
{
public:
    Fetch (const juce::URL& u, int timeoutMs, juce::int64 limit, const juce::File& file, DocUpdater* progressTarget)
        : BoundedDownload ("Documentation download", u, timeoutMs, limit, file,
                           progressTarget != nullptr ? ProgressFunction ([progressTarget] (juce::int64 received, juce::int64 total)
                                                                         { progressTarget->progress (received, total); })
                                                     : ProgressFunction())
    {
    }
};

DocUpdater::DocUpdater (MarkdownDatabaseHolder& h, bool isSilent, bool isEditing)
    : DialogWindowWithBackgroundThread ("Update documentation"), MarkdownContentProcessor (h), silent (isSilent),
      editing (isEditing), holderRef (&h), serverBase (h.getBaseURL())
{
    holder.addContentProcessor (this);
    builder = DocCacheTools::createBuilder (holder, *this);

    if (silent)
    {
        addBasicComponents (false);
        startTaskThread();
        return;
    }

    if (builder != nullptr)
    {
        holder.addContentProcessor (&builder->getContentProcessor());
        builder->setProgressCounter (&(DialogWindowWithBackgroundThread::progress));
    }

    addComboBox ("action", { "Update local cached file", "Update docs from server", "Create local HTML offline docs" }, "Action");
    auto* box = getComboBoxComponent ("action");
    box->setSelectedItemIndex (editing ? buildCacheAction : updateFromServerAction, juce::dontSendNotification);
    box->addListener (this);
    actionHelp = MarkdownHelpButton::createAndAttachToComponent (box, getActionHelpText());

    addTextEditor ("baseURL", juce::String(), "Base URL");
    baseUrlHelp = MarkdownHelpButton::createAndAttachToComponent (getTextEditor ("baseURL"), getBaseUrlHelpText());

    const auto root = holder.getDatabaseRootDirectory();

    repositoryChooser = std::make_unique<juce::FilenameComponent> ("Markdown Repository", root, false, true, false, juce::String(),
                                                                   juce::String(), "No markdown repository specified");
    repositoryChooser->setSize (400, 32);
    addCustomComponent (repositoryChooser.get());

    targetChooser = std::make_unique<juce::FilenameComponent> ("Target directory", root.getSiblingFile ("html"), true, true, true,
                                                               juce::String(), juce::String(), "Select a HTML target directory");
    targetChooser->setSize (400, 32);
    targetChooser->setEnabled (false);
    addCustomComponent (targetChooser.get());

    holder.setProgressCounter (&(DialogWindowWithBackgroundThread::progress));
    addBasicComponents (true);
}

DocUpdater::~DocUpdater()
{
    // The worker touches the holder: it stops first. No lock is held while it does, so a worker
    // that waits for the message thread can still finish (prepareForDeletion did this already
    // when the dialog went through destroy).
    prepareForDeletion();

    if (auto* box = getComboBoxComponent ("action"))
        box->removeListener (this);

    holder.setProgressCounter (nullptr);
    holder.removeContentProcessor (this);

    if (builder != nullptr)
    {
        holder.removeContentProcessor (&builder->getContentProcessor());
        builder.reset();
    }

    // The alert window lays its custom components out again when its look-and-feel goes: it must
    // not find the choosers after they were deleted.
    for (int i = getNumCustomComponents(); --i >= 0;)
        if (auto* c = getCustomComponent (i); c == repositoryChooser.get() || c == targetChooser.get())
            removeCustomComponent (i);

    repositoryChooser.reset();
    targetChooser.reset();

    // The help buttons would go with their controls; they go first, with the dialog's own parts.
    for (auto* help : { actionHelp.getComponent(), baseUrlHelp.getComponent() })
        delete help;
}

juce::String DocUpdater::getResultMessage (int value)
{
    switch (value)
    {
        case 4:  return "Everything is up to date";
        case 5:  return "Updated Image blob";
        case 6:  return "Updated Content blob";
        case 7:  return "Updated Content and Image blob";
        case 8:  return "Can't connect to server";
        case 13: return "The Image.dat file is corrupt";
        case 14: return "The Content.dat file is corrupt";
        case 24: return "Operation aborted by user";
        default: return {};
    }
}

juce::String DocUpdater::getActionHelpText()
{
    juce::StringArray lines;
    lines.add ("### Action");
    lines.add ("There are three actions available here:  ");
    lines.add ("- You can create the cached files from the markdown files on your system");
    lines.add ("- You can choose to download the cached files from the server.");
    lines.add ("- You can create an HTML version of your documentation using the supplied templates");
    return lines.joinIntoString ("\n");
}

juce::String DocUpdater::getBaseUrlHelpText()
{
    juce::StringArray lines;
    lines.add ("### BaseURL");
    lines.add ("You can specify a Base URL that will be used in the generated HTML files to resolve relative links.  ");
    lines.add ("If you want it to work on your local computer, leave it empty to use the html link to your specified html folder:  ");
    lines.add ("`file::///{PATH}/`  ");
    lines.add ("otherwise just add your root URL for the online docs, eg.:  ");
    // The product has no online documentation of its own: the address is the one its markdown
    // panel names, so the help shows the form it takes.
    lines.add ("`https://docs.example.com/`  ");
    lines.add ("> Important: The Base URL **must** end with a slash (`/`), otherwise the links won't work.  ");
    lines.add ("Also your template header has to have this wildcard (which will be replaced before creating the HTML files...:  ");
    lines.add ("");
    lines.add ("```");
    lines.add ("<base href=\"{BASE_URL}\"/>");
    lines.add ("```");
    return lines.joinIntoString ("\n");
}

juce::String DocUpdater::getHtmlBaseURL (const juce::String& text, const juce::File& targetFolder)
{
    if (text.isNotEmpty())
        return text;

    // An absolute path starts with "/" already: "file://" and the path make the three slashes.
    auto path = targetFolder.getFullPathName().replace ("\\", "/");

    if (! path.startsWith ("/"))
        path = "/" + path;

    auto url = "file://" + path;

    if (! url.endsWith ("/"))
        url << "/";

    return url;
}

juce::String DocUpdater::getLastStatus() const
{
    const juce::ScopedLock sl (statusLock);
    return lastStatus;
}

void DocUpdater::setStatus (const juce::String& text)
{
    {
        const juce::ScopedLock sl (statusLock);
        lastStatus = text;
    }

    showStatusMessage (text);
}

void DocUpdater::logMessage (const juce::String& message)
{
    setStatus (message);
}

void DocUpdater::progress (juce::int64 done, juce::int64 total)
{
    if (total > 0)
        DialogWindowWithBackgroundThread::progress.store (juce::jlimit (0.0, 1.0, (double) done / (double) total));
}

void DocUpdater::buttonClicked (juce::Button* b)
{
    // The base closes at once and waits for the worker on the message thread; here the worker is
    // told, its download cancelled, and the dialog closes (with the abort's message) when the
    // worker has ended.
    if (b != nullptr && b->getName() == "Cancel")
    {
        if (auto* w = getWorker(); w != nullptr && w->isThreadRunning())
        {
            w->signalThreadShouldExit();

            const juce::ScopedLock sl (fetchLock);

            if (runningFetch != nullptr)
                runningFetch->cancel();

            return;
        }
    }

    DialogWindowWithBackgroundThread::buttonClicked (b);
}

void DocUpdater::runFetch (Fetch& fetch, int pollMs)
{
    {
        const juce::ScopedLock sl (fetchLock);
        runningFetch = &fetch;
    }

    fetch.startThread();

    while (! fetch.done.wait (pollMs))
    {
        if (isStopRequested())
            break;
    }

    {
        const juce::ScopedLock sl (fetchLock);
        runningFetch = nullptr;
    }

    fetch.cancel();
    fetch.stopThread (-1);
}

void DocUpdater::comboBoxChanged (juce::ComboBox* box)
{
    if (box != nullptr && box->getSelectedItemIndex() == exportHtmlAction && targetChooser != nullptr)
        targetChooser->setEnabled (true);
}

bool DocUpdater::canStartTask()
{
    if (auto* box = getComboBoxComponent ("action"))
        chosenAction = box->getSelectedItemIndex();

    if (auto* field = getTextEditor ("baseURL"))
        chosenBaseURL = field->getText();

    if (targetChooser != nullptr)
        chosenTarget = targetChooser->getCurrentFile();

    if (chosenAction.load() == buildCacheAction && builder != nullptr)
    {
        setStatus ("Rebuilding index");
        cacheWritten = juce::Result::fail ("the cache was not built");
    }

    return true;
}

void DocUpdater::tellUpdateListeners (bool started, bool successful)
{
    // The holder tells its listeners on the message thread, and only while it exists.
    juce::MessageManager::callAsync ([target = holderRef, started, successful] {
        if (auto* h = target.get())
            h->sendServerUpdateMessage (started, successful);
    });
}

void DocUpdater::runTask()
{
    if (silent)
    {
        runSilentUpdate();
        return;
    }

    switch (chosenAction.load())
    {
        case buildCacheAction:       buildCache(); break;
        case updateFromServerAction: updateFromServer(); break;
        case exportHtmlAction:       exportHtml(); break;
        default: break;
    }
}

void DocUpdater::taskFinished()
{
    if (! silent && chosenAction.load() == buildCacheAction && builder != nullptr)
    {
        // Said only when the files were written; the database reads them again off this thread
        // (the worker forced the cache after writing them).
        if (cacheWritten.wasOk())
            showMessageWindow ("Cache was updated", "Press OK to rebuild the indexes", 0);
        else
            showMessageWindow ("Cache was not updated", cacheWritten.getErrorMessage(), 3);
    }

    const auto r = result.load();

    if (r != 0 && ! silent)
        showMessageWindow ("Update finished", getResultMessage (r), (r & failed) != 0 ? 3 : 0);
}

bool DocUpdater::isFetchableAddress (const juce::URL& url)
{
    const auto text = url.toString (false);
    return text.startsWithIgnoreCase ("http://") || text.startsWithIgnoreCase ("https://");
}

bool DocUpdater::isValidCacheFile (const juce::File& file, const juce::String& name)
{
    const auto& rootType = name == DocumentationCache::contentFileName ? DocumentationCache::contentRootType
                                                                        : DocumentationCache::imagesRootType;
    juce::ValueTree tree;
    return DocumentationCache::readTree (file, rootType, tree).wasOk() && tree.isValid();
}

void DocUpdater::runSilentUpdate()
{
    tellUpdateListeners (true, false);

    const auto& base = serverBase;

    // Only the documentation server itself is asked whether it can be reached.
    bool reachable = false;

    if (isFetchableAddress (base))
    {
        Fetch probe (base.getChildURL ("cache/hash.json"), probeTimeoutMs, maxHashTextBytes, {}, nullptr);
        runFetch (probe, 50);
        reachable = probe.succeeded.load() && ! isStopRequested();
    }

    if (! reachable)
    {
        tellUpdateListeners (false, false);
        return;
    }

    holder.setProgressCounter (&(DialogWindowWithBackgroundThread::progress));
    updateFromServer();
    holder.setProgressCounter (nullptr);

    holder.setCacheForced (! editing);
}

bool DocUpdater::waitForMessageThread()
{
    // The message thread handles its messages in order: once this one has run, so has every one
    // posted before it (a database built aside and waiting to be swapped in among them).
    auto handled = std::make_shared<juce::WaitableEvent>();

    if (! juce::MessageManager::callAsync ([handled] { handled->signal(); }))
        return false;

    while (! handled->wait (50))
    {
        if (isStopRequested())
            return false;
    }

    return true;
}

void DocUpdater::buildCache()
{
    if (builder == nullptr)
        return;

    // The cache is built from the markdown files: the holder reads them here, off the message
    // thread (a database built aside that the message thread swaps in), and the builder walks the
    // pages once it is in.
    holder.setCacheForced (false);

    if (! waitForMessageThread())
        return;

    setStatus ("Create Content cache");
    builder->createContentTree();

    if (isStopRequested())
        return;

    setStatus ("Create Image cache");
    builder->createImageTree();

    if (isStopRequested())
        return;

    cacheWritten = builder->writeFiles (holder.getCachedDocFolder());

    if (cacheWritten.failed())
    {
        setStatus (cacheWritten.getErrorMessage());
        return;
    }

    // The database reads the new files, again built aside.
    holder.setCacheForced (true);
}

void DocUpdater::abortByUser()
{
    tellUpdateListeners (false, false);
    result = failed | stoppedByUser;
}

void DocUpdater::updateFromServer()
{
    if (! silent)
        setStatus ("Fetching hash from server");

    const auto& base = serverBase;

    if (! isFetchableAddress (base))
    {
        tellUpdateListeners (false, false);
        result = failed;
        return;
    }

    juce::String serverText;

    {
        stopTimeoutMs = -1;
        Fetch fetch (base.getChildURL ("cache/hash.json"), docDownloadConnectionTimeoutMs, maxHashTextBytes, {}, nullptr);
        runFetch (fetch, 50);
        stopTimeoutMs = defaultStopTimeoutMs;

        // The server's bytes through the repairing reader: JUCE's decoder reads past broken UTF-8.
        if (fetch.succeeded.load())
            serverText = OutsideText::fromBytes (fetch.body.getData(), fetch.body.getSize());
        else if (! isStopRequested())
            setStatus ("cache/hash.json: " + fetch.getFailure());
    }

    if (isStopRequested())
    {
        abortByUser();
        return;
    }

    const auto server = BoundedJson::parse (serverText);

    // A text that is no object holds no hashes: the server did not answer as a documentation
    // server does.
    if (serverText.isEmpty() || server.getDynamicObject() == nullptr)
    {
        tellUpdateListeners (false, false);
        result = failed;
        return;
    }

    result = hashesRead;

    const auto folder = holder.getCachedDocFolder();
    const auto hashFile = folder.getChildFile ("hash.json");
    juce::String localText;
    SafeFiles::readText (hashFile, localText, maxHashTextBytes);
    const auto local = BoundedJson::parse (localText);

    juce::StringArray keptOld;

    const auto needs = [&] (const char* key, const char* name) {
        return ! (server[key] == local[key] && SafeFiles::isRegularFile (folder.getChildFile (name)));
    };

    const std::pair<const char*, const char*> files[] = { { "content-hash", "content.dat" }, { "image-hash", "images.dat" } };

    for (const auto& [key, name] : files)
    {
        if (! needs (key, name))
            continue;

        const auto outcome = downloadCacheFile (name, server[key]);

        if (outcome == DownloadOutcome::stopped)
        {
            abortByUser();
            return;
        }

        if (outcome == DownloadOutcome::refused)
            keptOld.add (key);
    }

    // The hashes of what is installed now: a file that failed its check keeps its old hash, so
    // the next update asks for it again.
    juce::DynamicObject::Ptr written = server.getDynamicObject()->clone();
    juce::var hashes (written.get());

    for (const auto& key : keptOld)
    {
        if (auto* old = local.getDynamicObject(); old != nullptr && old->hasProperty (key))
            written->setProperty (key, old->getProperty (key));
        else
            written->removeProperty (key);
    }

    if (folder.isDirectory() || folder.createDirectory())
        replaceFileWithText (hashFile, withWindowsLineEnds (BoundedJson::toString (hashes, false, 15)));

    if (! silent)
        setStatus ("Rebuilding indexes");

    holder.rebuildDatabase();
    tellUpdateListeners (false, true);
}

DocUpdater::DownloadOutcome DocUpdater::downloadCacheFile (const juce::String& name, const juce::var& serverHash)
{
    if (! silent)
        setStatus ("Downloading " + name);

    const auto folder = holder.getCachedDocFolder();

    if (! folder.isDirectory())
        folder.createDirectory();

    const auto target = folder.getChildFile (name);

    // A name of this download's own beside the target ("temp.dat" with a random part): another
    // instance updating the same folder never reads, checks or deletes it. The file goes with it.
    const juce::TemporaryFile download (target.getSiblingFile ("temp.dat"), juce::TemporaryFile::useHiddenFile);
    const auto temp = download.getFile();
    bool fetched = false;
    juce::String why;

    {
        stopTimeoutMs = -1;
        Fetch fetch (serverBase.getChildURL ("cache/" + name), docDownloadConnectionTimeoutMs, maxDownloadBytes, temp, this);
        runFetch (fetch, downloadPollMs);
        stopTimeoutMs = defaultStopTimeoutMs;
        fetched = fetch.succeeded.load();
        why = fetch.getFailure();
    }

    if (isStopRequested())
    {
        temp.deleteFile();
        return DownloadOutcome::stopped;
    }

    if (! silent)
        setStatus ("Check file integrity");

    // The bytes themselves against the hash the server names for them: a file damaged on the way
    // may still be a valid frame holding a valid tree.
    if (fetched)
    {
        juce::MemoryBlock bytes;
        const auto read = SafeFiles::readBytes (temp, bytes, maxDownloadBytes);
        const auto hash = (juce::int64) BoundedDownload::crc32 (bytes.getData(), bytes.getSize());
        const auto stated = serverHash.isInt() || serverHash.isInt64() || serverHash.isDouble();

        if (read.failed() || ! stated || (juce::int64) serverHash != hash)
        {
            fetched = false;
            why = read.failed() ? read.getErrorMessage()
                                : "its bytes do not match the hash the server names (" + serverHash.toString() + ", the bytes give "
                                      + juce::String (hash) + ")";
        }
    }

    if (fetched && ! isValidCacheFile (temp, name))
    {
        fetched = false;
        why = "it is no valid cache file";
    }

    // A rename replaces the installed file in one step: it is either the old file or the new one.
    const bool installed = fetched && temp.replaceFileIn (target);

    if (! installed)
    {
        result |= failed;

        if (! silent)
            setStatus (name + " was not installed: " + (why.isNotEmpty() ? why : juce::String ("it cannot replace the installed file")));
    }

    temp.deleteFile();
    result |= (name == "content.dat" ? (hashesRead | contentDownloaded) : (hashesRead | imagesDownloaded));
    return installed ? DownloadOutcome::installed : DownloadOutcome::refused;
}

void DocUpdater::refuseExport (const juce::String& message)
{
    setStatus (message);
    DialogWindowWithBackgroundThread::progress = 0.0;
    stopTaskAndKeepDialog();
}

void DocUpdater::exportHtml()
{
    setStatus ("Create local HTML files");

    const auto target = chosenTarget;
    const auto base = getHtmlBaseURL (chosenBaseURL, target);

    if (! base.endsWith ("/"))
    {
        refuseExport ("The base URL needs to end with a slash!");
        return;
    }

    const auto source = holder.getDatabaseRootDirectory().getChildFile ("template");
    const auto copy = target.getChildFile ("template");

    if (target == juce::File() || ! source.isDirectory() || ! copyTemplate (source, copy))
    {
        refuseExport ("Can't copy the template folder to " + target.getFullPathName());
        return;
    }

    const auto headerFile = copy.getChildFile ("header.html");
    juce::String header;
    SafeFiles::readText (headerFile, header);

    if (! header.contains ("{BASE_URL}"))
    {
        refuseExport ("Your header file doesn't contain the {BASE_URL} wildcard");
        return;
    }

    if (! replaceFileWithText (headerFile, withWindowsLineEnds (header.replace ("{BASE_URL}", base))))
    {
        refuseExport ("Can't write " + headerFile.getFullPathName());
        return;
    }

    const auto exported = DocCacheTools::exportHtml (target, holder, *this, &(DialogWindowWithBackgroundThread::progress));

    if (exported.failed())
        setStatus (exported.getErrorMessage());
}
} // namespace ovra
