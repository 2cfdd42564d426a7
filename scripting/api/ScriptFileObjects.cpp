#include "scripting/api/ScriptFileObjects.h"

#include "pools/PoolLoaders.h"
#include "scripting/api/GlobalServer.h"
#include "vq_core/data/DataBase64.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace ovra
{
namespace ScriptingObjects
{
// Named, so that no helper meets one of the same name in a unity batch.
namespace ScriptFileHelpers
{
const juce::Identifier& fileObjectName()
{
    // Made once, on the first request, and shared by every File object.
    static const juce::Identifier name ("File");
    return name;
}

std::atomic<ScriptFile::Revealer*> installedFileRevealer { nullptr };

/** The last component of a path, with "\" read as "/" (paths made on Windows). */
juce::String lastPathComponent (const juce::String& path)
{
    const auto unified = path.replaceCharacter ('\\', '/');
    return unified.substring (unified.lastIndexOfChar ('/') + 1);
}

/** The extension of a path with its dot, or empty: the text from the last dot of its name. */
juce::String extensionOf (const juce::String& path)
{
    const auto name = lastPathComponent (path);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (dot) : juce::String();
}

/** The relative path a name leads to, its "." and ".." resolved; empty when the name is absolute,
    names the folder itself or climbs out of it at any point. */
juce::String relativePathInside (const juce::String& name)
{
    const auto unified = name.replaceCharacter ('\\', '/');

    if (unified.isEmpty() || juce::File::isAbsolutePath (unified))
        return {};

    juce::StringArray parts;

    for (const auto& part : juce::StringArray::fromTokens (unified, "/", ""))
    {
        if (part.isEmpty() || part == ".")
            continue;

        if (part == "..")
        {
            if (parts.isEmpty())
                return {};

            parts.remove (parts.size() - 1);
            continue;
        }

        parts.add (part);
    }

    return parts.joinIntoString ("/");
}

/** The path with links and "." / ".." resolved as far as it exists; the path itself when that fails. */
juce::String resolvedPath (const juce::File& f)
{
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical (std::filesystem::path (f.getFullPathName().toStdString()), error);
    return error ? f.getFullPathName() : juce::File (juce::String (resolved.string())).getFullPathName();
}

/** The file-system root, the home folder and every folder that holds it are never deleted. */
bool isProtectedFolder (const juce::File& f)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    for (const auto& path : { f.getFullPathName(), resolvedPath (f) })
    {
        const juce::File candidate (path);

        if (candidate.isRoot())
            return true;

        for (const auto& h : { home.getFullPathName(), resolvedPath (home) })
        {
            const juce::File homeFolder (h);

            if (candidate == homeFolder || homeFolder.isAChildOf (candidate))
                return true;
        }
    }

    return false;
}

/** A Blowfish key of the text's first bytes: as many as the key has characters, at most 72.
    Empty for an empty key, which Blowfish cannot use. */
std::unique_ptr<juce::BlowFish> makeBlowFish (const juce::String& key)
{
    const auto utf8 = key.toUTF8();
    const auto numBytes = juce::jmin (juce::jlimit (0, 72, key.length()), (int) utf8.sizeInBytes() - 1);

    if (numBytes <= 0)
        return {};

    return std::make_unique<juce::BlowFish> (utf8.getAddress(), numBytes);
}

bool isNumber (const juce::var& v) noexcept
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

/** The channels of the data given to writeAudioFile, all of the first channel's length: buffers
    are used in place, numbers are copied once into float storage, and a shorter channel is
    copied and completed with silence. */
struct AudioChannels
{
    /** The first message of data that cannot be written; empty when it can. Size mismatches go
        to mismatches, and the channels are fitted to the first. */
    juce::String collect (const juce::var& data, juce::StringArray& mismatches)
    {
        if (auto* b = juce::VariantBuffer::getBuffer (data))
        {
            numSamples = b->getNumSamples();
            addBuffer (*b);
            return {};
        }

        const auto* list = data.getArray();

        if (list == nullptr || list->isEmpty())
            return "Incompatible data";

        const auto& first = list->getReference (0);

        if (juce::VariantBuffer::isBuffer (first))
        {
            for (const auto& element : *list)
                if (! juce::VariantBuffer::isBuffer (element))
                    return "Incompatible data";

            numSamples = juce::VariantBuffer::getBuffer (first)->getNumSamples();

            for (int c = 0; c < list->size(); ++c)
            {
                auto& b = *juce::VariantBuffer::getBuffer (list->getReference (c));

                if (b.getNumSamples() != numSamples)
                    mismatches.add ("Size mismatch at channel " + juce::String (c));

                addBuffer (b);
            }

            return {};
        }

        if (first.isArray())
        {
            for (const auto& element : *list)
            {
                const auto* numbers = element.getArray();

                if (numbers == nullptr)
                    return "Incompatible data";

                for (const auto& n : *numbers)
                    if (! isNumber (n))
                        return "Incompatible data";
            }

            numSamples = first.size();

            for (int c = 0; c < list->size(); ++c)
            {
                const auto& numbers = *list->getReference (c).getArray();

                if (numbers.size() != numSamples)
                    mismatches.add ("Size mismatch at channel " + juce::String (c));

                addNumbers (numbers);
            }

            return {};
        }

        if (isNumber (first))
        {
            for (const auto& element : *list)
                if (! isNumber (element))
                    return "Incompatible data";

            numSamples = list->size();
            addNumbers (*list);
            return {};
        }

        return "Incompatible data";
    }

    void addBuffer (const juce::VariantBuffer& b)
    {
        if (b.getNumSamples() >= numSamples)
        {
            pointers.push_back (b.getReadPointer());
            return;
        }

        auto& copy = newCopy();

        if (b.getNumSamples() > 0)
            std::copy (b.getReadPointer(), b.getReadPointer() + b.getNumSamples(), copy.begin());
    }

    void addNumbers (const juce::Array<juce::var>& numbers)
    {
        auto& copy = newCopy();

        for (int i = 0; i < juce::jmin (numSamples, numbers.size()); ++i)
            copy[(size_t) i] = (float) (double) numbers.getReference (i);
    }

    std::vector<float>& newCopy()
    {
        copies.push_back (std::make_unique<std::vector<float>> ((size_t) numSamples, 0.0f));
        pointers.push_back (copies.back()->data());
        return *copies.back();
    }

    int numSamples = 0;
    std::vector<const float*> pointers;
    std::vector<std::unique_ptr<std::vector<float>>> copies;
};

/** Hands a writer a stream it may own and delete, while the file stream itself stays with the
    caller, who can then see whether every byte reached the file. */
class ForwardingOutputStream : public juce::OutputStream
{
public:
    explicit ForwardingOutputStream (juce::FileOutputStream& t) : target (t) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::FileOutputStream& target;
};
} // namespace ScriptFileHelpers

ScriptFile::ScriptFile (ScriptObjectOwner* owner, const juce::File& f)
    : ConstScriptingObject (owner, (int) numFormats), file (f)
{
    addConstant ("FullPath", (int) FullPath);
    addConstant ("NoExtension", (int) NoExtension);
    addConstant ("Extension", (int) Extension);
    addConstant ("Filename", (int) Filename);

    addFunction ("getParentDirectory", [] (ApiClass* a) -> juce::var {
        auto* f = static_cast<ScriptFile*> (a);
        return juce::var (new ScriptFile (f->getScriptProcessor(), f->file.getParentDirectory()));
    });
    addFunction ("getChildFile", [] (ApiClass* a, juce::var name) -> juce::var { return static_cast<ScriptFile*> (a)->getChildFile (name.toString()); });
    addFunction ("toString", [] (ApiClass* a, juce::var format) -> juce::var { return static_cast<ScriptFile*> (a)->toString ((int) format); });
    addFunction ("isFile", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->file.existsAsFile(); });
    addFunction ("isDirectory", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->file.isDirectory(); });
    addFunction ("deleteFileOrDirectory", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->deleteFileOrDirectory(); });
    addFunction ("writeObject", [] (ApiClass* a, juce::var object) -> juce::var { return static_cast<ScriptFile*> (a)->writeObject (object); });
    addFunction ("writeString", [] (ApiClass* a, juce::var text) -> juce::var { return static_cast<ScriptFile*> (a)->writeString (text.toString()); });
    addFunction ("writeEncryptedObject", [] (ApiClass* a, juce::var object, juce::var key) -> juce::var {
        return static_cast<ScriptFile*> (a)->writeEncryptedObject (object, key.toString());
    });
    addFunction ("writeAudioFile", [] (ApiClass* a, juce::var data, juce::var sampleRate, juce::var bitDepth) -> juce::var {
        return static_cast<ScriptFile*> (a)->writeAudioFile (data, (double) sampleRate, (double) bitDepth);
    });
    addFunction ("loadAsString", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->loadAsString(); });
    addFunction ("loadAsObject", [] (ApiClass* a) -> juce::var { return static_cast<ScriptFile*> (a)->loadAsObject(); });
    addFunction ("loadEncryptedObject", [] (ApiClass* a, juce::var key) -> juce::var {
        return static_cast<ScriptFile*> (a)->loadEncryptedObject (key.toString());
    });
    addFunction ("show", [] (ApiClass* a) -> juce::var {
        static_cast<ScriptFile*> (a)->show();
        return juce::var::undefined();
    });
}

