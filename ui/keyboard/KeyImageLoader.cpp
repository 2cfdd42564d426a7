/*
 * Key images are fetched through a single process-wide function pointer.
 */
#include "ui/keyboard/KeyImageLoader.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<KeyImageLoader> keyImageLoader { nullptr };
} // namespace

KeyImageLoader setKeyImageLoader (KeyImageLoader loader) noexcept
{
    return keyImageLoader.exchange (loader);
}

juce::Image loadKeyImage (MainController& mc, const juce::String& imageName)
{
    // One load serves both test and call, so a concurrent exchange cannot slip a null in between.
    if (auto loader = keyImageLoader.load())
        return loader (mc, imageName);

    return {};
}

} // namespace ovra
