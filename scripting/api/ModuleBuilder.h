#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ovra
{
class Chain;
class Processor;
class MainController;

namespace ProcessorNotifications
{
class ScopedIteratorLock;
}
class Modulator;
class JavascriptProcessor;

namespace ScriptingApi
{
/** Keeps the tree from changing while a script method reads a chain's list: the iterator lock,
    which every insertion and removal takes. The audio thread already holds the audio lock, which
    they take as well, so there it takes nothing (and never waits). */
class ScopedTreeReadLock
{
public:
    explicit ScopedTreeReadLock (MainController* mc);
    ~ScopedTreeReadLock();

private:
    std::unique_ptr<ProcessorNotifications::ScopedIteratorLock> lock;
};

/** The one way scripts change the processor tree. A new module is created at once on the calling
    thread while audio is asked to suspend, and handed to the main controller's deferred insertion
    (at once on the scripting thread, else on the sample-loading thread with the voices killed);
    removals go the same deferred way. Neither is ever done by the audio thread: both refuse it.

    Until its insertion has run, a new module is remembered as pending for its chain and id, so a
    second request for the same id returns it instead of making a duplicate, and removing it
    cancels the insertion. Failures are thrown as juce::String, which the interpreter turns into a
    script error at the calling statement. Holds its processor weakly; owns nothing in the tree. */
class ModuleBuilder
{
public:
    explicit ModuleBuilder (Processor* hostingProcessor);

    /** The chain's module with that id (already in the chain, or waiting for its insertion), or a
        new module of that type inserted before the chain's module at index (appended for an index
        outside the chain). Never null; throws when the module cannot be made. */
    Processor* addModule (Chain* chain, const juce::String& typeId, const juce::String& id, int index);

    /** A global-modulator reader in the chain, connected to source (a modulator of a global
        modulator container). Throws on every failure. */
    Modulator* connectToGlobalModulator (Chain* chain, Modulator* source, const juce::String& id, bool isStatic);

    /** Queues the removal; true. Throws on the audio thread. */
    bool removeModule (Processor* module);

    /** The module waiting for insertion into chain with that id, or null. */
    static Processor* findPendingModule (const Chain* chain, const juce::String& id);

private:
    juce::WeakReference<Processor> processor;
    juce::WeakReference<JavascriptProcessor> scriptProcessor;
};
} // namespace ScriptingApi
} // namespace ovra
