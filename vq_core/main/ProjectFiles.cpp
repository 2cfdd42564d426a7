/*
 * Keeps one creator function in an atomic, which create calls for a new handler; without an
 * installed creator the result is null.
 */
#include "vq_core/main/ProjectFiles.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<ProjectFiles::Creator> installedProjectFilesCreator { nullptr };
}

ProjectFiles::Creator ProjectFiles::setCreator (Creator creator) noexcept
{
    return installedProjectFilesCreator.exchange (creator);
}

std::unique_ptr<ProjectFiles> ProjectFiles::create (MainController& mc)
{
    auto creator = installedProjectFilesCreator.load();
    return creator != nullptr ? creator (mc) : nullptr;
}
} // namespace ovra
