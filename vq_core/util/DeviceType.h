#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The device types a product can be built for: 0 "Desktop", 1 "iPad", 2 "iPadAUv3", 3 "iPhone",
    4 "iPhoneAUv3". This build always runs as the desktop type. */
inline int getCurrentDeviceType() noexcept { return 0; }

/** The name of a device type; empty for any other index. */
inline juce::String getDeviceTypeName (int deviceType)
{
    static const char* const names[] = { "Desktop", "iPad", "iPadAUv3", "iPhone", "iPhoneAUv3" };
    return juce::isPositiveAndBelow (deviceType, 5) ? juce::String (names[deviceType]) : juce::String();
}
} // namespace ovra
