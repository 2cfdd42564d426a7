#pragma once

#include "jit/scopes/ConsoleFunctions.h"
#include "jit/scopes/DebugHandlers.h"
#include "jit/scopes/MathFunctions.h"
#include "jit/scopes/RootClassData.h"

#include <atomic>
#include <memory>

namespace tumo
{
namespace jit
{

class GlobalScope;

/** The root of the scope tree and home of what outlives one compile: the built-in classes, the
    optimisation passes, the log targets, the host's buffers and the breakpoints. Built and used
    on the message thread; only the breakpoint handler is touched by the thread running code. */
class GlobalScope : public FunctionClass,
                    public BaseScope
{
public:
    GlobalScope();
    ~GlobalScope() override;

    /** Adds a log target once (a null one as one empty reference). */
    void addDebugHandler (DebugHandler* handler);

    /** Sends the text to every log target that still exists, in order. */
    void logMessage (const juce::String& text);

    /** The object class with that class id, or null. */
    FunctionClass* getGlobalFunctionClass (const QualifiedId& id) const
    {
        for (auto* c : objectClasses)
            if (c->getClassId() == id)
                return c;

        return nullptr;
    }

    /** Enters the ids of the object classes and the sub-classes into the handler's root
        namespace as static function classes; the current namespace stays current. */
    void registerGlobalSymbols (NamespaceHandler& handler) const;

    /** The object classes first, then the sub-classes; not the scope's own functions. */
    bool hasFunction (const QualifiedId& id) const override;

    /** The function-class lookup, then each object class. */
    void addMatchingFunctions (juce::Array<FunctionSignature>& matches, const QualifiedId& id) const override;

    /** Replaces the buffer handler by a host's own. */
    void setBufferHandler (std::unique_ptr<BufferHandler> newHandler);
    BufferHandler& getBufferHandler() { return *bufferHandler; }
    BreakpointHandler& getBreakpointHandler() { return breakpointHandler; }

    /** The class scope created last directly under this scope. */
    ClassScope* getCurrentClassScope() const;
    void setCurrentClassScope (BaseScope* s) { currentClassScope = s; }

    void addOptimizationPass (const Identifier& id) { optimizationPassIds.addIfNotAlreadyThere (id); }
    const juce::Array<Identifier>& getOptimizationList() const noexcept { return optimizationPassIds; }
    void clearOptimizationList() { optimizationPassIds.clear(); }

    int getNumObjectClasses() const { return objectClasses.size(); }

    /** Compiled code that reads or writes a block element out of range keeps the first bad
        index here (bit 32 set, the index in the low 32 bits; 0 while there is none). The code
        stores it with one aligned 8-byte write. */
    std::atomic<uint64_t>* getOutOfBoundsRecord() noexcept { return &outOfBoundsRecord; }
    bool hasOutOfBoundsAccess() const noexcept { return outOfBoundsRecord.load() != 0; }

    /** The first bad index as compiled code saw it (unsigned). */
    uint32_t getFirstOutOfBoundsIndex() const noexcept { return static_cast<uint32_t> (outOfBoundsRecord.load()); }

    /** "Out of bounds buffer access: " and the index (as a signed int), or empty. */
    juce::String getOutOfBoundsMessage() const;
    void clearOutOfBoundsAccess() noexcept { outOfBoundsRecord.store (0); }

private:
    static_assert (std::atomic<uint64_t>::is_always_lock_free, "compiled code writes the record as a plain 8-byte value");
    std::atomic<uint64_t> outOfBoundsRecord { 0 };
    BreakpointHandler breakpointHandler;
    juce::WeakReference<BaseScope> currentClassScope;
    std::unique_ptr<BufferHandler> bufferHandler;
    juce::Array<Identifier> optimizationPassIds;
    juce::Array<juce::WeakReference<DebugHandler>> debugHandlers;
    juce::OwnedArray<JitCallableObject> objectClasses;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalScope)
    JUCE_DECLARE_NON_COPYABLE (GlobalScope)
};

} // namespace jit
} // namespace tumo
