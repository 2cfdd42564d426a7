#include "scripting/api/ScriptingApiServer.h"

#include "scripting/api/ScriptDownloadObject.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/KillStateHandler.h"

namespace ovra
{
namespace ScriptingApi
{
namespace
{
Server* serverOf (ApiClass* a) { return static_cast<Server*> (a); }

MainController* serverMainController (const ScriptingObject& o)
{
    auto* p = o.getThisAsProcessor();
    return p != nullptr ? p->getMainController() : nullptr;
}
} // namespace

Server::Server (ScriptObjectOwner* owner)
    : ConstScriptingObject (owner, 5), serverCallback (owner, {}, 1)
{
    if (auto* mc = serverMainController (*this))
        globalServer = dynamic_cast<GlobalServer*> (mc->getJavascriptThreadPool().getGlobalServer());

    addConstant ("StatusNoConnection", 0);
    addConstant ("StatusOK", 200);
    addConstant ("StatusNotFound", 404);
    addConstant ("StatusServerError", 500);
    addConstant ("StatusAuthenticationFail", 403);

    addFunction ("setBaseURL", [] (ApiClass* a, juce::var url) -> juce::var {
        if (auto* g = serverOf (a)->getGlobalServer())
            g->setBaseURL (url.toString());
        return juce::var::undefined();
    });
    addFunction ("callWithPOST", [] (ApiClass* a, juce::var sub, juce::var params, juce::var f) -> juce::var {
        serverOf (a)->callWithMethod (sub.toString(), params, f, true);
        return juce::var::undefined();
    });
    addFunction ("callWithGET", [] (ApiClass* a, juce::var sub, juce::var params, juce::var f) -> juce::var {
        serverOf (a)->callWithMethod (sub.toString(), params, f, false);
        return juce::var::undefined();
    });
    addFunction ("setHttpHeader", [] (ApiClass* a, juce::var header) -> juce::var {
        if (auto* g = serverOf (a)->getGlobalServer())
            if (! g->setHttpHeader (header.toString()))
                serverOf (a)->reportScriptError ("setHttpHeader: a header with a line break (CR or LF) is refused; the previous header stays");
        return juce::var::undefined();
    });
    addFunction ("downloadFile", [] (ApiClass* a, juce::var sub, juce::var params, juce::var target, juce::var f) -> juce::var {
        return serverOf (a)->downloadFile (sub.toString(), params, target, f);
    });
    addFunction ("getPendingDownloads", [] (ApiClass* a) -> juce::var {
        auto* g = serverOf (a)->getGlobalServer();
        return g != nullptr ? g->getPendingDownloads() : juce::var (juce::Array<juce::var>());
    });
    addFunction ("isOnline", [] (ApiClass* a) -> juce::var { return serverOf (a)->isOnline(); });
    addFunction ("setServerCallback", [] (ApiClass* a, juce::var f) -> juce::var {
        serverOf (a)->setServerCallback (f);
        return juce::var::undefined();
    });
    addFunction ("cleanFinishedDownloads", [] (ApiClass* a) -> juce::var {
        if (auto* g = serverOf (a)->getGlobalServer())
            g->cleanFinishedDownloads();
        return juce::var::undefined();
    });

    if (auto* g = getGlobalServer())
        g->addListener (this);
}

Server::~Server()
{
    if (auto* g = getGlobalServer())
        g->removeListener (this);
}

void Server::callWithMethod (const juce::String& subURL, const juce::var& parameters, const juce::var& callback, bool isPost)
{
    auto* g = getGlobalServer();

    if (g == nullptr || ! OvraJavascriptEngine::isJavascriptFunction (callback))
        return;

    GlobalServer::PendingCallback::Ptr request = new GlobalServer::PendingCallback (getScriptProcessor(), callback);
    request->url = g->getWithParameters (subURL, parameters);
    request->isPost = isPost;
    g->addPendingCallback (request);
}

juce::var Server::downloadFile (const juce::String& subURL, const juce::var& parameters, const juce::var& target, const juce::var& callback)
{
    auto* file = ScriptingObjects::ScriptFile::fromVar (target);

    if (file == nullptr)
    {
        reportScriptError ("target file is not a file object");
        return {};
    }

    if (file->getFile().isDirectory())
    {
        reportScriptError ("target file is a directory");
        return {};
    }

    auto* g = getGlobalServer();

    if (g == nullptr)
        return {};

    const auto url = g->getWithParameters (subURL, parameters);

    if (url.toString (true).isEmpty())
        return {};

    if (! GlobalServer::isAllowedURL (url))
    {
        reportScriptError ("downloadFile: only http and https addresses are fetched");
        return {};
    }

    return g->addDownload (new ScriptingObjects::ScriptDownloadObject (getScriptProcessor(), url, file->getFile(), callback));
}

bool Server::isOnline()
{
    auto* mc = serverMainController (*this);

    // Nothing on the audio thread waits for the network.
    if (mc == nullptr || mc->getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::AudioThread)
        return false;

    OvraJavascriptEngine* engine = nullptr;

    if (auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor()))
        engine = jp->getScriptEngine();

    for (const auto& address : GlobalServer::getOnlineCheckAddresses())
    {
        const juce::URL url (address);

        if (! GlobalServer::isAllowedURL (url))
            continue;

        const auto before = juce::Time::getMillisecondCounter();
        auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                 .withConnectionTimeoutMs (10000));
        const auto waited = (int) (juce::Time::getMillisecondCounter() - before);

        // A slow network does not count against the script's time limit.
        if (engine != nullptr)
            engine->extendTimeout (waited);

        if (stream != nullptr)
            return true;
    }

    return false;
}

void Server::setServerCallback (const juce::var& callback)
{
    WeakCallbackHolder holder (getScriptProcessor(), callback, 1);
    holder.incRefCount();

    const juce::ScopedLock sl (callbackLock);
    serverCallback = std::move (holder);
}

void Server::queueChanged (int numQueued)
{
    if (numQueued > 1)
        return;

    const juce::var args[1] = { numQueued == 1 };

    const juce::ScopedLock sl (callbackLock);
    serverCallback.call (args, 1);
}
} // namespace ScriptingApi
} // namespace ovra
