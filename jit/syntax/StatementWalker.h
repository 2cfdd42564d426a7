#pragma once

#include "jit/syntax/Statement.h"
#include "jit/types/CachedCast.h"

namespace tumo
{
namespace jit
{

/** Lists every statement of a subtree once, parent before children, and hands them out one node
    kind at a time. Reaching a statement that the walk alone still holds (the tree let it go while
    the walk ran) ends the walk, as if it had died.

    The entries ahead are held by reference, those passed are let go at once: a statement the tree
    drops then dies as it would without the walk, and its subtree is left to the walk alone. So a
    node needs no weak-reference master, which every node paid 8 bytes for. */
class StatementWalker
{
public:
    StatementWalker() = default;
    ~StatementWalker() { releaseFrom (position); }

    /** Adds s (an empty entry for null) and then its subtree in order. */
    void add (Operations::Statement* s)
    {
        if (s != nullptr)
            s->incReferenceCount();

        statements.add (s);

        if (s != nullptr)
            for (int i = 0; i < s->getNumChildStatements(); ++i)
                add (s->getChildPointer (i));
    }

    /** Adds only the statements of kind T of s's subtree, in the same order, up to its first
        empty child (an empty entry, where the walk would end). False there. */
    template <typename T>
    bool addOfType (Operations::Statement* s)
    {
        if (s == nullptr)
        {
            statements.add (nullptr);
            return false;
        }

        if (cachedCast<T> (s) != nullptr)
        {
            s->incReferenceCount();
            statements.add (s);
        }

        for (int i = 0; i < s->getNumChildStatements(); ++i)
            if (! addOfType<T> (s->getChildPointer (i)))
                return false;

        return true;
    }

    /** The next entry of kind T; null at the end or at an entry whose statement is gone. */
    template <typename T>
    T* getNextStatementOfType()
    {
        while (position < statements.size())
        {
            auto* s = statements.getUnchecked (position);

            if (s == nullptr || s->getReferenceCount() == 1)
            {
                releaseFrom (position);
                position = statements.size();
                return nullptr;
            }

            // Still held by the tree, so the pointer handed out stays valid as long as before.
            statements.setUnchecked (position++, nullptr);
            s->decReferenceCountWithoutDeleting();

            if (auto* typed = cachedCast<T> (s))
                return typed;
        }

        return nullptr;
    }

private:
    void releaseFrom (int start) noexcept
    {
        // Last first: a parent goes after the entries of its subtree.
        for (int i = statements.size(); --i >= start;)
            if (auto* s = statements.getUnchecked (i); s != nullptr && s->decReferenceCountWithoutDeleting())
                delete s;
    }

    juce::Array<Operations::Statement*> statements;
    int position = 0;

    JUCE_DECLARE_NON_COPYABLE (StatementWalker)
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