juce::Identifier ScriptFile::getObjectName() const
{
    return ScriptFileHelpers::fileObjectName();
}

ScriptFile* ScriptFile::fromVar (const juce::var& v)
{
    return dynamic_cast<ScriptFile*> (v.getObject());
}

juce::String ScriptFile::getPathFromFileOrText (const juce::var& v)
{
    if (v.isString())
        return v.toString();

    if (auto* f = fromVar (v))
        return f->file.getFullPathName();

    return {};
}

juce::String ScriptFile::toString (int format) const
{
    const auto path = file.getFullPathName();
    const auto name = ScriptFileHelpers::lastPathComponent (path);
    const auto dot = name.lastIndexOfChar ('.');

    switch (format)
    {
        case FullPath: return path;
        case NoExtension: return dot >= 0 ? name.substring (0, dot) : name;
        case Extension: return dot >= 0 ? name.substring (dot) : juce::String();
        case Filename: return name;
        default: break;
    }

    reportScriptError ("Illegal formatType argument " + juce::String (format));
    return {};
}

juce::var ScriptFile::getChildFile (const juce::String& name) const
{
    const auto relative = ScriptFileHelpers::relativePathInside (name);
    const auto child = relative.isNotEmpty() ? file.getChildFile (relative) : juce::File();

    // Canonical paths: a link inside the folder that points outside it does not lead out.
    if (relative.isEmpty() || ! SafeFiles::isInside (child, file))
        throw juce::String ("getChildFile: " + name.quoted() + " is no name inside " + file.getFullPathName().quoted());

    return juce::var (new ScriptFile (getScriptProcessor(), child));
}

