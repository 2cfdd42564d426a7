// Tree editing, cloning, the text and value-tree dumps, and the statement walker.
#include "jit/syntax/StatementWalker.h"

#include <gtest/gtest.h>

namespace SyntaxTreeTest
{
using namespace tumo;
using namespace tumo::jit;
using Operations::Statement;

// The smallest Statement a test can build: a void type, an id for the dumps and a clone. Whatever
// the tests observe about children, parents and text therefore comes from the base class and the
// tree.
struct Node : public Statement
{
    using Statement::Statement;
    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Void); }

    Statement::Ptr clone (Location l) const override
    {
        // The copy takes the location passed in and not this node's own. cloneChildren then fills
        // it, and the clone test relies on the same location reaching every descendant.
        Statement::Ptr c = new Node (l);
        cloneChildren (c);
        return c;
    }

    juce::Identifier getStatementId() const override
    {
        // Built on the first call and shared afterwards. OtherNode inherits this, so both kinds
        // print as "Node" in a dump and only their dynamic type tells them apart.
        static const juce::Identifier id ("Node");
        return id;
    }
};

// A separate dynamic type that is still a Node: a walker asked for Node returns both kinds, one
// asked for OtherNode skips plain nodes. clone() is inherited too, so a clone of one is a plain
// Node.
struct OtherNode : public Node
{
    using Node::Node;
};

// Owns the source text that the locations point into, so it has to outlive every node built with
// at() and its text must stay unchanged meanwhile.
struct Program
{
    explicit Program (const char* t) : text (t) {}
    // A location pairs the start of the text with a position in it, which is enough to count the
    // line breaks between them and derive a line number.
    Statement::Location at (int offset) const { return { text.getCharPointer(), text.getCharPointer() + offset }; }
    juce::String text;
};

TEST (SyntaxTree, Editing)
{
    Program prog ("a\nb");
    SyntaxTree::Ptr tree = new SyntaxTree (prog.at (0), QualifiedId::fromString ("T"));
    Statement::Ptr a = new Node (prog.at (0)), b = new Node (prog.at (2));

    EXPECT_EQ (tree->replaceInParent (a), nullptr); // a root has no parent

    tree->addStatement (a);
    // The true argument puts b in front of a, so the children are now b, a. The replacement below
    // therefore has to show up at index 1.
    tree->addStatement (b, true);
    EXPECT_EQ (tree->getChildStatement (0), b);
    EXPECT_EQ (a->getParent(), tree.get());

    Statement::Ptr c = new Node (prog.at (0));
    // The replaced node is handed back, while its successor takes over both the slot and the
    // parent. The local pointer keeps a alive, so its cleared parent can still be checked.
    EXPECT_EQ (a->replaceInParent (c), a);
    EXPECT_EQ (tree->getChildStatement (1), c);
    EXPECT_EQ (c->getParent(), tree.get());
    EXPECT_EQ (a->getParent(), nullptr);
    EXPECT_EQ (a->replaceInParent (b), nullptr); // detached

    // Index 5 is past the two children: nothing is replaced, null comes back and the count stays
    // at 2.
    EXPECT_EQ (tree->replaceChildStatement (5, a), nullptr);
    EXPECT_EQ (tree->getNumChildStatements(), 2);

    int visited = 0;
    EXPECT_TRUE (tree->forEachRecursive ([&] (Statement::Ptr) { ++visited; return true; }));
    EXPECT_EQ (visited, 1); // the root answered true: no child visited
    visited = 0;
    // With false from every call the walk runs to its end and reports false: the root and its two
    // children make 3 visits.
    EXPECT_FALSE (tree->forEachRecursive ([&] (Statement::Ptr) { ++visited; return false; }));
    EXPECT_EQ (visited, 3);
}

TEST (SyntaxTree, CloneCarriesTheNewLocationEverywhere)
{
    Program prog ("x\ny\nz\n");
    Statement::Ptr root = new Node (prog.at (0));
    Statement::Ptr child = new Node (prog.at (2));
    // A chain three deep with its nodes at offsets 0, 2 and 4, so a clone that only updated the
    // root or its direct child would be caught below.
    child->addStatement (new Node (prog.at (4)));
    root->addStatement (child);

    const auto target = prog.at (4);
    auto copy = root->clone (target);
    int nodes = 0;

    copy->forEachRecursive ([&] (Statement::Ptr s) {
        ++nodes;
        EXPECT_EQ (s->location.location, target.location);
        return false;
    });

    EXPECT_EQ (nodes, 3);
    // The cloned child has to point up at the copy; a parent link left on the original root would
    // make later edits reach the wrong tree.
    EXPECT_EQ (copy->getChildStatement (0)->getParent(), copy.get());
}

