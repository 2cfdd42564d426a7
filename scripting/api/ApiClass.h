#pragma once

#include "devtools/debug/DebugInformation.h"

#include <atomic>
#include <cstdint>

namespace ovra
{

/** The method and constant table of a native class that scripts call into.

    Methods live in six tables, one per argument count (0 to 5), of 48 slots each; the parser binds
    `Class.method(...)` to a slot index once, so calls at run time look nothing up by name. A method
    beyond the 48 of its count is dropped, and so is a constant beyond the count declared at
    construction. Up to 8 constants live inside the object; a larger declared count takes one heap
    array of exactly that size. Calling never allocates.

    Objects of one class register the same methods, so the tables are shared per class (networks
    hold thousands of script objects): an object keeps a pointer to its class's tables and how
    many slots of each it has filled. Registering allocates only the first tables of a class, and
    a private copy for an object whose methods depart from its class's.

    The tables are filled while the object is set up (on the thread that creates it) and only read
    afterwards, so any thread may look up and call without a lock. Errors of the wrapped methods
    are thrown as juce::String. Lock statements of scripts take `getApiClassLock()`. */
class ApiClass : public juce::ReferenceCountedObject,
                 public DebugableObjectBase
{
public:
    static constexpr int numTables = 6;
    static constexpr int numSlots = 48;
    static constexpr int numInlineConstants = 8;

    using Call0 = juce::var (*) (ApiClass*);
    using Call1 = juce::var (*) (ApiClass*, juce::var);
    using Call2 = juce::var (*) (ApiClass*, juce::var, juce::var);
    using Call3 = juce::var (*) (ApiClass*, juce::var, juce::var, juce::var);
    using Call4 = juce::var (*) (ApiClass*, juce::var, juce::var, juce::var, juce::var);
    using Call5 = juce::var (*) (ApiClass*, juce::var, juce::var, juce::var, juce::var, juce::var);

    /** A named constant; a free entry has an empty name and a void value. */
    struct Constant
    {
        juce::Identifier name;
        juce::var value;
    };

    explicit ApiClass (int numConstants);
    ~ApiClass() override;

    /** The name under which scripts reach the class (also the prefix of its messages). */
    juce::Identifier getObjectName() const override = 0;

    void addFunction (const juce::Identifier& name, Call0 f) { add (0, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call1 f) { add (1, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call2 f) { add (2, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call3 f) { add (3, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call4 f) { add (4, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call5 f) { add (5, name, (void*) f); }

    /** The same, with the argument count in the name (for wrappers that convert to a function
        pointer from a lambda, where the overload would be ambiguous). */
    void addFunction1 (const juce::Identifier& name, Call1 f) { add (1, name, (void*) f); }
    void addFunction2 (const juce::Identifier& name, Call2 f) { add (2, name, (void*) f); }
    void addFunction3 (const juce::Identifier& name, Call3 f) { add (3, name, (void*) f); }
    void addFunction4 (const juce::Identifier& name, Call4 f) { add (4, name, (void*) f); }
    void addFunction5 (const juce::Identifier& name, Call5 f) { add (5, name, (void*) f); }

    /** Stores the constant in the first free entry; dropped when every declared entry is taken. */
    void addConstant (const juce::Identifier& name, const juce::var& value);

    /** Finds a method: for each slot index, the tables for 0 to 5 arguments are tried in order, so
        the lower slot wins and, at one slot, the smaller count. (-1, -1) when there is none. */
    void getIndexAndNumArgsForFunction (const juce::Identifier& name, int& functionIndex, int& numArgs) const;

    /** Calls the wrapper at that index for that argument count with copies of the first numArgs
        arguments; void for an empty slot, an index outside 0..47 or a count outside 0..5.
        Exceptions of the wrapper pass through. */
    juce::var callFunction (int functionIndex, juce::var* args, int numArgs);

    int getConstantIndex (const juce::Identifier& name) const;

    /** Void outside 0 .. declared count - 1. */
    juce::var getConstantValue (int index) const override;

    /** Empty outside 0 .. declared count - 1. */
    juce::Identifier getConstantName (int index) const;

    /** The count declared at construction, whether or not every entry is filled. */
    int getNumConstants() const noexcept { return numConstants; }

    /** True when the constants live in a heap array (more than 8 declared). */
    bool hasHeapConstants() const noexcept { return heapConstants != nullptr; }

    //==============================================================================
    /** The object name as text. */
    juce::String getDebugName() const override { return getObjectName().toString(); }

    /** Every method name, sorted by character codes (upper case before lower case). */
    void getAllFunctionNames (juce::Array<juce::Identifier>& names) const override;

    /** The names of the filled constants in index order. */
    void getAllConstants (juce::Array<juce::Identifier>& names) const override;

    juce::StringArray getMethodNames() const;
    juce::StringArray getConstantNames() const;

    /** The lock of script lock statements on this object, made when it is first asked for. */
    juce::ReadWriteLock& getApiClassLock();

private:
    void add (int numArgs, const juce::Identifier& name, void* f);

    Constant* constants() noexcept { return heapConstants != nullptr ? heapConstants : inlineConstants; }
    const Constant* constants() const noexcept { return heapConstants != nullptr ? heapConstants : inlineConstants; }

    struct Tables;

    Tables* tables = nullptr;
    bool ownsTables = false;
    std::uint8_t numFilled[numTables] = {};

    const int numConstants;
    Constant inlineConstants[numInlineConstants];
    Constant* heapConstants = nullptr;

    std::atomic<juce::ReadWriteLock*> apiClassLock { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApiClass)
};

} // namespace ovra
