/*
 * Connects one audio buffer to the waveform display. A dropped or chosen file goes to loadFile of
 * the concrete class; a change message from the source then leads through updateFromSource back to
 * setAudioSampleBuffer, which hands the channels to the thumbnail and resets the play area to the
 * whole buffer. The file name stored there also decides whether setRange shows the play area, so
 * the buffer has to be set before the range. Painting is split: the background goes under the
 * children, texts and markers over them.
 */
#include "ui/widgets/AudioSampleBufferComponentBase.h"

#include "ui/widgets/AudioDisplayServices.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/ModalDialogs.h"

#include <cmath>

namespace ovra
{
namespace
{
/** A loop symbol in a 24 x 21 box: two arrows bent into a cycle. */
juce::Path createLoopIcon()
{
    juce::Path arms;
    arms.startNewSubPath (3.0f, 11.0f);
    arms.lineTo (3.0f, 4.5f);
    arms.lineTo (17.0f, 4.5f);
    arms.startNewSubPath (21.0f, 10.0f);
    arms.lineTo (21.0f, 16.5f);
    arms.lineTo (7.0f, 16.5f);

    juce::Path icon;
    // Butt caps end the strokes flush at x 17 and x 7, exactly where the bases of the two arrow
    // heads sit.
    juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (icon, arms);
    icon.addTriangle (17.0f, 0.0f, 24.0f, 4.5f, 17.0f, 9.0f);
    icon.addTriangle (7.0f, 12.0f, 0.0f, 16.5f, 7.0f, 21.0f);
    return icon;
}

/** A channel handed to the thumbnail that keeps the owner of its samples alive. The thumbnail
    lets its channels go on its loading thread; the owner is let go on the message thread, where
    the source and its other holders live: the thumbnail's thread would otherwise be the one that
    ends it (a pool entry, a script's buffer) when the display has moved on meanwhile. */
struct OwnedChannel : public juce::VariantBuffer
{
    OwnedChannel (juce::ReferenceCountedObject* o, float* data, int numSamples) : juce::VariantBuffer (data, numSamples), owner (o) {}

    // Moving the owner into the queued call leaves the member null, so its own destructor has
    // nothing left to release on this thread. On the message thread the member simply releases it.
    ~OwnedChannel() override
    {
        // Without a message loop (at shutdown) the call is refused and the owner goes here.
        if (owner != nullptr && ! juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::callAsync ([handedBack = std::move (owner)] {});
    }

    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> owner;
};

// Each channel holds its own reference to the owner, so a stereo buffer adds two; they end
// independently when the thumbnail drops the channels.
juce::var makeChannel (juce::ReferenceCountedObject* owner, const float* data, int numSamples)
{
    auto* samples = const_cast<float*> (data);

    if (owner != nullptr)
        return juce::var (new OwnedChannel (owner, samples, numSamples));

    return juce::var (new juce::VariantBuffer (samples, numSamples));
}

int lastSeparator (const juce::String& s)
{
    // A missing character counts as -1, so text without a separator gives -1 and the callers' + 1
    // starts at its first character.
    return juce::jmax (s.lastIndexOfChar ('/'), s.lastIndexOfChar ('\\'));
}
} // namespace

AudioSampleBufferComponentBase::AudioSampleBufferComponentBase (SafeChangeBroadcaster* source)
    : SafeChangeBroadcaster (juce::String()), connectedSource (source)
{
    setColour (0, juce::Colour (0xff555555));
    // Opaque promises JUCE that paint covers every pixel; this holds while colour 0, which paint
    // fills over the whole area, has full alpha.
    setOpaque (true);

    auto* playArea = areas.add (new SampleArea (0, *this));
    addAndMakeVisible (playArea);
    playArea->setAreaEnabled (true);

    loopIcon = createLoopIcon();
}

AudioSampleBufferComponentBase::~AudioSampleBufferComponentBase()
{
    // The weak reference reads null once the source has been deleted, so either of the two may go
    // first.
    if (auto* source = connectedSource.get())
        source->removeChangeListener (this);

    stopTimer();
}

void AudioSampleBufferComponentBase::setAudioSampleProcessor (SafeChangeBroadcaster* source)
{
    connectedSource = source;
}

void AudioSampleBufferComponentBase::setAudioSampleBuffer (const juce::AudioSampleBuffer* newBuffer,
                                                           const juce::String& fileNameOrReference,
                                                           juce::ReferenceCountedObject* samplesOwner)
{
    if (newBuffer != nullptr)
    {
        fileName = fileNameOrReference;
        buffer = newBuffer;
        // This lets go of the display's hold on the previous samples; channels the thumbnail still
        // reads keep them alive through their own references.
        bufferOwner = samplesOwner;

        // Both stay void for a buffer without channels or samples, and right stays void for mono.
        juce::var left, right;
        const int n = newBuffer->getNumSamples();

        // The thumbnail only reads the channels.
        if (newBuffer->getNumChannels() > 0 && n > 0)
        {
            left = makeChannel (samplesOwner, newBuffer->getReadPointer (0), n);

            if (newBuffer->getNumChannels() > 1)
                right = makeChannel (samplesOwner, newBuffer->getReadPointer (1), n);
        }

        preview.setBuffer (left, right);
    }
    else
    {
        fileName = {};
        buffer = nullptr;
        bufferOwner = nullptr;
        preview.clear();
    }

    // Needs the new buffer in place: 48000 samples make the play area 0 to 48000, and a narrower
    // range set earlier is lost.
    updateRanges (nullptr);
    currentArea = areas.getFirst();
}

void AudioSampleBufferComponentBase::setRange (juce::Range<int> range)
{
    auto* area = areas.getFirst();

    if (area == nullptr)
        return;

    // Visibility is updated before the comparison, because the file name may have changed while
    // the range stayed the same.
    area->setVisible (fileName.isNotEmpty());

    if (area->getSampleRange() != range)
    {
        area->setSampleRange (range);
        area->repaint();
        refreshSampleAreaBounds();
    }
}

void AudioSampleBufferComponentBase::updateRanges (SampleArea* areaToSkip)
{
    if (auto* area = areas.getFirst())
    {
        area->setSampleRange ({ 0, buffer != nullptr ? buffer->getNumSamples() : 0 });
        area->repaint();
    }

    refreshSampleAreaBounds (areaToSkip);
}

void AudioSampleBufferComponentBase::paint (juce::Graphics& g)
{
    bgColour = findColour (0);
    g.fillAll (bgColour);

    if (dragOver)
    {
        g.setColour (juce::Colour (0x33ffffff));
        g.drawRect (getLocalBounds(), 2);
    }
}

juce::String AudioSampleBufferComponentBase::getShownFileName (const juce::String& reference)
{
    // "/samples/kick.wav" is shown as "kick.wav", while a relative "drums/kick.wav" keeps its
    // folder.
    if (juce::File::isAbsolutePath (reference))
        return reference.substring (lastSeparator (reference) + 1);

    return reference;
}

// Runs after the children are painted, so the base class's grid and playback bar are drawn from
// here and not from paint, where the waveform would cover them.
void AudioSampleBufferComponentBase::paintOverChildren (juce::Graphics& g)
{
    const auto font = EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f);
    g.setFont (font);

