#include "frontend/samples/SampleDataImporter.h"

#include "frontend/files/FrontendHandler.h"
#include "frontend/files/LinkFile.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
namespace
{
constexpr int stopTimeoutMs = 10000;

juce::String productAndVersion()
{
    return juce::String (FrontendHandler::productName) + " - " + FrontendHandler::productVersion;
}
} // namespace

SampleDataImporter::SampleDataImporter (MainController& m) : mc (m)
{
    showMessageWindow ("LOCATE COMPRESSED FILES", "SELECT THE COMPRESSED FILES OF " + productAndVersion(), 0);

    chosenArchive = chooseFileWindow ("COMPRESSED SAMPLE LOCATION", juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*", false);

    showMessageWindow ("LOCATE SAMPLE", "DESTINATION TO INSTALL", 0);

    targetDirectory = getDefaultDestination();
    targetDirectory.createDirectory();

    if (const auto chosen = chooseFolderWindow ("SAMPLE LOCATION", targetDirectory, "*"); chosen != juce::File())
        targetDirectory = chosen;

    archiveFile = chosenArchive;

    if (chosenArchive.existsAsFile() && targetDirectory.isDirectory())
        showStatusMessage ("Press OK to extract the samples");
    else if (! chosenArchive.existsAsFile())
        showStatusMessage ("Please choose the Sample Archive file");
    else
        showStatusMessage ("Please choose the target directory");
}

SampleDataImporter::~SampleDataImporter()
{
    cancelled.store (true);

    if (worker != nullptr)
        worker->stopThread (stopTimeoutMs);

    cancelPendingUpdate();
}

juce::File SampleDataImporter::getDefaultDestination()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto dataHome = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    return dataHome.getChildFile (FrontendHandler::companyName).getChildFile (FrontendHandler::productName).getChildFile ("Samples");
}

juce::String SampleDataImporter::getStatusText() const
{
    const juce::ScopedLock sl (statusLock);
    return statusText;
}

bool SampleDataImporter::canStartTask()
{
    if (! archiveFile.existsAsFile())
    {
        showMessageWindow ("LOCATE SAMPLE VAULT", "LOCATE THE COMPRESSED FILE OF " + productAndVersion(), 1);
        return false;
    }

    if (! targetDirectory.isDirectory())
    {
        showMessageWindow ("CHOOSE SAMPLE LOCATION", "LOCATION TO INSTALL SAMPLE", 1);
        return false;
    }

    return true;
}

bool SampleDataImporter::startTask()
{
    // A task whose worker has ended may still wait for its closing steps on this thread. They
    // belong to it: run them now, or they would run later with a new task's outcome and choices
    // (and a second time when that task ends). They close the dialog, so nothing new starts, and
    // nothing of this object is touched after them.
    if (isUpdatePending())
    {
        handleUpdateNowIfNeeded();
        return false;
    }

    if (isTaskRunning() || ! canStartTask())
        return false;

    if (worker != nullptr)
        worker->stopThread (stopTimeoutMs);

    options = {};
    options.overwriteMode = overwriteIndex;
    options.archiveFile = archiveFile;
    options.targetDirectory = targetDirectory;
    options.progress = &progress;
    options.partProgress = &partProgress;
    options.totalProgress = &totalProgress;
    deleteArchiveChoice = deleteArchiveIndex;
    result = juce::Result::ok();
    criticalError = {};
    cancelled.store (false);

    worker = std::make_unique<Worker> (*this);
    return worker->startThread();
}

void SampleDataImporter::cancel()
{
    cancelled.store (true);
    cancelPendingUpdate();

    if (worker != nullptr)
        worker->signalThreadShouldExit();
}

bool SampleDataImporter::isTaskRunning() const
{
    return worker != nullptr && worker->isThreadRunning();
}

void SampleDataImporter::Worker::run()
{
    owner.runTask();

    if (! threadShouldExit())
        owner.triggerAsyncUpdate();
}

void SampleDataImporter::runTask()
{
    if (! options.targetDirectory.isDirectory())
    {
        result = juce::Result::fail ("You haven't specified a valid target directory");
        return;
    }

    showStatusMessage ("Reading metadata");
    showStatusMessage ("Importing Samples");

    zorv::ZorvArchiver archiver (*worker, this);

    if (! archiver.extractArchive (options))
    {
        result = juce::Result::fail ("Something went wrong during extraction");
        return;
    }

    // The link is written through a temporary file: when it fails, the old sample folder stays.
    if (! FrontendHandler::setSampleLocation (options.targetDirectory))
    {
        result = juce::Result::fail ("The samples were extracted to " + options.targetDirectory.getFullPathName()
                                     + ", but the sample folder could not be recorded in "
                                     + LinkFile::inFolder (FrontendHandler::getAppDataDirectory()).getFullPathName()
                                     + ". The previous sample folder is still in use.");
        return;
    }

    result = juce::Result::ok();
}

void SampleDataImporter::handleAsyncUpdate()
{
    if (cancelled.load())
        return;

    if (worker != nullptr)
        worker->waitForThreadToExit (stopTimeoutMs);

    onTaskFinished();

    if (onFinished)
        onFinished();
}

void SampleDataImporter::onTaskFinished()
{
    if (criticalError.isNotEmpty())
    {
        showMessageWindow ("Error during sample installation", criticalError, 0);
        return;
    }

    if (result.failed())
    {
        showMessageWindow ("Error during sample installation", result.getErrorMessage(), 0);
        return;
    }

    auto& handler = mc.getSampleManager().getFileHandler();

    // Entries that install are not yet samples that play: the sample maps are checked against
    // the folder they now lie in, and an archive none of them plays from is no success.
    if (const auto problem = FrontendHandler::findMissingSample (&mc); problem.isNotEmpty())
    {
        showMessageWindow ("Error during sample installation",
                           "The samples were extracted to " + options.targetDirectory.getFullPathName()
                               + ", but the sample maps do not play from them: " + problem,
                           0);
        return;
    }

    // The samplers that wait for the samples load them at once (below): nothing needs a restart.
    showMessageWindow ("Samples imported", "All samples were imported successfully. The instrument plays them now; no restart is needed.", 0);
    handler.setSamplesFound (true);
    handler.applySamplesFoundState();

    // Only part 1: the further parts stay where they are.
    if (deleteArchiveChoice == 1 && options.archiveFile.existsAsFile())
        options.archiveFile.deleteFile();
}

void SampleDataImporter::onStatusMessage (const juce::String& message)
{
    showStatusMessage (message);
}

void SampleDataImporter::onVerboseMessage (const juce::String&)
{
}

void SampleDataImporter::onCriticalError (const juce::String& message)
{
    showStatusMessage (message);
    criticalError = message;
}

void SampleDataImporter::showStatusMessage (const juce::String& text)
{
    // A worker asked to stop leaves the status as it is (the dialog is closing).
    if (worker != nullptr && juce::Thread::getCurrentThread() == worker.get() && worker->threadShouldExit())
        return;

    const juce::ScopedLock sl (statusLock);
    statusText = text;
}
} // namespace ovra
