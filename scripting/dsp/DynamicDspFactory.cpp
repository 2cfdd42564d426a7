/*
 * Turns a library name into an open shared object and passes module creation and destruction
 * through to the functions it exports. Loading runs in a fixed order: check the name, find the
 * file, resolve its links, release the objects of live instances, close the old file, inspect the
 * new one, open it, call its initialise. Every outcome that does not throw ends up in errorCode,
 * which scripts compare with the code properties set in the constructor. The list of signed-in
 * instances lets their module objects be destroyed while the code that made them is still mapped.
 * The recompile pair closes and reopens the file around a flag that blocks module creation in
 * between.
 */
#include "scripting/dsp/DynamicDspFactory.h"

#include "frontend/files/FrontendHandler.h"
#include "scripting/dsp/DspInstance.h"

#include "vq_core/util/SafeFiles.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <elf.h>

namespace ovra
{

namespace
{
using InitialiseFunction = int (*) (const char*);
using ModuleListFunction = juce::StringArray* (*) ();
using CreateFunction = DspBaseObject* (*) (const char*);
using DestroyFunction = void (*) (DspBaseObject*);

/** The path with every link resolved, or an empty text when it cannot be resolved. */
juce::String resolvedPath (const juce::File& f)
{
    // realpath writes up to PATH_MAX bytes including the terminator, so the buffer needs exactly
    // this size.
    char resolved[PATH_MAX];

    if (::realpath (f.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}

/** How long a library file must have stayed unchanged before it is opened, and how long the
    loader watches a file that changed more recently than that. */
constexpr int settleMs = 300;
constexpr int watchMs = 100;

// Copies a T out of the data, or returns false and leaves value untouched when it would run past
// the end. The offset is tested first, so the subtraction cannot wrap: with 100 bytes and a
// 64-byte T, offset 36 is accepted and offset 40 is refused, because only 60 bytes remain. memcpy
// is used because the offset need not be aligned for T.
template <typename T>
bool readAt (const juce::MemoryBlock& data, juce::uint64 offset, T& value)
{
    if (offset > data.getSize() || data.getSize() - offset < sizeof (T))
        return false;

    std::memcpy (&value, static_cast<const char*> (data.getData()) + offset, sizeof (T));
    return true;
}
} // namespace

juce::Result DynamicDspFactory::checkLibraryFile (const juce::File& file)
{
    // The dynamic loader maps the file's segments; a part of them past the end of the file (a
    // build still writing it, a copy cut short) faults with SIGBUS when touched, and a FIFO
    // blocks the loader for ever. So the file is read first: a regular file, unchanged for a
    // moment, an ELF shared object for this machine whose headers and loaded segments lie in it.
    const auto stamp = [&file] { return std::make_pair (file.getSize(), file.getLastModificationTime().toMilliseconds()); };
    const auto before = stamp();

    // A file last changed 50 ms ago is watched for watchMs, one changed 300 ms ago or earlier
    // passes at once. A time stamp in the future gives a negative age and is watched too.
    if (juce::Time::currentTimeMillis() - before.second < settleMs)
    {
        juce::Thread::sleep (watchMs);

        if (stamp() != before)
            return juce::Result::fail ("The library file " + file.getFullPathName() + " is still being written");
    }

    juce::MemoryBlock data;

    if (const auto read = SafeFiles::readBytes (file, data); read.failed())
        return read;

    // Compared again because the file may have changed during the read, in which case the bytes
    // checked below would not be those on disk.
    if (stamp() != before)
        return juce::Result::fail ("The library file " + file.getFullPathName() + " is still being written");

    const auto refuse = [&file] (const juce::String& why) { return juce::Result::fail ("The library file " + file.getFullPathName() + " " + why); };
    Elf64_Ehdr header;

    // readAt comes first: header is uninitialised until it succeeds, so the magic bytes may only
    // be compared after it.
    if (! readAt (data, 0, header) || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0)
        return refuse ("is no ELF file");

    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != EM_X86_64
        || header.e_type != ET_DYN)
        return refuse ("is no 64-bit x86 shared object");

    // The loop below steps by sizeof (Elf64_Phdr), which is right only if the file uses the same
    // entry size.
    if (header.e_phentsize != sizeof (Elf64_Phdr) || header.e_phnum == 0)
        return refuse ("has no valid program headers");

    for (juce::uint64 i = 0; i < header.e_phnum; ++i)
    {
        Elf64_Phdr segment;

        if (! readAt (data, header.e_phoff + i * sizeof (Elf64_Phdr), segment))
            return refuse ("is cut short (its program headers lie past its end)");

        // Compared by subtraction so that a huge offset or size cannot wrap around: in a 1000-byte
        // file, a segment at 900 with 200 file bytes is refused, since 100 is less than 200.
        // p_filesz is the part stored in the file; p_memsz may be larger, as the loader fills the
        // rest with zeros.
        if (segment.p_type == PT_LOAD && (segment.p_offset > (juce::uint64) data.getSize() || (juce::uint64) data.getSize() - segment.p_offset < segment.p_filesz))
            return refuse ("is cut short (a segment lies past its end)");
    }

    // Both factors are 16-bit fields, so the 64-bit product cannot overflow. A file without
    // section headers has e_shnum 0 and skips the check.
    const auto sectionBytes = (juce::uint64) header.e_shnum * (juce::uint64) header.e_shentsize;

    if (header.e_shnum > 0 && (header.e_shoff > (juce::uint64) data.getSize() || (juce::uint64) data.getSize() - header.e_shoff < sectionBytes))
        return refuse ("is cut short (its section headers lie past its end)");

    return juce::Result::ok();
}

DynamicDspFactory::DynamicDspFactory (const juce::String& libraryName, const juce::String& libraryArgs)
    : name (libraryName), args (libraryArgs)
{
    // Refused before anything else: the name becomes part of a file path.
    if (! isValidLibraryName (name))
        throw juce::String ("Invalid library name \"" + name + "\": only letters, digits, \"_\" and \"-\" are allowed");

    // A missing or refused file does not throw here: the object is still built and reports the
    // reason through its error code.
    loadLibrary();

    // The script methods find their object through thisObject; called on an object of another type
    // they do nothing and return undefined. A missing argument becomes an empty module name.
    setMethod ("createModule", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* f = dynamic_cast<DspFactory*> (a.thisObject.getObject()))
            return f->createModule (a.numArguments > 0 ? a.arguments[0].toString() : juce::String());

        return juce::var::undefined();
    });