bool ScriptFile::deleteFileOrDirectory() const
{
    if (! file.exists())
        return false;

    if (ScriptFileHelpers::isProtectedFolder (file))
    {
        reportScriptError ("deleteFileOrDirectory: " + file.getFullPathName().quoted()
                           + " is the file-system root or holds the home folder and is never deleted");
        return false;
    }

    return file.deleteRecursively (false);
}

bool ScriptFile::writeString (const juce::String& text) const
{
    // Replacing a directory would delete it when it is empty.
    if (file.isDirectory())
        return false;

    return file.replaceWithText (text, false, false, "\r\n");
}

bool ScriptFile::writeObject (const juce::var& object) const
{
    juce::String text;

    if (const auto written = BoundedJson::write (object, text, false, 15); written.failed())
    {
        reportScriptError ("writeObject: " + written.getErrorMessage());
        return false;
    }

    return writeString (text);
}

juce::String ScriptFile::loadAsString() const
{
    juce::String text;

    // A missing file reads as empty text, as before; a FIFO or a device is refused, not waited on.
    if (file.exists())
        if (const auto read = SafeFiles::readText (file, text); read.failed())
            reportScriptError ("loadAsString: " + read.getErrorMessage());

    return text;
}

juce::var ScriptFile::loadAsObject() const
{
    juce::var result;

    if (const auto parsed = BoundedJson::parse (loadAsString(), result); parsed.failed())
        reportScriptError ("loadAsObject: " + file.getFullPathName().quoted() + ": " + parsed.getErrorMessage());

    return result;
}

bool ScriptFile::writeEncryptedObject (const juce::var& object, const juce::String& key) const
{
    const auto blowFish = ScriptFileHelpers::makeBlowFish (key);

    if (blowFish == nullptr)
    {
        reportScriptError ("writeEncryptedObject: the key is empty");
        return false;
    }

    juce::String text;

    if (const auto written = BoundedJson::write (object, text, true, 15); written.failed())
    {
        reportScriptError ("writeEncryptedObject: " + written.getErrorMessage());
        return false;
    }

    // The zero byte that ends the text is encrypted with it.
    juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    blowFish->encrypt (data);
    return writeString (DataBase64::encode (data));
}

juce::var ScriptFile::loadEncryptedObject (const juce::String& key) const
{
    const auto blowFish = ScriptFileHelpers::makeBlowFish (key);

    if (blowFish == nullptr)
    {
        reportScriptError ("loadEncryptedObject: the key is empty");
        return {};
    }

    // The byte count is checked before anything is allocated: the file may come from anywhere.
    juce::MemoryBlock data;

    if (! DataBase64::decode (loadAsString().trim(), data))
        return {};

    const auto numDecrypted = blowFish->decrypt (data.getData(), data.getSize());

    if (numDecrypted < 0)
        return {};

    data.setSize ((size_t) numDecrypted);

    // A wrong key leaves bytes that are no text, or text that is no JSON.
    const auto* chars = static_cast<const char*> (data.getData());
    const auto length = (int) (std::find (chars, chars + data.getSize(), '\0') - chars);

    if (length <= 0 || ! juce::CharPointer_UTF8::isValidString (chars, length))
        return {};

    juce::var result;

    if (const auto parsed = BoundedJson::parse (juce::String::fromUTF8 (chars, length), result); parsed.failed())
        reportScriptError ("loadEncryptedObject: " + parsed.getErrorMessage());

    return result;
}

