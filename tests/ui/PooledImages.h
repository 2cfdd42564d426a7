#pragma once

// Images in the project's image pool for tests that draw pooled images (key images, lamps): small
// PNGs made here, restored as the pool's embedded data.

#include "frontend/files/FrontendHandler.h"
#include "pools/PoolBase.h"
#include "pools/PoolCollection.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ovra::test
{
/** The PNG data of an image. */
inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A PNG of one colour. */
inline juce::MemoryBlock solidPng (juce::Colour c, int size = 6)
{
    juce::Image image (juce::Image::ARGB, size, size, false);
    image.clear (image.getBounds(), c);
    return pngOf (image);
}

/** Replaces the project's image pool (not shared between main controllers) by these references
    and their PNG data. */
inline void fillProjectImagePool (MainController& mc, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& items)
{
    auto& pool = mc.getSampleManager().getFileHandler().getPoolCollection()->getImagePool();
    pool.setUseSharedCache (false);
    ASSERT_TRUE (pool.getDataProvider()->restorePool (new juce::MemoryInputStream (createPoolData (items), true)).wasOk());
}
} // namespace ovra::test
