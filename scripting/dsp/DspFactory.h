#pragma once

#include "dsp/modules/DspBaseObject.h"

#include <juce_core/juce_core.h>

namespace ovra
{

class DynamicDspFactory;
class MainController;
class Processor;

/** A library of DSP modules that scripts reach through "Libraries".load: it creates modules by
    name, each wrapped in a DspInstance. Always held by reference count; scripts call its native
    methods "createModule", "getModuleList" and "getErrorCode". Used on the thread that runs the
    script. */
class DspFactory : public juce::DynamicObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspFactory>;

    DspFactory();
    ~DspFactory() override;

    virtual juce::Identifier getId() const = 0;

    /** A new module wrapped for scripts (a DspInstance); errors are thrown as juce::String. */
    virtual juce::var createModule (const juce::String& name) = 0;

    /** A new module object, or null when the library has none of that name. */
    virtual DspBaseObject* createDspBaseObject (const juce::String& name) = 0;

    /** Destroys an object this library created (null is ignored). */
    virtual void destroyDspBaseObject (DspBaseObject* object) = 0;

    virtual juce::var getModuleList() = 0;

    /** 0: no error. */
    virtual juce::var getErrorCode() { return 0; }

    virtual void unload() {}

    /** The library is shared by every plug-in instance of the process: each "Libraries" object
        that loads it registers its processor here (held weakly) and withdraws it when it goes.
        Modules created later report to the main controller of the last processor registered
        that is still alive (none: they report nowhere). The script thread of any instance. */
    void addUser (const void* loader, Processor* processor);
    void removeUser (const void* loader);
    Processor* getCurrentProcessor() const;
    int getNumUsers() const;

    class Handler;
    class LibraryLoader;

protected:
    /** A DspInstance of this library for the name, initialised (errors thrown as juce::String). */
    juce::var createInstance (const juce::String& name);

private:
    struct User
    {
        const void* loader = nullptr;
        juce::WeakReference<Processor> processor;
    };

    mutable juce::CriticalSection userLock;
    juce::Array<User> users;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspFactory)
};

/** A library of modules compiled into the engine: ids and creators in registration order. */
class StaticDspFactory : public DspFactory
{
public:
    using Creator = DspBaseObject* (*)();

    StaticDspFactory() = default;

    /** Registers every module of the library (one registerModule call each). */
    virtual void registerModules() = 0;

    juce::var createModule (const juce::String& name) override { return createInstance (name); }
    DspBaseObject* createDspBaseObject (const juce::String& name) override;
    void destroyDspBaseObject (DspBaseObject* object) override { delete object; }
    juce::var getModuleList() override;

protected:
    template <class ModuleType>
    void registerModule (const juce::Identifier& id)
    {
        ids.add (id);
        creators.add (+[]() -> DspBaseObject* { return new ModuleType(); });
    }

private:
    juce::Array<juce::Identifier> ids;
    juce::Array<Creator> creators;
};

/** The built-in library "core": the fourteen modules of dsp/modules. */
class OvraCoreDspFactory final : public StaticDspFactory
{
public:
    static juce::Identifier getLibraryId();

    juce::Identifier getId() const override { return getLibraryId(); }
    void registerModules() override;
};

/** The registry of every library of the process: the built-in ones and the file libraries in the
    order they were first loaded. One per process, shared by all "Libraries" objects through a
    juce::SharedResourcePointer. Not locked: used by script code while scripts compile or run. */
class DspFactory::Handler
{
public:
    Handler();
    ~Handler();

    /** The built-in library of that name, else the file library of that name, else a new file
        library for it (args reach its file only on this first load). A juce::String thrown while
        making it is passed on. */
    DspFactory* getFactory (const juce::String& name, const juce::String& args);

    /** The text "Libraries".list answers. */
    juce::String getListText() const;

    juce::ReferenceCountedArray<DspFactory> staticFactories;
    juce::ReferenceCountedArray<DynamicDspFactory> dynamicFactories;

    /** Written by every new "Libraries" object; nothing reads it here. */
    MainController* mainController = nullptr;
};

/** The script object "Libraries": "load" (name, args) returns a library, "list" describes them.
    Holds the shared registry while it lives; the last one releases it. */
class DspFactory::LibraryLoader : public juce::DynamicObject
{
public:
    /** Registers "load" and "list" only when a processor is given. */
    explicit LibraryLoader (Processor* processor);

    /** Withdraws this loader's processor from every library it loaded. */
    ~LibraryLoader() override;

    /** The library for the name, which then counts this loader's processor among its users. */
    juce::var load (const juce::String& name, const juce::String& args);

    Handler& getHandler() { return *handler; }

private:
    juce::SharedResourcePointer<Handler> handler;
    Processor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryLoader)
};

} // namespace ovra
