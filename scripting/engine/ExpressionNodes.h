#pragma once

#include "scripting/engine/ScriptFunctions.h"
#include "scripting/engine/ScriptBufferAccess.h"
#include "scripting/engine/AssignableObject.h"
#include "scripting/engine/ScriptValueAccess.h"

namespace ovra
{

using Root = OvraJavascriptEngine::RootObject;

// The library's own accessors of a NamedValueSet are calls; this walks its array directly.
inline juce::var* findInSet (juce::NamedValueSet& props, const juce::Identifier& name, int& hint)
{
    auto* first = const_cast<juce::NamedValueSet::NamedValue*> (std::as_const (props).begin());
    auto* end = std::as_const (props).end();

    if (hint >= 0 && first + hint < end && first[hint].name == name)
        return &first[hint].value;

    const int size = (int) (end - first);

    for (int i = 0; i < size; ++i)
    {
        if (first[i].name == name)
        {
            hint = i;
            return &first[i].value;
        }
    }

    return nullptr;
}

/** juce::var::equalsWithSameType, which juce::NamedValueSet::set asks before it replaces a value
    (an equal value of the same kind stays): texts and integers, also inside arrays, are compared
    where they are stored, everything else by the library. Arrays nested too deeply to compare
    count as different (the new value is stored). */
bool equalsWithSameType (const juce::var& stored, const juce::var& newValue) noexcept;

/** The value of the name written as juce::NamedValueSet::set writes it (an equal value of the
    same kind stays), with the old value released through ScriptValueAccess::assign. */
inline void setNamed (juce::NamedValueSet& set, const juce::Identifier& name, const juce::var& value)
{
    if (auto* slot = set.getVarPointer (name))
    {
        if (! equalsWithSameType (*slot, value))
            ScriptValueAccess::assign (*slot, value);
    }
    else
    {
        set.set (name, value);
    }
}

/** The same for a property of an object; a new name goes through the object's own setProperty. */
inline void setNamed (juce::DynamicObject& object, const juce::Identifier& name, const juce::var& value)
{
    if (object.getProperties().getVarPointer (name) != nullptr)
        setNamed (object.getProperties(), name, value);
    else
        object.setProperty (name, value);
}

/** == of two values; arrays compare element by element. Throws a message for arrays nested too deeply. */
bool valuesEqual (const juce::var& a, const juce::var& b);

/** Numbers, strings, true/false (the ints 1/0), null (void) and function literals. */
struct Root::LiteralValue : public Expression
{
    LiteralValue (const CodeLocation& l, const juce::var& v) : Expression (l), value (v) {}
    juce::var getResult (const Scope&) override { return value; }
    const juce::var* getReference (const Scope&) override { return &value; }
    bool isPlainRead() const noexcept override { return true; }
    juce::var value;
};

/** A constant of an API class, copied when the script is parsed. */
struct Root::ApiConstant : public Expression
{
    ApiConstant (const CodeLocation& l, const juce::var& v) : Expression (l), value (v) {}
    juce::var getResult (const Scope&) override { return value; }
    const juce::var* getReference (const Scope&) override { return &value; }
    bool isPlainRead() const noexcept override { return true; }
    juce::var value;
};

/** A plain name, looked up in the scope chain while running. */
struct Root::UnqualifiedName : public Expression
{
    UnqualifiedName (const CodeLocation& l, const juce::Identifier& n, bool allowDefinition) noexcept
        : Expression (l), allowUnqualifiedDefinition (allowDefinition), name (n), nameBit (ScriptFunctionScope::bitOf (n)) {}

    juce::var getResult (const Scope& s) override
    {
        if (auto* v = find (s))
            return ScriptValueAccess::copyOf (*v);

        return juce::var::undefined();
    }

    void evaluateInto (const Scope& s, juce::var& target) override
    {
        if (auto* v = find (s))
            ScriptValueAccess::assign (target, *v);
        else
            ScriptValueAccess::setUndefined (target);
    }

    const juce::var* getReference (const Scope& s) override { return find (s); }
    bool isPlainRead() const noexcept override { return true; }

    void assign (const Scope& s, const juce::var& newValue) override;

