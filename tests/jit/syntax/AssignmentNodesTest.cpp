// Definitions and stores: auto members sized and initialised, constness, implicit casts of the
// value, stores through references, constant members and method calls on non-objects.
#include "tests/jit/support/TreeTestHarness.h"

#include "jit/types/StructType.h"

#include <gtest/gtest.h>

namespace AssignmentNodesTest
{
using namespace tumo;
using namespace tumo::jit;
using namespace tumo::jit::Operations;
using tumo::jit::test::TreeHarness;

const TypeDesc intType (Types::Integer);
const TypeDesc floatType (Types::Float);

// The id is the full path, such as "Test::x". Call it once the class data has been allocated, and
// cast the result to the member's own type.
void* dataOf (TreeHarness& t, const char* id)
{
    return t.h.classScope->getRootData()->getDataPointer (QualifiedId::fromString (id));
}

TEST (AssignmentNodes, ClassLevelAutoMemberTakesTheValueType)
{
    TreeHarness t;
    SyntaxTree::Ptr classBody = new SyntaxTree (t.at (1), QualifiedId::fromString ("Test"));
    // The reference carries an empty type, so the 4 bytes expected below can only come from the
    // float literal. The size is asked for before any pass has run.
    auto x = t.member ("x", TypeDesc());
    classBody->addStatement (t.define (x, t.literal (2.0f)));
    EXPECT_EQ (classBody->getRequiredByteSize (&t.h.compiler, t.h.classScope), 4);

    t.runClassLevel (classBody.get());

    EXPECT_EQ (x->getTypeInfo().type, Types::Float);
    EXPECT_FALSE (x->getTypeInfo().isConst);  // a literal's constness is no property of the member
    EXPECT_EQ (t.h.classScope->getRootData()->getUsedSize(), 4);
    EXPECT_EQ (*static_cast<float*> (dataOf (t, "Test::x")), 2.0f);
}

TEST (AssignmentNodes, ConstantIsAssignedOnlyWhereDefined)
{
    TreeHarness t;
    const TypeDesc constInt (Types::Integer, true);
    t.add (t.define (t.local ("k", constInt, 1), t.literal (1, 1), 1));
    t.add (t.assign (t.local ("k", constInt, 2), t.literal (2, 2), JitTokens::assign, false, 2));

    EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), "Line 2: Can't change constant variable");
}

TEST (AssignmentNodes, ValueIsBroughtToTheTargetType)
{
    struct Case
    {
        TypeDesc valueType;
        int warnings;
    };

    // Both rounds build the same body, x = a; return x, and only the type of a differs. Each round
    // has its own harness, so the warnings counted at the end belong to that round alone.
    for (const auto& c : { Case { intType, 1 }, Case { floatType, 0 } })
    {
        TreeHarness t;
        t.setParameters ({ "a" });
        t.add (t.define (t.local ("x", floatType), t.local ("a", c.valueType)));
        t.add (t.ret (t.local ("x", floatType)));

        // The argument types of compile() are template arguments, so the type chosen at run time
        // needs a branch for each signature.
        if (c.valueType.type == Types::Integer)
        {
            auto f = t.compile<float, int>();
            ASSERT_NE (f, nullptr) << t.h.errors.text;
            EXPECT_FLOAT_EQ (f (3), 3.0f);
        }
        else
        {
            auto f = t.compile<float, float>();
            ASSERT_NE (f, nullptr) << t.h.errors.text;
            EXPECT_FLOAT_EQ (f (1.5f), 1.5f);
        }

        // Int to float must warn exactly once, float to float not at all. The count is taken after
        // compile(), which runs the passes that log.
        EXPECT_EQ (t.log.count ("Implicit cast, possible lost of data"), c.warnings);
    }
}

