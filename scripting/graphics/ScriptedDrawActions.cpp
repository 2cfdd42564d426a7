#include "scripting/graphics/ScriptedDrawActions.h"

#include <cmath>
#include <limits>

namespace ovra
{
namespace ScriptedDrawActions
{
namespace
{
/** Truncation toward zero that stays defined for any value (NaN gives 0, the rest saturates). */
int truncated (double v) noexcept
{
    if (std::isnan (v))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), std::trunc (v));
}
} // namespace

void drawImage::perform (juce::Graphics& g)
{
    g.drawImage (image, truncated (area.getX()), truncated (area.getY()), truncated (area.getWidth()), truncated (area.getHeight()),
                 0, yOffset, image.getWidth(), truncated ((double) scaleFactor * (double) area.getHeight()));
}

void addDropShadowFromAlpha::perform (juce::Graphics& g)
{
    // JUCE's shadow needs a radius of at least 1; a smaller one has nothing to spread.
    if (cachedImage.isValid() && shadow.radius > 0)
        shadow.drawForImage (g, cachedImage);
}
} // namespace ScriptedDrawActions
} // namespace ovra
