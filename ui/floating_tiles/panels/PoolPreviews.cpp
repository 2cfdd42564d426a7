#include "ui/floating_tiles/panels/PoolPreviews.h"
#include "ui/buttons/PathFactory.h"

#include "pools/MissingImage.h"
#include "sampler/SamplePropertyIds.h"
#include "ui/markdown/MarkdownUrl.h"
#include "ui/widgets/OvraAudioThumbnail.h"
#include "vq_modules/midi_processors/OvraMidiSequence.h"

#include <cmath>

namespace ovra
{
// Named, not anonymous: the unity build puts this file beside its neighbours.
namespace PoolPreviewDrawing
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr int midiPreviewHeight = 200;
constexpr int sampleMapPreviewHeight = 128;

// Film strips this tall show their first frames instead of a thumbnail of the whole strip.
constexpr int filmStripHeight = 1600;
constexpr int maxScaledHeight = 500;

// An eye: the lid outline around a round pupil.
juce::Path previewIcon()
{
    juce::Path lid;
    lid.startNewSubPath (6.0f, 50.0f);
    lid.quadraticTo (50.0f, 2.0f, 94.0f, 50.0f);
    lid.quadraticTo (50.0f, 98.0f, 6.0f, 50.0f);
    lid.closeSubPath();

    auto p = ovra::strokedWithRoundEnds (lid, 8.0f);
    p.addEllipse (36.0f, 36.0f, 28.0f, 28.0f);
    return p;
}

// Three quarters of a circle with the arrow head at its open end.
juce::Path reloadIcon()
{
    juce::Path arc;
    arc.addCentredArc (50.0f, 52.0f, 36.0f, 36.0f, 0.0f, pi * 0.1f, pi * 1.6f, true);
    auto p = ovra::strokedWithRoundEnds (arc, 10.0f);

    const auto tip = juce::Point<float> (50.0f, 52.0f).getPointOnCircumference (36.0f, pi * 0.1f);
    p.addTriangle (tip.x - 16.0f, tip.y - 12.0f, tip.x + 14.0f, tip.y - 14.0f, tip.x + 2.0f, tip.y + 14.0f);
    return p;
}

juce::Image missing (int width)
{
    return createMissingImage (width, PoolTableHelpers::placeholderHeight);
}

// Image::rescaled hands back the image itself when the size does not change, and a preview must
// never share pixels with the pool's entry.
juce::Image scaledCopy (const juce::Image& source, int width, int height)
{
    if (source.getWidth() == width && source.getHeight() == height)
        return source.createCopy();

    return source.rescaled (width, height);
}

int readRange (const juce::ValueTree& sample, const juce::Identifier& id)
{
    // A stored number outside the MIDI range (or none at all) must not move a rectangle off the
    // picture or blow its size up.
    const auto v = (double) sample.getProperty (id, 0);
    return std::isfinite (v) ? juce::jlimit (0, 127, (int) v) : 0;
}
} // namespace PoolPreviewDrawing


// ------------------------------------------------------------------------------------ icons

const std::array<const char*, PoolTableHelpers::Factory::numIcons>& PoolTableHelpers::Factory::getIconIds()
{
    static const std::array<const char*, numIcons> ids { "preview", "reload" };
    return ids;
}

juce::Path PoolTableHelpers::Factory::createPath (const juce::String& id)
{
    const auto url = MarkdownUrl::getSanitizedUrl (id);

    for (const auto* known : getIconIds())
        registerId (known);

    if (url == "preview")
        return PoolPreviewDrawing::previewIcon();

    if (url == "reload")
        return PoolPreviewDrawing::reloadIcon();

    return {};
}

int PoolTableHelpers::getPreviewWidth (float width) noexcept
{
    if (! std::isfinite (width) || width < 1.0f)
        return 1;

    return width >= (float) maxPreviewWidth ? maxPreviewWidth : (int) width;
}

// ------------------------------------------------------------------------------------ previews

juce::Image createMidiFilePreviewImage (const MidiFilePool::Handle& entry, float width)
{
    const int w = PoolTableHelpers::getPreviewWidth (width);
    const auto* file = entry.getData();

    if (file == nullptr)
        return PoolPreviewDrawing::missing (w);

    OvraMidiSequence sequence;
    sequence.loadFrom (juce::MidiFile (file->getFile()));

    juce::Image image (juce::Image::ARGB, w, PoolPreviewDrawing::midiPreviewHeight, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffffffffu));

    for (const auto& r : sequence.getRectangleList ({ 0.0f, 0.0f, (float) w, (float) PoolPreviewDrawing::midiPreviewHeight }))
        g.fillRect (r);

    return image;
}

juce::Image createSampleMapPreviewImage (const SampleMapPool::Handle& entry, float width)
{
    const int w = PoolTableHelpers::getPreviewWidth (width);
    const auto* map = entry.getData();

    if (map == nullptr)
        return PoolPreviewDrawing::missing (w);

    juce::Image image (juce::Image::ARGB, w, PoolPreviewDrawing::sampleMapPreviewHeight, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0x33ffffffu));
    g.drawRect (image.getBounds(), 1);

    for (const auto& sample : *map)
    {
        if (! sample.hasType ("sample"))
            continue;

        const int loKey = PoolPreviewDrawing::readRange (sample, SamplePropertyIds::LoKey);
        const int hiKey = PoolPreviewDrawing::readRange (sample, SamplePropertyIds::HiKey);
        const int loVel = PoolPreviewDrawing::readRange (sample, SamplePropertyIds::LoVel);
        const int hiVel = PoolPreviewDrawing::readRange (sample, SamplePropertyIds::HiVel);

        // 64-bit products: the width may be up to maxPreviewWidth, times 128.
        const juce::Rectangle<int> r ((int) ((juce::int64) loKey * w / 128), 128 - hiVel,
                                      (int) ((juce::int64) (hiKey - loKey + 1) * w / 128), (hiVel - loVel + 1) * 127 / 128);

        if (r.isEmpty())
            continue; // a sample whose ranges are upside down covers nothing

        g.fillRect (r);
        g.drawRect (r, 1);
    }

    return image;
}

juce::Image createImagePreviewImage (const ImagePool::Handle& entry, float width)
{
    const int w = PoolTableHelpers::getPreviewWidth (width);
    const auto* source = entry.getData();

    if (source == nullptr || ! source->isValid())
        return PoolPreviewDrawing::missing (w);

    const juce::int64 W = source->getWidth(), H = source->getHeight();

    // Sizes in whole numbers: width / (W / H) is width x H / W, truncated toward zero; no
    // floating-point rounding can take a pixel off (400 x 300 at 200 gives 150, not 149).
    if (w < W)
        return PoolPreviewDrawing::scaledCopy (*source, w, juce::jmax (1, (int) ((juce::int64) w * H / W)));

    if (H >= PoolPreviewDrawing::filmStripHeight)
        return source->getClippedImage (juce::Rectangle<int> (0, 0, (int) W, (int) juce::jmin (H, 2 * W))).createCopy();

    const juce::int64 h = juce::jmin (H, (juce::int64) PoolPreviewDrawing::maxScaledHeight);
    return PoolPreviewDrawing::scaledCopy (*source, juce::jmax (1, (int) (h * W / H)), (int) h);
}

juce::Image createAudioFilePreviewImage (const AudioSampleBufferPool::Handle& entry, float width)
{
    const int w = PoolTableHelpers::getPreviewWidth (width);
    const auto* buffer = entry.getData();

    if (buffer == nullptr)
        return PoolPreviewDrawing::missing (w);

    return OvraAudioThumbnail::createPreviewImage (buffer, w);
}
} // namespace ovra