    /** The slot of the name in the scope chain, or null. Remembers where the name was found in the
        root object and in function scopes, so later lookups there cost one comparison. */
    OVRA_VALUE_INLINE juce::var* find (const Scope& s)
    {
        // The common cases inline: a name of the running function's own scope where it was found
        // before, or a name of the root where it was found before, when no function scope of the
        // chain can hold it.
        if (auto* fs = s.functionScope)
        {
            if (localIndexHint >= 0)
            {
                const auto& props = std::as_const (fs->getProperties());
                auto* slot = props.begin() + localIndexHint;

                if (slot < props.end() && slot->name == name && ! ScriptValueAccess::isUndeclared (slot->value))
                    return const_cast<juce::var*> (&slot->value);
            }

            if ((s.namesInChain() & nameBit) != 0)
                return findInChain (s);
        }
        else if (s.scope != s.root)
        {
            return findInChain (s);
        }

        if (rootIndexHint >= 0)
        {
            const auto& props = std::as_const (s.root->getProperties());
            auto* slot = props.begin() + rootIndexHint;

            if (slot < props.end() && slot->name == name)
                return const_cast<juce::var*> (&slot->value);
        }

        return findInChain (s);
    }

    juce::var* findInChain (const Scope& s);

    bool allowUnqualifiedDefinition;
    juce::Identifier name;
    juce::uint64 nameBit;
    int rootIndexHint = -1;
    int localIndexHint = -1;
};

/** A `const var`, addressed by its position in the constant table of its namespace. */
struct Root::ConstReference : public Expression
{
    ConstReference (const CodeLocation& l, JavascriptNamespace* n, int i) : Expression (l), ns (n), index (i) {}

    juce::var getResult (const Scope&) override
    {
        if (juce::isPositiveAndBelow (index, (int) ns->constants.size()))
            return ns->constants.getValueAt (index);

        return {};
    }

    void assign (const Scope&, const juce::var&) override { location.report ([&] { return juce::String ("Can't assign to this expression!"); }); }

    JavascriptNamespace* ns;
    int index;
};

/** A `reg` variable: holds its slot, looks nothing up while running. */
struct Root::RegisterName : public Expression
{
    RegisterName (const CodeLocation& l, RegisterStorage* r, int slot, const juce::Identifier& n)
        : Expression (l), registers (r), slotIndex (slot), data (r->getVarPointer (slot)), name (n) {}

    juce::var getResult (const Scope&) override { return ScriptValueAccess::copyOf (*data); }
    const juce::var* getReference (const Scope&) override { return data; }
    bool isPlainRead() const noexcept override { return true; }
    void assign (const Scope&, const juce::var& newValue) override { ScriptValueAccess::assign (*data, newValue); }

    RegisterStorage* registers;
    int slotIndex;
    juce::var* data;
    juce::Identifier name;
};

/** A `global` variable: a property of the object shared by every script. */
struct Root::GlobalReference : public Expression
{
    GlobalReference (const CodeLocation& l, juce::DynamicObject* g, const juce::Identifier& n)
        : Expression (l), globals (g), name (n) {}

    juce::var getResult (const Scope&) override { return globals->getProperty (name); }
    void assign (const Scope&, const juce::var& v) override { setNamed (*globals, name, v); }

    juce::DynamicObject::Ptr globals;
    juce::Identifier name;
};

/** A `local` of an inline function. */
struct Root::LocalReference : public Expression
{
    LocalReference (const CodeLocation& l, InlineFunction::Object* f, const juce::Identifier& n)
        : Expression (l), function (f), name (n) {}

    juce::var getResult (const Scope&) override;
    void assign (const Scope&, const juce::var& v) override;

    InlineFunction::Object* function;
    juce::Identifier name;
};

/** A `local` of a callback. */
struct Root::CallbackLocalReference : public Expression
{
    CallbackLocalReference (const CodeLocation& l, Callback* c, const juce::Identifier& n)
        : Expression (l), callback (c), name (n) {}

    juce::var getResult (const Scope&) override
    {
        if (auto* v = callback->locals.getVarPointer (name))
            return *v;
        return {};
    }

    void assign (const Scope&, const juce::var& v) override { setNamed (callback->locals, name, v); }

    Callback* callback;
    juce::Identifier name;
};

/** A parameter of the callback whose body holds this node (its fixed value slot). */
struct Root::CallbackParameterReference : public Expression
{
    CallbackParameterReference (const CodeLocation& l, juce::var* d) : Expression (l), data (d) {}
    juce::var getResult (const Scope&) override { return ScriptValueAccess::copyOf (*data); }
    const juce::var* getReference (const Scope&) override { return data; }
    bool isPlainRead() const noexcept override { return true; }
    juce::var* data;
};

/** An operand whose slot is read without a virtual call when it is a literal or a plain name. */
struct PlainOperand
{
    explicit PlainOperand (Root::Expression& e) noexcept
        : expression (e),
          name (typeid (e) == typeid (Root::UnqualifiedName) ? static_cast<Root::UnqualifiedName*> (&e) : nullptr),
          constant (typeid (e) == typeid (Root::LiteralValue) ? &static_cast<Root::LiteralValue&> (e).value : nullptr) {}

