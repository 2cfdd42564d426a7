/*
 * Declares the statement nodes a script is built from, with the short perform methods inline. Each
 * perform gets the Scope to evaluate in and a place for a return value, which may be null, and
 * answers a ResultCode that the enclosing statements act on. The declaration statements all
 * evaluate an initialiser and differ in where they store it: `var` and global targets are found
 * through the Scope at run time, whereas constants, registers and locals go to a target fixed when
 * the node is built. Those targets are raw pointers and must outlive the node.
 */
#pragma once

#include "scripting/engine/ExpressionNodes.h"

namespace ovra
{

/** `readLock(x);` / `writeLock(x);`: the lock of a register slot or of a constant API object, held
    for the whole block it stands in. */
struct Root::LockStatement : public Statement
{
    LockStatement (const CodeLocation& l, bool readLock) : Statement (l), isReadLock (readLock) {}

    ResultCode perform (const Scope& s, juce::var*) override;

    ExpPtr lockExpression;
    // Not owned; the result of the latest perform, or null when there was nothing to lock, in
    // which case the block enters nothing for this statement.
    juce::ReadWriteLock* lock = nullptr;
    bool isReadLock;
};

// Locks are kept apart from the statements because all of them are entered before the first
// statement runs.
struct Root::BlockStatement : public Statement
{
    using Statement::Statement;

    ResultCode perform (const Scope& s, juce::var* returnedValue) override;

    juce::OwnedArray<Statement> statements;
    juce::OwnedArray<LockStatement> lockStatements;
};

struct Root::IfStatement : public Statement
{
    using Statement::Statement;

    ResultCode perform (const Scope& s, juce::var* returnedValue) override
    {
        // Both branches are used without a null test, so an `if` without `else` still needs a
        // statement in falseBranch. The branch's code is passed on, which lets a `break` inside an
        // `if` reach its loop.
        return (condition->getCondition (s) ? trueBranch : falseBranch)->perform (s, returnedValue);
    }

    ExpPtr condition;
    StatementPtr trueBranch, falseBranch;
};

struct Root::CaseStatement : public Statement
{
    CaseStatement (const CodeLocation& l, bool isNotDefault) : Statement (l), isNotDefaultCase (isNotDefault) {}

    ResultCode perform (const Scope& s, juce::var* returnedValue) override
    {
        // A label with no body is allowed and counts as ok.
        return body != nullptr ? body->perform (s, returnedValue) : ok;
    }

    // Filled until the switch first runs, then evaluated into `values` and cleared. A label `x`
    // that was 3 at that moment stays 3, even if x is 4 at the next run.
    juce::OwnedArray<Expression> conditions;
    juce::Array<juce::var> values;
    bool isNotDefaultCase;
    bool initialised = false;
    StatementPtr body;
};

/** `switch`: labels are evaluated once, at the first run, and compared by value; a case never falls
    through into the next case's body. */
struct Root::SwitchStatement : public Statement
{
    using Statement::Statement;

    ResultCode perform (const Scope& s, juce::var* returnedValue) override;

    juce::OwnedArray<CaseStatement> cases;
    // May be null: a switch without a default then does nothing for an unmatched value.
    std::unique_ptr<CaseStatement> defaultCase;
    ExpPtr condition;
};

/** `for`, `while`, `do ... while` and `for ... in`. The iteration state of `for ... in` lives in a
    LoopState on the native stack, so recursive runs of the same loop do not share it. */
struct Root::LoopStatement : public Statement
{
    LoopStatement (const CodeLocation& l, bool isDo, bool isIter) noexcept
        : Statement (l), isDoLoop (isDo), isIterator (isIter) {}

    ResultCode perform (const Scope& s, juce::var* returnedValue) override;

    /** The loop variable inside a `for ... in` body. */
    struct IteratorName : public Expression
    {
        IteratorName (const CodeLocation& l, const juce::Identifier& n, LoopStatement* owner)
            : Expression (l), name (n), loop (owner) {}

        juce::var getResult (const Scope& s) override;
        void assign (const Scope& s, const juce::var& newValue) override;

        juce::Identifier name;
        // Tells findLoop which loop's state is meant, so in nested loops the outer variable does
        // not read the inner loop's element. Not owned.
        LoopStatement* loop;
    };

