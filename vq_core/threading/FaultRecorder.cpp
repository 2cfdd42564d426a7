#include "vq_core/threading/FaultRecorder.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<FaultRecorder::Creator> installedCreator { nullptr };
}

void FaultRecorder::setCreator (Creator creator) noexcept
{
    installedCreator.store (creator);
}

std::unique_ptr<FaultRecorder> FaultRecorder::create (MainController& mc)
{
    auto creator = installedCreator.load();
    return creator != nullptr ? creator (mc) : nullptr;
}
} // namespace ovra
