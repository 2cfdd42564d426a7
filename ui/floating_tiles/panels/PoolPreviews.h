#pragma once

#include "pools/SharedPool.h"
#include "ui/buttons/PathFactory.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ovra
{
/** The small pictures the pool tables show for their selected entry, one function per pool type,
    and the tables' icons. Each function takes the entry (which may be empty) and the wanted width
    in pixels; it returns a new image that shares no pixels with the pool. Message thread; no state
    is kept between calls. */
namespace PoolTableHelpers
{
/** The icon set "Pool Table Icons": "preview" (an eye) and "reload" (a circling arrow), each our
    own path in a 100 x 100 box. Message thread only. */
class Factory : public PathFactory
{
public:
    static constexpr int numIcons = 2;

    /** The ids in table order. */
    static const std::array<const char*, numIcons>& getIconIds();

    juce::String getId() const override { return "Pool Table Icons"; }

    /** The id is matched after the markdown url rule (lower case, blanks become "-"). Both ids
        are registered on every call, so after the first one the id list holds "preview" and
        "reload" whatever was asked for. Unknown ids give an empty path. */
    juce::Path createPath (const juce::String& id) override;

    JUCE_LEAK_DETECTOR (Factory)
};

/** The pixel width a preview is drawn at: the width truncated toward zero, and 1 for anything
    that is not a finite number of at least one pixel; widths beyond maxPreviewWidth give that. */
int getPreviewWidth (float width) noexcept;

/** The widest preview drawn: a width from a layout or a script cannot ask for an image of any
    size. */
constexpr int maxPreviewWidth = 8192;

/** The height of the "Missing" placeholder and of the audio preview. */
constexpr int placeholderHeight = 150;
} // namespace PoolTableHelpers

/** The notes of the MIDI file's current track as opaque white rectangles, at their places in time
    and pitch, on a transparent image of width x 200. An empty entry gives the "Missing"
    placeholder of width x 150. */
juce::Image createMidiFilePreviewImage (const MidiFilePool::Handle& entry, float width);

/** The key and velocity ranges of the sample map's samples on a transparent image of width x 128:
    an outline around the whole image, then per sample a filled and outlined rectangle in white at
    alpha 0x33, so that overlapping samples come out brighter. Keys run left to right, velocities
    bottom to top. An empty entry gives the "Missing" placeholder of width x 150. */
juce::Image createSampleMapPreviewImage (const SampleMapPool::Handle& entry, float width);

/** The image scaled to the width when it is wider; otherwise the top 2 W rows of an image 1,600 or
    more pixels high (a film strip's first frames), or the image at a height of at most 500 with its
    proportions kept. An empty entry, or an entry without pixels, gives the "Missing" placeholder of
    width x 150. */
juce::Image createImagePreviewImage (const ImagePool::Handle& entry, float width);

/** The buffer as the audio thumbnail draws it, width x 150. An empty entry gives the "Missing"
    placeholder of width x 150. */
juce::Image createAudioFilePreviewImage (const AudioSampleBufferPool::Handle& entry, float width);
} // namespace ovra
