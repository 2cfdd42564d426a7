/*
 * Keeps the process-wide creator in an atomic; create() loads it once, so the null test and the
 * call use the same pointer even if setCreator swaps it between them.
 */
#include "vq_core/main/EditSelection.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<EditSelection::Creator> installedEditSelectionCreator { nullptr };
}

EditSelection::Creator EditSelection::setCreator (Creator creator) noexcept
{
    return installedEditSelectionCreator.exchange (creator);
}

std::unique_ptr<EditSelection> EditSelection::create()
{
    auto creator = installedEditSelectionCreator.load();
    return creator != nullptr ? creator() : nullptr;
}
} // namespace ovra
