/*
 * Lets scripts load DSP libraries by name and create modules from them. A LibraryLoader asks the
 * shared Handler for a factory, registers its processor there as a user and returns the factory to
 * the script. The script then calls createModule, which for built-in libraries wraps a new module
 * in a DspInstance tied to the most recently registered live processor. Since factories are shared
 * by all loaders, the user list has its own lock, and a loader must withdraw its entries before it
 * dies.
 */
#include "scripting/dsp/DspFactory.h"

#include "dsp/modules/AdditiveSynthesiser.h"
#include "dsp/modules/Allpass.h"
#include "dsp/modules/Biquad.h"
#include "dsp/modules/Delay.h"
#include "dsp/modules/FFT.h"
#include "dsp/modules/GlitchCreator.h"
#include "dsp/modules/MidSideEncoder.h"
#include "dsp/modules/MoogFilter.h"
#include "dsp/modules/NoiseGenerator.h"
#include "dsp/modules/PeakMeter.h"
#include "dsp/modules/SignalSmoother.h"
#include "dsp/modules/SineGenerator.h"
#include "dsp/modules/SmoothedGainer.h"
#include "dsp/modules/StereoWidener.h"
#include "scripting/dsp/DspInstance.h"
#include "scripting/dsp/DynamicDspFactory.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{

// The native methods find their factory through the object they are called on instead of capturing
// it; on an object of another type they return undefined. A missing module name arrives as an
// empty string.
DspFactory::DspFactory()
{
    setMethod ("createModule", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* f = dynamic_cast<DspFactory*> (a.thisObject.getObject()))
            return f->createModule (a.numArguments > 0 ? a.arguments[0].toString() : juce::String());

        return juce::var::undefined();
    });

    setMethod ("getModuleList", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* f = dynamic_cast<DspFactory*> (a.thisObject.getObject()))
            return f->getModuleList();

        return juce::var::undefined();
    });

    setMethod ("getErrorCode", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* f = dynamic_cast<DspFactory*> (a.thisObject.getObject()))
            return f->getErrorCode();

        return juce::var::undefined();
    });
}

DspFactory::~DspFactory() = default;

// The loader pointer is only a key and is never dereferenced. Loading again moves a loader to the
// end: with A and B registered, a new load by A gives B, A, and A's processor becomes the current
// one.
void DspFactory::addUser (const void* loader, Processor* p)
{
    const juce::ScopedLock sl (userLock);

    // Runs backwards because remove shifts the later entries down. Entries whose processor has
    // been deleted are cleared out on the way.
    for (int i = users.size(); --i >= 0;)
        if (users.getReference (i).loader == loader || users.getReference (i).processor.get() == nullptr)
            users.remove (i);

    users.add ({ loader, p });
}

void DspFactory::removeUser (const void* loader)
{
    const juce::ScopedLock sl (userLock);

    for (int i = users.size(); --i >= 0;)
        if (users.getReference (i).loader == loader)
            users.remove (i);
}

// Searches from the newest entry and skips deleted processors, so an older live one takes over
// when the newest is gone.
Processor* DspFactory::getCurrentProcessor() const
{
    const juce::ScopedLock sl (userLock);

    for (int i = users.size(); --i >= 0;)
        if (auto* p = users.getReference (i).processor.get())
            return p;

    return nullptr;
}

// Counts entries, including those of deleted processors that no addUser has cleared out yet.
int DspFactory::getNumUsers() const
{
    const juce::ScopedLock sl (userLock);
    return users.size();
}

juce::var DspFactory::createInstance (const juce::String& name)
{
    // The counted pointer deletes the instance if initialise throws; on success the returned var
    // holds its own reference.
    juce::ReferenceCountedObjectPtr<DspInstance> instance (new DspInstance (this, name));
    // Set before initialise, so the instance has its processor and logger by the time its module
    // is created.
    instance->setProcessor (getCurrentProcessor());
    instance->setDebugId (name);
    instance->initialise();
    return juce::var (instance.get());
}

//==============================================================================
DspBaseObject* StaticDspFactory::createDspBaseObject (const juce::String& name)
{
    // An Identifier must not be empty, so an empty name is looked up as "-", as in
    // Handler::getFactory.
    const juce::Identifier id (name.isEmpty() ? juce::String ("-") : name);

    // ids and creators run in parallel, so the same index fits both. If an id were registered
    // twice, the first one would win.
    for (int i = 0; i < ids.size(); ++i)
        if (ids.getReference (i) == id)
            return creators[i]();

    return nullptr;
}