    const bool empty = buffer == nullptr || buffer->getNumSamples() == 0;

    // The invitation needs more than 15 pixels free on each side: a text 170 pixels wide appears
    // from a width of 201.
    if (empty && (int) std::ceil (font.getStringWidthFloat (dropText)) + 30 < getWidth())
    {
        g.setColour (juce::Colour (0x99ffffff));
        g.drawText (dropText, getLocalBounds(), juce::Justification::centred, true);
    }

    AudioDisplayComponent::paint (g);

    const auto name = getShownFileName (fileName);

    if (showFileName && name.isNotEmpty())
    {
        // A name 80 pixels wide gets a box of 100; in a display 400 wide it spans x 295 to 395,
        // leaving 5 pixels at the right.
        const int w = (int) std::ceil (font.getStringWidthFloat (name)) + 20;
        g.setColour (juce::Colour (0x99ffffff));
        g.drawText (name, getWidth() - w - 5, 5, w, 20, juce::Justification::centred, true);
    }

    if (showLoopMarkers)
    {
        const int start = loopPixelRange.getStart(), end = loopPixelRange.getEnd();
        g.setColour (juce::Colour (loopColour));

        if (getHeight() > 0)
        {
            g.fillRect (start, 0, 1, getHeight());
            g.fillRect (end, 0, 1, getHeight());
        }

        juce::Path triangles;
        // Both flags point into the loop: for a range of 50 to 200 they span x 51 to 61 and 190 to
        // 200.
        triangles.addTriangle ((float) start + 1.0f, 0.0f, (float) start + 11.0f, 0.0f, (float) start + 1.0f, 10.0f);
        triangles.addTriangle ((float) end, 0.0f, (float) end - 10.0f, 0.0f, (float) end, 10.0f);
        g.fillPath (triangles);

        // Works on a copy, as the transform changes the path. Keeping its proportions, the 24 x 21
        // icon is limited by the height of 10 and becomes about 11.4 wide.
        auto icon = loopIcon;
        icon.applyTransform (icon.getTransformToScaleToFit ({ (float) start + 6.0f, 4.0f, 15.0f, 10.0f }, true,
                                                            juce::Justification::centred));
        g.fillPath (icon);
    }
}

void AudioSampleBufferComponentBase::mouseDown (const juce::MouseEvent& e)
{
    if (! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
        return;

    const auto file = chooseFileWindow (fileDialogTitle, getDefaultDirectory(), fileDialogPattern, false);

    if (file != juce::File())
        loadFile (file.getFullPathName());
}

bool AudioSampleBufferComponentBase::isAudioFile (const juce::String& path) const
{
    // References that are not absolute paths stop here, since juce::File expects an absolute path
    // and asserts on others in debug builds.
    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File f (path);

    if (! f.existsAsFile())
        return false;

    // Searching the dot in the name alone keeps a folder's dot from counting: "/my.set/kick" has
    // no extension and is refused.
    const auto name = path.substring (lastSeparator (path) + 1);
    const int dot = name.lastIndexOfChar ('.');

    if (dot < 0)
        return false;

    return const_cast<juce::AudioFormatManager&> (formatManager).findFormatForFileExtension (name.substring (dot)) != nullptr;
}

bool AudioSampleBufferComponentBase::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && isAudioFile (files[0]);
}

void AudioSampleBufferComponentBase::filesDropped (const juce::StringArray& files, int, int)
{
    if (! files.isEmpty())
        loadFile (files[0]);
}

void AudioSampleBufferComponentBase::itemDragEnter (const SourceDetails& details)
{
    dragOver = isInterestedInDragSource (details);
    repaint();
}

void AudioSampleBufferComponentBase::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void AudioSampleBufferComponentBase::changeListenerCallback (SafeChangeBroadcaster*)
{
    updateFromSource();
    // The loop fields are plain members whose change invalidates nothing, so the repaint is
    // requested here.
    repaint();
}
} // namespace ovra