    // A `for ... in` loop uses only body and currentIterator; the other kinds need initialiser,
    // iterator, body and condition, and none of these is tested for null.
    StatementPtr initialiser, iterator, body;
    ExpPtr condition, currentIterator;
    bool isDoLoop, isIterator;
    bool bodyInspected = false;
    // Points into `body`, and is null when the body must go through its own perform. It is set
    // only once, at the first run, so `body` must not be replaced after that.
    BlockStatement* plainBlockBody = nullptr;
};

struct Root::ReturnStatement : public Statement
{
    ReturnStatement (const CodeLocation& l, Expression* v) noexcept : Statement (l), returnValue (v) {}

    ResultCode perform (const Scope& s, juce::var* returnedValue) override
    {
        // With no place for the result the expression is not evaluated, so its side effects do not
        // happen either.
        if (returnedValue != nullptr)
            returnValue->evaluateInto (s, *returnedValue);

        return returnWasHit;
    }

    ExpPtr returnValue;
};

struct Root::BreakStatement : public Statement
{
    using Statement::Statement;
    // Does no jump itself: the code climbs through the enclosing blocks until a loop or a switch
    // takes it.
    ResultCode perform (const Scope&, juce::var*) override { return breakWasHit; }
};

struct Root::ContinueStatement : public Statement
{
    using Statement::Statement;
    // Ends the enclosing blocks up to the loop body; the loop then goes on with its next step.
    ResultCode perform (const Scope&, juce::var*) override { return continueWasHit; }
};

struct Root::VarStatement : public Statement
{
    using Statement::Statement;

    ResultCode perform (const Scope& s, juce::var*) override;

    juce::Identifier name;
    ExpPtr initialiser;
    // Handed to findInSet at each run inside a function; it starts at -1, which is no valid index.
    int slotHint = -1;
};

struct Root::GlobalVarStatement : public Statement
{
    using Statement::Statement;
    ResultCode perform (const Scope& s, juce::var*) override;

    juce::Identifier name;
    ExpPtr initialiser;
};

struct Root::ConstVarStatement : public Statement
{
    ConstVarStatement (const CodeLocation& l, JavascriptNamespace* n) : Statement (l), ns (n) {}

    ResultCode perform (const Scope& s, juce::var*) override
    {
        // The Scope serves only to evaluate the initialiser; the constant goes to `ns`, whichever
        // scope is running.
        ns->constants.set (name, initialiser->getResult (s));
        return ok;
    }

    JavascriptNamespace* ns;
    juce::Identifier name;
    ExpPtr initialiser;
};

struct Root::RegisterVarStatement : public Statement
{
    RegisterVarStatement (const CodeLocation& l, RegisterStorage* r) : Statement (l), registers (r) {}

    ResultCode perform (const Scope& s, juce::var*) override
    {
        // Runs the initialiser first, so it sees the registers as they were before this one was
        // added.
        registers->addRegister (name, initialiser->getResult (s));
        return ok;
    }

    RegisterStorage* registers;
    juce::Identifier name;
    ExpPtr initialiser;
};

struct Root::LocalVarStatement : public Statement
{
    LocalVarStatement (const CodeLocation& l, InlineFunction::Object* f) : Statement (l), function (f) {}

    ResultCode perform (const Scope& s, juce::var*) override
    {
        // Unlike `var`, which writes to the running call's s.functionScope, this writes to the one
        // function object given at construction, whichever call is running.
        function->locals.set (name, initialiser->getResult (s));
        return ok;
    }

    InlineFunction::Object* function;
    juce::Identifier name;
    ExpPtr initialiser;
};

struct Root::CallbackLocalStatement : public Statement
{
    CallbackLocalStatement (const CodeLocation& l, Callback* c) : Statement (l), callback (c) {}

    ResultCode perform (const Scope& s, juce::var*) override
    {
        // Stored in the callback object itself and not in the Scope, so code that looks for the
        // name in s.scope does not find it through this statement.
        callback->locals.set (name, initialiser->getResult (s));
        return ok;
    }

    Callback* callback;
    juce::Identifier name;
    ExpPtr initialiser;
};

} // namespace ovra
