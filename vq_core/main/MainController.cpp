#include "vq_core/main/MainController.h"

#include "devtools/DebugLogger.h"
#include "frontend/automation/MacroManager.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockFreeDispatcher.h"

#include <juce_events/juce_events.h>

namespace ovra
{
namespace
{
constexpr int scriptThreadStopTimeoutMs = 1000;
constexpr int sampleThreadStopTimeoutMs = 5000;
} // namespace

MainController::MainController()
{
    // The order matters: the kill-state handler records the ids of the two worker threads, and
    // the dispatcher exists before anything can queue work for the message thread.
    javascriptThreadPool = std::make_unique<JavascriptThreadPool> (*this);
    lockFreeDispatcher = std::make_unique<LockFreeDispatcher> (*this);
    sampleManager = std::make_unique<SampleManager> (*this);
    killStateHandler = std::make_unique<KillStateHandler> (*this);
    debugLogger = std::make_unique<DebugLogger> (*this);
    macroManager = std::make_unique<MacroManager> (*this);
}

MainController::~MainController()
{
    stopWorkerThreads();

    masterReference.clear();

    sampleManager.reset();
    javascriptThreadPool.reset();

    macroManager.reset();
    debugLogger.reset();
    killStateHandler.reset();
    lockFreeDispatcher.reset();
}

void MainController::stopWorkerThreads()
{
    javascriptThreadPool->stop();
    sampleManager->stopThread (sampleThreadStopTimeoutMs);
}

bool MainController::isSafeCall() const
{
    if (isBeingDeleted())
        return true;

    if (sampleManager->isNonRealtime())
        return true;

    const auto& ksh = getKillStateHandler();

    if (! ksh.isActive())
        return true;

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
    {
        if (! mm->isThisTheMessageThread() && mm->currentThreadHasLockedMessageManager())
            return false;

        if (mm->isThisTheMessageThread())
            return false;
    }

    return ! ksh.isAudioRunning();
}

bool MainController::killAndCallOnLoadingThread (const SafeFunctionCall::Function& f)
{
    return getKillStateHandler().killVoicesAndCall (getMainSynthChain(), f, KillStateHandler::SampleLoadingThread);
}

bool MainController::isMpeEnabled() const noexcept
{
    return macroManager->getMidiControlAutomationHandler()->getMPEData().isMpeEnabled();
}

void MainController::prepareRenderBuffer (int) {}

void MainController::prepareToPlay (double, int) {}

void MainController::processBlockCommon (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

void MainController::writeToConsole (const juce::String& message)
{
    DBG (message);

    if (debugLogger != nullptr)
        debugLogger->logMessage (message);
}
} // namespace ovra