TEST (AssignmentNodes, StoresThroughAReferenceReachTheVariable)
{
    // The second argument is constness, the third makes it a reference.
    const TypeDesc intRef (Types::Integer, false, true);

    {
        // A class member: the reference is its memory.
        TreeHarness t;
        SyntaxTree::Ptr classBody = new SyntaxTree (t.at (1), QualifiedId::fromString ("Test"));
        classBody->addStatement (t.define (t.member ("x", intType), t.literal (1)));
        // The class passes run before the function is built, so x already has its memory and its
        // value 1 when the body refers to it.
        t.runClassLevel (classBody.get());

        t.setParameters ({ "a" });
        t.add (t.define (t.local ("r", intRef), t.member ("x", intType)));
        t.add (t.assign (t.local ("r", intRef), t.local ("a", intType)));
        t.add (t.assign (t.local ("r", intRef), t.literal (10), JitTokens::plus));
        // Returns x and not r, so a store that stayed with the reference would show. With a = 5, x
        // becomes 5 and then 15.
        t.add (t.ret (t.member ("x", intType)));

        auto f = t.compile<int, int>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;
        EXPECT_EQ (f (5), 15);
        EXPECT_EQ (*static_cast<int*> (dataOf (t, "Test::x")), 15);
    }

    {
        // A class member already in its register when the reference is made.
        TreeHarness t;
        SyntaxTree::Ptr classBody = new SyntaxTree (t.at (1), QualifiedId::fromString ("Test"));
        classBody->addStatement (t.define (t.member ("x", intType), t.literal (1)));
        t.runClassLevel (classBody.get());

        t.setParameters ({ "a" });
        // Reading x here brings it into a register before r is bound to it. The later store
        // through r must then reach both that register, which the return reads, and the memory.
        t.add (t.define (t.local ("y", intType), t.binary (t.local ("a", intType), t.member ("x", intType), JitTokens::plus)));
        t.add (t.define (t.local ("r", intRef), t.member ("x", intType)));
        t.add (t.assign (t.local ("r", intRef), t.local ("y", intType)));
        t.add (t.ret (t.member ("x", intType)));

        auto f = t.compile<int, int>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;
        EXPECT_EQ (f (5), 6);
        EXPECT_EQ (*static_cast<int*> (dataOf (t, "Test::x")), 6);
        // The first call gave 5 + 1 = 6 and left 6 in x, so the second gives 5 + 6 = 11. A stale x
        // would give 6 again.
        EXPECT_EQ (f (5), 11);
    }

    {
        // A local variable in a register: the reference is that register.
        TreeHarness t;
        t.setParameters ({ "a" });
        t.add (t.define (t.local ("y", intType), t.literal (1)));
        t.add (t.define (t.local ("r", intRef), t.local ("y", intType)));
        // Here r stands for y, which starts at 1, so y becomes 1 * 7 and the return of y gives 7.
        t.add (t.assign (t.local ("r", intRef), t.local ("a", intType), JitTokens::times));
        t.add (t.ret (t.local ("y", intType)));

        auto f = t.compile<int, int>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;
        EXPECT_EQ (f (7), 7);
    }
}

TEST (AssignmentNodes, ConstantMemberIsFoldedBeforeRegisters)
{
    TreeHarness t;
    // The constant is reachable in two steps: its class hangs below the root data, and the class
    // name is known to the namespace handler. Both are set up before the first pass runs.
    FunctionClass::Ptr constants = new FunctionClass (QualifiedId::fromString ("Test::Consts"));
    constants->addConstant ("K", TypedValue (2.5f));
    t.h.classScope->getRootData()->addSubFunctionClass (constants.get());
    t.h.handler.addSymbol (QualifiedId::fromString ("Test::Consts"), TypeDesc(), NamespaceHandler::StaticFunctionClass);

    auto object = new VariableReference (t.at (1), TypedSymbol (QualifiedId::fromString ("Test::Consts"), TypeDesc()));
    auto memberRef = new VariableReference (t.at (1), TypedSymbol (QualifiedId::fromString ("Test::Consts::K"), TypeDesc()));
    auto r = t.ret (new DotOperator (t.at (1), object, memberRef));
    t.add (r);
    // Only the first front-end pass runs here, so the check below shows that the member access has
    // already been replaced by its value at this point, well before registers exist.
    t.runPasses ({ BaseCompiler::AllocatingData }, t.body.get(), &t.h.functionScope);

    ASSERT_EQ (r->getChildStatement (0)->getStatementId().toString(), "Immediate");
    EXPECT_EQ (dynamic_cast<Expression*> (r->getChildStatement (0).get())->getConstExprValue(), TypedValue (2.5f));

    // This runs the whole front end, including the data pass a second time, so the folded tree has
    // to withstand being visited again.
    auto f = t.compile<float>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_FLOAT_EQ (f(), 2.5f);
}

// A class-data object of the struct { int v; float w; } named s, w = 0.5.
struct StructFixture
{
    StructFixture()
    {
        auto* st = new StructType (QualifiedId::fromString ("Test::S"));
        structType = st;
        st->addMember ("v", intType);
        st->addMember ("w", floatType);
        st->finaliseLayout();
        // Registration returns the pointer to use from here on, and the symbol below is built from
        // that one.
        structType = t.h.handler.registerComplexType (structType);

        auto* root = t.h.classScope->getRootData();
        object = TypedSymbol (QualifiedId::fromString ("Test::s"), TypeDesc (structType));
        // The steps depend on each other: the size is added first, then the block is allocated,
        // then the symbol is entered, and only then is its address read.
        root->addToDataSize (object.typeInfo);
        root->allocateData();
        EXPECT_TRUE (root->add (t.h.classScope, object).wasOk());
        data = static_cast<char*> (root->getDataPointer (object.id));
        *reinterpret_cast<float*> (data + offsetOf ("w")) = 0.5f;
    }