    setMethod ("unloadToRecompile", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* f = dynamic_cast<DynamicDspFactory*> (a.thisObject.getObject()))
            f->unloadToRecompile();

        return juce::var::undefined();
    });

    setMethod ("reloadAfterRecompile", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* f = dynamic_cast<DynamicDspFactory*> (a.thisObject.getObject()))
            f->reloadAfterRecompile();

        return juce::var::undefined();
    });

    setProperty ("LoadingSuccessful", (int) LoadingSuccessful);
    setProperty ("Uninitialised", (int) Uninitialised);
    setProperty ("MissingLibrary", (int) MissingLibrary);
    setProperty ("NoValidLibrary", (int) NoValidLibrary);
    setProperty ("NoVersionMatch", (int) NoVersionMatch);
}

DynamicDspFactory::~DynamicDspFactory()
{
    closeLibrary();
    library.reset();
}

bool DynamicDspFactory::isValidLibraryName (const juce::String& text)
{
    // Leaving out "/" and "." keeps the name a single path component, so "../x" is refused.
    return text.isNotEmpty()
           && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
}

juce::File DynamicDspFactory::getLibraryFolder()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("dll");
}

void DynamicDspFactory::loadLibrary()
{
    const auto folder = getLibraryFolder();

    if (! folder.isDirectory())
    {
        errorCode = MissingLibrary;
        return;
    }

    const auto file = folder.getChildFile (name + "_x64.so");

    if (! file.exists())
    {
        errorCode = MissingLibrary;
        return;
    }

    // The file, links followed, must stay inside the folder (itself resolved).
    const auto realFolder = resolvedPath (folder);
    // Both paths are resolved before they are compared, so a link inside the folder that points
    // elsewhere is seen at its real place and refused.
    const auto realFile = resolvedPath (file);

    if (realFolder.isEmpty() || realFile.isEmpty() || ! juce::File (realFile).isAChildOf (juce::File (realFolder)))
        throw juce::String ("The library file of \"" + name + "\" lies outside the folder " + folder.getFullPathName());

    // Must come before closeLibrary: the objects are destroyed by a function inside the library,
    // which can no longer be called once the file is closed.
    releaseInstanceObjects();
    closeLibrary();
    library = std::make_unique<juce::DynamicLibrary>();
    // Set in advance, so the code stands if the file is refused, does not open or exports no
    // initialise.
    errorCode = NoValidLibrary;

    if (const auto checked = checkLibraryFile (juce::File (realFile)); checked.failed())
    {
        loadError = checked.getErrorMessage();
        return;
    }

    loadError = {};
    library->open (realFile);

    if (isLibraryOpen())
    {
        if (auto initialise = (InitialiseFunction) library->getFunction ("initialise"))
        {
            unloadedForRecompile = false;
            // The library's own return value becomes the error code; 0 reads as LoadingSuccessful.
            errorCode = initialise (args.toRawUTF8());
        }
    }
}

