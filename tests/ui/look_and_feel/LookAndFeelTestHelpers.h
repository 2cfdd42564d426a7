#pragma once

#include <gtest/gtest.h>

#include "vq_core/util/DeviceType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovra::test
{
/** A transparent ARGB image of the given size with paint run into it. */
inline juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** A component painted by its look-and-feel (paintEntireComponent), into an image of its size. */
inline juce::Image paintComponent (juce::Component& c)
{
    return paintInto (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
}

/** The largest difference of any channel (alpha included) between two colours. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** Any pixel of the area that is not fully transparent. */
inline bool anyPainted (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}

/** The largest alpha of the area. */
inline int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int m = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            m = juce::jmax (m, (int) image.getPixelAt (x, y).getAlpha());
    return m;
}

/** The leftmost column of the area with a painted pixel, -1 when none. */
inline int leftmostPainted (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return x;
    return -1;
}

/** The largest channel difference between two images over an area. */
inline int imageDistance (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int m = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            m = juce::jmax (m, colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
    return m;
}

/** Where two images first differ ("x,y: colour vs colour", or "sizes differ"); "" when equal. */
inline juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes differ";

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return juce::String (x) + "," + juce::String (y) + ": " + a.getPixelAt (x, y).toString() + " vs "
                       + b.getPixelAt (x, y).toString();
    return {};
}

/** Sets the process-wide device type for a scope. */
struct ScopedDeviceType
{
    explicit ScopedDeviceType (int type) : before (currentDeviceType.exchange (type)) {}
    ~ScopedDeviceType() { currentDeviceType.store (before); }
    int before;
};
} // namespace ovra::test
