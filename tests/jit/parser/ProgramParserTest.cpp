// The statement, declaration and expression parsers: expression shapes straight from the parser,
// and whole programs through the compiler facade (tree dumps, exact located errors).
#include "jit/compiler/JitObject.h"
#include "jit/parser/BlockParser.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/Nodes.h"
#include "jit/types/StructType.h"

#include <gtest/gtest.h>

#include <string>

namespace ProgramParserTest
{

using namespace tumo::jit;
using namespace tumo;

/** The operator token for operators, the name for references, the value for immediates, else
    the node kind. */
juce::String labelOf (const juce::ValueTree& v)
{
    if (v.hasProperty ("OpType"))
        return v["OpType"].toString();

    if (v.getType() == juce::Identifier ("VariableReference"))
        return v["Symbol"].toString().fromLastOccurrenceOf (":", false, false).fromLastOccurrenceOf (" ", false, false);

    if (v.getType() == juce::Identifier ("Immediate"))
        return v["Value"].toString();

    return v.getType().toString();
}

/** A node in prefix form: its label, its children in parentheses. */
juce::String shapeOf (const juce::ValueTree& v)
{
    const auto label = labelOf (v);

    if (v.getNumChildren() == 0)
        return label;

    juce::StringArray children;

    for (const auto& c : v)
        children.add (shapeOf (c));

    return label + "(" + children.joinIntoString (",") + ")";
}

/** Parses one expression over the int variables a to e, the function f, the struct type S and
    the built-in object classes; the shape, or the error text. */
struct ExpressionParse
{
    explicit ExpressionParse (const juce::String& code) : text (code)
    {
        NamespaceHandler::NamespaceScope ns (handler, juce::Identifier());
        global.registerGlobalSymbols (handler);

        for (auto name : { "a", "b", "c", "d", "e", "x" })
            handler.addSymbol (QualifiedId::fromString (name), TypeDesc (Types::Integer), NamespaceHandler::Variable);

        handler.addSymbol (QualifiedId::fromString ("f"), TypeDesc (Types::Float), NamespaceHandler::Function);
        ComplexType::Ptr s = new StructType (QualifiedId::fromString ("S"));
        handler.addSymbol (QualifiedId::fromString ("S"), TypeDesc (s), NamespaceHandler::Struct);
        handler.registerComplexType (s);

        try
        {
            const auto start = text.getCharPointer();
            FunctionParser p (&compiler, start, start, text.length());
            auto e = p.parseExpression();
            shape = shapeOf (e->toValueTree());
            rest = ParserHelpers::TokenIterator::getTokenName (p.currentTokenType);
        }
        catch (ParserHelpers::CodeLocation::Error& err)
        {
            shape = err.toString();
        }
    }