    // Asks the finished layout for the offset, so the tests don't rely on a particular placement
    // of v and w.
    int offsetOf (const char* member) const { return static_cast<int> (dynamic_cast<StructType*> (structType.get())->getMemberOffset (member)); }
    // Reads the memory directly and not through compiled code, so it shows whether a store was
    // really written back.
    int v() const { return *reinterpret_cast<int*> (data + offsetOf ("v")); }

    // Makes new nodes on each call, so no node ends up in two places of a tree. The member is
    // given by its bare name and without a type, which therefore has to come from the struct.
    TreeHarness::Expr dot (const char* member)
    {
        return new DotOperator (t.at (1), new VariableReference (t.at (1), object),
                                new VariableReference (t.at (1), TypedSymbol (QualifiedId::fromString (member), TypeDesc())));
    }

    // Declared first and so destroyed last, after the type and symbol that were made for it.
    TreeHarness t;
    ComplexType::Ptr structType;
    TypedSymbol object;
    char* data = nullptr;
};

TEST (AssignmentNodes, MemberOfAClassDataObject)
{
    StructFixture s;
    auto& t = s.t;

    // s.v = a; s.v += 1; return s.v + s.w;
    t.setParameters ({ "a" });
    // This node and the one for the read are kept in variables so that their registers can be
    // compared after compiling.
    auto target = s.dot ("v");
    t.add (t.assign (target, t.local ("a", intType)));
    t.add (t.assign (s.dot ("v"), t.literal (1), JitTokens::plus));
    auto read = s.dot ("v");
    t.add (t.ret (t.binary (read, s.dot ("w"), JitTokens::plus)));

    auto f = t.compile<float, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (target->getType(), Types::Integer);
    // For a = 4, v becomes 4 and then 5, and the int and the float add up to 5 + 0.5.
    EXPECT_FLOAT_EQ (f (4), 5.5f);
    EXPECT_EQ (s.v(), 5);

    // Accesses of one member share one register, made once.
    EXPECT_EQ (dynamic_cast<Expression*> (read.get())->reg, dynamic_cast<Expression*> (target.get())->reg);
    // The callback alone would answer true, so the false has to come from the node, which already
    // has its register.
    EXPECT_FALSE (target->processChildrenForCodeGen (&t.h.compiler, &t.h.functionScope, [] { return true; }));
}

TEST (AssignmentNodes, StoreAndLoadThroughAMemoryReference)
{
    StructFixture s;
    auto& t = s.t;
    // A lambda and not a shared node, since each memory reference needs an object node of its own.
    const auto objectRef = [&s] { return new VariableReference (s.t.at (1), s.object); };

    // *(int*)(s + offset v) = a * 3; return *(float*)(s + offset w) + 1;
    t.setParameters ({ "a" });
    // Gives the type and byte offset directly, where dot() would look the member up by name.
    auto target = new MemoryReference (t.at (1), objectRef(), intType, s.offsetOf ("v"));
    t.add (t.assign (target, t.binary (t.local ("a", intType), t.literal (3), JitTokens::times)));
    t.add (t.ret (t.binary (new MemoryReference (t.at (1), objectRef(), floatType, s.offsetOf ("w")), t.literal (1.0f), JitTokens::plus)));

    auto f = t.compile<float, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text << juce::String (t.h.logger.data());
    // The store puts 2 * 3 = 6 into v, and the result comes from w alone: 0.5 + 1.
    EXPECT_FLOAT_EQ (f (2), 1.5f);
    EXPECT_EQ (s.v(), 6);
    EXPECT_TRUE (t.body->dump().contains ("MemoryReference: Offset=" + juce::String (s.offsetOf ("w"))));
}

// Stands for a method call on the member side of a member access.
struct CallNode : public Expression
{
    CallNode() : Expression (Location()) {}
    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Void); }
    Statement::Ptr clone (Location) const override { return new CallNode(); }
    // The node holds no symbol and no arguments, so this id is what marks it as a call.
    juce::Identifier getStatementId() const override { return "FunctionCall"; }
};

TEST (AssignmentNodes, MethodCallNeedsAnObject)
{
    TreeHarness t;
    // The variable i is a plain int and isn't defined in the body either, yet the expected error
    // is the one about the call.
    t.add (new DotOperator (t.at (4), t.local ("i", intType, 4), new CallNode()));
    EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), "Line 4: Can't call non-object");
}

} // namespace AssignmentNodesTest
