/*
 * Turns a bare image name into a pool reference, choosing the current expansion's wildcard over
 * the project folder's where one applies, and copies the image out of the loaded handle.
 */
#include "pools/editors/PoolKeyImageLoader.h"

#include "expansions/ExpansionHandler.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "vq_core/main/MainController.h"

namespace ovra
{

juce::Image loadKeyImageFromPools (MainController& mc, const juce::String& imageName)
{
    auto& expansions = mc.getExpansionHandler();
    juce::String prefix = "{PROJECT_FOLDER}";

    if (FullExpansionMode::isEnabled())
        if (auto* current = expansions.getCurrentExpansion())
            prefix = current->getWildcard();

    const PoolReference reference (&mc, prefix + imageName, PoolFileHandler::Images);

    if (! reference.isValid())
        return {};

    const auto handle = expansions.loadImageReference (reference, ImagePool::FindOrLoadStrong);

    // Copying a juce::Image shares its reference-counted pixels, so the result stays usable after
    // the handle goes.
    if (auto* image = handle.getData())
        return *image;

    return {};
}

} // namespace ovra