juce::var StaticDspFactory::getModuleList()
{
    juce::Array<juce::var> list;

    for (const auto& id : ids)
        list.add (id.toString());

    return list;
}

//==============================================================================
juce::Identifier OvraCoreDspFactory::getLibraryId()
{
    static const juce::Identifier id ("core");
    return id;
}

// These strings are what scripts pass to createModule and what getModuleList returns, in this
// order; renaming one breaks the scripts that use it.
void OvraCoreDspFactory::registerModules()
{
    using namespace ScriptingDsp;

    registerModule<Delay> ("delay");
    registerModule<SignalSmoother> ("smoother");
    registerModule<ScriptingDsp::FFT> ("fft");
    registerModule<SmoothedGainer> ("smoothed_gainer");
    registerModule<StereoWidener> ("stereo");
    registerModule<MoogFilter> ("moog");
    registerModule<SineGenerator> ("sine");
    registerModule<NoiseGenerator> ("noise");
    registerModule<Allpass> ("allpass");
    registerModule<MidSideEncoder> ("ms_encoder");
    registerModule<PeakMeter> ("peak_meter");
    registerModule<AdditiveSynthesiser> ("additive_synth");
    registerModule<GlitchCreator> ("glitch_creator");
    registerModule<Biquad> ("biquad");
}

//==============================================================================
DspFactory::Handler::Handler()
{
    // The factory starts empty: without registerModules it would be found by name but create
    // nothing.
    auto* core = new OvraCoreDspFactory();
    core->registerModules();
    staticFactories.add (core);
}

DspFactory::Handler::~Handler() = default;

// Built-in libraries are searched first, so a file library cannot replace "core". For a library
// that is already known, args has no effect.
DspFactory* DspFactory::Handler::getFactory (const juce::String& name, const juce::String& args)
{
    const juce::Identifier id (name.isEmpty() ? juce::String ("-") : name);

    for (auto* f : staticFactories)
        if (f->getId() == id)
            return f;

    for (auto* f : dynamicFactories)
        if (f->getId() == id)
            return f;

    // If the constructor throws, nothing has been added yet, so a later load with the same name
    // tries again.
    auto* f = new DynamicDspFactory (name, args); // throws for names that are no plain identifier
    dynamicFactories.add (f);
    return f;
}

// One name per line under each heading. With no file library loaded, the text ends right after the
// second heading and its line break.
juce::String DspFactory::Handler::getListText() const
{
    juce::StringArray staticIds, dynamicIds;

    for (auto* f : staticFactories)
        staticIds.add (f->getId().toString());

    for (auto* f : dynamicFactories)
        dynamicIds.add (f->getId().toString());

    return "Available static libraries: \n" + staticIds.joinIntoString ("\n") + "\nAvailable dynamic libraries: "
           + "\n" + dynamicIds.joinIntoString ("\n");
}

//==============================================================================
DspFactory::LibraryLoader::LibraryLoader (Processor* p) : processor (p)
{
    if (processor != nullptr)
        handler->mainController = processor->getMainController();

    // Without a processor the script object exists but offers neither "load" nor "list".
    if (processor == nullptr)
        return;

    setMethod ("load", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* loader = dynamic_cast<LibraryLoader*> (a.thisObject.getObject()))
            return loader->load (a.numArguments > 0 ? a.arguments[0].toString() : juce::String(),
                                 a.numArguments > 1 ? a.arguments[1].toString() : juce::String());

        return juce::var::undefined();
    });

    setMethod ("list", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        if (auto* loader = dynamic_cast<LibraryLoader*> (a.thisObject.getObject()))
            return loader->getHandler().getListText();

        return juce::var::undefined();
    });
}

// Goes through all libraries, not just those this loader used; removeUser does nothing where it
// has no entry. The handler is a member and so still alive here.
DspFactory::LibraryLoader::~LibraryLoader()
{
    for (auto* f : handler->staticFactories)
        f->removeUser (this);

    for (auto* f : handler->dynamicFactories)
        f->removeUser (this);
}

// The user is added only after getFactory succeeds. The returned var holds a counted reference to
// the shared factory, so two loads of one name give the same object.
juce::var DspFactory::LibraryLoader::load (const juce::String& name, const juce::String& args)
{
    auto* f = handler->getFactory (name, args);
    f->addUser (this, processor);
    return juce::var (f);
}

} // namespace ovra
