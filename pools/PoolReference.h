#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
class MainController;
class PoolBase;

/** The name of one pooled file: a normalised reference text (a wildcard and a relative path, or an
    absolute path), the file it resolves to, how it resolves, the 64-bit hash of the text and the
    kind of file it was made for. The pools find their entries by the hash alone: two references
    are equal when their hash codes are.

    A plain value, immutable once built, copied across threads freely. Parsing reads the expansion
    handler and may create the user's "AudioFiles" folder, so it runs on the message thread or a
    loading thread, never on the audio thread. */
class PoolReference
{
public:
    enum Mode
    {
        Invalid = 0,
        AbsoluteFile,
        ExpansionFile,
        ProjectFile,
        Embedded,
        numModes
    };

    static constexpr const char* projectFolderWildcard = "{PROJECT_FOLDER}";
    static constexpr const char* audioFilesWildcard = "{AUDIO_FILES}";
    static constexpr const char* expansionWildcardStart = "{EXP::";

    /** Mode Invalid, empty text and file, hash 0, no owner pool, file type 12 (none). */
    PoolReference() = default;

    /** Parses the text for the file type (a `PoolFileHandler::SubDirectories` value). A text that
        fits no rule, or whose relative part leaves its base folder, gives an Invalid reference. */
    PoolReference (MainController* mc, const juce::String& referenceText, int fileType);

    /** An embedded reference of a pool's data: the text as it stands, hashed, owned by the pool. */
    PoolReference (PoolBase* ownerPool, const juce::String& referenceText, int fileType);

    /** Reads what `toVar` wrote. The hash is recomputed from "Reference", so a var edited or made
        elsewhere cannot name one file with another's hash. Anything but an object gives the empty
        reference. */
    explicit PoolReference (const juce::var& v);

    /** A new object with "HashCode", "Mode", "Reference", "Type" and "File", in this order. */
    juce::var toVar() const;

    /** AbsoluteFile: while the file exists as a file. Invalid: never. The other modes: always. */
    bool isValid() const;
    bool isAbsoluteFile() const noexcept { return mode == AbsoluteFile; }
    bool isEmbedded() const noexcept { return mode == Embedded; }

    Mode getMode() const noexcept { return mode; }
    const juce::File& getFile() const noexcept { return file; }
    const juce::String& getReferenceString() const noexcept { return reference; }
    juce::int64 getHashCode() const noexcept { return hashCode; }
    int getFileType() const noexcept { return fileType; }
    PoolBase* getOwnerPool() const noexcept { return ownerPool; }

    bool operator== (const PoolReference& other) const noexcept { return hashCode == other.hashCode; }
    bool operator!= (const PoolReference& other) const noexcept { return hashCode != other.hashCode; }

    /** A new stream the caller owns: the file for modes 1 to 3, the owner pool's item for Embedded;
        null when it cannot be opened or found, and for Invalid. */
    juce::InputStream* createInputStream() const;

    /** True for a text that no rule resolves to a file: not empty, no wildcard and no absolute
        path (and not a sample map's name, which is pooled as it stands). Such a text gives an
        Invalid reference without a look at any folder. */
    static bool isBareName (const juce::String& text, int fileType);

    /** JUCE's 64-bit string hash (h = h x 101 + c over the code points), as the pools store it. */
    static juce::int64 hashText (const juce::String& text) noexcept { return text.hashCode64(); }

    /** The file type of a reference that was never given one. */
    static constexpr int noFileType = 12;

private:
    void parse (MainController* mc, juce::String text);
    void setInvalid();

    juce::String reference;
    juce::File file;
    Mode mode = Invalid;
    juce::int64 hashCode = 0;
    PoolBase* ownerPool = nullptr;
    int fileType = noFileType;
};
} // namespace ovra
