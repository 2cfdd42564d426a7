#pragma once

#include "ui/lottie/RLottieManager.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ovra
{
/** A script panel's Lottie animation as the panel and its on-screen component share it. The panel
    moves the frame and the size (on the scripting thread), the component renders it (on the
    message thread), each under the lock. The panel replaces an animation by publishing a new one;
    the old one lives until the last holder lets go of it, so no thread deletes what another one
    is drawing. */
struct SharedAnimation
{
    using Ptr = std::shared_ptr<SharedAnimation>;

    explicit SharedAnimation (std::unique_ptr<RLottieAnimation> a) noexcept : animation (std::move (a)) {}

    juce::CriticalSection lock;
    const std::unique_ptr<RLottieAnimation> animation; ///< never null
};
} // namespace ovra
