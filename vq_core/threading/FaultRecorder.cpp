/*
 * Keeps one creator for the whole process and builds recorders through it.
 */
#include "vq_core/threading/FaultRecorder.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<FaultRecorder::Creator> installedCreator { nullptr };
}

FaultRecorder::Creator FaultRecorder::setCreator (Creator creator) noexcept
{
    return installedCreator.exchange (creator);
}

std::unique_ptr<FaultRecorder> FaultRecorder::create (MainController& mc)
{
    // Loaded once, so the pointer tested is the pointer called.
    auto creator = installedCreator.load();
    return creator != nullptr ? creator (mc) : nullptr;
}
} // namespace ovra