TEST (SyntaxTree, TextAndDump)
{
    Program prog ("\n\n\n\n\n\nline7");
    SyntaxTree::Ptr tree = new SyntaxTree (prog.at (0), {});
    EXPECT_EQ (tree->toString (1), "{}");

    tree->addStatement (new Node (prog.at (6)));
    tree->addStatement (new Node (prog.at (0)));
    // A Node adds no text of its own, so each child leaves only its semicolon and line break.
    EXPECT_EQ (tree->toString (1), "{;\n;\n}");
    EXPECT_EQ (tree->toString (2), "");

    // trimEnd removes the trailing line break, which could otherwise count as a further line. Each
    // line holds a two-digit line number, one dash per level and the id.
    const auto lines = juce::StringArray::fromLines (tree->dump().trimEnd());
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "01 -SyntaxTree: ");
    EXPECT_TRUE (lines[1].startsWith ("07 --Node: ")) << lines[1];
    EXPECT_EQ (tree->toString (0), tree->dump());
    // The value tree stores the line as the number 7, without the zero padding of the dump.
    EXPECT_EQ (static_cast<int> (tree->toValueTree().getChild (0)["Line"]), 7);
}

TEST (StatementWalker, PreOrderByKindAndStopsAtADeadEntry)
{
    Program prog ("w");
    Statement::Ptr block = new Node (prog.at (0));
    Statement::Ptr a = new OtherNode (prog.at (0)), b = new OtherNode (prog.at (0)), c = new OtherNode (prog.at (0));
    // The tree is block { a { c }, b }, so pre-order gives block, a, c, b: c comes before its
    // parent's sibling.
    a->addStatement (c);
    block->addStatement (a);
    block->addStatement (b);

    {
        StatementWalker w;
        w.add (block.get());
        EXPECT_EQ (w.getNextStatementOfType<Node>(), block.get());
        EXPECT_EQ (w.getNextStatementOfType<Node>(), a.get());
        EXPECT_EQ (w.getNextStatementOfType<Node>(), c.get());
        // The kind is chosen per call, so one walk can switch from Node to OtherNode without
        // losing its place.
        EXPECT_EQ (w.getNextStatementOfType<OtherNode>(), b.get());
        EXPECT_EQ (w.getNextStatementOfType<Node>(), nullptr);
        EXPECT_EQ (w.getNextStatementOfType<Node>(), nullptr);
    }

    StatementWalker w;
    w.add (block.get());
    // Order matters: the walk already lists c when the tree swaps it out, and clearing the local
    // pointer then releases the last owner.
    c->replaceInParent (new Node (prog.at (0)));
    c = nullptr; // dies: the walk ends at its entry although b would match
    EXPECT_EQ (w.getNextStatementOfType<OtherNode>(), a.get());
    EXPECT_EQ (w.getNextStatementOfType<OtherNode>(), nullptr);
    EXPECT_EQ (w.getNextStatementOfType<OtherNode>(), nullptr);
}

TEST (StatementWalker, ASubtreeDroppedBehindTheWalkEndsIt)
{
    Program prog ("w");
    Statement::Ptr root = new Node (prog.at (0)), sub = new Node (prog.at (0));
    sub->addStatement (new OtherNode (prog.at (0)));
    root->addStatement (sub);
    root->addStatement (new OtherNode (prog.at (0)));

    // Only the nodes of the kind asked for are listed, in the same order.
    {
        StatementWalker w;
        // The filter applies while listing. Both OtherNodes are also Nodes, so asking for Node
        // afterwards returns just these two and neither root nor sub.
        w.addOfType<OtherNode> (root.get());
        EXPECT_EQ (w.getNextStatementOfType<Node>(), sub->getChildPointer (0));
        EXPECT_EQ (w.getNextStatementOfType<Node>(), root->getChildPointer (1));
        EXPECT_EQ (w.getNextStatementOfType<Node>(), nullptr);
    }

    // The walk has passed sub when the tree lets it go: sub dies, and its child, ahead of the
    // walk, goes with it, as it would without the walk.
    StatementWalker w;
    w.add (root.get());
    EXPECT_EQ (w.getNextStatementOfType<Node>(), root.get());
    EXPECT_EQ (w.getNextStatementOfType<Node>(), sub.get());
    // The tree and the local pointer are the two owners of sub, so it dies only once both have let
    // go.
    root->replaceChildStatement (0, new Node (prog.at (0)));
    sub = nullptr;
    EXPECT_EQ (w.getNextStatementOfType<OtherNode>(), nullptr); // although the last child would match
}

} // namespace SyntaxTreeTest