    /** The same as expression.getReference (s). */
    OVRA_VALUE_INLINE const juce::var* reference (const Root::Scope& s) const
    {
        if (constant != nullptr)
            return constant;

        if (name != nullptr)
            return name->find (s);

        return expression.getReference (s);
    }

    Root::Expression& expression;
    Root::UnqualifiedName* const name;
    const juce::var* const constant;
};

struct Root::DotOperator : public Expression
{
    DotOperator (const CodeLocation& l, ExpPtr& p, const juce::Identifier& c)
        : Expression (l), parent (p.release()), child (c), childIsLength (c.toString() == "length"),
          parentIsPlainRead (parent->isPlainRead()), parentOperand (*parent) {}

    juce::var getResult (const Scope& s) override;
    void assign (const Scope& s, const juce::var& newValue) override;

    /** The stored property when the parent is a plain read and holds an object that has it. */
    const juce::var* getReference (const Scope& s) override;
    bool isPlainRead() const noexcept override { return parentIsPlainRead; }

    /** The value of the parent: its slot when reading it runs no script, else a copy in holder. */
    const juce::var& parentValue (const Scope& s, ScriptValueAccess::LazyLocalValue& holder);

    ExpPtr parent;
    juce::Identifier child;
    bool childIsLength;
    int propertyHint = -1;
    const bool parentIsPlainRead; // the parent does not change once parsed
    const PlainOperand parentOperand;
};

struct Root::ArraySubscript : public Expression
{
    ArraySubscript (const CodeLocation& l, ExpPtr& o, ExpPtr& i)
        : Expression (l), object (o.release()), index (i.release()), objectIsPlainRead (object->isPlainRead()),
          indexIsPlainRead (index->isPlainRead()), indexRunsNoScript (index->runsNoScript()), objectOperand (*object),
          indexOperand (*index) {}

    juce::var getResult (const Scope& s) override;
    void assign (const Scope& s, const juce::var& newValue) override;
    void cacheIndex (AssignableObject* target, const Scope& s);

    /** The element of an array read by a plain index, where it is stored (null for everything else). */
    const juce::var* getReference (const Scope& s) override;
    bool isPlainRead() const noexcept override { return objectIsPlainRead && indexIsPlainRead; }

    /** The collection: its slot when neither it nor the index runs script, else a copy in holder. */
    const juce::var& objectValue (const Scope& s, ScriptValueAccess::LazyLocalValue& holder);

    /** The largest index an array may be grown to by a subscript assignment. */
    static constexpr int maxArrayGrowIndex = 10000000;

    ExpPtr object, index;
    int cachedIndex = -1;

    // The operands do not change once parsed.
    const bool objectIsPlainRead, indexIsPlainRead, indexRunsNoScript;
    const PlainOperand objectOperand, indexOperand;
};

/** `name = name op value`, `name op= value`, `name++` and `name = name + a + b ...` (leaves only after
    the first operand): the new value is made from the name's slot and written back into it, which
    appends texts in place. Found when parsed; empty for every other assignment. */
struct NameUpdate
{
    NameUpdate() = default;
    NameUpdate (Root::Expression* target, Root::Expression* newValue);

    explicit operator bool() const noexcept { return name != nullptr; }

    /** Evaluates the update as a statement. */
    void perform (const Root::Scope& s) const;

    /** target = newValue as a statement: through the update when there is one. */
    void performAssignment (const Root::Scope& s, Root::Expression& target, Root::Expression& newValue) const
    {
        if (name != nullptr)
        {
            perform (s);
            return;
        }

        ScriptValueAccess::LocalValue value;
        newValue.evaluateInto (s, value.get());
        target.assign (s, value.get());
    }

    Root::UnqualifiedName* name = nullptr;
    juce::Array<Root::BinaryOperator*> steps; // innermost first
};

struct Root::Assignment : public Expression
{
    Assignment (const CodeLocation& l, ExpPtr& target_, ExpPtr& value)
        : Expression (l), target (target_.release()), newValue (value.release()), update (target.get(), newValue.get()) {}

