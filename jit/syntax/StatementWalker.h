#pragma once

#include "jit/syntax/Statement.h"
#include "jit/types/CachedCast.h"

namespace tumo
{
namespace jit
{

/** Lists every statement of a subtree once, parent before children, and hands them out one node
    kind at a time. Holds the statements weakly: reaching one that has died ends the walk. */
class StatementWalker
{
public:
    /** Adds s (an empty entry for null) and then its subtree in order. */
    void add (Operations::Statement* s)
    {
        statements.add (s);

        if (s != nullptr)
            for (int i = 0; i < s->getNumChildStatements(); ++i)
                add (s->getChildPointer (i));
    }

    /** The next entry of kind T; null at the end or at an entry whose statement is gone. */
    template <typename T>
    T* getNextStatementOfType()
    {
        while (position < statements.size())
        {
            auto* s = statements.getReference (position++).get();

            if (s == nullptr)
            {
                position = statements.size();
                return nullptr;
            }

            if (auto* typed = cachedCast<T> (s))
                return typed;
        }

        return nullptr;
    }

private:
    juce::Array<juce::WeakReference<Operations::Statement>> statements;
    int position = 0;
};

namespace StatementSearch
{
enum class Step
{
    goOn,
    found,
    ended
};

template <typename Match>
Step visitInOrder (Operations::Statement* s, const Match& match)
{
    if (s == nullptr)
        return Step::ended;

    if (match (*s))
        return Step::found;

    for (int i = 0; i < s->getNumChildStatements(); ++i)
        if (const auto step = visitInOrder (s->getChildPointer (i), match); step != Step::goOn)
            return step;

    return Step::goOn;
}
} // namespace StatementSearch

/** The first statement of the subtree, in a StatementWalker's order and up to its first empty
    entry, for which match (statement) answers true; else null. For a search that changes no
    node: a walker's weak reference made every node it listed its shared pointer. */
template <typename Match>
Operations::Statement* findFirstInSubtree (Operations::Statement* s, const Match& match)
{
    Operations::Statement* found = nullptr;

    StatementSearch::visitInOrder (s, [&] (Operations::Statement& st) {
        if (! match (st))
            return false;

        found = &st;
        return true;
    });

    return found;
}

} // namespace jit
} // namespace tumo
