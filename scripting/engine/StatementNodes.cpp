/*
 * Runs the control flow and variable statements of a script as a walk over a tree: a statement
 * performs its children with the same Scope and answers a ResultCode. A block stops at the first
 * code that is not ok and hands it up, until a loop or switch uses up a break or a return leaves
 * them all, its value already in returnedValue. A LockStatement only finds a lock; the block
 * around it enters and leaves it. A `for ... in` loop publishes its state through s.currentLoop,
 * and its IteratorName reads and writes the current element through that state. Some nodes keep
 * results of their first run, so running a node changes it.
 */
#include "scripting/engine/StatementNodes.h"

namespace ovra
{

Root::ResultCode Root::LockStatement::perform (const Scope& s, juce::var*)
{
    if (auto* reg = dynamic_cast<RegisterName*> (lockExpression.get()))
    {
        // Looked up again at every run of the block and not entered here: BlockStatement::perform
        // does that right after this call.
        lock = reg->registers->getLock (reg->slotIndex);
        return ok;
    }

    if (auto* cr = dynamic_cast<ConstReference*> (lockExpression.get()))
    {
        if (auto* api = dynamic_cast<ApiClass*> (cr->getResult (s).getObject()))
        {
            lock = &api->getApiClassLock();
            return ok;
        }
    }

    // Cleared before the report, so that a lock found by an earlier run is not entered again in
    // place of the missing one.
    lock = nullptr;
    location.report ([&] { return juce::String ("Can't lock this object"); });
    return ok;
}

Root::ResultCode Root::BlockStatement::perform (const Scope& s, juce::var* returnedValue)
{
    if (lockStatements.isEmpty())
    {
        // Relies on ok being zero: a break, continue or return skips the rest of the block and
        // goes to the caller unchanged.
        for (auto* statement : statements)
            if (auto r = statement->perform (s, returnedValue))
                return r;

        return ok;
    }

    // The locks are entered in declaration order and left in the same order, also when an error
    // passes through the block.
    juce::Array<std::pair<juce::ReadWriteLock*, bool>> taken;

    // Declared after `taken`, so it is destroyed first and still finds the list. It goes by the
    // pairs and not by the LockStatement nodes, because a recursive run of the same block may have
    // put another lock into a node meanwhile.
    struct Releaser
    {
        juce::Array<std::pair<juce::ReadWriteLock*, bool>>& locks;
        ~Releaser()
        {
            for (auto& l : locks)
            {
                if (l.second)
                    l.first->exitRead();
                else
                    l.first->exitWrite();
            }
        }
    } releaser { taken };

    for (auto* ls : lockStatements)
    {
        ls->perform (s, nullptr);

        if (ls->lock != nullptr)
        {
            if (ls->isReadLock)
                ls->lock->enterRead();
            else
                ls->lock->enterWrite();

            // Added only once the lock is held: if finding the second of two locks throws, just
            // the first one is released.
            taken.add ({ ls->lock, ls->isReadLock });
        }
    }

    for (auto* statement : statements)
        if (auto r = statement->perform (s, returnedValue))
            return r;

    return ok;
}

Root::ResultCode Root::SwitchStatement::perform (const Scope& s, juce::var* returnedValue)
{
    auto value = condition->getResult (s);

    for (auto* c : cases)
    {
        if (! c->initialised)
        {
            c->initialised = true;

            for (auto* e : c->conditions)
                c->values.add (e->getResult (s));

            // The values stand for the labels from here on, and the expressions are not run again.
            c->conditions.clear();
        }

        for (auto& v : c->values)
        {
            // juce::var compares by value and not by type, so 3 also matches a label "3".
            if (value == v)
            {
                auto r = c->perform (s, returnedValue);

                // The break is used up here and becomes ok; passed on, it would end a loop around
                // the switch as well.
                if (r == breakWasHit)
                    return ok;

                if (r == returnWasHit)
                    return returnWasHit;

                // Leaves the label loop only, so a case with two equal labels does not run its
                // body twice.
                break;
            }
        }
    }

    // As with the cases, a break in the default body ends here and does not reach an enclosing
    // loop.
    if (defaultCase != nullptr)
        if (defaultCase->perform (s, returnedValue) == returnWasHit)
            return returnWasHit;

    return ok;
}

Root::ResultCode Root::LoopStatement::perform (const Scope& s, juce::var* returnedValue)
{
    if (isIterator)
    {
        LoopState state;
        state.loop = this;
        state.currentObject = currentIterator->getResult (s);
        state.previous = s.currentLoop;

        // Puts the outer loop's state back on every way out: normal end, return or exception. It
        // is declared after `state` and so runs before `state` dies, which keeps the scope from
        // pointing to a dead object.
        struct Restore
        {
            const Scope& scope;
            LoopState* previous;
            ~Restore() { scope.currentLoop = previous; }
        } restore { s, s.currentLoop };

        s.currentLoop = &state;

        // Measured once, before the first step: if the body appends to an array of 3 elements, it
        // still runs for the indices 0, 1 and 2 only. It stays 0 for something that cannot be
        // iterated, so the body does not run.
        int count = 0;

        if (auto* array = state.currentObject.getArray())
            count = array->size();
        else if (auto b = ScriptBuffers::get (state.currentObject))
            count = b.size;
        else if (auto* o = state.currentObject.getDynamicObject())
            count = o->getProperties().size();
        else
            location.report ([&] { return juce::String ("no iterable type"); });

        for (state.index = 0; state.index < count; ++state.index)
        {
            auto r = body->perform (s, returnedValue);

            if (r == returnWasHit)
                return returnWasHit;

            if (r == breakWasHit)
                break;

            s.root->checkTimeout (location);
        }

        return ok;
    }

    // Called without a null test, like the iterator below: a loop with nothing to do in these
    // places still needs a statement there.
    initialiser->perform (s, nullptr);

    if (! bodyInspected)
    {
        // A body that is a block without locks runs its statements here (one call less per step).
        bodyInspected = true;

        // The exact type is compared because a class derived from BlockStatement could have its
        // own perform, which the shortcut would bypass. Blocks with locks are left out for the
        // same reason: BlockStatement::perform is what enters them.
        if (typeid (*body) == typeid (BlockStatement))
        {
            auto* block = static_cast<BlockStatement*> (body.get());

            if (block->lockStatements.isEmpty())
                plainBlockBody = block;
        }
    }

    for (;;)
    {
        if (! isDoLoop && ! condition->getCondition (s))
            return ok;

        ResultCode r = ok;

        if (plainBlockBody != nullptr)
        {
            for (auto* statement : plainBlockBody->statements)
                if ((r = statement->perform (s, returnedValue)) != ok)
                    break;
        }
        else
        {
            r = body->perform (s, returnedValue);
        }

        if (r == returnWasHit)
            return returnWasHit;

        if (r == breakWasHit)
            return ok;

        // Reached after `continue` as well as after ok: in `for (i = 0; i < 3; i++)` a `continue`
        // at i = 1 still steps to 2.
        iterator->perform (s, nullptr);

        // A `continue` in a do loop evaluates the condition too, so such a loop can end.
        if (isDoLoop && ! condition->getCondition (s))
            return ok;

        // Checked once per completed step, so a loop whose condition stays true passes here each
        // time round.
        s.root->checkTimeout (location);
    }
}

juce::var Root::LoopStatement::IteratorName::getResult (const Scope& s)
{
    auto* state = s.findLoop (loop);

    if (state == nullptr)
    {
        location.report ([&] { return juce::String ("data does not exist"); });
        return {};
    }

    if (auto* array = state->currentObject.getArray())
    {
        // The count was fixed when the loop began, so a body that removes elements can leave the
        // index past the end.
        if (! juce::isPositiveAndBelow (state->index, array->size()))
        {
            location.report ([&] { return juce::String ("Loop iterator index invalid. Do not change the array in a for...in loop"); });
            return {};
        }

        return array->getReference (state->index);
    }

    if (auto b = ScriptBuffers::get (state->currentObject))
        return (double) ScriptBuffers::getSample (b, state->index);

    if (auto* o = state->currentObject.getDynamicObject())
    {
        // For an object the loop variable reads as the property's name, while assign() writes the
        // property's value.
        auto& props = o->getProperties();

        if (juce::isPositiveAndBelow (state->index, props.size()))
            return props.getName (state->index).toString();

        return juce::String();
    }

    location.report ([&] { return juce::String ("Illegal iterator target"); });
    return {};
}

void Root::LoopStatement::IteratorName::assign (const Scope& s, const juce::var& newValue)
{
    auto* state = s.findLoop (loop);

    if (state == nullptr)
    {
        location.report ([&] { return juce::String ("data does not exist"); });
        return;
    }

    if (auto* array = state->currentObject.getArray())
    {
        if (state->index < 0)
            return;

        // Past the end the value goes to the next free place and not to the index itself: with
        // index 5 and 3 elements it becomes element 3.
        if (state->index >= array->size())
            array->add (newValue);
        else
            array->set (state->index, newValue);

        return;
    }

    if (auto b = ScriptBuffers::get (state->currentObject))
    {
        // Samples are stored as float, so 0.1 reads back as about 0.1000000015.
        ScriptBuffers::setSample (b, state->index, (float) (double) newValue);
        return;
    }

    if (auto* o = state->currentObject.getDynamicObject())
    {
        auto& props = o->getProperties();

        if (juce::isPositiveAndBelow (state->index, props.size()))
            ScriptValueAccess::assign (*props.getVarPointerAt (state->index), newValue);
    }
}

Root::ResultCode Root::VarStatement::perform (const Scope& s, juce::var*)
{
    if (auto* functionScope = s.functionScope)
    {
        // The function's own names are written in their slot, as the scope's setProperty would
        // write them, but with the comparison made without copies.
        ScriptValueAccess::LocalValue value;
        // Evaluated before the slot is looked up: the initialiser may add names to this scope,
        // which can move the storage and leave an earlier slot pointer dangling.
        initialiser->evaluateInto (s, value.get());

        if (auto* slot = findInSet (functionScope->getProperties(), name, slotHint))
        {
            if (! equalsWithSameType (*slot, value.get()))
                ScriptValueAccess::assign (*slot, std::move (value.get()));
        }
        else
        {
            // No slot yet, as when the name is first declared in this function scope, so
            // setProperty adds it.
            functionScope->setProperty (name, value.get());
        }

        return ok;
    }

    // Outside a function the name belongs to the current scope object.
    setNamed (*s.scope, name, initialiser->getResult (s));
    return ok;
}

Root::ResultCode Root::GlobalVarStatement::perform (const Scope& s, juce::var*)
{
    // Evaluated before the global object is tested, so the initialiser's side effects happen even
    // when there is nowhere to store the value.
    auto value = initialiser->getResult (s);

    if (auto* g = s.root->specialData->globalObject.get())
        setNamed (*g, name, value);

    return ok;
}

} // namespace ovra
