#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace ovra
{
/** A shared handle to one file's content (a MIDI file, a text) with an id text. Copies share the
    content: what one copy changes, every copy sees. The pools of MIDI files and texts keep their
    data in this form, so that a reload reaches every holder. */
template <class T>
class SharedFileReference
{
public:
    struct SharedObject : public juce::ReferenceCountedObject
    {
        T data {};
        juce::String id;
    };

    SharedFileReference() : object (new SharedObject()) {}

    T& getFile() noexcept { return object->data; }
    const T& getFile() const noexcept { return object->data; }

    const juce::String& getId() const noexcept { return object->id; }
    void setId (const juce::String& newId) { object->id = newId; }

    bool operator== (const SharedFileReference& other) const noexcept { return object == other.object; }

private:
    juce::ReferenceCountedObjectPtr<SharedObject> object;
};

using SharedMidiFile = SharedFileReference<juce::MidiFile>;
using SharedText = SharedFileReference<juce::String>;
} // namespace ovra
