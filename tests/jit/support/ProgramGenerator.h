#pragma once

// Makes well-typed programs of the language from a seed, each written twice: in the language
// and as C++ over the prelude of CppReference.h. A program has int, float and double class
// variables, static constants, two spans each of floats and ints, two wraps, a struct with
// members and methods (one object and a span of two) and a struct holding one of it, and
// functions with int, float and double parameters whose bodies hold locals, nested ifs, range
// loops by value and by reference with break, continue and early returns, ternaries, "&&",
// "||", "!", casts, Math calls, wrap operators, subscripts (by constants and by wraps, into
// spans of structs too), compound operators whose value is of another type, spans and objects
// assigned whole from others, local spans defined from class spans, calls of the functions
// before them and of the structs' methods. The methods reach their members by bare name, call
// the methods before them by bare name, loop over class spans and read and write the class
// data; one may take another object of S by reference and write it. Some functions take
// references, which their callers pass elements, members and variables (now and then one just
// written with a compound operator, or a reference the caller was passed); class spans are now
// and then defined from the one before them. The calls call every function without references on
// fixed arguments, twice, and then read every class variable back, so that the class data is
// compared too. Now and then a function reaches one location through two names: a compound
// assignment with its target on the right, a compound assignment and a compare of the same
// place in one expression, an element written before a loop by reference over its span and
// read after it, nested loops by reference over spans of spans or around a dyn view of a class
// span, inlined functions writing the inner loop's element, and spans of spans passed whole or
// row by row to functions that write them and call one another.
//
// The two texts differ only where C++ needs the language's rules spelled out: integer division
// and remainder, float remainder, float subtraction and conversions to int go through the
// prelude's helpers, and truth values are made ints. Division by a literal zero is not made
// (the code node's passes refuse it as the error "Division by zero"), and a loop by value never
// writes its iterator (the language stores a written iterator back into its element).
#include "tests/jit/support/CppReference.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace tumo
{
namespace jit
{
namespace test
{

class ProgramGenerator
{
public:
    explicit ProgramGenerator (uint32_t seed) : rng (seed), placeRng (seed ^ 0x5bd1e995u) {}

    ReferenceProgram generate()
    {
        jit.clear();
        cpp.clear();
        functions.clear();
        calls.clear();

        const auto numMembers = classVariables();
        structDefinition();
        holderDefinition();
        line ("S o;");
        line ("span<S, 2> ss;");
        line ("P pp;");

        const int numFunctions = 2 + pick (4);

        for (int i = 0; i < numFunctions; ++i)
            function (i);

        // A function with reference parameters is only called by the functions after it.
        for (int round = 0; round < 2; ++round)
            for (const auto& f : functions)
                if (f.callText.isNotEmpty())
                    calls.add (f.callText);

        getters (numMembers);

        ReferenceProgram p;
        p.jitCode = jit;
        p.cppCode = cpp;
        p.calls = calls;
        return p;
    }

private:
    enum Type { Int = 0, Float, Double, Void };

    struct Text
    {
        std::string jit, cpp;
    };

    struct Variable
    {
        std::string name;
        Type type;
        bool writable;
    };

    struct FunctionInfo
    {
        std::string name;
        Type returnType;
        std::vector<Type> args;
        /** Per parameter: taken by reference (an lvalue is passed). */
        std::vector<bool> byReference;
        juce::String callText;
    };

    struct Context
    {
        bool inMethod = false;
        /** Inside a method of S: the index of the method, whose siblings before it it may call.
            Inside the method of P: -1. */
        int methodIndex = -1;
        /** The iterators of loops by reference over the span of structs. */
        std::vector<std::string> objectIterators;
        Type returnType = Int;
        int loopDepth = 0;
        std::vector<std::vector<Variable>> scopes;
        int numLocals = 0;
    };

    std::mt19937 rng;
    std::mt19937 placeRng;

    juce::String jit, cpp;
    juce::StringArray calls;
    std::vector<FunctionInfo> functions;
    std::vector<Variable> classData;
    /** Whether S has the method that writes another object through a reference. */
    bool hasWithRef = false;

    int pick (int n) { return static_cast<int> (rng() % static_cast<uint32_t> (n)); }
    bool chance (int percent) { return pick (100) < percent; }

    void line (const std::string& both) { jit << both << "\n"; cpp << both << "\n"; }

    /** A call of a function or method, which may change what the other operands read. */
    static bool hasEffect (const std::string& cpp)
    {
        // Methods are called on an object or, inside a method, by bare name.
        for (const char* m : { "stepA(", "bumpB(", "mixC(", "scaleK(", "withRef(" })
            if (cpp.find (m) != std::string::npos)
                return true;

        for (size_t i = cpp.find ('f'); i != std::string::npos; i = cpp.find ('f', i + 1))
        {
            size_t j = i + 1;

            while (j < cpp.size() && std::isdigit (static_cast<unsigned char> (cpp[j])))
                ++j;

            if (j > i + 1 && j < cpp.size() && cpp[j] == '(' && (i == 0 || ! std::isalnum (static_cast<unsigned char> (cpp[i - 1]))))
                return true;
        }

        return false;
    }

    /** The C++ of an operation on operands that the language evaluates from left to right. C++
        leaves the order of function arguments and of most operands open, so where an operand
        makes a call they are evaluated into a braced list first, which C++ evaluates in order.
        The tuple's constructor takes its arguments by reference: a variable, member or element
        is read when the operation runs, after the calls of the operands, as the language reads
        it; a computed value is read where it is computed. */
    template <typename Make>
    static std::string inOrder (const std::vector<std::string>& operands, Make&& make)
    {
        bool effect = false;

        for (const auto& o : operands)
            effect = effect || hasEffect (o);

        if (! effect || operands.size() < 2)
            return make (operands);

        std::vector<std::string> names;
        std::string parameters, values;

        for (size_t i = 0; i < operands.size(); ++i)
        {
            names.push_back ("x" + std::to_string (i) + "_");
            parameters += (i > 0 ? ", auto " : "auto ") + names.back();
            values += (i > 0 ? ", " : "") + operands[i];
        }

        return "std::apply ([] (" + parameters + ") { return " + make (names) + "; }, std::tuple { " + values + " })";
    }
    void line (const Text& t) { jit << t.jit << "\n"; cpp << t.cpp << "\n"; }

    /** The struct's member and method of a type. */
    static const char* memberOf (Type t) { return t == Int ? "b" : (t == Float ? "a" : "c"); }
    static const char* methodOf (Type t) { return t == Int ? "bumpB" : (t == Float ? "stepA" : "mixC"); }

    static const char* typeName (Type t) { return t == Int ? "int" : (t == Float ? "float" : (t == Double ? "double" : "void")); }

    std::string literal (Type t, bool nonZero = false)
    {
        static const char* ints[] = { "0", "1", "2", "3", "7", "-1", "-4", "9", "100", "-1000", "65536" };
        static const char* floats[] = { "0.0f", "0.5f", "1.25f", "-2.0f", "3.0f", "0.1f", "-0.75f", "1000.5f", "1e10f", "-3.5f" };
        static const char* doubles[] = { "0.0", "0.5", "1.25", "-2.0", "3.0", "0.1", "-0.75", "1000.5", "1e300", "-3.5" };

        for (;;)
        {
            std::string s = t == Int ? ints[pick (11)] : (t == Float ? floats[pick (10)] : doubles[pick (10)]);

            if (nonZero && (s == "0" || s == "0.0f" || s == "0.0"))
                continue;

            return s[0] == '-' ? "(" + s + ")" : s;
        }
    }

    // Class data --------------------------------------------------------------------------------

    int classVariables()
    {
        classData.clear();
        const char* names[] = { "ci", "cf", "cd" };

        for (int t = 0; t < 3; ++t)
        {
            for (int i = 0, n = 1 + pick (2); i < n; ++i)
            {
                const auto name = std::string (names[t]) + std::to_string (i);
                // A class variable's initial value is a bare literal.
                auto value = literal (static_cast<Type> (t));

                if (value[0] == '(')
                    value = value.substr (1, value.size() - 2);

                line (std::string (typeName (static_cast<Type> (t))) + " " + name + " = " + value + ";");
                classData.push_back ({ name, static_cast<Type> (t), true });
            }
        }

        const auto numVariables = static_cast<int> (classData.size());

        // Static constants, never 0: a code node's passes refuse a float division by a constant
        // 0 ("Division by zero").
        const char* constants[] = { "K", "G", "D" };

        for (int t = 0; t < 3; ++t)
        {
            if (! chance (60))
                continue;

            auto value = literal (static_cast<Type> (t), true);

            if (value[0] == '(')
                value = value.substr (1, value.size() - 2);

            const auto name = std::string (constants[t]) + "0";
            line ("static const " + std::string (typeName (static_cast<Type> (t))) + " " + name + " = " + value + ";");
            classData.push_back ({ name, static_cast<Type> (t), false });
        }

        line ("span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };");
        // Now and then a span of the class data is defined from the one before it.
        line (chance (20) ? "span<float, 4> sg = sf;" : "span<float, 4> sg = { 0.5f, 3.0f, -1.0f, 2.0f };");
        line ("span<int, 4> si = { 3, -7, 11, 0 };");
        line (chance (20) ? "span<int, 4> sj = si;" : "span<int, 4> sj = { 1, 2, -3, 4 };");
        line ("wrap<4> w;");
        line ("wrap<2> w2;");
        // Spans of spans, walked by nested loops; C++ spells out every brace of the nesting.
        line (Text { "span<span<float, 3>, 2> qf = { { 1.5f, -2.0f, 0.25f }, { 8.0f, 0.5f, 3.0f } };",
                     "span<span<float, 3>, 2> qf = { { { { 1.5f, -2.0f, 0.25f } }, { { 8.0f, 0.5f, 3.0f } } } };" });
        line (Text { "span<span<int, 2>, 3> qi = { { 3, -7 }, { 11, 0 }, { 2, 5 } };",
                     "span<span<int, 2>, 3> qi = { { { { 3, -7 } }, { { 11, 0 } }, { { 2, 5 } } } };" });
        // Functions that write what they are passed, inlined into loops over the elements.
        line ("void addTo(float& v, float k) { v = v * 0.5f + k; }");
        line ("void addToI(int& v, int k) { v = v * 3 + k; }");
        // Functions taking spans and spans of spans by reference, which write them and are
        // inlined into one another and into loops over what they are passed.
        line ("float rowSum(span<float, 3>& r, float k) { float s = 0.0f; for (auto& x : r) { x = x * 0.5f + k; s += x; } return s; }");
        line ("float gridSum(span<span<float, 3>, 2>& q, float k) { float s = 0.0f; for (auto& r : q) { s += rowSum(r, k); r[1] += s; } return s + q[0][2]; }");
        line ("int gridSumI(span<span<int, 2>, 3>& q, int k) { int s = 0; for (auto& r : q) { for (auto& x : r) { x = x * 3 + k; s += x; } r[0] -= s; } return s + q[2][1]; }");
        return numVariables;
    }

    void structDefinition()
    {
        line ("struct S {");
        line ("  float a = 0.5f;");
        line ("  int b = 2;");
        line ("  double c = -1.5;");

        const struct
        {
            const char* name;
            Type returnType, argType;
        } methods[] = { { "stepA", Float, Float }, { "bumpB", Int, Int }, { "mixC", Double, Double } };

        for (int i = 0; i < 3; ++i)
        {
            const auto& m = methods[i];
            Context c;
            c.inMethod = true;
            c.methodIndex = i;
            c.returnType = m.returnType;
            c.scopes.push_back (classData);
            c.scopes.push_back ({ { "a", Float, true }, { "b", Int, true }, { "c", Double, true }, { "x", m.argType, false } });
            line (std::string ("  ") + typeName (m.returnType) + " " + m.name + "(" + typeName (m.argType) + " x) {");
            block (c, 2, 1 + pick (3));
            const auto e = expression (c, m.returnType, 2);
            line (Text { "    return " + e.jit + ";", "    return " + e.cpp + ";" });
            line ("  }");
        }

        // A method that reads and writes another object of S through a reference (which may be
        // its own object), and may call the methods before it.
        hasWithRef = chance (35);

        if (hasWithRef)
        {
            Context c;
            c.inMethod = true;
            c.methodIndex = 3;
            c.returnType = Float;
            c.scopes.push_back (classData);
            c.scopes.push_back ({ { "a", Float, true }, { "b", Int, true }, { "c", Double, true },
                                  { "other.a", Float, true }, { "other.b", Int, true }, { "other.c", Double, true } });
            line ("  float withRef(S& other) {");
            block (c, 2, 1 + pick (3));
            const auto e = expression (c, Float, 2);
            line (Text { "    return " + e.jit + ";", "    return " + e.cpp + ";" });
            line ("  }");
        }

        line ("};");
    }

    /** A struct holding an S, whose method reaches the S's members and methods through it. */
    void holderDefinition()
    {
        line ("struct P {");
        line ("  S s;");
        line ("  float k = 2.0f;");
        line ("  float scaleK(float x) {");
        Context c;
        c.inMethod = true;
        c.returnType = Float;
        c.scopes.push_back (classData);
        c.scopes.push_back ({ { "k", Float, true }, { "s.a", Float, true }, { "s.b", Int, true }, { "s.c", Double, true }, { "x", Float, false } });
        block (c, 2, 1 + pick (3));
        const auto t = static_cast<Type> (pick (3));
        const auto arg = expression (c, t, 1);
        line (Text { "    k += (float) s." + std::string (methodOf (t)) + "(" + arg.jit + ");",
                     "    k += (float) s." + std::string (methodOf (t)) + "(" + arg.cpp + ");" });
        const auto e = expression (c, Float, 2);
        line (Text { "    return " + e.jit + ";", "    return " + e.cpp + ";" });
        line ("  }");
        line ("};");
    }

    // Functions ---------------------------------------------------------------------------------

    void function (int index)
    {
        FunctionInfo f;
        f.name = "f" + std::to_string (index);
        f.returnType = chance (15) ? Void : static_cast<Type> (pick (3));

        Context c;
        c.returnType = f.returnType;
        c.scopes.push_back (classData);

        std::string params;
        juce::String args;

        // Some take their parameters by reference: elements, members and variables of their
        // callers, which they read and write.
        const bool takesReferences = index > 0 && chance (20);

        for (int i = 0, n = pick (4) + (takesReferences ? 1 : 0); i < n; ++i)
        {
            const auto t = static_cast<Type> (pick (3));
            const auto name = "p" + std::to_string (i);
            const bool reference = takesReferences && (i == 0 || chance (50));
            f.args.push_back (t);
            f.byReference.push_back (reference);
            c.scopes.back().push_back ({ name, t, reference });
            params += (i > 0 ? ", " : "") + std::string (typeName (t)) + (reference ? "& " : " ") + name;
            args << (i > 0 ? ", " : "") << (t == Int ? "3" : (t == Float ? "0.75f" : "-1.25"));
        }

        if (! takesReferences)
            f.callText = juce::String (f.name) + "(" + args + ")";
        line (std::string (typeName (f.returnType)) + " " + f.name + "(" + params + ") {");
        block (c, 1, 2 + pick (4));

        if (f.returnType != Void)
        {
            const auto e = expression (c, f.returnType, 3);
            line (Text { "  return " + e.jit + ";", "  return " + e.cpp + ";" });
        }

        line ("}");
        functions.push_back (f);
    }

    void getters (int numMembers)
    {
        for (int i = 0; i < numMembers; ++i)
        {
            const auto& v = classData[static_cast<size_t> (i)];

            if (! v.writable)
                continue;

            line (std::string (typeName (v.type)) + " get_" + v.name + "() { return " + v.name + "; }");
            calls.add (juce::String ("get_") + v.name + "()");
        }

        line ("float get_sf(int i) { float s = 0.0f; for (auto x : sf) { s = s * 3.0f + x; } return s; }");
        line ("int get_si() { int s = 0; for (auto x : si) { s = s * 31 + x; } return s; }");
        line ("float get_sg() { float s = 0.0f; for (auto x : sg) { s = s * 3.0f + x; } return s; }");
        line ("int get_sj() { int s = 0; for (auto x : sj) { s = s * 31 + x; } return s; }");
        line ("int get_w() { return (int) w * 10 + (int) w2; }");
        line ("float get_qf() { float s = 0.0f; for (auto& r : qf) { for (auto x : r) { s = s * 3.0f + x; } } return s; }");
        line ("int get_qi() { int s = 0; for (auto& r : qi) { for (auto x : r) { s = s * 31 + x; } } return s; }");
        calls.addArray ({ "get_qf()", "get_qi()" });
        line ("double get_o() { return (double) o.a + (double) o.b * 7.0 + o.c * 3.0 + (double) ss[0].a + (double) ss[1].b + ss[1].c; }");
        line ("double get_ss() { return (double) ss[0].b + ss[0].c * 5.0 + (double) ss[1].a * 3.0; }");
        line ("double get_pp() { return (double) pp.k + (double) pp.s.a * 3.0 + (double) pp.s.b * 7.0 + pp.s.c; }");
        calls.addArray ({ "get_sf(0)", "get_si()", "get_sg()", "get_sj()", "get_w()", "get_o()", "get_ss()", "get_pp()" });
    }

    // Statements --------------------------------------------------------------------------------

    std::string indent (int depth) const { return std::string (static_cast<size_t> (2 * depth), ' '); }

    void block (Context& c, int depth, int numStatements)
    {
        c.scopes.push_back ({});

        for (int i = 0; i < numStatements; ++i)
            statement (c, depth);

        c.scopes.pop_back();
    }

    std::vector<Variable> writableOf (const Context& c, Type t) const
    {
        std::vector<Variable> found;

        for (const auto& s : c.scopes)
            for (const auto& v : s)
                if (v.writable && v.type == t)
                    found.push_back (v);

        return found;
    }

    std::vector<Variable> readableOf (const Context& c, Type t) const
    {
        std::vector<Variable> found;

        for (const auto& s : c.scopes)
            for (const auto& v : s)
                if (v.type == t)
                    found.push_back (v);

        return found;
    }

    /** A place to write: a variable, a member, an element. */
    bool target (const Context& c, Type t, Text& out)
    {
        std::vector<Text> places;

        for (const auto& v : writableOf (c, t))
            places.push_back ({ v.name, v.name });

        if (! c.inMethod)
        {
            const char* member = memberOf (t);
            places.push_back ({ std::string ("o.") + member, std::string ("o.") + member });
            const auto k = std::to_string (pick (2));
            places.push_back ({ "ss[" + k + "]." + member, "ss[" + k + "]." + member });
            places.push_back ({ std::string ("ss[w2].") + member, std::string ("ss[w2].") + member });
            places.push_back ({ std::string ("pp.s.") + member, std::string ("pp.s.") + member });

            if (t == Float)
                places.push_back ({ "pp.k", "pp.k" });
        }

        // The class spans, from methods too.
        if (const auto e = spanElement (t); ! e.empty())
            places.push_back ({ e, e });

        if (places.empty())
            return false;

        out = places[static_cast<size_t> (pick (static_cast<int> (places.size())))];
        return true;
    }

    /** An element of a class span of the type, by a constant or a wrap; empty for a double. */
    std::string spanElement (Type t)
    {
        const auto e = chance (50) ? std::to_string (pick (4)) : std::string ("w");
        const std::string span = t == Float ? (chance (50) ? "sf" : "sg") : (t == Int ? (chance (50) ? "si" : "sj") : "");
        return span.empty() ? span : span + "[" + e + "]";
    }

    /** The C++ of a value converted to a type the way the language converts it implicitly. */
    static std::string convertedTo (Type t, const std::string& cpp)
    {
        if (t == Int)
            return "toInt_ (" + cpp + ")";

        return std::string ("((") + typeName (t) + ") (" + cpp + "))";
    }

    void assignment (Context& c, int depth)
    {
        // A wrap, with every operator.
        if (chance (12))
        {
            static const char* ops[] = { "=", "+=", "-=", "*=", "/=", "%=" };
            const auto op = std::string (ops[pick (6)]);
            const auto e = expression (c, Int, 2, op == "/=" || op == "%=");
            const std::string name = chance (70) ? "w" : "w2";
            line (Text { indent (depth) + name + " " + op + " " + e.jit + ";", indent (depth) + name + " " + op + " " + e.cpp + ";" });
            return;
        }

        const auto t = static_cast<Type> (pick (3));
        Text place;

        if (! target (c, t, place))
            return;

        // A value of another type, converted to the target's before the operator applies.
        if (chance (15))
        {
            static const char* ops[] = { "=", "+=", "-=", "*=" };
            const auto op = std::string (ops[pick (4)]);
            const auto from = static_cast<Type> ((t + 1 + pick (2)) % 3);
            const auto e = expression (c, from, 2);
            line (Text { indent (depth) + place.jit + " " + op + " " + e.jit + ";", indent (depth) + place.cpp + " " + op + " " + convertedTo (t, e.cpp) + ";" });
            return;
        }

        static const char* ops[] = { "=", "+=", "-=", "*=", "/=", "%=" };
        const auto op = std::string (ops[pick (t == Int ? 5 : 6)]);
        const auto e = expression (c, t, 3, op == "/=" || op == "%=");

        if (op == "/=" && t == Int)
        {
            line (Text { indent (depth) + place.jit + " /= " + e.jit + ";", indent (depth) + place.cpp + " = idiv_ (" + place.cpp + ", " + e.cpp + ");" });
            return;
        }

        if (op == "%=")
        {
            line (Text { indent (depth) + place.jit + " %= " + e.jit + ";", indent (depth) + place.cpp + " = fmod_ (" + place.cpp + ", " + e.cpp + ");" });
            return;
        }

        line (Text { indent (depth) + place.jit + " " + op + " " + e.jit + ";", indent (depth) + place.cpp + " " + op + " " + e.cpp + ";" });
    }

    /** An object of the class data by its text, in a function. */
    std::string anObject()
    {
        static const char* objects[] = { "o", "ss[0]", "ss[1]", "ss[w2]", "pp.s" };
        return objects[pick (5)];
    }

    /** A span or an object assigned or defined whole from another of its type. */
    void wholeAssignment (Context& c, int depth)
    {
        const auto in = indent (depth);
        const int kind = pick (c.inMethod ? 2 : 5);

        if (kind == 0)
        {
            const bool floats = chance (50);
            const bool forward = chance (50);
            const std::string a = floats ? "sf" : "si", b = floats ? "sg" : "sj";
            line (in + (forward ? a + " = " + b : b + " = " + a) + ";");
            return;
        }

        if (kind == 1)
        {
            // A local span made from a class span, changed, and assigned to a class span.
            const bool floats = chance (50);
            const auto name = "l" + std::to_string (c.numLocals++);
            const std::string from = floats ? (chance (50) ? "sf" : "sg") : (chance (50) ? "si" : "sj");
            const std::string to = floats ? (chance (50) ? "sf" : "sg") : (chance (50) ? "si" : "sj");
            const auto k = std::to_string (pick (4));
            const auto e = expression (c, floats ? Float : Int, 2);
            line (in + (floats ? "span<float, 4> " : "span<int, 4> ") + name + " = " + from + ";");
            line (Text { in + name + "[" + k + "] += " + e.jit + ";", in + name + "[" + k + "] += " + e.cpp + ";" });
            line (in + to + " = " + name + ";");
            return;
        }

        if (kind == 2 && ! c.objectIterators.empty())
        {
            // The element a loop by reference stands for, assigned whole, or read whole.
            const auto& x = c.objectIterators[static_cast<size_t> (pick (static_cast<int> (c.objectIterators.size())))];
            const auto other = anObject();
            line (in + (chance (50) ? x + " = " + other : other + " = " + x) + ";");
            return;
        }

        if (kind == 3)
        {
            // A local object made from one of the class data, changed, and assigned to another.
            const auto name = "l" + std::to_string (c.numLocals++);
            const auto mt = static_cast<Type> (pick (3));
            const auto e = expression (c, mt, 2);
            line (in + "S " + name + " = " + anObject() + ";");
            line (Text { in + name + "." + memberOf (mt) + " -= " + e.jit + ";", in + name + "." + memberOf (mt) + " -= " + e.cpp + ";" });
            line (in + anObject() + " = " + name + ";");
            return;
        }

        const auto a = anObject(), b = anObject();
        line (in + a + " = " + b + ";");
    }

    void statement (Context& c, int depth)
    {
        writtenPlacePassedOn (c, depth);

        if (! c.inMethod && c.loopDepth < 2 && chance (10))
        {
            aliasShape (c, depth);
            return;
        }

        const auto r = pick (100);

        if (r < 25)
        {
            // A local.
            const auto t = static_cast<Type> (pick (3));
            const auto name = "l" + std::to_string (c.numLocals++);
            const auto e = expression (c, t, 3);
            line (Text { indent (depth) + typeName (t) + " " + name + " = " + e.jit + ";", indent (depth) + typeName (t) + " " + name + " = " + e.cpp + ";" });
            c.scopes.back().push_back ({ name, t, true });
            return;
        }

        if (r < 55 || depth > 5)
        {
            assignment (c, depth);
            return;
        }

        if (r < 60)
        {
            wholeAssignment (c, depth);
            return;
        }

        if (r < 75)
        {
            // An if, perhaps with else, perhaps nested.
            const auto cond = condition (c);
            line (Text { indent (depth) + "if (" + cond.jit + ") {", indent (depth) + "if (" + cond.cpp + ") {" });
            block (c, depth + 1, 1 + pick (3));

            if (chance (40))
            {
                line (indent (depth) + "} else {");
                block (c, depth + 1, 1 + pick (2));
            }

            line (indent (depth) + "}");
            return;
        }

        if (r < 83 && c.returnType != Void)
        {
            // An early return.
            const auto cond = condition (c);
            const auto e = expression (c, c.returnType, 2);
            line (Text { indent (depth) + "if (" + cond.jit + ") { return " + e.jit + "; }", indent (depth) + "if (" + cond.cpp + ") { return " + e.cpp + "; }" });
            return;
        }

        if (r < 90 && c.loopDepth > 0)
        {
            const auto cond = condition (c);
            const std::string jump = chance (50) ? "break" : "continue";
            line (Text { indent (depth) + "if (" + cond.jit + ") { " + jump + "; }", indent (depth) + "if (" + cond.cpp + ") { " + jump + "; }" });
            return;
        }

        if (c.loopDepth < (c.inMethod ? 1 : 2))
        {
            loop (c, depth);
            return;
        }

        assignment (c, depth);
    }

    /** A float or int local that the statements after it may read and write. */
    std::string accumulator (Context& c, int depth, Type t)
    {
        const auto name = "l" + std::to_string (c.numLocals++);
        line (indent (depth) + typeName (t) + " " + name + (t == Int ? " = 0;" : " = 0.0f;"));
        c.scopes.back().push_back ({ name, t, true });
        return name;
    }

    /** The C++ of place op= value, with the language's int division and remainder and float
        remainder. */
    static std::string compoundCpp (Type t, const std::string& place, const std::string& op, const std::string& value)
    {
        if (op == "/=" && t == Int)
            return place + " = idiv_ (" + place + ", " + value + ");";

        if (op == "%=")
            return place + " = " + (t == Int ? "imod_" : "fmod_") + " (" + place + ", " + value + ");";

        return place + " " + op + " " + value + ";";
    }

    /** One memory location reached through two names in one function: a compound assignment
        with its target on the right, a compound assignment and then a compare of the same place
        in one expression, an element written before a loop by reference over its span and read
        after it, nested loops by reference over a span of spans or around a dyn view of a span,
        and an inlined function writing the inner loop's element. */
    void aliasShape (Context& c, int depth)
    {
        const auto in = indent (depth);
        const auto t = chance (50) ? Float : Int;
        const auto literalOf = [this, t] { const auto l = literal (t); return Text { l, l }; };

        switch (pick (c.loopDepth == 0 ? 7 : 3))
        {
            case 0:
            {
                Text place;

                if (! target (c, t, place))
                    return;

                const char* ops[] = { "+=", "-=", "*=", "/=", "%=" };
                // A float divided by itself is fine; only the code node's constant 0 is refused.
                const std::string op = ops[pick (5)];
                line (Text { in + place.jit + " " + op + " " + place.jit + ";", in + compoundCpp (t, place.cpp, op, place.cpp) });
                const auto name = "l" + std::to_string (c.numLocals++);
                const auto k = leaf (c, t);
                line (Text { in + typeName (t) + " " + name + " = " + place.jit + " + " + k.jit + ";",
                             in + typeName (t) + " " + name + " = " + place.cpp + " + " + k.cpp + ";" });
                c.scopes.back().push_back ({ name, t, true });
                return;
            }
            case 1:
            {
                Text place;

                if (! target (c, t, place))
                    return;

                const auto k = leaf (c, t), limit = literalOf(), a = literalOf(), b = leaf (c, t);
                const char* cmps[] = { ">", "<", ">=", "!=" };
                const std::string cmp = cmps[pick (4)];
                line (Text { in + place.jit + " += " + k.jit + ";", in + place.cpp + " += " + k.cpp + ";" });
                const auto name = "l" + std::to_string (c.numLocals++);
                const auto value = "(" + place.jit + " " + cmp + " " + limit.jit + " ? " + a.jit + " : " + b.jit + ")";
                const auto valueCpp = "(" + place.cpp + " " + cmp + " " + limit.cpp + " ? " + a.cpp + " : " + b.cpp + ")";
                line (Text { in + typeName (t) + " " + name + " = " + place.jit + " + " + value + ";",
                             in + typeName (t) + " " + name + " = " + place.cpp + " + " + valueCpp + ";" });
                c.scopes.back().push_back ({ name, t, true });
                return;
            }
            case 2:
            {
                const std::string span = t == Float ? (chance (50) ? "sf" : "sg") : (chance (50) ? "si" : "sj");
                const auto index = chance (50) ? std::to_string (pick (4)) : std::string ("w");
                const auto element = span + "[" + index + "]";
                const auto k = leaf (c, t), g = literalOf();
                const auto it = "x" + std::to_string (c.numLocals++);
                line (Text { in + element + " -= " + k.jit + ";", in + element + " -= " + k.cpp + ";" });
                line (Text { in + "for (auto& " + it + " : " + span + ") { " + it + " *= " + g.jit + "; }",
                             in + "for (auto& " + it + " : " + span + ") { " + it + " *= " + g.cpp + "; }" });
                const auto name = "l" + std::to_string (c.numLocals++);
                line (in + typeName (t) + " " + name + " = " + element + ";");
                c.scopes.back().push_back ({ name, t, true });
                return;
            }
            case 3:
            {
                // Nested loops over a span of spans: the inner one writes an element that the
                // outer one, or a subscript, reads through another name.
                const auto sum = accumulator (c, depth, t);
                const std::string q = t == Float ? "qf" : "qi";
                const auto r1 = "x" + std::to_string (c.numLocals++), r2 = "x" + std::to_string (c.numLocals++);
                const auto i0 = std::to_string (pick (t == Float ? 2 : 3)), j0 = std::to_string (pick (2));
                const auto g = literalOf();

                if (chance (50))
                    line (Text { in + "for (auto& " + r1 + " : " + q + ") { for (auto& " + r2 + " : " + r1 + ") { " + r2 + " += " + q + "[" + i0 + "][" + j0 + "]; "
                                     + sum + " += " + r2 + "; } " + sum + " += " + r1 + "[" + j0 + "]; }",
                                 in + "for (auto& " + r1 + " : " + q + ") { for (auto& " + r2 + " : " + r1 + ") { " + r2 + " += " + q + "[" + i0 + "][" + j0 + "]; "
                                     + sum + " += " + r2 + "; } " + sum + " += " + r1 + "[" + j0 + "]; }" });
                else
                    line (Text { in + "for (auto& " + r1 + " : " + q + ") { for (auto& " + r2 + " : " + q + ") { " + r2 + "[" + j0 + "] *= " + g.jit + "; "
                                     + sum + " += " + r1 + "[" + j0 + "]; } }",
                                 in + "for (auto& " + r1 + " : " + q + ") { for (auto& " + r2 + " : " + q + ") { " + r2 + "[" + j0 + "] *= " + g.cpp + "; "
                                     + sum + " += " + r1 + "[" + j0 + "]; } }" });
                return;
            }
            case 4:
            {
                // A dyn view of a span walked around a loop over the span itself, or inside it.
                const auto sum = accumulator (c, depth, t);
                const std::string span = t == Float ? (chance (50) ? "sf" : "sg") : (chance (50) ? "si" : "sj");
                const auto d = "d" + std::to_string (c.numLocals++);
                const auto a = "x" + std::to_string (c.numLocals++), b = "x" + std::to_string (c.numLocals++);
                const auto g = literalOf();
                const std::string type = typeName (t);
                line (in + "dyn<" + type + "> " + d + " = " + span + ";");

                if (chance (50))
                    line (Text { in + "for (auto& " + a + " : " + d + ") { for (auto& " + b + " : " + span + ") { " + b + " += " + a + "; } " + sum + " += " + a + "; }",
                                 in + "for (auto& " + a + " : " + d + ") { for (auto& " + b + " : " + span + ") { " + b + " += " + a + "; } " + sum + " += " + a + "; }" });
                else
                    line (Text { in + "for (auto& " + a + " : " + span + ") { " + a + " *= " + g.jit + "; for (auto& " + b + " : " + d + ") { " + sum + " += " + b + "; " + b + " += " + g.jit + "; } }",
                                 in + "for (auto& " + a + " : " + span + ") { " + a + " *= " + g.cpp + "; for (auto& " + b + " : " + d + ") { " + sum + " += " + b + "; " + b + " += " + g.cpp + "; } }" });
                return;
            }
            case 5:
            {
                // A span of spans passed whole, or row by row from a loop over it, to functions
                // that write it; the loop reads the row after the call.
                const auto sum = accumulator (c, depth, t);
                const auto k = leaf (c, t);
                const auto r = "x" + std::to_string (c.numLocals++);

                if (t == Int)
                    line (Text { in + sum + " += gridSumI(qi, " + k.jit + ");", in + sum + " += gridSumI(qi, " + k.cpp + ");" });
                else if (chance (50))
                    line (Text { in + sum + " += gridSum(qf, " + k.jit + ");", in + sum + " += gridSum(qf, " + k.cpp + ");" });
                else
                    // Two statements: C++ leaves the order of a call and a read beside it open.
                    line (Text { in + "for (auto& " + r + " : qf) { " + sum + " += rowSum(" + r + ", " + k.jit + "); " + sum + " += " + r + "[0]; }",
                                 in + "for (auto& " + r + " : qf) { " + sum + " += rowSum(" + r + ", " + k.cpp + "); " + sum + " += " + r + "[0]; }" });

                return;
            }
            default:
            {
                // An inlined function writes the inner loop's element; the outer loop reads it.
                const auto sum = accumulator (c, depth, t);
                const auto r1 = "x" + std::to_string (c.numLocals++), r2 = "x" + std::to_string (c.numLocals++);
                const std::string fn = t == Float ? "addTo" : "addToI";

                if (chance (50))
                {
                    const std::string q = t == Float ? "qf" : "qi";
                    const auto j0 = std::to_string (pick (2));
                    line (in + "for (auto& " + r1 + " : " + q + ") { for (auto& " + r2 + " : " + r1 + ") { " + fn + "(" + r2 + ", " + r1 + "[" + j0 + "]); " + sum + " += " + r2
                          + "; } " + sum + " += " + r1 + "[" + j0 + "]; }");
                }
                else
                {
                    const std::string span = t == Float ? (chance (50) ? "sf" : "sg") : (chance (50) ? "si" : "sj");
                    line (in + "for (auto& " + r1 + " : " + span + ") { for (auto& " + r2 + " : " + span + ") { " + fn + "(" + r2 + ", " + r1 + "); } " + sum + " += " + r1 + "; }");
                }

                return;
            }
        }
    }

    /** Now and then, before a statement: a place written with a compound operator, then passed
        by reference to a function before this one. The written value is still in a register at
        the call, which must hand over the place, not a copy. A reference parameter of this
        function is the place half the time it has one (a reference passed on). Drawn from a
        stream of its own: a seed whose program has none makes the program it made before. */
    void writtenPlacePassedOn (Context& c, int depth)
    {
        if (c.inMethod)
            return;

        std::swap (rng, placeRng);
        placePassedOn (c, depth);
        std::swap (rng, placeRng);
    }

    void placePassedOn (Context& c, int depth)
    {
        if (! chance (4))
            return;

        std::vector<const FunctionInfo*> candidates;

        for (const auto& f : functions)
            if (f.returnType != Void && ! f.byReference.empty() && f.byReference[0])
                candidates.push_back (&f);

        if (candidates.empty())
            return;

        const auto& f = *candidates[static_cast<size_t> (pick (static_cast<int> (candidates.size())))];
        const auto t = f.args[0];
        Text place;
        std::vector<Variable> references;

        for (const auto& v : writableOf (c, t))
            if (v.name[0] == 'p')
                references.push_back (v);

        // A reference of this function or an element of a class span, more often than target()
        // picks them: their written value is in a register whose place the call must hand over.
        if (! references.empty() && chance (50))
        {
            const auto& v = references[static_cast<size_t> (pick (static_cast<int> (references.size())))];
            place = { v.name, v.name };
        }
        else if (const auto e = chance (50) ? spanElement (t) : std::string(); ! e.empty())
        {
            place = { e, e };
        }
        else if (! target (c, t, place))
        {
            return;
        }

        static const char* ops[] = { "+=", "-=", "*=" };
        const auto op = std::string (ops[pick (3)]);
        const auto value = leaf (c, t);
        Text call;

        if (! callOf (c, f, depth, &place, call))
            return;

        const auto name = "l" + std::to_string (c.numLocals++);
        const auto type = std::string (typeName (f.returnType));
        line (Text { indent (depth) + place.jit + " " + op + " " + value.jit + ";", indent (depth) + place.cpp + " " + op + " " + value.cpp + ";" });
        line (Text { indent (depth) + type + " " + name + " = " + call.jit + ";", indent (depth) + type + " " + name + " = " + call.cpp + ";" });
        c.scopes.back().push_back ({ name, f.returnType, true });
    }

    void loop (Context& c, int depth)
    {
        const auto name = "x" + std::to_string (c.numLocals++);
        // A method loops over the class spans of floats and ints only: the structs' objects
        // come after it.
        const int kind = pick (c.inMethod ? 2 : 4);
        const bool byReference = chance (60);
        std::string head;
        Type t = Float;

        switch (kind)
        {
            case 0: head = chance (70) ? "sf" : "sg"; t = Float; break;
            case 1: head = chance (70) ? "si" : "sj"; t = Int; break;
            default: head = "ss"; break;
        }

        const auto ref = byReference ? "auto& " : "auto ";
        line (indent (depth) + "for (" + ref + name + " : " + head + ") {");
        c.scopes.push_back ({});
        ++c.loopDepth;

        if (kind >= 2)
        {
            // An element of the span of structs: its members and, by reference, its methods (an
            // object iterator is the element itself, so by value it is only read).
            const auto mt = static_cast<Type> (pick (3));
            const std::string member = memberOf (mt);

            if (byReference)
            {
                const auto e = expression (c, mt, 2);
                line (Text { indent (depth + 1) + name + "." + member + " += " + e.jit + ";", indent (depth + 1) + name + "." + member + " += " + e.cpp + ";" });
            }

            const auto k = static_cast<Type> (pick (3));
            const auto arg = expression (c, k, 1);
            auto places = writableOf (c, k);

            if (byReference && ! places.empty())
            {
                const auto& v = places[static_cast<size_t> (pick (static_cast<int> (places.size())))];
                line (Text { indent (depth + 1) + v.name + " += " + name + "." + methodOf (k) + "(" + arg.jit + ");",
                             indent (depth + 1) + v.name + " += " + name + "." + methodOf (k) + "(" + arg.cpp + ");" });
            }

            c.scopes.back().push_back ({ name + "." + member, mt, byReference });

            if (byReference)
                c.objectIterators.push_back (name);
        }
        else
        {
            c.scopes.back().push_back ({ name, t, byReference });
        }

        block (c, depth + 1, 1 + pick (3));

        if (kind >= 2 && byReference)
            c.objectIterators.pop_back();

        --c.loopDepth;
        c.scopes.pop_back();
        line (indent (depth) + "}");
    }

    // Expressions -------------------------------------------------------------------------------

    Text condition (Context& c, int depth = 2)
    {
        const auto t = static_cast<Type> (pick (3));
        static const char* ops[] = { "<", "<=", ">", ">=", "==", "!=" };
        const auto a = expression (c, t, depth);
        const auto b = expression (c, t, depth);
        const auto op = std::string (ops[pick (6)]);
        Text cmp { "(" + a.jit + " " + op + " " + b.jit + ")",
                   inOrder ({ a.cpp, b.cpp }, [&op] (const std::vector<std::string>& x) { return "(" + x[0] + " " + op + " " + x[1] + ")"; }) };

        if (chance (25))
        {
            const auto other = expression (c, Int, depth);
            const std::string logic = chance (50) ? " && " : " || ";
            return { cmp.jit + logic + other.jit, cmp.cpp + logic + other.cpp };
        }

        return cmp;
    }

    Text leaf (Context& c, Type t)
    {
        const auto r = pick (100);

        if (r < 30)
        {
            const auto s = literal (t);
            return { s, s };
        }

        // A method has no double span to read from.
        if (r < 75 || (c.inMethod && t == Double))
        {
            const auto vars = readableOf (c, t);

            if (! vars.empty())
            {
                const auto& v = vars[static_cast<size_t> (pick (static_cast<int> (vars.size())))];
                return { v.name, v.name };
            }

            const auto s = literal (t);
            return { s, s };
        }

        // The class spans and wraps, from methods too; the objects in functions only.
        const int kind = pick (c.inMethod ? 2 : 6);
        const auto k = std::to_string (pick (4));
        const auto e = std::to_string (pick (2));
        const auto both = [] (const std::string& text) { return Text { text, text }; };

        switch (t)
        {
            case Int:
                switch (kind)
                {
                    case 0: return chance (50) ? Text { "(int) w", "((int) w)" } : Text { "(int) w2", "((int) w2)" };
                    case 1: return both (chance (50) ? "si[" + k + "]" : (chance (50) ? "sj[" + k + "]" : "sj[w]"));
                    case 2: return both ("o.b");
                    case 3: return both ("ss[" + e + "].b");
                    case 4: return both ("ss[w2].b");
                    default: return both ("pp.s.b");
                }
            case Float:
                switch (kind)
                {
                    case 0: return both (chance (50) ? "sf[w]" : "sg[w]");
                    case 1: return both (chance (50) ? "sf[" + k + "]" : "sg[" + k + "]");
                    case 2: return both ("o.a");
                    case 3: return both ("ss[" + e + "].a");
                    case 4: return both ("ss[w2].a");
                    default: return both (chance (50) ? "pp.s.a" : "pp.k");
                }
            default:
                switch (kind % 4)
                {
                    case 0: return both ("o.c");
                    case 1: return both ("ss[" + e + "].c");
                    case 2: return both ("ss[w2].c");
                    default: return both ("pp.s.c");
                }
        }
    }

    Text call (Context& c, Type t, int depth, bool& made)
    {
        made = false;

        if (c.inMethod)
        {
            // A method of S calls a sibling before it by its bare name (stepA, bumpB and mixC
            // are in that order and give and take float, int and double); the method of P calls
            // the methods of its member object.
            const int index = t == Float ? 0 : (t == Int ? 1 : 2);

            if (c.methodIndex >= 0 && index >= c.methodIndex)
                return {};

            const auto arg = expression (c, t, depth - 1);
            const std::string object = c.methodIndex >= 0 ? "" : "s.";
            made = true;
            return { object + methodOf (t) + "(" + arg.jit + ")", object + methodOf (t) + "(" + arg.cpp + ")" };
        }

        if (t == Float && chance (10))
        {
            const auto arg = expression (c, Float, depth - 1);
            made = true;
            return { "pp.scaleK(" + arg.jit + ")", "pp.scaleK(" + arg.cpp + ")" };
        }

        if (t == Float && hasWithRef && chance (10))
        {
            const auto object = anObject(), other = anObject();
            made = true;
            return { object + ".withRef(" + other + ")", object + ".withRef(" + other + ")" };
        }

        if (chance (40))
        {
            // A method of the object, of an element (by a constant or a wrap) or of a member.
            const auto object = anObject();
            const auto arg = expression (c, t, depth - 1);
            made = true;
            return { object + "." + methodOf (t) + "(" + arg.jit + ")", object + "." + methodOf (t) + "(" + arg.cpp + ")" };
        }

        std::vector<const FunctionInfo*> candidates;

        for (const auto& f : functions)
            if (f.returnType == t)
                candidates.push_back (&f);

        if (candidates.empty())
            return {};

        const auto* f = candidates[static_cast<size_t> (pick (static_cast<int> (candidates.size())))];
        Text text;

        if (! callOf (c, *f, depth, nullptr, text))
            return {};

        made = true;
        return text;
    }

    /** A call of the function with arguments for its parameters; the first one is `first` where
        it is given (a place for a reference). */
    bool callOf (Context& c, const FunctionInfo& f, int depth, const Text* first, Text& out)
    {
        std::string jitText = f.name + "(";
        std::vector<std::string> arguments;
        const bool takesReferences = std::find (f.byReference.begin(), f.byReference.end(), true) != f.byReference.end();

        for (size_t i = 0; i < f.args.size(); ++i)
        {
            // A reference is passed a place: a local, a reference the caller was passed, a class
            // variable, an element or a member, which the body may also reach by name. The other
            // arguments beside it make no calls, so that no call runs between taking the place
            // and the body.
            Text a;

            if (i == 0 && first != nullptr)
            {
                a = *first;
            }
            else if (f.byReference[i])
            {
                if (! target (c, f.args[i], a))
                    return false;
            }
            else
            {
                a = takesReferences ? leaf (c, f.args[i]) : expression (c, f.args[i], depth - 1);
            }

            jitText += (i > 0 ? ", " : "") + a.jit;
            arguments.push_back (a.cpp);
        }

        const auto& name = f.name;
        out = { jitText + ")", inOrder (arguments, [&name] (const std::vector<std::string>& x) {
                    std::string text = name + "(";

                    for (size_t i = 0; i < x.size(); ++i)
                        text += (i > 0 ? ", " : "") + x[i];

                    return text + ")";
                }) };
        return true;
    }

    Text expression (Context& c, Type t, int depth, bool nonZero = false)
    {
        if (nonZero)
        {
            // A divisor that is no literal zero: a non-zero literal or a non-literal expression.
            if (chance (50))
            {
                const auto s = literal (t, true);
                return { s, s };
            }

            const auto vars = readableOf (c, t);

            if (! vars.empty())
            {
                const auto& v = vars[static_cast<size_t> (pick (static_cast<int> (vars.size())))];
                return { v.name, v.name };
            }

            const auto s = literal (t, true);
            return { s, s };
        }

        if (depth <= 0)
            return leaf (c, t);

        const auto r = pick (100);

        if (r < 25)
            return leaf (c, t);

        if (r < 55)
        {
            static const char* ops[] = { "+", "-", "*", "/", "%" };
            const auto op = std::string (ops[pick (5)]);
            const auto a = expression (c, t, depth - 1);
            const auto b = expression (c, t, depth - 1, op == "/" || op == "%");

            const auto jitText = "(" + a.jit + " " + op + " " + b.jit + ")";

            return { jitText, inOrder ({ a.cpp, b.cpp }, [&op, t] (const std::vector<std::string>& x) -> std::string {
                         if (op == "/" && t == Int)
                             return "idiv_ (" + x[0] + ", " + x[1] + ")";

                         if (op == "%")
                             return (t == Int ? "imod_ (" : "fmod_ (") + x[0] + ", " + x[1] + ")";

                         // g++ turns 0.0 - x into -x even at -O0 (-0.0 for x = 0.0) when the
                         // left side folds to a zero, a literal or an expression such as
                         // (0.0f / 1e10f), and x is one it takes for never -0.0, such as a
                         // conversion from int: no float subtraction is left to its folding.
                         if (op == "-" && t != Int)
                             return "sub_ (" + x[0] + ", " + x[1] + ")";

                         return "(" + x[0] + " " + op + " " + x[1] + ")";
                     }) };
        }

        if (r < 65)
        {
            // A ternary.
            const auto cond = condition (c, depth - 1);
            const auto a = expression (c, t, depth - 1);
            const auto b = expression (c, t, depth - 1);
            // A ternary's value is computed where it stands, even when both sides name variables
            // (which make it a variable in C++).
            return { "(" + cond.jit + " ? " + a.jit + " : " + b.jit + ")", "val_ (" + cond.cpp + " ? " + a.cpp + " : " + b.cpp + ")" };
        }

        if (r < 75)
        {
            // A cast from another type.
            const auto from = static_cast<Type> ((t + 1 + pick (2)) % 3);
            const auto e = expression (c, from, depth - 1);

            if (t == Int)
                return { "(int) " + e.jit, "toInt_ (" + e.cpp + ")" };

            return { std::string ("(") + typeName (t) + ") " + e.jit, std::string ("((") + typeName (t) + ") " + e.cpp + ")" };
        }

        if (r < 82)
        {
            const std::string fn = chance (50) ? "max" : "min";
            const auto a = expression (c, t, depth - 1);
            const auto b = expression (c, t, depth - 1);
            return { "Math." + fn + "(" + a.jit + ", " + b.jit + ")",
                     inOrder ({ a.cpp, b.cpp }, [&fn] (const std::vector<std::string>& x) { return "Math." + fn + "(" + x[0] + ", " + x[1] + ")"; }) };
        }

        if (r < 90)
        {
            bool made = false;

            // An inlined result used where it returns: a call of another type converted to this
            // one, or compared into a truth value.
            if (chance (30))
            {
                const auto from = static_cast<Type> ((t + 1 + pick (2)) % 3);
                const auto e = call (c, from, depth, made);

                if (made && t == Int && chance (50))
                {
                    const auto other = leaf (c, from);
                    const std::string op = chance (50) ? " > " : " <= ";
                    return { "(" + e.jit + op + other.jit + ")",
                             inOrder ({ e.cpp, other.cpp }, [&op] (const std::vector<std::string>& x) { return "((int) (" + x[0] + op + x[1] + "))"; }) };
                }

                if (made && t == Int)
                    return { "(int) " + e.jit, "toInt_ (" + e.cpp + ")" };

                if (made)
                    return { std::string ("(") + typeName (t) + ") " + e.jit, std::string ("((") + typeName (t) + ") " + e.cpp + ")" };
            }

            auto e = call (c, t, depth, made);

            if (made)
                return e;
        }

        if (t == Int)
        {
            // Truth values: comparisons, logic and negation give ints.
            if (chance (50))
            {
                const auto cond = condition (c, depth - 1);
                return { "(" + cond.jit + ")", "((int) (" + cond.cpp + "))" };
            }

            const auto e = expression (c, Int, depth - 1);
            return { "(!" + e.jit + ")", "((int) !" + e.cpp + ")" };
        }

        return leaf (c, t);
    }
};

} // namespace test
} // namespace jit
} // namespace tumo
