#pragma once

#include "scripting/api/ScriptDataObjects.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The waveform of a script audio file: the playable range of its buffer, one min-to-max line per
    pixel column and channel band, redrawn whenever the file's content changes. Message thread;
    it holds the file by reference count and paints from the buffer the file hands out. */
class ScriptAudioFileBufferComponent : public juce::Component,
                                       public ScriptingObjects::ScriptAudioFile::Listener
{
public:
    explicit ScriptAudioFileBufferComponent (ScriptingObjects::ScriptAudioFile* file);
    ~ScriptAudioFileBufferComponent() override;

    void contentChanged() override { repaint(); }
    void paint (juce::Graphics& g) override;

    ScriptingObjects::ScriptAudioFile* getAudioFile() const noexcept { return audioFile.get(); }

    enum ColourIds
    {
        backgroundColourId = 0x1206100,
        waveformColourId = 0x1206101
    };

private:
    ScriptingObjects::ScriptAudioFile::Ptr audioFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptAudioFileBufferComponent)
};
} // namespace ovra