    juce::var getResult (const Scope& s) override
    {
        auto value = newValue->getResult (s);
        target->assign (s, value);
        return value;
    }

    ResultCode perform (const Scope& s, juce::var*) override
    {
        if (targetName != nullptr && ! update)
        {
            // A plain name takes the value in its slot without a virtual call.
            ScriptValueAccess::LocalValue value;
            newValue->evaluateInto (s, value.get());

            if (auto* slot = targetName->find (s))
                ScriptValueAccess::assign (*slot, std::move (value.get()));
            else
                targetName->assign (s, value.get());

            return ok;
        }

        update.performAssignment (s, *target, *newValue);
        return ok;
    }

    ExpPtr target, newValue;
    NameUpdate update;
    UnqualifiedName* const targetName = typeid (*target) == typeid (UnqualifiedName) ? static_cast<UnqualifiedName*> (target.get()) : nullptr;
};

/** Compound assignment and prefix ++/--: the target is also the left operand of newValue, which owns it. */
struct Root::SelfAssignment : public Expression
{
    SelfAssignment (const CodeLocation& l, Expression* dest, Expression* source)
        : Expression (l), target (dest), newValue (source), update (dest, source) {}

    juce::var getResult (const Scope& s) override
    {
        auto value = newValue->getResult (s);
        target->assign (s, value);
        return value;
    }

    ResultCode perform (const Scope& s, juce::var*) override
    {
        update.performAssignment (s, *target, *newValue);
        return ok;
    }

    Expression* target;
    ExpPtr newValue;
    NameUpdate update;
};

struct Root::PostAssignment : public SelfAssignment
{
    PostAssignment (const CodeLocation& l, Expression* dest, Expression* source)
        : SelfAssignment (l, dest, source), oldValueUnused (readsSilently (dest)) {}

    /** True for the targets whose read runs no script and reports nothing. */
    static bool readsSilently (Expression* e);

    juce::var getResult (const Scope& s) override
    {
        auto oldValue = target->getResult (s);
        target->assign (s, newValue->getResult (s));
        return oldValue;
    }

    /** As a statement the old value is not needed: a read that has no effect is left out. */
    ResultCode perform (const Scope& s, juce::var* r) override
    {
        if (! oldValueUnused)
            return Expression::perform (s, r);

        return SelfAssignment::perform (s, r);
    }

    bool oldValueUnused;
};

/** A call of a function value, of a method of an object, or of a method of a constant API object. */
struct Root::FunctionCall : public Expression
{
    using Expression::Expression;

    juce::var getResult (const Scope& s) override;
    juce::var invokeFunction (const Scope& s, const juce::var& function, const juce::var& thisObject);

    /** Evaluates the arguments and calls the native function (taken as a copy before they run). */
    juce::var invokeNativeFunction (const Scope& s, const juce::var::NativeFunction& function, const juce::var& thisObject);
    juce::var evaluate (const Scope& s);
    juce::var callApi (const Scope& s, ApiClass* api, int index, int numArgs);

    /** Runs an ordinary script function with the arguments of this call. */
    juce::var invokeScriptFunction (const Scope& s, const FunctionObject& f, juce::DynamicObject* thisScope);

    /** The native method of the String or Array class for this call's name when thisObject is a text
        or an array, else null. */
    const juce::var* classMethodFor (const Scope& s, const juce::var& thisObject);

    ExpPtr object;
    juce::OwnedArray<Expression> arguments;
    DotOperator* dotObject = nullptr;
    bool prepared = false;
    bool isConstObjectCall = false;
    bool parentIsConstReference = false;
    bool objectIsPlainRead = false;
    bool argumentsRunNoScript = false;
    int textClassHint = -1, arrayClassHint = -1, methodHint = -1;
    ApiClass* constObject = nullptr;
    int numArgsExpected = 0;
    int functionIndex = -1;
};

struct Root::ObjectDeclaration : public Expression
{
    using Expression::Expression;

    juce::var getResult (const Scope& s) override
    {
        juce::DynamicObject::Ptr newObject (new juce::DynamicObject());

        for (int i = 0; i < names.size(); ++i)
            newObject->setProperty (names.getReference (i), initialisers.getUnchecked (i)->getResult (s));

        return newObject.get();
    }

    juce::Array<juce::Identifier> names;
    juce::OwnedArray<Expression> initialisers;
};

struct Root::ArrayDeclaration : public Expression
{
    using Expression::Expression;

