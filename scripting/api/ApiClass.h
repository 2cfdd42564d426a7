#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The method and constant table of a native class that scripts call into.

    Methods live in six tables, one per argument count (0 to 5), of 48 slots each; the parser binds
    `Class.method(...)` to a slot index once, so calls at run time look nothing up by name.
    Constants are stored in a fixed number of reserved slots given to the constructor.

    Filled once on construction (any thread); called on the thread that runs the script. Errors of the
    wrapped methods are thrown as juce::String. Lock statements of scripts take `getApiClassLock()`. */
class ApiClass : public juce::ReferenceCountedObject
{
public:
    static constexpr int numTables = 6;
    static constexpr int numSlots = 48;

    using Call0 = juce::var (*) (ApiClass*);
    using Call1 = juce::var (*) (ApiClass*, juce::var);
    using Call2 = juce::var (*) (ApiClass*, juce::var, juce::var);
    using Call3 = juce::var (*) (ApiClass*, juce::var, juce::var, juce::var);
    using Call4 = juce::var (*) (ApiClass*, juce::var, juce::var, juce::var, juce::var);
    using Call5 = juce::var (*) (ApiClass*, juce::var, juce::var, juce::var, juce::var, juce::var);

    explicit ApiClass (int numConstants);
    ~ApiClass() override;

    /** The name under which scripts reach the class (also the prefix of its messages). */
    virtual juce::Identifier getObjectName() const = 0;

    void addFunction (const juce::Identifier& name, Call0 f) { add (0, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call1 f) { add (1, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call2 f) { add (2, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call3 f) { add (3, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call4 f) { add (4, name, (void*) f); }
    void addFunction (const juce::Identifier& name, Call5 f) { add (5, name, (void*) f); }

    /** Stores the constant in the first free reserved slot; dropped when all slots are taken. */
    void addConstant (const juce::Identifier& name, const juce::var& value);

    /** Finds a method: for each slot index, the tables for 0 to 5 arguments are tried in order.
        Sets functionIndex to -1 (and numArgs to 0) when the class has no such method. */
    void getIndexAndNumArgsForFunction (const juce::Identifier& name, int& functionIndex, int& numArgs) const;

    /** Calls the wrapper at that index for that argument count; void for an empty or invalid slot. */
    juce::var callFunction (int functionIndex, juce::var* args, int numArgs);

    int getConstantIndex (const juce::Identifier& name) const;
    juce::var getConstantValue (int index) const;
    juce::Identifier getConstantName (int index) const;
    int getNumConstants() const noexcept { return constants.size(); }

    juce::StringArray getMethodNames() const;
    juce::StringArray getConstantNames() const;

    juce::ReadWriteLock& getApiClassLock() noexcept { return apiClassLock; }

private:
    void add (int numArgs, const juce::Identifier& name, void* f);

    struct Slot
    {
        juce::Identifier name;
        void* function = nullptr;
    };

    struct Constant
    {
        juce::Identifier name;
        juce::var value;
    };

    Slot tables[numTables][numSlots];
    juce::Array<Constant> constants;
    juce::ReadWriteLock apiClassLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApiClass)
};

} // namespace ovra
