#pragma once

#include "scripting/api/GlobalServer.h"
#include "scripting/engine/ScriptingObject.h"

namespace ovra
{
namespace ScriptingApi
{
/** "Server": a script's front to the main controller's global server. Requests and downloads
    are queued there and answered later on the "Javascript Thread"; only isOnline waits, and it
    answers false at once on the audio thread. */
class Server : public ConstScriptingObject,
               public GlobalServer::Listener
{
public:
    explicit Server (ScriptObjectOwner* owner);
    ~Server() override;

    juce::Identifier getObjectName() const override { return "Server"; }
    bool objectExists() const override { return true; }

    void callWithMethod (const juce::String& subURL, const juce::var& parameters, const juce::var& callback, bool isPost);
    juce::var downloadFile (const juce::String& subURL, const juce::var& parameters, const juce::var& target, const juce::var& callback);
    bool isOnline();
    void setServerCallback (const juce::var& callback);

    void queueChanged (int numQueued) override;
    void downloadQueueChanged (int) override {}

    GlobalServer* getGlobalServer() const noexcept { return globalServer.get(); }

private:
    juce::WeakReference<GlobalServer> globalServer;

    juce::CriticalSection callbackLock;
    WeakCallbackHolder serverCallback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Server)
};
} // namespace ScriptingApi
} // namespace ovra
