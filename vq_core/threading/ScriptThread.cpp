/*
 * Keeps the script thread factory in one process-wide atomic pointer that setCreator swaps.
 */
#include "vq_core/threading/ScriptThread.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<ScriptThread::Creator> installedScriptThreadCreator { nullptr };
}

ScriptThread::Creator ScriptThread::setCreator (Creator creator) noexcept
{
    return installedScriptThreadCreator.exchange (creator);
}

std::unique_ptr<ScriptThread> ScriptThread::create (MainController& mc)
{
    // Loaded once, so the null test and the call use the same pointer.
    auto creator = installedScriptThreadCreator.load();
    return creator != nullptr ? creator (mc) : nullptr;
}
} // namespace ovra
