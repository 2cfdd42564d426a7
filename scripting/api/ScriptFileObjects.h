#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "scripting/processors/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace ovra
{
namespace ScriptingObjects
{
/** "File": a file or folder a script holds, by its path only (it never keeps the file open).
    Its methods run on the thread of the calling script and read or write whole files there.
    Its debug value is the full path; opening it in the debugger reveals it like "show". */
class ScriptFile : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptFile>;

    /** The text forms of "toString". */
    enum Format
    {
        FullPath = 0,
        NoExtension,
        Extension,
        Filename,
        numFormats
    };

    ScriptFile (ScriptObjectOwner* owner, const juce::File& f);

    juce::Identifier getObjectName() const override;
    juce::String getDebugValue() const override { return file.getFullPathName(); }
    /** A double click on the file's row in a debug view shows the file. */
    void doubleClickCallback (const juce::MouseEvent&, juce::Component*) override { show(); }

    const juce::File& getFile() const noexcept { return file; }

    /** The file of a value holding a File object, else null. */
    static ScriptFile* fromVar (const juce::var& v);

    /** For calls that take a path: a text as it is, a File object's full path, else empty. */
    static juce::String getPathFromFileOrText (const juce::var& v);

    /** One text form of the path; empty (and a message) for a number outside the formats. The
        name and the extension follow the last "/" or "\". */
    juce::String toString (int format) const;

    /** A File object for a child path; throws when the name leads outside this folder. */
    juce::var getChildFile (const juce::String& name) const;

    /** Deletes the file or the folder with everything inside (links are not followed). False
        when nothing is there, when it fails, and for the file-system root, the home folder and
        the folders that hold it. */
    bool deleteFileOrDirectory() const;

    /** Replaces the file with the text as UTF-8 with "\r\n" line ends. */
    bool writeString (const juce::String& text) const;
    /** JSON through the bounded writer: a value that holds itself or nests too deeply is refused
        with a console message and nothing is written. */
    bool writeObject (const juce::var& object) const;

    /** The text of a regular file (a FIFO or device is refused with a console message); empty
        when there is none. */
    juce::String loadAsString() const;

    /** The file's JSON through the bounded reader; void, with a console message, when refused. */
    juce::var loadAsObject() const;

    /** JSON on one line, Blowfish-encrypted with the key's bytes, as base64 text. The key is
        never stored; an empty key is refused. */
    bool writeEncryptedObject (const juce::var& object, const juce::String& key) const;
    juce::var loadEncryptedObject (const juce::String& key) const;

    /** Writes one buffer, an array of buffers, an array of number arrays or one array of numbers
        as an audio file in the format of the extension (WAV, AIFF, FLAC, Ogg). The first channel
        sets the length: a shorter channel is completed with silence, a longer one cut. The file
        is written beside the target and moved over it only when the whole write succeeded. A
        rate outside 1 Hz to 1.536 MHz (the readers' bounds) or a bit depth the format does not
        write is refused with its reason. */
    bool writeAudioFile (const juce::var& data, double sampleRate, double bitDepth) const;

    /** Reveals the file in the system's file browser, later, on the message thread; dropped when
        there is no message manager. */
    void show() const;

    /** Where "show" sends its files; tests install their own. Called on the message thread. */
    struct Revealer
    {
        virtual ~Revealer() = default;
        virtual void reveal (const juce::File& f) = 0;
    };

    /** Installs a revealer for the whole process (nullptr: the system's file browser). It must
        outlive every request it may receive. */
    static void setRevealer (Revealer* r) noexcept;

private:
    const juce::File file;
};
} // namespace ScriptingObjects
} // namespace ovra