    /** A kept array may have been given containers since (`n[0] = a`): they go without recursion. */
    ~ArrayDeclaration() override { ScriptValueAccess::release (recycled, (int) std::size (recycled)); }

    /** A new array, or one this declaration made before and nothing else holds any more (which no
        one can tell from a new one): a callback that builds arrays allocates nothing once warm. */
    juce::var getResult (const Scope& s) override;

    juce::OwnedArray<Expression> values;

    /** Arrays of at most this many values, all numbers, booleans, undefined or texts, are kept for
        reuse: values of those kinds hold nothing that could hold this declaration in turn. */
    static constexpr int maxRecycledValues = 16;
    juce::var recycled[2];
    int next = 0;
};

/** `Class.method(...)` of a registered API class, bound to a table slot when parsed. */
struct Root::ApiCall : public Expression
{
    ApiCall (const CodeLocation& l, ApiClass* c, int index, int n)
        : Expression (l), numArgs (n), functionIndex (index), apiClass (c) {}

    juce::var getResult (const Scope& s) override;

    int numArgs;
    ExpPtr arguments[5];
    int functionIndex;
    juce::ReferenceCountedObjectPtr<ApiClass> apiClass;
};

struct Root::IsDefinedTest : public Expression
{
    IsDefinedTest (const CodeLocation& l, ExpPtr& t) : Expression (l), test (t.release()) {}

    juce::var getResult (const Scope& s) override
    {
        auto v = test->getResult (s);
        return ! (v.isUndefined() || v.isVoid());
    }

    ExpPtr test;
};

struct Root::ConditionalOp : public Expression
{
    using Expression::Expression;

    juce::var getResult (const Scope& s) override
    {
        return (condition->getCondition (s) ? trueBranch : falseBranch)->getResult (s);
    }

    void assign (const Scope& s, const juce::var& v) override
    {
        (condition->getCondition (s) ? trueBranch : falseBranch)->assign (s, v);
    }

    ExpPtr condition, trueBranch, falseBranch;
};

//==============================================================================
struct Root::BinaryOperatorBase : public Expression
{
    BinaryOperatorBase (const CodeLocation& l, ExpPtr& a, ExpPtr& b, ScriptTokens::Type op) noexcept
        : Expression (l), lhs (a.release()), rhs (b.release()), operation (op),
          leftIsPlainRead (lhs->isPlainRead()), rightIsPlainRead (rhs->isPlainRead()),
          rightRunsNoScript (rhs->runsNoScript()), operandsRunNoScript (rightRunsNoScript && lhs->runsNoScript()),
          left (*lhs), right (*rhs) {}

    ~BinaryOperatorBase() override
    {
        rhs.reset();
        lhs.reset();
    }

    bool runsNoScript() const noexcept override { return operandsRunNoScript; }

    ExpPtr lhs, rhs;
    ScriptTokens::Type operation;

    // The operands do not change once parsed, so what they are is noted here once.
    const bool leftIsPlainRead, rightIsPlainRead, rightRunsNoScript, operandsRunNoScript;

    const PlainOperand left, right;
};

/** Dispatches on the kinds of its two values: numbers, undefined/void pairs, arrays and objects
    (float buffers among them) or strings. */
struct Root::BinaryOperator : public BinaryOperatorBase
{
    using BinaryOperatorBase::BinaryOperatorBase;

    juce::var getResult (const Scope& s) override;

    /** The two operand values, left first: the slots of plain reads where nothing that runs later
        can move them, else values held here. */
    struct Operands
    {
        const juce::var* left = nullptr;
        const juce::var* right = nullptr;
        ScriptValueAccess::LazyLocalValue leftHolder, rightHolder;
    };

    OVRA_VALUE_INLINE void evaluateOperands (const Scope& s, Operands& o)
    {
        // Plain reads are used where they are stored. The left one only when the right one runs no
        // script, which could change or move it.
        if (rightRunsNoScript)
        {
            if (leftIsPlainRead)
                o.left = left.reference (s);

            if (o.left == nullptr)
            {
                lhs->evaluateInto (s, o.leftHolder.make());
                o.left = &o.leftHolder.get();
            }

            if (rightIsPlainRead)
                o.right = right.reference (s);

            if (o.right == nullptr)
            {
                rhs->evaluateInto (s, o.rightHolder.make());
                o.right = &o.rightHolder.get();
            }

            return;
        }

        lhs->evaluateInto (s, o.leftHolder.make());
        o.left = &o.leftHolder.get();
        rhs->evaluateInto (s, o.rightHolder.make());
        o.right = &o.rightHolder.get();
    }

