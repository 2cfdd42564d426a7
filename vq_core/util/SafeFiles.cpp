/*
 * Tests, reads, resolves and lists files by path, with one implementation built on POSIX calls and
 * another on JUCE's own file methods. Reading text goes through the byte reader first and
 * OutsideText second, so both ways of reading share the same type and size checks. The containment
 * test resolves both of its paths before it compares them. No state is kept between calls, so the
 * functions can be called in any order.
 */
#include "vq_core/util/SafeFiles.h"

#include "vq_core/util/OutsideText.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <climits>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ovra::SafeFiles
{
namespace
{
// An empty pattern list matches every name, so a wildcard of ";" lists everything. Only the POSIX
// listing calls this, and the attribute keeps other builds free of an unused-function warning.
[[maybe_unused]] bool matchesAny (const juce::StringArray& patterns, const juce::String& name)
{
    for (const auto& p : patterns)
        if (name.matchesWildcard (p, ! juce::File::areFileNamesCaseSensitive()))
            return true;

    return patterns.isEmpty();
}
} // namespace

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

juce::Result readBytes (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes)
{
    data.reset();
    const auto name = file.getFullPathName().quoted();

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The type is
    // checked on the opened file, so the path cannot be swapped between the check and the read.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return juce::Result::fail (name + " can't be opened");

    struct stat info;
    auto result = juce::Result::ok();

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        result = juce::Result::fail (name + " is not a regular file");
    else if ((juce::int64) info.st_size > maxBytes)
        result = juce::Result::fail (name + " is larger than " + juce::String (maxBytes) + " bytes");
    else
    {
        // The size taken from the open descriptor is the ceiling for the loop below: bytes
        // appended to the file afterwards are not read, so the block can't outgrow maxBytes.
        data.setSize ((size_t) info.st_size);
        size_t numRead = 0;

        while (numRead < data.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (data.getData()) + numRead, data.getSize() - numRead);

            // A signal that arrives before any byte was read is no failure; the same offset is
            // tried again.
            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break; // the file shrank while it was read: what is there

            numRead += (size_t) n;
        }

        // Cuts off the part of the block that was never filled: 100 bytes expected and 60 read
        // leave 60.
        data.setSize (numRead);
    }

    ::close (fd);

    if (result.failed())
        data.reset();

    return result;
}

// Each round strips names off the end until something exists, resolves that part and puts the
// names back. With /a/link pointing to the folder /b, which holds no x, the path /a/link/x/y
// splits into /a/link and x, y, and comes back as /b/x/y.
juce::File canonical (const juce::File& file)
{
    auto path = file;

    // A dangling link is followed by hand (it may point outside to a file not made yet); a
    // chain of them ends after as many steps as the system follows.
    for (int step = 0; step < 40; ++step)
    {
        auto existing = path;
        juce::StringArray rest;
        struct stat info;

        // The deepest part of the path that exists as anything, a dangling link included.
        while (existing.getParentDirectory() != existing && ::lstat (existing.getFullPathName().toRawUTF8(), &info) != 0)
        {
            // The walk goes upwards, so each name goes in at the front to keep rest in path order.
            rest.insert (0, existing.getFileName());
            existing = existing.getParentDirectory();
        }

        char resolved[PATH_MAX];

        // realpath needs its whole path to exist, so it fails on a dangling link that lstat has
        // just accepted; only then is the link read by hand below.
        if (::realpath (existing.getFullPathName().toRawUTF8(), resolved) != nullptr)
        {
            auto result = juce::File (juce::String::fromUTF8 (resolved));

            for (const auto& part : rest)
                result = result.getChildFile (part);

            return result;
        }

        char target[PATH_MAX];
        const auto length = ::readlink (existing.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);

        if (length <= 0)
            break;

        // A relative target counts from the folder that holds the link, while getChildFile takes
        // an absolute one as it is: /a/link with the target ../b/new becomes /b/new. readlink
        // writes no terminator, hence the explicit length.
        path = existing.getParentDirectory().getChildFile (juce::String::fromUTF8 (target, (int) length));

        for (const auto& part : rest)
            path = path.getChildFile (part);
    }

    return path;
}

// Folders still to be visited wait in a list instead of on the call stack. The last one added is
// taken first, and the sort at the end makes the result independent of that order.
juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive, const juce::String& wildcard)
{
    juce::Array<juce::File> result;
    juce::Array<juce::File> pending { folder };

    // Several patterns separated by ";", as JUCE's directory iterator reads them.
    auto patterns = juce::StringArray::fromTokens (wildcard, ";", "");
    patterns.trim();
    patterns.removeEmptyStrings();

    while (! pending.isEmpty())
    {
        const auto current = pending.removeAndReturn (pending.size() - 1);

        // One level at a time, files and folders alike and with no name filter, because the loop
        // does its own selecting. Only the hidden-file flag is carried over from the caller; with
        // it set, hidden folders are not entered either.
        for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*",
                                                                 juce::File::findFilesAndDirectories | (whatToLookFor & juce::File::ignoreHiddenFiles)))
        {
            const auto& f = entry.getFile();

            if (f.isSymbolicLink())
                continue;

            const bool isFolder = entry.isDirectory();

            // Queued before the wildcard is looked at: for "*.txt" the folder sub is no match
            // itself, yet sub/a.txt must still be found.
            if (isFolder && recursive)
                pending.add (f);

            const bool wanted = isFolder ? (whatToLookFor & juce::File::findDirectories) != 0
                                         : (whatToLookFor & juce::File::findFiles) != 0;

            if (wanted && matchesAny (patterns, f.getFileName()))
                result.add (f);
        }
    }

    result.sort();
    return result;
}
#else
bool isRegularFile (const juce::File& file) { return file.existsAsFile(); }

juce::Result readBytes (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes)
{
    data.reset();

    if (! file.existsAsFile())
        return juce::Result::fail (file.getFullPathName().quoted() + " is not a regular file");

    if (file.getSize() > maxBytes)
        return juce::Result::fail (file.getFullPathName().quoted() + " is larger than " + juce::String (maxBytes) + " bytes");

    return file.loadFileAsData (data) ? juce::Result::ok() : juce::Result::fail (file.getFullPathName().quoted() + " can't be read");
}

juce::File canonical (const juce::File& file) { return file.getLinkedTarget(); }

juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive, const juce::String& wildcard)
{
    auto result = folder.findChildFiles (whatToLookFor, recursive, wildcard);
    result.sort();
    return result;
}
#endif

// The text is emptied first, so a failed read leaves none of the caller's earlier content. An
// empty file succeeds with an empty text, so only the result tells the two apart.
juce::Result readText (const juce::File& file, juce::String& text, juce::int64 maxBytes)
{
    text = {};
    juce::MemoryBlock data;
    const auto result = readBytes (file, data, maxBytes);

    if (result.wasOk())
        text = OutsideText::fromBytes (data.getData(), data.getSize());

    return result;
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File() || file == juce::File())
        return false;

    return canonical (file).isAChildOf (canonical (folder));
}
} // namespace ovra::SafeFiles
