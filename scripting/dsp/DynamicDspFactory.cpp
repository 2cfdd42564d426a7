#include "scripting/dsp/DynamicDspFactory.h"

#include "frontend/files/FrontendHandler.h"
#include "scripting/dsp/DspInstance.h"

#include <climits>
#include <cstdlib>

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
    char resolved[PATH_MAX];

    if (::realpath (f.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}
} // namespace

DynamicDspFactory::DynamicDspFactory (const juce::String& libraryName, const juce::String& libraryArgs)
    : name (libraryName), args (libraryArgs)
{
    // Refused before anything else: the name becomes part of a file path.
    if (! isValidLibraryName (name))
        throw juce::String ("Invalid library name \"" + name + "\": only letters, digits, \"_\" and \"-\" are allowed");

    loadLibrary();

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

    if (! file.existsAsFile())
    {
        errorCode = MissingLibrary;
        return;
    }

    // The file, links followed, must stay inside the folder (itself resolved).
    const auto realFolder = resolvedPath (folder);
    const auto realFile = resolvedPath (file);

    if (realFolder.isEmpty() || realFile.isEmpty() || ! juce::File (realFile).isAChildOf (juce::File (realFolder)))
        throw juce::String ("The library file of \"" + name + "\" lies outside the folder " + folder.getFullPathName());

    releaseInstanceObjects();
    closeLibrary();
    library = std::make_unique<juce::DynamicLibrary>();
    library->open (realFile);

    errorCode = NoValidLibrary;

    if (isLibraryOpen())
    {
        if (auto initialise = (InitialiseFunction) library->getFunction ("initialise"))
        {
            unloadedForRecompile = false;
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
        live = instances;
    }

    for (auto* i : live)
        i->releaseObject();
}

void DynamicDspFactory::addInstance (DspInstance* instance)
{
    const juce::ScopedLock sl (instanceLock);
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

    if (auto destroy = (DestroyFunction) library->getFunction ("destroyDspObject"))
        destroy (object);
}

juce::var DynamicDspFactory::getModuleList()
{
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

    unloadedForRecompile = true;
}

void DynamicDspFactory::reloadAfterRecompile()
{
    if (! unloadedForRecompile)
        return;

    unloadedForRecompile = false;
    loadLibrary();
}

} // namespace ovra
