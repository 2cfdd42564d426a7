#pragma once

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
/** What the components that show pooled images share: the main controller's image pool (which
    serves every reference here, since expansions have no pools of their own) and the choice that
    stands for the default look. */
namespace ComponentImages
{
constexpr const char* defaultSkin = "Use default skin";

inline ImagePool* getMainImagePool (MainController* mc)
{
    auto* collection = mc != nullptr ? mc->getMainFileHandler().getPoolCollection() : nullptr;
    return collection != nullptr ? &collection->getImagePool() : nullptr;
}
} // namespace ComponentImages
} // namespace ovra
