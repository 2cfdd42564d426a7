#pragma once

#include "scripting/dsp/DspFactory.h"

#include <memory>

namespace ovra
{

class DspInstance;

/** A library of DSP modules in a shared object loaded at run time: "dll/<name>_x64.so" in the
    application-data folder, exporting (extern "C") initialise, getModuleList, createDspObject and
    destroyDspObject. The loading codes are properties of the object; "unloadToRecompile" and
    "reloadAfterRecompile" let a library developer rebuild the file while the engine runs.

    The name must be a plain identifier (letters, digits, "_", "-") and the file, links followed,
    must lie inside "dll/"; otherwise construction (and reloading) throws a juce::String and
    nothing is opened. Used on the thread that runs the script; modules are guarded by their
    instances. Before the file closes, the objects of the live instances are destroyed through the
    still open library and those instances become inert. */
class DynamicDspFactory final : public DspFactory
{
public:
    enum LoadingCode
    {
        LoadingSuccessful = 0,
        Uninitialised = 1,
        MissingLibrary = 2,
        NoValidLibrary = 3,
        NoVersionMatch = 4
    };

    DynamicDspFactory (const juce::String& name, const juce::String& args);
    ~DynamicDspFactory() override;

    juce::Identifier getId() const override { return juce::Identifier (name); }
    juce::var createModule (const juce::String& moduleName) override;
    DspBaseObject* createDspBaseObject (const juce::String& moduleName) override;
    void destroyDspBaseObject (DspBaseObject* object) override;
    juce::var getModuleList() override;
    juce::var getErrorCode() override { return errorCode; }

    /** Closes the file and forgets it (live instances become inert first). */
    void unload() override;

    /** Closes the file once (live instances become inert first) and marks the library unloaded. */
    void unloadToRecompile();

    /** When unloaded for recompiling: looks for the file again and loads it. */
    void reloadAfterRecompile();

    bool isUnloadedForRecompile() const noexcept { return unloadedForRecompile; }
    bool isLibraryOpen() const noexcept { return library != nullptr && library->getNativeHandle() != nullptr; }

    /** The folder the files are looked for in: "dll" in the application-data folder. */
    static juce::File getLibraryFolder();

    /** True for a plain identifier: letters, digits, "_" and "-", not empty. */
    static bool isValidLibraryName (const juce::String& name);

    /** Why the file was not opened (empty when it was, or was missing). */
    const juce::String& getLoadError() const noexcept { return loadError; }

    /** Ok when the file may be handed to the dynamic loader: a regular file that has not changed
        for a moment, a 64-bit x86 ELF shared object whose program headers and loaded segments
        lie inside it. Otherwise the reason. */
    static juce::Result checkLibraryFile (const juce::File& file);

    /** Instances of this library's modules sign in and out (any thread). */
    void addInstance (DspInstance* instance);
    void removeInstance (DspInstance* instance);

private:
    void loadLibrary();
    void closeLibrary();
    void releaseInstanceObjects();

    bool unloadedForRecompile = false;
    int errorCode = Uninitialised;
    juce::String name;
    juce::String args;
    juce::String loadError;
    std::unique_ptr<juce::DynamicLibrary> library;

    juce::CriticalSection instanceLock;
    juce::Array<DspInstance*> instances;
};

} // namespace ovra