bool ScriptFile::writeAudioFile (const juce::var& data, double sampleRate, double bitDepth) const
{
    if (file.isDirectory())
    {
        reportScriptError ("Can't write audio data to a directory target");
        return false;
    }

    ScriptFileHelpers::AudioChannels channels;
    juce::StringArray mismatches;

    if (const auto error = channels.collect (data, mismatches); error.isNotEmpty())
    {
        reportScriptError (error);
        return false;
    }

    for (const auto& m : mismatches)
        reportScriptError (m);

    // The writers hold fixed channel tables that more channels overrun, and the pools read back
    // no more than their own bound: the same bound holds here.
    const auto numChannels = (int) channels.pointers.size();

    if (numChannels < 1 || numChannels > maxAudioFileChannels)
    {
        reportScriptError ("Can't write " + juce::String (numChannels) + " channels: an audio file holds 1 to "
                           + juce::String (maxAudioFileChannels));
        return false;
    }

    // A header holds the rate as a 32-bit integer: 1e30 would be written as 2^31. The bound is
    // the one the readers hold a header to, so what is written can be read back.
    if (! (sampleRate >= AudioFileCheck::minSampleRate && sampleRate <= AudioFileCheck::maxSampleRate))
    {
        reportScriptError ("Invalid sample rate " + juce::String (sampleRate) + ": audio files are written at "
                           + juce::String (AudioFileCheck::minSampleRate) + " to " + juce::String (AudioFileCheck::maxSampleRate) + " Hz");
        return false;
    }

    const auto extension = ScriptFileHelpers::extensionOf (file.getFullPathName());

    // Each call has its own list of formats, so no state is shared between script threads.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (extension);

    if (format == nullptr)
    {
        reportScriptError ("Can't find audio format for file extension " + extension);
        return false;
    }

    const auto depths = format->getPossibleBitDepths();

    if (depths.isEmpty())
    {
        reportScriptError ("Can't write " + extension + " files: the " + format->getFormatName() + " format is only read");
        return false;
    }

    const auto refuseDepth = [&] {
        juce::StringArray names;
        for (auto d : depths)
            names.add (juce::String (d));

        reportScriptError ("Can't write the bit depth " + juce::String (bitDepth) + ": " + format->getFormatName() + " files are written with "
                           + names.joinIntoString (", ") + " bits");
        return false;
    };

    // Lossy formats take any depth (it names the source's); the others only those they list.
    if (! (bitDepth >= 1.0 && bitDepth <= 64.0) || bitDepth != std::floor (bitDepth))
        return refuseDepth();

    // The samples go to a temporary file beside the target, which replaces it only when every
    // byte has been written: a failed write keeps the old file.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    auto fileStream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 16384);

    if (! fileStream->openedOk())
        return false;

    auto forwarder = std::make_unique<ScriptFileHelpers::ForwardingOutputStream> (*fileStream);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (forwarder.get(), sampleRate, (unsigned int) channels.pointers.size(), (int) bitDepth, {}, 9));

    if (writer == nullptr)
    {
        if (! depths.contains ((int) bitDepth))
            return refuseDepth();

        reportScriptError ("The " + format->getFormatName() + " writer refused " + juce::String (numChannels) + " channels at "
                           + juce::String (sampleRate) + " Hz and " + juce::String ((int) bitDepth) + " bits");
        return false;
    }

    forwarder.release(); // the writer owns it now

    bool ok = writer->writeFromFloatArrays (channels.pointers.data(), (int) channels.pointers.size(), channels.numSamples);
    writer.reset(); // completes the file

    fileStream->flush();
    ok = ok && fileStream->getStatus().wasOk();
    fileStream.reset();

    return ok && temporary.overwriteTargetFileWithTemporary();
}

void ScriptFile::show() const
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::MessageManager::callAsync ([f = file]
    {
        if (auto* r = ScriptFileHelpers::installedFileRevealer.load())
            r->reveal (f);
        else
            f.revealToUser();
    });
}

void ScriptFile::setRevealer (Revealer* r) noexcept
{
    ScriptFileHelpers::installedFileRevealer.store (r);
}
} // namespace ScriptingObjects
} // namespace ovra
