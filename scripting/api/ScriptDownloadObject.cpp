#include "scripting/api/ScriptDownloadObject.h"

#include "scripting/api/GlobalServer.h"

namespace ovra
{
namespace ScriptingObjects
{
ScriptDownloadObject::ScriptDownloadObject (ScriptObjectOwner* owner, const juce::URL& u, const juce::File& target, const juce::var& f)
    : ConstScriptingObject (owner, 0),
      url (u),
      targetFile (target),
      temporaryFile (target.getSiblingFile (target.getFileName() + ".download")),
      callback (owner, f, 0)
{
    callback.setThisObject (this);
    callback.incRefCount();

    addFunction ("isRunning", [] (ApiClass* a) -> juce::var { return static_cast<ScriptDownloadObject*> (a)->isRunning(); });
    addFunction ("isFinished", [] (ApiClass* a) -> juce::var { return static_cast<ScriptDownloadObject*> (a)->isFinished(); });
    addFunction ("getProgress", [] (ApiClass* a) -> juce::var { return static_cast<ScriptDownloadObject*> (a)->getProgress(); });
    addFunction ("getFullURL", [] (ApiClass* a) -> juce::var { return static_cast<ScriptDownloadObject*> (a)->url.toString (true); });
    addFunction ("getStatusText", [] (ApiClass* a) -> juce::var { return static_cast<ScriptDownloadObject*> (a)->getStatusText(); });
    addFunction ("getDownloadedTarget", [] (ApiClass* a) -> juce::var {
        auto* d = static_cast<ScriptDownloadObject*> (a);
        return juce::var (new ScriptFile (d->getScriptProcessor(), d->targetFile));
    });
}

ScriptDownloadObject::~ScriptDownloadObject()
{
    {
        const juce::ScopedLock sl (taskLock);
        task.reset();
    }

    // Only a download that began a transfer owns its temporary file: a download dropped for an
    // earlier one of the same URL shares the name.
    if (started.load() && ! success.load())
        temporaryFile.deleteFile();
}

void ScriptDownloadObject::start()
{
    startRequested.store (false);

    if (! GlobalServer::isAllowedURL (url))
    {
        done.store (true);
        callCallback();
        return;
    }

    started.store (true);
    temporaryFile.deleteFile();
    numDownloaded.store (0);
    numTotal.store (0);
    running.store (true);

    auto newTask = juce::URL (url).downloadToFile (temporaryFile, juce::URL::DownloadTaskOptions().withListener (this));

    {
        const juce::ScopedLock sl (taskLock);
        task = std::move (newTask);

        if (task == nullptr)
        {
            running.store (false);
            done.store (true);
        }
    }

    callCallback();
}

void ScriptDownloadObject::stop()
{
    stopRequested.store (false);

    if (! running.load())
        return;

    {
        const juce::ScopedLock sl (taskLock);
        task.reset(); // ends the transfer before it returns
    }

    running.store (false);
    temporaryFile.deleteFile();
    callCallback();
}

void ScriptDownloadObject::flush()
{
    if (! done.load() || ! temporaryFile.existsAsFile())
        return;

    if (success.load())
    {
        if (! temporaryFile.moveFileTo (targetFile))
        {
            success.store (false);
            temporaryFile.deleteFile();
        }
    }
    else
    {
        temporaryFile.deleteFile();
    }
}

void ScriptDownloadObject::takeCallbackFrom (ScriptDownloadObject& other)
{
    WeakCallbackHolder taken (nullptr, {}, 0);

    {
        const juce::ScopedLock sl (other.callbackLock);
        taken = WeakCallbackHolder (other.callback);
    }

    taken.setThisObject (this);

    const juce::ScopedLock sl (callbackLock);
    callback = std::move (taken);
}

juce::String ScriptDownloadObject::getStatusText() const
{
    if (running.load())
        return "Downloading";

    if (done.load())
        return "Completed";

    return "Waiting";
}

double ScriptDownloadObject::getProgress() const
{
    if (done.load() && success.load())
        return 1.0;

    const auto total = numTotal.load();
    return total > 0 ? juce::jlimit (0.0, 1.0, (double) numDownloaded.load() / (double) total) : 0.0;
}

void ScriptDownloadObject::progress (juce::URL::DownloadTask*, juce::int64 downloaded, juce::int64 total)
{
    numDownloaded.store (downloaded);
    numTotal.store (total);
}

void ScriptDownloadObject::finished (juce::URL::DownloadTask* t, bool ok)
{
    // The task reports success for any answer it could write; an error status is a failure.
    const int status = t != nullptr ? t->statusCode() : 0;
    success.store (ok && status >= 200 && status < 300);
    running.store (false);
    done.store (true);
    callCallback();
}

void ScriptDownloadObject::callCallback()
{
    const juce::ScopedLock sl (callbackLock);
    callback.call (nullptr, 0);
}
} // namespace ScriptingObjects
} // namespace ovra
