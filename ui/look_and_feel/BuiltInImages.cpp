/*
 * Decodes PNG bytes through JUCE's image cache and maps the built-in image numbers onto that
 * lookup.
 */
#include "ui/look_and_feel/BuiltInImages.h"

#include "ui/look_and_feel/BuiltInImageData.h"

namespace ovra
{
juce::Image loadCachedImage (const void* pngData, size_t numBytes)
{
    // The address is the whole key, so the bytes behind it must not change: other bytes at the
    // same address would return the earlier picture.
    const auto hash = (juce::int64) reinterpret_cast<juce::pointer_sized_int> (pngData);
    if (auto cached = juce::ImageCache::getFromHashCode (hash); cached.isValid())
        return cached;

    auto image = juce::ImageFileFormat::loadFrom (pngData, numBytes);
    // A failed decode is not cached, so the next call tries again.
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, hash);
    return image;
}

juce::Image loadBuiltInImage (int index)
{
    namespace b = builtin_images;
    switch (index)
    {
        case 0: return loadCachedImage (b::knobBody, b::knobBodySize);
        case 1: return loadCachedImage (b::knobArc, b::knobArcSize);
        case 2: return loadCachedImage (b::knobArcSegmented, b::knobArcSegmentedSize);
        default: break;
    }
    return index < 0 ? juce::Image() : loadCachedImage (b::toggleStrip, b::toggleStripSize);
}
} // namespace ovra