    juce::String text;
    GlobalScope global;
    NamespaceHandler handler;
    ClassCompiler compiler { &global, handler, QualifiedId() };
    juce::String shape, rest;
};

TEST (ExpressionParser, PrecedenceAndGrouping)
{
    const std::pair<const char*, const char*> cases[] = {
        { "a - b - c", "-(-(a,b),c)" },
        { "a + b - c", "-(+(a,b),c)" },
        { "a % b % c", "%(%(a,b),c)" },
        { "a || b && c", "||(a,&&(b,c))" },
        { "a && b || c", "||(&&(a,b),c)" },
        { "a - b + c", "+(-(a,b),c)" },
        { "8 / 4 / 2", "/(/(8,4),2)" },
        { "a + b * c", "+(a,*(b,c))" },
        { "(a + b) * c", "*(+(a,b),c)" },
        { "!a && b", "LogicalNot(&&(a,b))" },
        { "a && !b || c", "&&(a,LogicalNot(||(b,c)))" },
        { "a ? b : c ? d : e", "TernaryOp(a,b,TernaryOp(c,d,e))" },
        { "a && b ? c : d", "TernaryOp(&&(a,b),c,d)" },
        { "(float)a * 2", "*(Cast(a),2)" },
        { "(float)(a + b)", "Cast(+(a,b))" },
        { "(float)(int)a", "Cast(Cast(a))" },
        { "-3", "-3" },
        { "-a", "Negation(a)" },
        { "true + false", "+(1,0)" },
        { "a.b.c", "Dot(Dot(a,b),c)" },
        { "a[b][c]", "Subscript(Subscript(a,b),c)" },
        { "f(1, 2)", "FunctionCall(1,2)" },
        { "f()", "FunctionCall" },
        { "f(a b)", "FunctionCall(a,b)" },
        { "Math.sin(a)", "FunctionCall(a)" },
        // A member call keeps the object as its first child and names the member itself.
        { "a.b[1].c(2)[3]", "Subscript(FunctionCall(Subscript(Dot(a,b),1),2),3)" },
    };

    for (const auto& [code, shape] : cases)
    {
        ExpressionParse p (code);
        EXPECT_EQ (p.shape, shape) << code;
        EXPECT_EQ (p.rest, "eof") << code;
    }
}

TEST (ExpressionParser, IncrementsCallsAndLeftovers)
{
    const auto incrementOf = [] (const char* code) {
        ExpressionParse p (code);
        return p.shape;
    };

    EXPECT_EQ (incrementOf ("++a"), "Increment(a)");
    EXPECT_EQ (incrementOf ("a--"), "Increment(a)");

    // The flags, read from the nodes themselves.
    juce::String text ("++a");
    ExpressionParse probe ("a");
    const auto start = text.getCharPointer();
    NamespaceHandler::NamespaceScope ns (probe.handler);
    FunctionParser p (&probe.compiler, start, start, text.length());
    auto preNode = p.parseExpression();
    auto pre = dynamic_cast<Operations::Increment*> (preNode.get());
    ASSERT_NE (pre, nullptr);
    EXPECT_TRUE (pre->isPreInc);
    EXPECT_FALSE (pre->isDecrement);

    // "Math.sin" is a call of Math::sin without an object expression.
    juce::String mathText ("Math.sin(a)");
    FunctionParser mp (&probe.compiler, mathText.getCharPointer(), mathText.getCharPointer(), mathText.length());
    auto callNode = mp.parseExpression();
    auto call = dynamic_cast<Operations::FunctionCall*> (callNode.get());
    ASSERT_NE (call, nullptr);
    EXPECT_EQ (call->function.id.toString(), "Math::sin");
    EXPECT_EQ (call->objectExpression, nullptr);
    EXPECT_EQ (call->getNumArguments(), 1);

    ExpressionParse comparison ("x > 1 == a");
    EXPECT_EQ (comparison.shape, ">(x,1)");
    EXPECT_EQ (comparison.rest, "'=='");

    ExpressionParse located ("f(\n1,\n2)");
    EXPECT_EQ (located.shape, "FunctionCall(1,2)");
}

TEST (ExpressionParser, Errors)
{
    const std::pair<const char*, const char*> cases[] = {
        { "- -a", "Line 1: Found '-' when expecting identifier" },
        { "-(a + b)", "Line 1: Found '(' when expecting identifier" },
        { "(a = b)", "Line 1: Found '=' when expecting ')'" },
        { "f(a = b)", "Line 1: Parsing error" },
        { "f(1,", "Line 1: Found eof when expecting ')'" },
        { "a ? b", "Line 1: Found eof when expecting ':'" },
        { "a[1", "Line 1: Found eof when expecting ']'" },
        { "a.", "Line 1: Found eof when expecting identifier" },
        { "* a", "Line 1: Parsing error" },
        { "\n\nreturn", "Line 3: Parsing error" },
        { "(S)a", "Line 1: Can't cast to S" },
        { "q + 1", "Line 1: q can't be resolved" },
    };

    for (const auto& [code, error] : cases)
        EXPECT_EQ (ExpressionParse (code).shape, error) << code;
}

TEST (ExpressionParser, NestingBeyondTheLimitIsALocatedError)
{
    const auto nested = [] (int depth, const char* open, const char* inner, const char* close) {
        std::string s;

        for (int i = 0; i < depth; ++i)
            s += open;

        s += inner;

        for (int i = 0; i < depth; ++i)
            s += close;

        return juce::String (s);
    };

    EXPECT_EQ (ExpressionParse (nested (20, "(", "a", ")")).shape, "a");

    for (const auto& text : { nested (100000, "(", "a", ")"), nested (100000, "!", "a", ""),
                              nested (100000, "a + ", "a", ""), nested (100000, "a ? b : ", "a", ""),
                              nested (100000, "(float)", "a", ""), nested (100000, "f(", "a", ")") })
        EXPECT_EQ (ExpressionParse ("\n" + text).shape, "Line 2: Nesting too deep");
}

/** A node as labelOf labels it, with the flags of increments and the target of casts, and the
    offset of its location in the text: for every node the place where its text ends (where the
    next token starts), for a call the place after its "(". */
juce::String printed (const Operations::Statement& s, const juce::String& text)
{
    const auto v = s.toValueTree();
    auto label = labelOf (v);

    if (auto* inc = dynamic_cast<const Operations::Increment*> (&s))
        label << (inc->isPreInc ? ":pre" : ":post") << (inc->isDecrement ? "--" : "++");

    if (v.hasProperty ("Target"))
        label << ":" << v["Target"].toString();

    label << "@" << static_cast<int> (s.location.location.getAddress() - text.getCharPointer().getAddress());
    juce::StringArray children;

    for (int i = 0; i < s.getNumChildStatements(); ++i)
        if (auto* c = s.getChildPointer (i))
            children.add (printed (*c, text));

    return children.isEmpty() ? label : label + "(" + children.joinIntoString (",") + ")";
}

/** The printed tree and the token left after it, or the error with its offset. */
juce::String printedParse (const juce::String& text)
{
    ExpressionParse names ("a");
    const auto start = text.getCharPointer();
    NamespaceHandler::NamespaceScope ns (names.handler);

    try
    {
        FunctionParser p (&names.compiler, start, start, text.length());
        auto e = p.parseExpression();
        return printed (*e, text) + " " + ParserHelpers::TokenIterator::getTokenName (p.currentTokenType);
    }
    catch (ParserHelpers::CodeLocation::Error& err)
    {
        return err.errorMessage + "@" + juce::String (static_cast<int> (err.location.getAddress() - start.getAddress()));
    }
}

TEST (ExpressionParser, TreesAndTheirLocationsFollowThePrecedenceRules)
{
    // From the loosest: "?:" (right to left), "!" (over all binary operators after it), "||",
    // "&&", one comparison, "+ -", "* / %" (each binary level left to right), casts, prefix
    // "-", "++", "--", then member, subscript, call and postfix increments.
    const std::pair<const char*, const char*> cases[] = {
        { "a||b&&c", "||@7(a@1,&&@7(b@4,c@7)) eof" },
        { "a&&b||c", "||@7(&&@4(a@1,b@4),c@7) eof" },
        { "a-b-c", "-@5(-@3(a@1,b@3),c@5) eof" },
        { "a+b*c-d", "-@7(+@5(a@1,*@5(b@3,c@5)),d@7) eof" },
        { "a*b+c*d<e-b/a", "<@13(+@7(*@3(a@1,b@3),*@7(c@5,d@7)),-@13(e@9,/@13(b@11,a@13))) eof" },
        { "a<b&&c>d||e==b", "||@14(&&@8(<@3(a@1,b@3),>@8(c@6,d@8)),==@14(e@11,b@14)) eof" },
        // A second comparison is left over, at every level below it too.
        { "a==b<c", "==@4(a@1,b@4) '<'" },
        { "a&&b<c<d", "&&@6(a@1,<@6(b@4,c@6)) '<'" },
        { "a||b&&c>=d<e", "||@10(a@1,&&@10(b@4,>=@10(c@7,d@10))) '<'" },
        { "a+b<c+d", "<@7(+@3(a@1,b@3),+@7(c@5,d@7)) eof" },
        { "!a&&b||c", "LogicalNot@8(||@8(&&@5(a@2,b@5),c@8)) eof" },
        { "a+!b&&c", "+@7(a@1,LogicalNot@7(&&@7(b@4,c@7))) eof" },
        { "a?b:c?d:e", "TernaryOp@9(a@1,b@3,TernaryOp@9(c@5,d@7,e@9)) eof" },
        { "a||b?c+d:e", "TernaryOp@10(||@4(a@1,b@4),+@8(c@6,d@8),e@10) eof" },
        { "(a+b)*c", "*@7(+@4(a@2,b@4),c@7) eof" },
        { "(float)a/b%c", "%@12(/@10(Cast:float@8(a@8),b@10),c@12) eof" },
        { "(int)(float)a", "Cast:int@13(Cast:float@13(a@13)) eof" },
        { "-a*-3", "*@5(Negation@2(a@2),-3@5) eof" },
        { "a++ + --b", "+@9(Increment:post++@4(a@1),Increment:pre--@9(b@9)) eof" },
        { "a[b+c]*f(a,b*c)", "*@15(Subscript@6(a@1,+@5(b@3,c@5)),FunctionCall@9(a@10,*@14(b@12,c@14))) eof" },
        { "a.b[1].c(2)[3]", "Subscript@14(FunctionCall@9(Subscript@6(Dot@3(a@1,b@3),1@5),2@10),3@13) eof" },
        { "true+false*a", "+@12(1@4,*@12(0@10,a@12)) eof" },
        { "Math.max(a,b)>c", ">@15(FunctionCall@9(a@10,b@12),c@15) eof" },
        { "a+*b", "Parsing error@2" },
        { "a*(b+)", "Parsing error@5" },
    };

    for (const auto& [code, expected] : cases)
        EXPECT_EQ (printedParse (code), expected) << code;

    // The nesting limit is reached at the same token whichever way the levels nest: parentheses
    // (seven levels each), "!" (seven), ternaries (one), chains of one operator, counted
    // from the depth of their level ("+ -" is counted at the operator, "||" after it), and the
    // rounds of members, subscripts and calls after a name.
    const auto repeated = [] (const char* part, int times, const char* end) {
        std::string s;

        for (int i = 0; i < times; ++i)
            s += part;

        return juce::String (s + end);
    };

    const std::pair<juce::String, const char*> limits[] = {
        { repeated ("(", 100, "a"), "Nesting too deep@36" },
        { repeated ("!", 100, "a"), "Nesting too deep@37" },
        { repeated ("a?b:", 300, "a"), "Nesting too deep@991" },
        { repeated ("a+", 300, "a"), "Nesting too deep@503" },
        { repeated ("a*", 300, "a"), "Nesting too deep@501" },
        { repeated ("a||", 300, "a"), "Nesting too deep@762" },
        { repeated ("a&&", 300, "a"), "Nesting too deep@759" },
        { repeated ("a+", 251, "a"), "" },
        // Members, subscripts and calls: every round of them after the first counts one more;
        // the index or argument inside its brackets is where the limit is met.
        { "a[1]" + repeated (".b[1]", 300, ""), "Nesting too deep@1202" },
        { "a.b(1)" + repeated (".b(1)", 300, ""), "Nesting too deep@1204" },
        { "a[1]" + repeated ("[1]", 300, ""), "" },
    };

    for (const auto& [code, expected] : limits)
    {
        const auto result = printedParse (code);
        EXPECT_EQ (juce::String (expected).isEmpty() ? result.endsWith (" eof") : result == expected, true) << result << " " << code.substring (0, 20);
    }
}

struct Compiled
{
    explicit Compiled (const juce::String& code)
    {
        Compiler c (global);
        obj = c.compileJitObject (code);
        error = c.getLastError();
        ast = c.getAST();
        assembly = c.getAssemblyCode();
    }

