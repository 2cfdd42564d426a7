#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ovra
{
/** What the audio displays need of the layers above the interface, installed by those layers at
    start-up (`registerAllModules`): the lossless codec adds its audio format (codec/), the pools
    read drag descriptions as audio-file references (pools/), the front end names the "AudioFiles"
    folder (frontend/). Without an installer a display knows only JUCE's basic formats, accepts no
    internal drag and opens its file dialog in the user's home folder.

    Installing is meant for start-up; reading is safe from any thread (the hooks are atomics). */
namespace AudioDisplayServices
{
using FormatCreator = juce::AudioFormat* (*)();
using DragReferenceReader = juce::String (*) (const juce::var& dragDescription);
using FolderProvider = juce::File (*)();

/** Adds a format that every display's format manager registers after the basic ones; the same
    creator twice counts once. At most eight creators. */
void addFormatCreator (FormatCreator creator) noexcept;

/** Registers JUCE's basic formats and every added one with the manager. */
void registerFormats (juce::AudioFormatManager& manager);

/** Installs the reader of internal drags; nullptr removes it. */
void setDragReferenceReader (DragReferenceReader reader) noexcept;

/** The reference text of an audio file that a drag description names, or an empty text when it
    names none (or no reader is installed). */
juce::String readDragReference (const juce::var& dragDescription);

/** Installs the provider of the audio-files folder; nullptr removes it. */
void setAudioFilesFolderProvider (FolderProvider provider) noexcept;

/** The audio-files folder (created by the provider when missing), or the user's home folder when no
    provider is installed. */
juce::File getAudioFilesFolder();
} // namespace AudioDisplayServices
} // namespace ovra
