#pragma once

#include "scripting/api/ScriptDataObjects.h"
#include "ui/widgets/OvraAudioSampleBufferComponent.h"

namespace ovra
{
/** The audio-file display of a script audio file: the file's whole audio with its range as the
    play area. A file chosen, dropped or dragged from the pool is loaded into the script audio file,
    a double click unloads it, and a dragged play area becomes the file's range. The file's own
    notifications (content on the message thread, playback position on the UI updater's timer)
    bring every change back, whichever thread loaded it.

    Message thread only. The display holds the file by reference count through its update handler,
    and the shown audio through the buffer object it belongs to, so a load on the scripting thread
    never frees samples the display or its thumbnail still reads. Without a file it stays empty
    and writes nothing. */
class ScriptAudioFileBufferComponent : public OvraAudioSampleBufferComponent
{
public:
    using AudioFile = ScriptingObjects::ScriptAudioFile;

    /** Follows the file's content and playback position and writes the dragged play area back as
        the file's range. */
    class UpdateHandler : public AudioFile::Listener,
                          public AudioDisplayComponent::Listener
    {
    public:
        /** Listens to both and shows the file's current content at once. */
        UpdateHandler (ScriptAudioFileBufferComponent& display, AudioFile* file);
        ~UpdateHandler() override;

        void contentChanged() override;
        void playbackPositionChanged (double position) override;
        void rangeChanged (AudioDisplayComponent* display, int areaIndex) override;

        AudioFile* getAudioFile() const noexcept { return audioFile.get(); }

    private:
        ScriptAudioFileBufferComponent& display;
        juce::Range<int> lastRange;
        AudioFile::Ptr audioFile;

        JUCE_DECLARE_NON_COPYABLE (UpdateHandler)
    };

    explicit ScriptAudioFileBufferComponent (AudioFile* file);
    ~ScriptAudioFileBufferComponent() override;

    /** Into the script audio file as written (a full path or a reference). */
    void loadFile (const juce::String& pathOrReference) override;
    /** Unloads the file. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // The file tells the display itself: nothing is read from a processor.
    void updateBuffer() override {}
    void updatePlaybackPosition() override {}
    void updateFromSource() override {}

    AudioFile* getAudioFile() const noexcept { return updater->getAudioFile(); }

private:
    std::unique_ptr<UpdateHandler> updater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptAudioFileBufferComponent)
};
} // namespace ovra
