/*
 * Keeps the process-wide creator of expansion handlers in an atomic. setCreator swaps it in one
 * step and returns the previous one, so a caller can restore it later.
 */
#include "vq_core/main/ExpansionLibrary.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<ExpansionLibrary::Creator> installedExpansionLibraryCreator { nullptr };
}

ExpansionLibrary::Creator ExpansionLibrary::setCreator (Creator creator) noexcept
{
    return installedExpansionLibraryCreator.exchange (creator);
}

std::unique_ptr<ExpansionLibrary> ExpansionLibrary::create (MainController& mc)
{
    auto creator = installedExpansionLibraryCreator.load();
    return creator != nullptr ? creator (mc) : nullptr;
}
} // namespace ovra
