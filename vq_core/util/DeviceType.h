#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace ovra
{
/** The device type the interface runs as, process-wide: 0 "Desktop", 1 "iPad", 2 "iPadAUv3",
    3 "iPhone", 4 "iPhoneAUv3". This build runs as the desktop type and never sets it; tests may,
    to reach the mobile branches of the drawing. Read from any thread. */
inline std::atomic<int> currentDeviceType { 0 };

inline int getCurrentDeviceType() noexcept { return currentDeviceType.load (std::memory_order_relaxed); }

/** The name of a device type; -1 means the current type; empty for any other value. */
inline juce::String getDeviceTypeName (int deviceType)
{
    static const char* const names[] = { "Desktop", "iPad", "iPadAUv3", "iPhone", "iPhoneAUv3" };
    if (deviceType == -1)
        deviceType = getCurrentDeviceType();
    return juce::isPositiveAndBelow (deviceType, 5) ? juce::String (names[deviceType]) : juce::String();
}
} // namespace ovra