void DynamicDspFactory::closeLibrary()
{
    if (library != nullptr)
        library->close();
}

void DynamicDspFactory::releaseInstanceObjects()
{
    juce::Array<DspInstance*> live;

    {
        const juce::ScopedLock sl (instanceLock);
        // The loop works on a copy, so instanceLock is not held while the instances take their own
        // locks and run the module's destruction.
        live = instances;
    }

    for (auto* i : live)
        i->releaseObject();
}

void DynamicDspFactory::addInstance (DspInstance* instance)
{
    const juce::ScopedLock sl (instanceLock);
    // With no duplicates in the list, the single removal in removeInstance takes an instance out
    // completely.
    instances.addIfNotAlreadyThere (instance);
}

void DynamicDspFactory::removeInstance (DspInstance* instance)
{
    const juce::ScopedLock sl (instanceLock);
    instances.removeFirstMatchingValue (instance);
}

juce::var DynamicDspFactory::createModule (const juce::String& moduleName)
{
    if (unloadedForRecompile)
        throw juce::String ("Can't load modules for \"unloaded for recompile\" Libraries");

    return createInstance (moduleName);
}

DspBaseObject* DynamicDspFactory::createDspBaseObject (const juce::String& moduleName)
{
    if (! isLibraryOpen())
        return nullptr;

    if (auto create = (CreateFunction) library->getFunction ("createDspObject"))
        return create (moduleName.toRawUTF8());

    return nullptr;
}

void DynamicDspFactory::destroyDspBaseObject (DspBaseObject* object)
{
    if (object == nullptr || ! isLibraryOpen())
        return; // an object of a closed file is left to it

    // The object goes back to the library that created it, because only that code knows how it was
    // allocated.
    if (auto destroy = (DestroyFunction) library->getFunction ("destroyDspObject"))
        destroy (object);
}

juce::var DynamicDspFactory::getModuleList()
{
    // After unload() there is no library object and the result is undefined; after
    // unloadToRecompile() the object is still there but closed, so the call throws below.
    if (library == nullptr)
        return juce::var::undefined();

    auto list = isLibraryOpen() ? (ModuleListFunction) library->getFunction ("getModuleList") : nullptr;

    if (list == nullptr)
        throw juce::String ("getModuleList not implemented in Dynamic Library " + name);

    juce::Array<juce::var> result;

    if (auto* names = list())
        for (const auto& n : *names)
            result.add (n);

    return result;
}

void DynamicDspFactory::unload()
{
    releaseInstanceObjects();
    closeLibrary();
    library.reset();
}

void DynamicDspFactory::unloadToRecompile()
{
    if (unloadedForRecompile)
        return;

    if (isLibraryOpen())
    {
        releaseInstanceObjects();
        closeLibrary();
    }

    // Set even when no file was open, so that a library that was missing at first can be built and
    // then picked up by reloadAfterRecompile().
    unloadedForRecompile = true;
}

void DynamicDspFactory::reloadAfterRecompile()
{
    if (! unloadedForRecompile)
        return;

    // loadLibrary() clears the flag only once it has found initialise; clearing it here ends the
    // unloaded state for the other outcomes as well, and errorCode then tells what happened.
    unloadedForRecompile = false;
    loadLibrary();
}

} // namespace ovra
