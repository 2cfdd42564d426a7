#include "vq_core/main/UserPresetLoader.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<UserPresetLoader::Creator> installedUserPresetLoaderCreator { nullptr };
}

UserPresetLoader::Creator UserPresetLoader::setCreator (Creator creator) noexcept
{
    return installedUserPresetLoaderCreator.exchange (creator);
}

std::unique_ptr<UserPresetLoader> UserPresetLoader::create (MainController& mc)
{
    auto creator = installedUserPresetLoaderCreator.load();
    return creator != nullptr ? creator (mc) : nullptr;
}
} // namespace ovra
