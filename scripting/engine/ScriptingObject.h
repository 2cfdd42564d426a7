#pragma once

#include "vq_core/processor/ScriptParameterHandler.h"

#include "scripting/api/ApiClass.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

class Processor;

/** What a scripting object knows of the processor that owns it. The script-running processors
    derive from it; objects hold it weakly, because they may outlive their processor. */
class ScriptObjectOwner
{
public:
    ScriptObjectOwner() = default;
    virtual ~ScriptObjectOwner();

    /** The owner as a processor (script processors answer themselves). */
    virtual Processor* getOwnerAsProcessor() { return nullptr; }

    /** From now on every object's getScriptProcessor() answers null, and the destructor leaves the
        link alone (see Dispatchable::unlinkWeakReferences: the same for the links of the script
        objects). Only the owner's own destruction may call it. */
    void unlinkScriptObjects() noexcept;

private:
    // By hand rather than with JUCE's macro, whose master clears the link again, unlocked.
    friend class juce::WeakReference<ScriptObjectOwner>;
    juce::WeakReference<ScriptObjectOwner>::Master masterReference;
    bool unlinked = false;

    JUCE_DECLARE_NON_COPYABLE (ScriptObjectOwner)
};

/** Base of every object a script holds that belongs to a script processor: a weak link to the owner.
    Used on the thread that runs the script. */
class ScriptingObject
{
public:
    explicit ScriptingObject (ScriptObjectOwner* owner);

    /** Shares the other's link to the owner without touching the owner (any thread). */
    ScriptingObject (const ScriptingObject& other) = default;
    ScriptingObject& operator= (const ScriptingObject& other) = default;
    virtual ~ScriptingObject();

    /** The owner while it exists, else null. */
    ScriptObjectOwner* getScriptProcessor() const { return processor.get(); }

    /** The owner seen as a processor, taken at construction (null when it is none). */
    Processor* getThisAsProcessor() const noexcept { return thisAsProcessor; }
    Processor* getProcessor() const noexcept { return thisAsProcessor; }

    /** True when at least the expected number of arguments was given; otherwise the misuse is
        reported ("Call to <name> - Too few arguments: <given>, (Expected: <expected>)") and the
        caller goes on. */
    bool checkArguments (const juce::String& callName, int numArguments, int expectedArguments) const;

    /** The index of the first undefined argument (reported as "Argument <i> is undefined!"),
        or -1 when every argument is defined. */
    int checkValidArguments (const juce::var::NativeFunctionArgs& args) const;

    /** Reports "Call of <name> outside of <callback> callback"; the call goes on. */
    void reportIllegalCall (const juce::String& callName, const juce::String& allowedCallback) const;

    /** Where misuse messages go, none of which stops a call: the console of the owner's main
        controller while the owner is alive and a processor, else the owner of the engine running
        on this thread (nowhere when there is none). Never throws. */
    void reportScriptError (const juce::String& message) const;

private:
    juce::WeakReference<ScriptObjectOwner> processor;
    Processor* thisAsProcessor = nullptr;
};

/** A scripting object with a method table (an API class): module handles, files, timers ...
    Wrapper methods call checkValidObject() first and return their empty result when it fails. */
class ConstScriptingObject : public ScriptingObject, public ApiClass
{
public:
    ConstScriptingObject (ScriptObjectOwner* owner, int numConstants);
    ~ConstScriptingObject() override;

    virtual bool objectDeleted() const { return false; }
    virtual bool objectExists() const { return false; }

    /** The instance name, or the object name when it is empty. */
    juce::Identifier getInstanceName() const;

    /** False (with a composed "... does not exist." / "... was deleted" message) when the wrapped
        thing cannot be used. */
    bool checkValidObject() const;

    juce::String name;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ConstScriptingObject)
};

/** A scripting object whose methods are native methods of a juce::DynamicObject (the timer object).
    Every such object answers "exists". */
class DynamicScriptingObject : public ScriptingObject, public juce::DynamicObject
{
public:
    explicit DynamicScriptingObject (ScriptObjectOwner* owner);
    ~DynamicScriptingObject() override;

    virtual juce::Identifier getObjectName() const = 0;
    virtual bool objectDeleted() const = 0;
    virtual bool objectExists() const = 0;

    bool checkValidObject() const;

    juce::String name;
};

/** The description shown for script functions: "Description: " + text + "\nParameters: " + names. */
juce::AttributedString createFunctionDescription (const juce::String& description,
                                                  const juce::Array<juce::Identifier>& parameterNames);

} // namespace ovra
