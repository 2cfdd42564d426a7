/*
 * Keeps the process-wide creator in one atomic slot that setCreator exchanges; create loads it
 * once, so the null test and the call use the same pointer.
 */
#include "vq_core/main/MacroAutomation.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<MacroAutomation::Creator> installedMacroAutomationCreator { nullptr };
}

MacroAutomation::Creator MacroAutomation::setCreator (Creator creator) noexcept
{
    return installedMacroAutomationCreator.exchange (creator);
}

std::unique_ptr<MacroAutomation> MacroAutomation::create (MainController& mc)
{
    auto creator = installedMacroAutomationCreator.load();
    return creator != nullptr ? creator (mc) : nullptr;
}
} // namespace ovra