    GlobalScope global;
    JitObject obj;
    juce::String error, ast, assembly;
};

TEST (ProgramParser, ErrorsWithTheirLines)
{
    const std::pair<const char*, const char*> cases[] = {
        { "void f()\n{\n    float x;\n}", "Line 3: Found ';' when expecting '='" },
        { "void f()\n{\n    auto x = 1;\n}", "Line 3: Can't resolve symbol type" },
        { "void f()\n{\n    int x = x + 1;\n}", "Line 3: x can't be resolved" },
        { "void f()\n{\n    int x = 0; int y = 0;\n    x = y = 2;\n}", "Line 4: Found '=' when expecting ';'" },
        { "void f()\n{\n    static float x = 1.0f;\n}", "Line 3: Found 'float' when expecting 'const'" },
        { "void f()\n{\n    static const span<float, 2> s = {1.0f, 2.0f};\n}", "Line 3: Can't define static const complex types" },
        { "void f()\n{\n    static const int K = 2;\n}", "Line 4: Parsing error" },
        { "void f()\n{\n    for (s : a) s = 0.0f;\n}", "Line 3: Parsing error: Expected: TypeActual: $identifier" },
        { "void f()\n{\n    if (1 ? 1 : 0) return;\n}", "Line 3: Found '?' when expecting ')'" },
        { "void f()\n{\n    span<float, 2> c = {};\n}", "Line 3: Parsing error" },
        { "void f()\n{\n    span<float, 2> d = {1.0f, 2.0f,};\n}", "Line 3: Parsing error" },
        { "\nspan<float, 2> d = {1.0f, 2.0f,};", "Line 2: Parsing error" },
        { "float f(float a, b) { return a; }", "Line 1: Parsing error: Expected: TypeActual: $identifier" },
        { "float f(auto a) { return 1.0f; }", "Line 1: Can't resolve symbol type" },
        { "float f(float a) ;", "Line 1: Found ';' when expecting '{'" },
        { "int f(int a)\n{\n    if (a)\n    {\n        return 1;\n    }\n}", "Line 3: Not all paths return a value" },
        { "float gain = 0.5f * 2.0f;", "Line 1: Found '*' when expecting ';'" },
        { "\n\nstatic float x = 1.0f;", "Line 3: Can't define non-const static variables" },
        { "static x = 1;", "Line 1: Expected type" },
        { "float v = 1.0f;\nstatic const float c = v;", "Line 2: Can't assign static constant to a dynamic expression" },
        { "static const int N = 2;\nstatic const int M = N + N * 3.5;", "" },
        { "using namespace Q;", "Line 1: Can't find namespace Q" },
        { "using X = ;", "Line 1: Expected type" },
        { "namespace A { float x = 1.0f;", "Line 1: Found eof when expecting '}'" },
        { "namespace A float x = 1.0f;", "Line 1: Found 'float' when expecting '{'" },
        { "struct Voice { float gain = 1.0f; }", "Line 1: Found eof when expecting ';'" },
        { "struct Voice { float gain = 1.0f; };", "" },
        { "\nreturn 1;", "Line 2: Can't parse statement" },
        { "void f()\n{\n    for (float s : a) s = 0.0f;\n}", "Line 3: a can't be resolved" },
        { "float g(float x) { return x; }\nvoid f()\n{\n    g(1);\n}", "Line 4: Wrong argument types for function call" },
        // Overloads are told apart by the texts of their parameter types.
        { "int f(int a) { return a; }\nint f(float a) { return 1; }", "" },
        { "int f(int a, float b) { return a; }\nint f(float a, int b) { return 1; }", "" },
        { "int f(const int a) { return a; }\n\nint f(const int b) { return 1; }", "Line 3: Duplicate function f" },
        { "int f(int& a) { return a; }\nint f(int a) { return 1; }", "" },
        { "int f(span<float, 2>& a) { return 1; }\nint f(span<float, 2> b) { return 2; }", "Line 2: Duplicate function f" },
        { "int f(wrap<4> a) { return 1; }\nint f(wrap<8> b) { return 2; }", "" },
        { "namespace A { int f(int a) { return a; } }\nint f(int a) { return 1; }", "" },
        { "int f() { return 1; }\nint f() { return 2; }", "Line 2: Duplicate function f" },
        // Among several overloads of a name, only the equal one is a duplicate.
        { "int f(int a) { return a; }\nint f(float a) { return 1; }\nint f(int a, int b) { return 2; }\nint f(float c) { return 3; }",
          "Line 4: Duplicate function f" },
        // A function named as a variable before it turns that name into a function.
        { "float x = 1.0f;\nfloat x(float a) { return a; }\nfloat g(float b) { return x; }", "Line 3: Can't use function x as a value" },
    };

    for (const auto& [code, error] : cases)
        EXPECT_EQ (Compiled (code).error, error) << code;

    // A body's first names and the rest are kept apart; a second definition is found in either
    // (the parameter, a name among the first, one beyond them).
    juce::String locals;

    for (int i = 0; i < 12; ++i)
        locals << "int b" << i << " = " << i << "; ";

    const std::pair<const char*, const char*> redefinitions[] = {
        { nullptr, "" },
        { "a", "Line 4: Duplicate definition of a" },
        { "b5", "Line 4: Duplicate definition of b5" },
        { "b11", "Line 4: Duplicate definition of b11" },
    };

    for (const auto& [name, error] : redefinitions)
    {
        const auto code = "void f(int a)\n{\n    " + locals + "\n" + (name != nullptr ? "    int " + juce::String (name) + " = 1;\n" : juce::String()) + "}";
        EXPECT_EQ (Compiled (code).error, error) << code;
    }
}

TEST (ProgramParser, ImplicitReturnsAndBlocks)
{
    // The empty return goes into the branch that has none; one ";" after a block is taken along.
    Compiled c ("int x = 0;\nvoid f(int a)\n{\n    { x = 2; };\n    if (a) { x = 1; } else { return; }\n}\nvoid g() { x = 3; }");
    ASSERT_EQ (c.error, "");
    const auto ofF = c.ast.upToFirstOccurrenceOf ("Signature=void g", false, false);
    juce::StringArray lines;
    lines.addLines (ofF);
    juce::StringArray returns;

    for (const auto& l : lines)
        if (l.contains ("ReturnStatement"))
            returns.add (l.upToFirstOccurrenceOf ("Return", false, false).substring (3));

    // The explicit return of the else branch and the appended one in the true branch, both one
    // level below the branch blocks.
    EXPECT_EQ (returns.size(), 2) << ofF;
    EXPECT_EQ (returns[0], returns[1]);

    auto f = c.obj.getFunction (juce::Identifier ("f"));
    auto g = c.obj.getFunction (juce::Identifier ("g"));
    ASSERT_NE (f.functionPointer, nullptr);
    ASSERT_NE (g.functionPointer, nullptr);

    reinterpret_cast<void (*) (int)> (f.functionPointer) (1);
    reinterpret_cast<void (*)()> (g.functionPointer)();

    // The assembly listing has one section per function, in the order of compilation.
    EXPECT_TRUE (c.assembly.startsWith ("; function void f(int f::a)\n")) << c.assembly;
    EXPECT_TRUE (c.assembly.contains ("; function void g()\n"));
    EXPECT_LT (c.assembly.indexOf ("; function void f"), c.assembly.indexOf ("; function void g"));
}

TEST (ProgramParser, NamespacesKeepTheirIds)
{
    Compiled c ("namespace A\n{\n    namespace B\n    {\n        int get() { return 2; }\n    }\n}\nint top() { return 1; }");
    ASSERT_EQ (c.error, "");
    EXPECT_TRUE (c.ast.contains ("Signature=int A::B::get()")) << c.ast;

    // Class-level lookups use the final identifier.
    EXPECT_NE (c.obj.getFunction (juce::Identifier ("top")).functionPointer, nullptr);
}

TEST (ProgramParser, DeepProgramsFailWithALocatedError)
{
    juce::String blocks ("void f()\n{\n");

    for (int i = 0; i < 5000; ++i)
        blocks << "{";

    // Closed, so that the depth is what is refused, not the end of the text inside a block.
    for (int i = 0; i < 5000; ++i)
        blocks << "}";

    blocks << "\n}\n";

    EXPECT_EQ (Compiled (blocks).error, "Line 3: Nesting too deep");

    juce::String namespaces;

    for (int i = 0; i < 5000; ++i)
        namespaces << "namespace N {\n";

    EXPECT_EQ (Compiled (namespaces).error.fromFirstOccurrenceOf (": ", false, false), "Nesting too deep");
}

} // namespace ProgramParserTest