    void evaluateInto (const Scope& s, juce::var& target) override;

    /** The result of the common number cases written into target; false for the other cases. Each
        operator has its own, so the operation is known where it runs. */
    virtual bool getNumberResult (const juce::var& a, const juce::var& b, juce::var& target) const;

    enum class NumberOp : juce::uint8
    {
        none, add, subtract, multiply, divide, modulo, bitAnd, bitOr, bitXor, shiftLeft, shiftRight,
        shiftRightUnsigned, equal, notEqual, less, lessOrEqual, greater, greaterOrEqual
    };

    static NumberOp numberOpFor (ScriptTokens::Type op) noexcept;
    const NumberOp numberOp = numberOpFor (operation);

    /** The operation on operand values; the held ones are moved in. */
    juce::var getResultFor (const Scope& s, Operands& o);

    /** The operation on two ready values. */
    juce::var getResultFor (const Scope& s, juce::var a, juce::var b);

    /** The texts this operator's concatenations were written into, written again once nothing
        else holds them: a callback that puts texts together allocates nothing once warm (the
        audio thread runs callbacks). Two, so that a result still held where it was stored (`label
        = "n" + i`) leaves the other free. One thread at a time, as the interpreter. */
    struct RecycledTexts
    {
        /** A text with room for numBytes and the terminator that only this holds, to be written. */
        juce::String& take (size_t numBytes);

        /** Forgets the text if it is one of these, so that its other holder may grow it in place. */
        bool release (const juce::String& text) noexcept;

        juce::String texts[2];
        size_t capacities[2] = {};
        int next = 0;
    };

    RecycledTexts recycledTexts;

    virtual juce::var getWithUndefinedArg() const { return juce::var::undefined(); }
    virtual juce::var getWithDoubles (double, double) const { return throwTypeError ("Double"); }
    virtual juce::var getWithInts (juce::int64, juce::int64) const = 0;
    virtual juce::var getWithArrayOrObject (const juce::var& a, const juce::var&) const
    {
        return throwTypeError (a.isArray() ? "Array" : "Object");
    }
    virtual juce::var getWithStrings (const juce::String&, const juce::String&) const { return throwTypeError ("String"); }

    /** == on values of which one at least is an array or object, with the error located here. */
    bool compare (const juce::var& a, const juce::var& b) const
    {
        try
        {
            return valuesEqual (a, b);
        }
        catch (const juce::String& message)
        {
            location.throwError (message);
        }
    }

    /** The location report for an operator on kinds it does not support; the result is void. */
    juce::var throwTypeError (const char* typeName) const
    {
        location.report ([&] { return juce::String (ScriptTokens::getTokenName (operation) + " is not allowed on the " + typeName + " type"); });
        return {};
    }
};

/** The longest text in bytes an operation of a script may make; longer ones end the script with an error. */
inline constexpr size_t maxStringBytes = (size_t) 8 * 1024 * 1024;
juce::String stringTooLongMessage();

/** The length of a text in bytes (the library's own count decodes every character). */
inline size_t numBytesOf (const juce::String& text) noexcept { return std::strlen (text.getCharPointer().getAddress()); }

/** left + right, whose length is numBytes; a text held only here grows in place. */
juce::String concatenate (juce::String left, const juce::String& right, size_t numBytes);
void checkStringSize (const Root::CodeLocation& location, size_t numBytes);

/** Built-in methods note results beyond this size, so the call that ran them looks at the clock:
    a single operation of that size may take a while, and the loop checks come only every few steps. */
inline constexpr size_t largeOperationBytes = (size_t) 1024 * 1024;
void noteLargeOperation() noexcept;
bool takeLargeOperation() noexcept;

/** Logical, strict-equality and numeric-or-undefined helpers shared by the operators. */
bool isNumericOrUndefined (const juce::var& v) noexcept;
bool areTypeEqual (const juce::var& a, const juce::var& b);
int compareSortElements (const juce::var& a, const juce::var& b);

/** Builds the operator node for a binary operator token (null for tokens that are none). */
Root::Expression* createBinaryOperator (const Root::CodeLocation& l, ExpPtr& a, ExpPtr& b, ScriptTokens::Type op);

} // namespace ovra
