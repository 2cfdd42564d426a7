#pragma once

#include "devtools/debug/ApiProvider.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace juce
{
class Colour;
}

namespace ovra
{

class ApiClass;

/** The script interpreter: one per script-running processor.

    The engine compiles a script (a pre-scan registers namespaces, inline functions, registers and
    constants, then the parser binds every name to a node of a fixed kind), runs its callbacks, calls
    script functions from outside and evaluates expressions. Every error leaves it as a failed
    juce::Result whose text names the callback, the line and the column.

    Its owner serialises every call (under the owner's script lock); the engine also holds its own
    re-entrant entry lock, so it is never run by two threads at once. stop() may be called from any
    thread. A running script is stopped with a located error once the execution-time limit
    (`executionTimeLimit`, seconds of the running thread's processor time from the start of the
    outermost call, moved by `extendTimeout`) has passed: time the system gives other threads does
    not count, so a busy machine stops no callback that a quiet one would finish.

    For the developer tools the engine is an ApiProviderBase: its debug records (rebuildDebugInformation)
    are the provider's list. */
class PublishedScriptValues;

class OvraJavascriptEngine : public ApiProviderBase
{
public:
    class RootObject;

    /** What the engine needs of the processor that owns it. Everything has a neutral default, so
        tests and tools can run an engine without a processor. */
    struct Owner
    {
        virtual ~Owner() = default;

        /** The content of the script file of that name from the main controller's collection of
            external scripts; empty when there is none. */
        virtual juce::String getExternalScriptFromCollection (const juce::String& fileName) { return {}; }

        /** The name of the current device type ("Desktop" for this platform). */
        virtual juce::String getCurrentDeviceTypeName() { return "Desktop"; }

        /** The owner's script lock, for a look into the engine from the message thread (hover
            texts, lookups by token): entered only by try-lock, so an audio-thread callback that
            try-locks it never waits behind such a look. True when this thread now holds it (or
            held it already); every true is followed by exitScriptLockAfterInspection. Without
            an owner lock the engine's own entry lock is tried alone. */
        virtual bool tryEnterScriptLockForInspection() { return true; }
        virtual void exitScriptLockAfterInspection() {}

        /** Messages that the interpreter composes while a script runs and goes on with a fallback
            (for example "Cannot assign to this expression!"); they never end the script. */
        virtual void reportScriptMessage (const juce::String& locationText, const juce::String& message) {}

        /** Asked, on the thread that runs the script, before such a message (or a misuse message
            of a script object) is formatted: false when the owner only counts it, which must
            then cost no allocation. The default formats every one. */
        virtual bool acceptsComposedMessage() { return true; }

        /** The name of the callback the owner runs on the render path now, for the messages;
            empty otherwise. */
        virtual juce::String getRunningCallbackName() const { return {}; }
    };

    /** The interface content as the engine's teardown sees it: a script reaches it as the root
        property "Content". Before the engine empties its tables, each component is prepared for the
        script going away, while the teardown holds a reference to it. */
    struct ComponentContent
    {
        virtual ~ComponentContent() = default;
        virtual int getNumComponentsToPrepare() const = 0;

        /** The component at an index as a value that keeps it alive. */
        virtual juce::var getComponentToPrepare (int index) const = 0;

        /** Tells the component (a value given by getComponentToPrepare) to let go of the script. */
        virtual void prepareComponentForRecompile (const juce::var& component) = 0;
    };

    /** The side of a script function value (an ordinary or an inline function) that holders
        outside the script refer to weakly: the reference goes null once the script drops the
        function, for example when it is recompiled. */
    struct CallableObject
    {
        virtual ~CallableObject() { masterReference.clear(); }

        /** The callable side of a value, or null when it holds no script function. */
        static CallableObject* fromVar (const juce::var& value);

        JUCE_DECLARE_WEAK_REFERENCEABLE (CallableObject)
    };

    /** Interface of objects that take part in the cyclic-reference check: prepared before the script
        runs, asked for their references while the check walks everything a script can reach. */
    struct CyclicReferenceCheckBase
    {
        struct CycleCheckData;
        struct Reference;

        virtual ~CyclicReferenceCheckBase() = default;
        virtual void prepareCycleCheck() = 0;

        /** False stops the whole check (a cycle was found, the depth limit was reached or the run
            was cancelled). */
        virtual bool checkReferences (CycleCheckData& data, const juce::Identifier& name) = 0;
    };

