#pragma once

#include "ui/widgets/AudioDisplayComponent.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

namespace ovra
{
/** A waveform display of one loaded audio buffer with its play area (the first sample area), an
    optional loop range with its icon and the loaded file's name; empty, it invites a drop. A file
    reaches it by the file dialog (right or ctrl click, through the modal seam), by a drop from the
    desktop (exactly one file of a registered audio format) or by an internal drag the concrete
    class accepts; the concrete class loads it into its source, whose change message brings the new
    buffer back through updateFromSource.

    The shown buffer is not owned: the source keeps it alive while it is shown. Message thread only. */
class AudioSampleBufferComponentBase : public AudioDisplayComponent,
                                       public juce::FileDragAndDropTarget,
                                       public SafeChangeBroadcaster,
                                       public SafeChangeListener,
                                       public juce::DragAndDropTarget,
                                       public juce::Timer
{
public:
    static constexpr const char* dropText = "DRAG & DROP AUDIO HERE";
    static constexpr const char* fileDialogTitle = "Load File";
    static constexpr const char* fileDialogPattern = "*.wav;*.aif;*.aiff;*.WAV;*.AIFF;*.zorv;*.flac;*.ZORV;*.FLAC";
    static constexpr juce::uint32 loopColour = 0xccffa500;

    /** source: the broadcaster whose buffer is shown (a processor), or null. */
    explicit AudioSampleBufferComponentBase (SafeChangeBroadcaster* source);
    /** Leaves the source's listeners while the source still exists. */
    ~AudioSampleBufferComponentBase() override;

    /** Re-reads the buffer and the range from the source. */
    virtual void updateBuffer() = 0;
    /** Where the file dialog opens. */
    virtual juce::File getDefaultDirectory() const = 0;
    /** Loads the file (a full path or a reference) into the source. */
    virtual void loadFile (const juce::String& pathOrReference) = 0;
    virtual void updatePlaybackPosition() = 0;
    /** The full refresh from the source (buffer, range, loop markers). */
    virtual void updateFromSource() = 0;

    /** Shows the buffer (null: none) under the name of its file; the play area spans it.
        samplesOwner, when given, is what owns the samples: the display and the thumbnail's channels
        hold it, so a source that moves on to other samples cannot free these under the thumbnail's
        thread while it still reads them. */
    void setAudioSampleBuffer (const juce::AudioSampleBuffer* buffer, const juce::String& fileNameOrReference,
                               juce::ReferenceCountedObject* samplesOwner = nullptr);
    /** The owner given with the shown buffer, or null. */
    juce::ReferenceCountedObject* getSamplesOwner() const noexcept { return bufferOwner.get(); }
    /** The play area's range; the area is visible only while a file is shown. */
    void setRange (juce::Range<int> range);
    void setAudioSampleProcessor (SafeChangeBroadcaster* source);

    void updateRanges (SampleArea* areaToSkip) override;
    double getSampleRate() const override { return 44100.0; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

    void changeListenerCallback (SafeChangeBroadcaster* b) override;
    void timerCallback() override { repaint(); }

    /** An existing file (not a folder) whose extension, from the last dot after the last "/" or
        "\", belongs to a format of the display's format manager. */
    bool isAudioFile (const juce::String& path) const;

    /** The shown name of a reference: an absolute path without its folders, any other reference
        whole. */
    static juce::String getShownFileName (const juce::String& reference);

    const juce::String& getFileName() const noexcept { return fileName; }
    const juce::AudioSampleBuffer* getBuffer() const noexcept { return buffer; }
    SafeChangeBroadcaster* getConnectedSource() const noexcept { return connectedSource.get(); }
    bool isDragOver() const noexcept { return dragOver; }
    const juce::Path& getLoopIcon() const noexcept { return loopIcon; }

    bool showLoopMarkers = false;
    bool showFileName = true;
    /** x of the loop start and end, set by the class that follows a loop. */
    juce::Range<int> loopPixelRange;

protected:
    juce::WeakReference<SafeChangeBroadcaster> connectedSource;

private:
    bool dragOver = false;
    juce::Path loopIcon;
    juce::Colour bgColour { 0xff555555 };
    juce::String fileName;
    const juce::AudioSampleBuffer* buffer = nullptr;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> bufferOwner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSampleBufferComponentBase)
};
} // namespace ovra