    /** Raised (as an exception) when a breakpoint is hit; the engine's boundaries catch it, attach the
        local values and tell the breakpoint listeners. */
    struct Breakpoint
    {
        /** Told of breakpoint hits, by the breakpoint's index (from 0). */
        struct Listener
        {
            virtual void onBreakpointHit (int index) = 0;
            virtual ~Listener() = default;

            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        juce::Identifier snippetId;
        int lineNumber = -1;
        int columnNumber = -1;
        int charIndex = -1;
        int index = -1;
        juce::String externalLocation;
        bool found = false;
        bool hit = false;
        juce::DynamicObject::Ptr localScope;
    };

    explicit OvraJavascriptEngine (Owner* owner = nullptr);

    /** Teardown order: the components of the interface content are prepared for the recompile, the
        root's tables are emptied (debug entries, API classes, namespaces, callbacks) and the root is
        released; then weak references to the engine go null; the remaining members go last. */
    ~OvraJavascriptEngine() override;

    /** Seconds a call into the engine may run before the script is stopped. */
    double executionTimeLimit = 15.0;

    /** When set, callers that give their calls a limit of their own (a panel's paint routine)
        leave executionTimeLimit as it is. */
    bool keepExecutionTimeLimit = false;

    /** Set by the owner while it runs "onInit". */
    bool initialising = false;

    /** True while callFunctionObject runs. */
    bool busy = false;

    //==============================================================================
    /** Appends an API class; the parser binds `Name.member` of its object name to it. */
    void registerApiClass (ApiClass* apiClass);

    /** Sets a global name of the root object. */
    void setGlobalObject (const juce::Identifier& name, juce::DynamicObject* object);

    /** Sets the object shared by all scripts for `global` variables (also the root property "Globals"). */
    void setGlobalVariableObject (juce::DynamicObject* globals);

    /** Compiles and runs a whole script. With allowConstDeclarations the pre-scan runs first, so
        namespaces, constants, registers and inline functions can be declared. */
    juce::Result execute (const juce::String& code, bool allowConstDeclarations = true);

    /** Evaluates one expression; on failure the result receives the error text and undefined is returned. */
    juce::var evaluate (const juce::String& code, juce::Result* result = nullptr);

    /** Calls a script function value from outside; errors end up in the result, void is returned then. */
    juce::var callExternalFunction (juce::var function, const juce::var::NativeFunctionArgs& args,
                                    juce::Result* result = nullptr);

    /** The unguarded call: exceptions pass through. For API objects that call back while a script runs. */
    juce::var callFunctionObject (juce::var function, const juce::var::NativeFunctionArgs& args);

    /** Calls an inline function with ready values; numArgs -1 passes as many values as it has parameters
        (parameters beyond the end of args receive undefined). */
    juce::var executeFunctionObject (const juce::var& function, const juce::Array<juce::var>& args,
                                     juce::Result* result, int numArgs = -1);

    /** Hands a composed misuse message (no location) to the owner of the engine that runs on this
        thread; does nothing when none runs. For objects that report and go on with a fallback. */
    static void reportToRunningEngine (const juce::String& message);

    /** True when the value holds a script function or an inline function. */
    static bool isJavascriptFunction (const juce::var& value);

    //==============================================================================
    /** Adds one of the owner's fixed callbacks (name, number of parameters 0..4, block time in ms). */
    void addCallback (const juce::Identifier& name, int numParameters, double bufferTimeMs);
    void setCallbackParameter (int callbackIndex, int parameterIndex, const juce::var& value);
    juce::var executeCallback (int callbackIndex, juce::Result* result);

    //==============================================================================
    void addBreakpointListener (Breakpoint::Listener* listener);
    void removeBreakpointListener (Breakpoint::Listener* listener);
    void notifyBreakpointListeners (int breakpointIndex);

    //==============================================================================
    /** Stops a running script at its next check. */
    void stop();

    /** Moves the deadline of the running call forward. */
    void extendTimeout (int milliseconds);

    RootObject* getRoot() const noexcept;
    /** Whether errors and breakpoints carry the chain of calls that led to them. */
    void setCallStackEnabled (bool shouldBeEnabled);
    bool isCallStackEnabled() const noexcept;

    juce::StringArray getInlineFunctionNames() const;
    juce::var getInlineFunction (const juce::Identifier& name) const;

    int getNumIncludedFiles() const;
    juce::File getIncludedFile (int index) const;
    juce::String getIncludedFileErrorMessage (int index) const;

    /** Rebuilds the debug list from the current tables (after a compilation, an error or on
        request): built aside, swapped in under the debug lock, the old records released on the
        message thread. */
    void rebuildDebugInformation();

    /** Empties the debug list in the same way. */
    void clearDebugInformation();

    //==============================================================================
    // The engine as the developer tools' provider. Message thread: the list is read under the
    // debug lock, and a record handed out stays valid until the message thread next runs its
    // queue.

    int getNumDebugObjects() const override;

    /** The record at an index; null out of range. */
    DebugInformationBase* getDebugInformation (int index) const override;

    /** 0 "R" red, 2 "C" yellow, 3 "I" blue, 4 "G" green, 5 "F" purple, 6 "A" orange, 8 "N"
        pink, any other "V" cyan; the colour keeps the hue and saturation, with brightness 0.8
        and alpha 0x99. */
    void getColourAndLetterForType (int type, juce::Colour& colour, char& letter) const override;

    /** The token, ": " and the text of its value when that differs from the token; empty when it
        says nothing more, fails, or (on the message thread) the script is busy. */
    juce::String getHoverString (const juce::String& token) override;

    /** The default lookup, else the object the token evaluates to ("Array" for an array value,
        "String" for a string); null for an empty token, a failure, or (on the message thread)
        while the script is busy. */
    DebugableObjectBase* getDebugObject (const juce::String& token) override;

    /** How many hover texts and lookups answered at once because the script was busy. */
    int getNumSkippedInspections() const noexcept { return skippedInspections.load(); }

    /** Copies the value at that address (one of the script's own) into result if the engine can
        be entered at once from the message thread (as a hover does); false, leaving result, when
        the script is busy. Other threads enter as every entry does. The copy shares no array
        with the script (getDetachedCopy): the script may change them once the lock is gone. */
    bool readValueWithoutWaiting (const juce::var& address, juce::var& result);

    /** Runs read inside the engine, entered as readValueWithoutWaiting enters it; false, without
        running it, when the script is busy. */
    bool inspectWithoutWaiting (const std::function<void()>& read);

    /** The values of the registers and constants as the last callback left them, for readers on
        other threads (made with the debug list; null before the first compile). Inside the
        engine only; the watch records hold their own reference. */
    PublishedScriptValues* getPublishedValues() const noexcept { return publishedValues.get(); }

    /** Walks everything the compiled script can reach and returns the first reference chain that leads
        from a value back to itself ("Reference: a -> a.b.a"), or an empty text when there is none.
        The data's host (may be null) receives status texts and can cancel the run. */
    juce::String findCyclicReference (CyclicReferenceCheckBase::CycleCheckData& data);

    /** The compacting printer: the script without comments and with minimal whitespace.
        On a tokeniser error the result fails and the text is empty. */
    static juce::String compactScript (const juce::String& code, juce::Result* result = nullptr);

private:
    juce::ReferenceCountedObjectPtr<RootObject> root;
    juce::Array<juce::WeakReference<Breakpoint::Listener>> breakpointListeners;
    int entryDepth = 0;

    /** Held by every entry point, so two threads never run the interpreter at once (the owner's
        script lock normally serialises them already, so this is not contended). */
    juce::CriticalSection entryLock;

    void copyBreakpointLocalsToRoot (Breakpoint& bp);

    struct EntryGuard;

    /** Enters for a look from the message thread without waiting. */
    struct InspectionGuard;

    std::atomic<int> skippedInspections { 0 };
    juce::var lastInspectedValue;

    /** Made when the debug list is rebuilt (inside the entry lock), written when the outermost
        entry ends (a callback, a compile, an evaluation; inside the lock too). */
    std::shared_ptr<PublishedScriptValues> publishedValues;
    void publishValues() noexcept;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OvraJavascriptEngine)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraJavascriptEngine)
};

/** Whether a composed script message should be formatted now: asks the owner of the script that
    runs on this thread (true when none runs). Allocates nothing. */
bool shouldComposeScriptMessage();

/** The owner of the script that runs on this thread, or null. */
OvraJavascriptEngine::Owner* getCurrentScriptReportSink();

} // namespace ovra
