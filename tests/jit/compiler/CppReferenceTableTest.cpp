// Small programs, each checked against the same program compiled by g++ (the C++ text beside
// a case is the translation where the language's text is not already C++ over the prelude of
// tests/jit/support/CppReference.h), in three optimisation sets: none, "Inlining" and the four
// passes of a code node. Comparing one compile mode with another cannot see a fault both share;
// g++ can. The cases are faults that generated programs found: class variables written only on
// one path of a branch, ternaries that store or hold a call, saved registers, writes through a
// range loop's reference seen by subscripts, wrap compound operators and casts, conversions
// and literals at the edges of their types, and parameters that hide class variables.
#include "jit/types/Block.h"
#include "tests/jit/support/CppReference.h"

#include <gtest/gtest.h>

namespace CppReferenceTableTest
{

using namespace tumo::jit;

// A row holds, in order, the name printed on failure, the program in the language, its C++
// translation and the calls to make. Empty braces in the third place mean the program's own text
// serves as the C++. Where the two languages part, the translation uses helpers such as fmod_,
// imod_, idiv_ and toInt_, or names intermediate results: C++ leaves the order of argument
// evaluation open, so const int b = bump(); in front of the call pins the order the language
// follows. An edit to such a program has to be made in both texts.
const test::ReferenceProgram valueCases[] = {
    { "class variable written only in an untaken branch",
      "int target = 7;\nint f(float input) { if (input > 9.0f) target = 2; return target; }\n",
      {},
      { "f(1.0f)", "f(10.0f)", "f(1.0f)" } },
    { "guarded setter",
      "int mode = 3;\nvoid setMode(int m) { if (m > 10) mode = 1; }\nint getMode() { return mode; }\n",
      {},
      { "setMode(5)", "getMode()", "setMode(11)", "getMode()" } },
    { "double class variable, arithmetic in the condition",
      "double phase = 0.75;\ndouble tick() { if ((phase - 1.0) >= 0.0) phase -= 1.0; phase += 0.375; return phase; }\n",
      {},
      { "tick()", "tick()", "tick()", "tick()" } },
    { "gate envelope",
      "float env = 0.0f;\nfloat gate(float x) { if (x > 0.5f) env = 1.0f; env *= 0.5f; return env; }\n",
      {},
      { "gate(1.0f)", "gate(0.0f)", "gate(0.0f)", "gate(1.0f)" } },
    { "class variables written on different paths",
      "int a = 1;\ndouble b = 2.5;\nint f(int x) { if (x > 0) a = x; else b = 0.5; return a + (int) (b * 2.0); }\n",
      {},
      { "f(-1)", "f(4)", "f(-2)" } },
    { "ternary that stores a class variable",
      "float state = 0.25f;\nfloat smooth(float x) { state = (x > 1.0f) ? 0.5f : state; return state; }\n",
      {},
      { "smooth(0.5f)", "smooth(2.0f)", "smooth(0.5f)" } },
    { "float remainder inside a ternary operand",
      "float g(float a, float b) { return a > 0.0f ? a % b : b; }\n"
      "double h(double a, double b) { return a > 0.0 ? b : a % b; }\n",
      "float g(float a, float b) { return a > 0.0f ? fmod_ (a, b) : b; }\n"
      "double h(double a, double b) { return a > 0.0 ? b : fmod_ (a, b); }\n",
      { "g(5.5f, 2.0f)", "g(-1.0f, 2.0f)", "h(-5.5, 2.0)", "h(1.0, 3.0)" } },
    { "calls on the untaken side of ternaries and &&",
      "int sq(int x) { int r = x * x; if (r > 100) r = 100; return r; }\n"
      "float half(float x) { float r = x * 0.5f; return r; }\n"
      "int t(int a) { return a > 3 ? sq(a) : a; }\n"
      "int u(int a) { return (a > 3 && sq(a) > 20) ? 1 : 0; }\n"
      "float v(float a) { return a > 1.0f ? half(a) : a - half(a); }\n"
      "int w(int a) { return (a < 0 || sq(a) < 10) ? sq(a + 1) : 2; }\n",
      {},
      { "t(2)", "t(5)", "u(2)", "u(5)", "v(0.5f)", "v(3.0f)", "w(-4)", "w(2)", "w(5)" } },
    { "nested Math.max keeps the caller's registers",
      "float m(float a, float b, float c) { return Math.max(a, Math.max(b, Math.max(c, 0.5f))); }\n"
      "int n(int a, int b, int c) { return Math.max(a, Math.max(b, Math.max(c, 4))) + Math.min(a, Math.min(b, c)); }\n"
      "double d(double a, double b) { double x = Math.max(a, b); return Math.max(x, Math.max(a * 2.0, b * 3.0)); }\n",
      {},
      { "m(0.25f, 0.125f, 0.0f)", "m(0.25f, 2.0f, 1.0f)", "n(1, 2, 3)", "n(9, -2, 3)", "d(1.5, -0.5)" } },
    { "a member a called method changes is read again after the call",
      "struct S { float a = 0.5f; double twice(double x) { a += a; return x; } };\nS o;\n"
      "float f() { o.a = 0.5f; o.a -= 0.25f; double d = o.twice(1.0); o.a += 3.0f; return o.a; }\n"
      "float g(int k) { o.a -= 0.25f; if (k > 100) { } else { double d = o.twice(1.0); } o.a += 3.0f; return o.a; }\n",
      {},
      { "f()", "g(3)", "g(200)" } },
    { "subscripts see writes through a range loop's reference",
      "span<int, 2> s = { 1, 2 };\n"
      "int total() { int t = 0; for (auto& x : s) { x *= 10; t += s[1]; } return t; }\n"
      "span<float, 3> f = { 1.0f, 2.0f, 3.0f };\n"
      "float nested() { float t = 0.0f; for (auto& x : f) { x += 1.0f; for (auto& y : f) t += y * f[0]; } return t; }\n"
      "span<int, 3> r = { 1, 2, 3 };\n"
      "int both() { int t = 0; for (auto& x : r) { t += x; r[1] = 50; t += x * 100; x += 1; t += r[0]; } return t; }\n"
      "int first() { int t = 0; for (auto& x : r) { r[0] = 7; t += x; if (x > 40) break; x = t; } return t + r[0] + r[1] + r[2]; }\n",
      {},
      { "total()", "total()", "nested()", "both()", "first()" } },
    { "nested loops by reference over one span of structs see each other's writes",
      "struct S { float v = 1.0f; int k = 2; double d = 0.5; };\nspan<S, 3> ss;\n"
      "float f() { for (auto& a : ss) { a.v += 3.0f; for (auto& b : ss) b.v += a.v; } return ss[0].v + ss[1].v * 10.0f + ss[2].v * 100.0f; }\n"
      "int g() { int t = 0; for (auto& a : ss) { t += a.k; for (auto& b : ss) { b.k = b.k * 2 + t; t += a.k; } } return t; }\n"
      "double h() { for (auto& a : ss) { double x = a.d; for (auto& b : ss) { b.d -= x; a.d += 1.0; } a.d *= a.d; } return ss[0].d + ss[1].d + ss[2].d; }\n",
      {},
      { "f()", "g()", "h()", "f()" } },
    { "an inner loop's element sees a write through the outer loop's reference in the same iteration",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 3> si = { 3, -7, 11 };\nfloat cf0 = -2.0f;\n"
      "float f() { float t = 0.0f; for (auto& x : sf) { for (auto& y : sf) { x = 0.0f; t = t * 2.0f + y; } } return t; }\n"
      "int g() { int t = 0; for (auto& x : si) { for (auto& y : si) { y += 1; t = t * 3 + x; } } return t; }\n"
      "int h() { int t = 0; for (auto& x : si) { for (auto& y : si) { for (auto& z : si) { x += 2; t = t * 2 + z - y; } } } return t; }\n"
      "float k() { for (auto& x : sf) { for (auto& y : sf) { x = (float) (si[0] % si[0]); cf0 *= (-0.75f - ((cf0 < 1e10f) ? y : 3.0f)); } } return cf0; }\n"
      "float get() { float s = 0.0f; for (auto x : sf) { s = s * 3.0f + x; } return s; }\n",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 3> si = { 3, -7, 11 };\nfloat cf0 = -2.0f;\n"
      "float f() { float t = 0.0f; for (auto& x : sf) { for (auto& y : sf) { x = 0.0f; t = t * 2.0f + y; } } return t; }\n"
      "int g() { int t = 0; for (auto& x : si) { for (auto& y : si) { y += 1; t = t * 3 + x; } } return t; }\n"
      "int h() { int t = 0; for (auto& x : si) { for (auto& y : si) { for (auto& z : si) { x += 2; t = t * 2 + z - y; } } } return t; }\n"
      "float k() { for (auto& x : sf) { for (auto& y : sf) { x = (float) imod_ (si[0], si[0]); cf0 *= (-0.75f - ((cf0 < 1e10f) ? y : 3.0f)); } } return cf0; }\n"
      "float get() { float s = 0.0f; for (auto x : sf) { s = s * 3.0f + x; } return s; }\n",
      { "f()", "get()", "g()", "h()", "k()", "get()" } },
    { "an iterator kept in its element, first read on the right side of ||",
      "span<int, 4> si = { 3, -7, 11, 0 };\nint ci1 = 1;\nfloat cf1 = 3.0f;\n"
      "float f(double p0) { for (auto& x : si) { if ((Math.min(1000.5 / p0, (double) cf1) < 1.0) || x) { return (float) (x - ci1); } } return 0.5f; }\n",
      {},
      { "f(-1.25)", "f(2.0)" } },
    { "an object iterator by value is a copy of its element",
      "struct S { float a = 0.5f; int b = 2; float take(float x) { a -= x; return a; } };\nspan<S, 2> ss;\n"
      "float f() { float t = 0.0f; for (auto x : ss) { for (auto& y : ss) { t += y.take(x.a + x.a); } t += x.a; } return t; }\n"
      "int g() { int t = 0; for (auto x : ss) { ss[1].b += 5; t = t * 10 + x.b; } return t; }\n"
      "int h() { for (auto x : ss) { x.b = 9; x.a = 1.0f; } return ss[0].b + ss[1].b; }\n"
      "float k() { return ss[0].a + ss[1].a; }\n",
      {},
      { "f()", "g()", "h()", "k()", "f()" } },
    { "an iterator by value is a copy while a nested loop writes the elements",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "void add() { for (auto x : sf) { for (auto& y : sf) { y += x; } } }\n"
      "float g() { float s = 0.0f; for (auto x : sf) { s = s * 3.0f + x; } return s; }\n",
      {},
      { "add()", "g()" } },
    // Reduced from a generated program: an object's address first loaded on one side of a
    // short circuit and a ternary that make calls, used after the paths meet.
    { "an object's address loaded on one path of a short circuit",
      "int ci0 = 100;\n"
      "float cf0 = 0.1f;\n"
      "double cd0 = 1000.5;\n"
      "wrap<4> w;\n"
      "struct S {\n"
      "  float a = 0.5f;\n"
      "  int b = 2;\n"
      "  double c = -1.5;\n"
      "  float stepA(float x) {\n"
      "    return (double) a;\n"
      "  }\n"
      "};\n"
      "S o;\n"
      "span<S, 2> ss;\n"
      "int f0(double p0) {\n"
      "  return (((int) ss[0].c == (int) (double) ci0) ? ((ci0 % ci0) - (o.b % 1)) : (int) cf0);\n"
      "}\n"
      "float f3(float p0, float p1) {\n"
      "  return 1e10f;\n"
      "}\n"
      "double f4(int p0, float p1, int p2) {\n"
      "  int l0 = (((-2.0) != 0.0) || ci0);\n"
      "  double l1 = (cd0 / 0.5);\n"
      "  if ((((((int) w - o.b) < (int) 3.0f) && f0(l1) ? (cf0 % cf0) : ((l1 > 0.5) && p0 ? (-0.75f) : cf0)) >= f3(1000.5f, (o.a % cf0))) && (int) (p1 + cf0)) {\n"
      "    if ((((p1 > ss[0].a) || (int) ss[0].a) > (((int) w * p0) + ((int) w + o.b))) && (!((o.c > l1)))) {\n"
      "      if (((ss[0].a / 3.0f) < ss[0].a)) {\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "  return (double) ci0;\n"
      "}\n",
      "int ci0 = 100;\n"
      "float cf0 = 0.1f;\n"
      "double cd0 = 1000.5;\n"
      "wrap<4> w;\n"
      "struct S {\n"
      "  float a = 0.5f;\n"
      "  int b = 2;\n"
      "  double c = -1.5;\n"
      "  float stepA(float x) {\n"
      "    return ((double) a);\n"
      "  }\n"
      "};\n"
      "S o;\n"
      "span<S, 2> ss;\n"
      "int f0(double p0) {\n"
      "  return ((toInt_ (ss[0].c) == toInt_ (((double) ci0))) ? (imod_ (ci0, ci0) - imod_ (o.b, 1)) : toInt_ (cf0));\n"
      "}\n"
      "float f3(float p0, float p1) {\n"
      "  return 1e10f;\n"
      "}\n"
      "double f4(int p0, float p1, int p2) {\n"
      "  int l0 = ((int) (((-2.0) != 0.0) || ci0));\n"
      "  double l1 = (cd0 / 0.5);\n"
      "  if (std::apply ([] (auto x0_, auto x1_) { return (x0_ >= x1_); }, std::tuple { (((((int) w) - o.b) < toInt_ (3.0f)) && f0(l1) ? fmod_ (cf0, cf0) : ((l1 > 0.5) && p0 ? (-0.75f) : cf0)), f3(1000.5f, fmod_ (o.a, cf0)) }) && toInt_ ((p1 + cf0))) {\n"
      "    if ((((int) ((p1 > ss[0].a) || toInt_ (ss[0].a))) > ((((int) w) * p0) + (((int) w) + o.b))) && ((int) !((int) ((o.c > l1))))) {\n"
      "      if (((ss[0].a / 3.0f) < ss[0].a)) {\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "  return ((double) ci0);\n"
      "}\n",
      { "f4(3, 0.75f, 3)" } },
    // Reduced from a generated program: the early return jumps past the address register the
    // fall-through path made for the wrap, which the next inlined body read.
    { "an inlined body returning from inside a loop, then a wrap read after it",
      "float cf0 = 1e10f;\nspan<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 4> si = { 3, -7, 11, 0 };\nwrap<4> w;\n"
      "int f0() { for (auto& x0 : si) { if (x0 > 5) { return 1; } } cf0 *= (((int) w == 0) ? cf0 : 2.0f); return 2; }\n"
      "float f1() { sf[0] += sf[w]; return 1.0f; }\n"
      "float f3() { int l0 = f0(); float l1 = f1(); return sf[0] + cf0; }\n",
      {},
      { "f3()", "f3()" } },
    // Reduced from a generated program: a break in the first iteration skips the read of o.a
    // that the code after the loop took for loaded.
    { "a member read in a loop body after a break, read again after the loop",
      "int ci0 = 0;\n"
      "float cf0 = -3.5f;\n"
      "double cd0 = -3.5;\n"
      "struct S {\n"
      "  float a = 0.5f;\n"
      "  int b = 2;\n"
      "  double c = -1.5;\n"
      "  int bumpB(int x) {\n"
      "    if (x > b) { b += x; }\n"
      "    return b;\n"
      "  }\n"
      "};\n"
      "S o;\n"
      "span<S, 2> ss;\n"
      "float f2() {\n"
      "  for (auto& x0 : ss) {\n"
      "    ci0 += x0.bumpB(ss[0].b);\n"
      "    if (ci0 > 1) { break; }\n"
      "    float l1 = ((float) (cd0 - o.c) + ((((cf0 <= o.a)) <= (ci0 * ci0)) ? x0.a : (0.0f % cf0)));\n"
      "  }\n"
      "  o.a %= 0.5f;\n"
      "  return o.a;\n"
      "}\n",
      "int ci0 = 0;\n"
      "float cf0 = -3.5f;\n"
      "double cd0 = -3.5;\n"
      "struct S {\n"
      "  float a = 0.5f;\n"
      "  int b = 2;\n"
      "  double c = -1.5;\n"
      "  int bumpB(int x) {\n"
      "    if (x > b) { b += x; }\n"
      "    return b;\n"
      "  }\n"
      "};\n"
      "S o;\n"
      "span<S, 2> ss;\n"
      "float f2() {\n"
      "  for (auto& x0 : ss) {\n"
      "    ci0 += x0.bumpB(ss[0].b);\n"
      "    if (ci0 > 1) { break; }\n"
      "    float l1 = ((float) (cd0 - o.c) + ((((int) (cf0 <= o.a)) <= (ci0 * ci0)) ? x0.a : fmod_ (0.0f, cf0)));\n"
      "  }\n"
      "  o.a = fmod_ (o.a, 0.5f);\n"
      "  return o.a;\n"
      "}\n",
      { "f2()", "f2()" } },
    // Reduced from a generated program: cf0 is first loaded into a register inside the branch,
    // and the loop's calls leave it to be stored back, which the return after the if did on
    // the path that never loaded it.
    { "a class variable first loaded in a branch and held across a loop's calls",
      "int ci0 = 100;\n"
      "float cf0 = -3.5f;\n"
      "double cd0 = 1000.5;\n"
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "wrap<4> w;\n"
      "struct S {\n"
      "  float a = 0.5f;\n"
      "  int b = 2;\n"
      "  double c = -1.5;\n"
      "  int bumpB(int x) {\n"
      "    return (((-1) * 65536) + x);\n"
      "  }\n"
      "};\n"
      "S o;\n"
      "span<S, 2> ss;\n"
      "int f2(int p0, float p1, int p2) {\n"
      "  return ss[1].b;\n"
      "}\n"
      "int f3(int p0) {\n"
      "  if ((((1e10f + cf0) * (float) ci0) <= (((o.a == ss[1].a) ? sf[2] : cf0) + ((9 == 100) ? 1000.5f : 3.0f)))) {\n"
      "  } else {\n"
      "  }\n"
      "  double l1 = cd0;\n"
      "  if (((sf[3] - cf0) == cf0)) {\n"
      "    if ((l1 == (((-3.5f) <= cf0) && (2 * (int) w) ? (double) sf[3] : o.c))) { return 3; }\n"
      "      for (auto& x4 : ss) {\n"
      "        ci0 += x4.bumpB(f2(si[1], cf0, (int) w));\n"
      "      }\n"
      "  }\n"
      "  return 9;\n"
      "}\n"
      "float get_cf0() { return cf0; }\n",
      {},
      { "f3(3)", "get_cf0()" } },
    { "negating an inlined parameter bound to a temporary leaves the parameter",
      "int bump(int x) { int n = !x; return x + n * 10; }\n"
      "int f(int k) { return bump(Math.max(k, 7)); }\n"
      "int g(int k) { return bump(k * 3); }\n",
      {},
      { "f(2)", "f(9)", "g(0)", "g(4)" } },
    { "an inlined value parameter bound to an element is a copy the body's writes leave",
      "struct S { double c = -1.5; int b = 2; };\nspan<S, 2> ss;\nspan<float, 2> sf = { 1.0f, 2.0f };\n"
      "double f0(double p1) { for (auto& x : ss) { x.c += p1; } return p1; }\n"
      "double f1() { return f0(ss[1].c) + ss[1].c; }\n"
      "float g0(float p) { sf[0] = 5.0f; return p; }\n"
      "float g1() { sf[0] = 1.0f; return g0(sf[0]); }\n",
      {},
      { "f1()", "f1()", "g1()" } },
    { "an inlined parameter bound to a constant, first loaded on one side of ||",
      "double cd0 = -0.75;\n"
      "double half(double x, int k) { int r = (k > 2 || x > 0.0) ? 1 : 0; return x * 0.5 + (double) r; }\n"
      "double f(int k) { cd0 -= half(-2.0, k); return cd0; }\n"
      "float g(int k) { float y = 3.0f; return (k > 2 && y > 1.0f) ? y : y * 2.0f; }\n",
      {},
      { "f(5)", "f(1)", "g(5)", "g(1)" } },
    // Reduced from a generated program: the allocator moved a live value out of eax for an
    // int division into rbx, which the method's prologue did not save; the caller's loop kept
    // its element pointer there.
    { "a call's result held while the arguments after it are read keeps the caller's registers",
      "span<int, 4> si = { 3, -7, 11, 0 };\nwrap<4> k;\nint bump() { si[1] += 3; return 1; }\n"
      "int h3(int p0, int p1, int p2) { return p0 * 100 + p1 * 10 + p2; }\n"
      "int f(int p) { k = p - 2; return h3(si[k], bump(), si[k]); }\n",
      "span<int, 4> si = { 3, -7, 11, 0 };\nwrap<4> k;\nint bump() { si[1] += 3; return 1; }\n"
      "int h3(int p0, int p1, int p2) { return p0 * 100 + p1 * 10 + p2; }\n"
      "int f(int p) { k = p - 2; const int b = bump(); return h3(si[k], b, si[k]); }\n",
      { "f(3)", "f(3)", "f(4)" } },
    { "a method with an int division keeps the caller's registers",
      "float cf0 = 3.0f;\n"
      "double cd0 = 1.25;\n"
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "struct S {\n"
      "  float a = 0.5f;\n"
      "  int b = 2;\n"
      "  double c = -1.5;\n"
      "  double mixC(double x) {\n"
      "    if ((1e10f < ((float) x + (1e10f * 0.0f)))) {\n"
      "      c -= (1.25 * c);\n"
      "      b = b;\n"
      "      int l0 = (int) 1e10f;\n"
      "    }\n"
      "    if ((a >= (float) (b + b))) {\n"
      "      if ((Math.min(Math.min(b, b), (b + b)) != (((float) 3 != (float) b) ? ((-1) / 65536) : ((2 == b) ? b : b))) || (!((b > b) ? b : b))) {\n"
      "        a %= a;\n"
      "        if ((0.1f == ((float) b - ((-2.0f) * a))) || ((3 % b) * (b - 0))) {\n"
      "          double l1 = ((b < b) && 65536 ? x : (double) (a - a));\n"
      "        } else {\n"
      "        }\n"
      "      } else {\n"
      "        a += (((Math.min(b, 9) + ((b < b) ? b : b)) >= b) ? (float) x : (float) (x / (-3.5)));\n"
      "      }\n"
      "    } else {\n"
      "    }\n"
      "    return c;\n"
      "  }\n"
      "};\n"
      "span<S, 2> ss;\n"
      "void f4(double p0, float p1) {\n"
      "  for (auto& x0 : ss) {\n"
      "    x0.b += ((int) cf0 - (si[2] * 100));\n"
      "    cd0 += x0.mixC(p0);\n"
      "  }\n"
      "}\n",
      "float cf0 = 3.0f;\n"
      "double cd0 = 1.25;\n"
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "struct S {\n"
      "  float a = 0.5f;\n"
      "  int b = 2;\n"
      "  double c = -1.5;\n"
      "  double mixC(double x) {\n"
      "    if ((1e10f < (((float) x) + (1e10f * 0.0f)))) {\n"
      "      c -= (1.25 * c);\n"
      "      b = b;\n"
      "      int l0 = toInt_ (1e10f);\n"
      "    }\n"
      "    if ((a >= ((float) (b + b)))) {\n"
      "      if ((Math.min(Math.min(b, b), (b + b)) != ((((float) 3) != ((float) b)) ? idiv_ ((-1), 65536) : ((2 == b) ? b : b))) || ((int) !((b > b) ? b : b))) {\n"
      "        a = fmod_ (a, a);\n"
      "        if ((0.1f == (((float) b) - ((-2.0f) * a))) || (imod_ (3, b) * (b - 0))) {\n"
      "          double l1 = ((b < b) && 65536 ? x : ((double) (a - a)));\n"
      "        } else {\n"
      "        }\n"
      "      } else {\n"
      "        a += (((Math.min(b, 9) + ((b < b) ? b : b)) >= b) ? ((float) x) : ((float) (x / (-3.5))));\n"
      "      }\n"
      "    } else {\n"
      "    }\n"
      "    return c;\n"
      "  }\n"
      "};\n"
      "span<S, 2> ss;\n"
      "void f4(double p0, float p1) {\n"
      "  for (auto& x0 : ss) {\n"
      "    x0.b += (toInt_ (cf0) - (si[2] * 100));\n"
      "    cd0 += x0.mixC(p0);\n"
      "  }\n"
      "}\n",
      { "f4(-1.25, 0.75f)", "f4(-1.25, 0.75f)" } },
    { "a member written through a loop's element, then read by an inlined method through a subscript of the same span",
      "struct S { int b = 2; double c = -1.5; double mixC(double x) { b = b + 1; return c; } };\n"
      "span<S, 2> ss;\n"
      "double f() { double t = 0.0; for (auto& x1 : ss) { x1.b += 5; t += x1.mixC(ss[1].mixC(t)); } return t; }\n"
      "int g() { return ss[0].b * 100 + ss[1].b; }\n",
      {},
      { "f()", "g()" } },
    { "a function inlined twice whose loops run over one span, the second copy after other loops",
      "double cd0 = -2.0;\n"
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; double mixC(double x) { c -= x; return 1.0; } };\n"
      "span<S, 2> ss;\n"
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "float f0() { for (auto& x0 : ss) { cd0 += x0.mixC(-4.0); } for (auto& x1 : si) { } return 2.0f; }\n"
      "double f4(double p0) {\n"
      "  for (auto& x1 : ss) { cd0 += x1.mixC(0.0); if (f0() <= -3.5f) { if (ss[0].mixC(cd0) < 0.0) { break; } } }\n"
      "  for (auto& x6 : ss) { x6.b += 3; for (auto& x7 : si) { ss[0].a += f0(); } }\n"
      "  return ss[0].c;\n"
      "}\n"
      "double get() { return cd0; }\n",
      {},
      { "f4(-1.25)", "get()" } },
    { "a function inlined twice into one condition, its loop's element read by value in a remainder",
      "int ci0 = 3;\nfloat cf0 = 0.0f;\ndouble cd0 = 0.1;\n"
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "struct S { int b = 2; double c = -1.5; };\nS o;\nspan<S, 2> ss;\n"
      "float f0(double p0, int p1) {\n"
      "  if ((((ss[1].c + 1e300) - Math.min((-0.75), cd0)) == 1e300)) {\n"
      "    for (auto x0 : sf) {\n"
      "      if ((Math.max((p0 / cd0), (-2.0)) == (p0 * (o.c - p0)))) {\n"
      "        if (((double) (cf0 * 3.0f) >= (((cd0 % p0) <= o.c) ? 0.0 : (cd0 + o.c)))) { return (cf0 * (x0 % x0)); }\n"
      "      } else {\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "  return cf0;\n"
      "}\n"
      "float f1() { if ((f0(o.c, (int) cf0) >= f0(Math.max((-3.5), 1000.5), (o.b % ci0)))) { } return 3.0f; }\n",
      "int ci0 = 3;\nfloat cf0 = 0.0f;\ndouble cd0 = 0.1;\n"
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "struct S { int b = 2; double c = -1.5; };\nS o;\nspan<S, 2> ss;\n"
      "float f0(double p0, int p1) {\n"
      "  if ((((ss[1].c + 1e300) - Math.min((-0.75), cd0)) == 1e300)) {\n"
      "    for (auto x0 : sf) {\n"
      "      if ((Math.max((p0 / cd0), (-2.0)) == (p0 * (o.c - p0)))) {\n"
      "        if (((double) (cf0 * 3.0f) >= ((fmod_ (cd0, p0) <= o.c) ? 0.0 : (cd0 + o.c)))) { return (cf0 * fmod_ (x0, x0)); }\n"
      "      } else {\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "  return cf0;\n"
      "}\n"
      "float f1() { const float a = f0(o.c, toInt_ (cf0)); const float b = f0(Math.max((-3.5), 1000.5), imod_ (o.b, ci0)); if (a >= b) { } return 3.0f; }\n",
      { "f1()" } },
    // Two inlined copies of a nested loop whose inner iterator lives in its element (the body
    // names the span): the outer loop gave the inner iterator's register up after the first copy,
    // and the second copy's loop found it still on the free list.
    { "a nested loop inlined twice keeps its inner iterator's register",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 2> si = { 3, -7 };\n"
      "void scale() { for (auto& a : si) { for (auto& x : sf) { sf[1] += 1.0f; x = 0.5f * x; } } }\n"
      "float f(int k) { if (k > 1) { scale(); } scale(); return sf[0] + sf[1] * 10.0f + sf[2] * 100.0f + sf[3] * 1000.0f; }\n",
      {},
      { "f(3)", "f(0)" } },
    { "blocks and loops side by side on one line have scopes of their own",
      "span<float, 2> a = { 1.5f, 2.25f };\nspan<int, 2> b = { 3, 5 };\n"
      "int f() { int t = 0; for (auto x : a) { t += (int) (x * 4.0f); } for (auto x : b) { t = t * 3 + x; } return t; }\n"
      "int g() { int t = 0; { int x = 4; t += x; } { float x = 2.5f; t += (int) (x * 2.0f); } return t; }\n"
      "int h() { int t = 0; for (auto& x : a) { x += 1.0f; t += (int) x; } for (auto& x : b) { x += 1; t = t * 3 + x; } return t; }\n"
      "int k() { int t = 0; for (auto& y : b) { for (auto& x : a) { x -= 0.5f; t += (int) x; } for (auto& x : b) { x += 2; t = t * 3 + x; } } return t; }\n",
      {},
      { "f()", "g()", "h()", "h()", "k()" } },
    // A local's register is handed on after its last use; the next inlined copy of the body
    // names the local again while the register still waits on the free list.
    { "a local of an inlined method given up after its last use, named again by the next copy",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "struct S { float a = 0.5f; int b = 2; float step(float x) { int l0 = 3; b = ((a <= x) || (4 * l0)); return x + (float) b; } };\n"
      "span<S, 2> ss;\n"
      "float f() { float t = 0.0f; for (auto& x : sf) { t += ss[1].step(x); } return t + ss[1].step(0.25f); }\n"
      "int g(int k) { int a = k * 3; int b = a + 1; int c = b * b; float d = (float) c * 0.5f; int e = (int) d - a; return e + k; }\n",
      {},
      { "f()", "g(3)", "g(-7)" } },
    // The value of a ternary is taken where it is evaluated; with a constant condition folded
    // away, the member became an operand read after the call that writes it.
    { "a ternary with a constant condition keeps its value when the other operand writes the variable",
      "struct S { int b = 2; int bump(int x) { b = x; return b - 1; } };\nS o;\nint ci0 = 7;\n"
      "int f() { o.b = 2; return ((ci0 == 65536) || 65536 ? o.b : ci0) > o.bump(5); }\n"
      "int g() { o.b = 2; int t = (1 ? o.b : ci0) * 10; return (1 ? o.b : ci0) + o.bump(t); }\n",
      "struct S { int b = 2; int bump(int x) { b = x; return b - 1; } };\nS o;\nint ci0 = 7;\n"
      "int f() { o.b = 2; return val_ ((ci0 == 65536) || 65536 ? o.b : ci0) > o.bump(5); }\n"
      "int g() { o.b = 2; int t = (1 ? o.b : ci0) * 10; return val_ (1 ? o.b : ci0) + o.bump(t); }\n",
      { "f()", "g()" } },
    // The inlined body returns early and writes the class variable it was passed: the variable
    // was loaded before the body, then set up again by the argument, and its register held a
    // value on one path only.
    { "a class variable passed to an inlined body that returns early and writes it",
      "int ci0 = 7;\ndouble cd0 = -2.0;\nspan<int, 4> si = { 3, -7, 11, 0 };\nstruct S { float a = 0.5f; double c = -1.5; };\nspan<S, 2> ss;\n"
      "int f0(double p1) { if ((1.25 >= 3.0)) { cd0 /= 1e300; } else { if ((ss[1].c != 3.0)) { return ci0; } } for (auto& x1 : si) { cd0 += cd0; } return 1; }\n"
      "int f2(double k) { ci0 += f0(cd0); ss[1].c = k; return ci0; }\n"
      "double get() { return cd0; }\n",
      {},
      { "f2(3.0)", "get()", "f2(-2.0)", "get()", "f2(0.5)", "get()" } },
    { "an inlined function's object parameter by value is a copy its body's writes leave",
      "struct S { float a = 0.5f; int b = 2; };\nS o;\nspan<S, 2> ss;\n"
      "int bump() { o.a += 1.0f; return 1; }\n"
      "float take(S s, int k) { s.a += 1.0f; s.b = 7; return s.a * 10.0f + (float) (k + s.b); }\n"
      "float f() { return take(o, 1) + o.a + (float) o.b; }\n"
      "float g() { return take(o, bump()) + o.a; }\n"
      "float h() { float t = 0.0f; for (auto& x : ss) { t += take(x, 2); } return t + ss[0].a + ss[1].a + (float) ss[1].b; }\n",
      "struct S { float a = 0.5f; int b = 2; };\nS o;\nspan<S, 2> ss;\n"
      "int bump() { o.a += 1.0f; return 1; }\n"
      "float take(S s, int k) { s.a += 1.0f; s.b = 7; return s.a * 10.0f + (float) (k + s.b); }\n"
      "float f() { return take(o, 1) + o.a + (float) o.b; }\n"
      "float g() { const int b = bump(); return take(o, b) + o.a; }\n"
      "float h() { float t = 0.0f; for (auto& x : ss) { t += take(x, 2); } return t + ss[0].a + ss[1].a + (float) ss[1].b; }\n",
      { "f()", "g()", "h()", "f()" } },
    { "an inlined call evaluates its arguments from left to right",
      "int t = 0;\nint a() { t = t * 10 + 1; return 1; }\nint b() { t = t * 10 + 2; return 2; }\nint c() { t = t * 10 + 3; return 3; }\n"
      "int f(int x, int y, int z) { return x * 100 + y * 10 + z; }\n"
      "struct S { int k = 0; int m(int x, int y) { return k + x * 10 + y; } };\nS o;\n"
      "int g() { t = 0; int r = f(a(), b(), c()); return r * 1000 + t; }\n"
      "int h() { t = 0; int r = o.m(c(), a()) + f(b(), 0, a()); return r * 1000 + t; }\n",
      "int t = 0;\nint a() { t = t * 10 + 1; return 1; }\nint b() { t = t * 10 + 2; return 2; }\nint c() { t = t * 10 + 3; return 3; }\n"
      "int f(int x, int y, int z) { return x * 100 + y * 10 + z; }\n"
      "struct S { int k = 0; int m(int x, int y) { return k + x * 10 + y; } };\nS o;\n"
      "int g() { t = 0; const int x = a(); const int y = b(); const int z = c(); int r = f(x, y, z); return r * 1000 + t; }\n"
      "int h() { t = 0; const int p = c(); const int q = a(); const int l = o.m(p, q); const int u = b(); const int v = a(); int r = l + f(u, 0, v); return r * 1000 + t; }\n",
      { "g()", "h()" } },
    // A variable, member or element passed to a call is read once every argument is evaluated,
    // as a called function receives it; a computed value is read where it is computed.
    { "an argument read after a later argument's call writes it",
      "double cd0 = -2.0;\nint ci0 = 5;\n"
      "struct S { float a = 0.5f; double c = -1.5; float stepA(float x) { a += x; c += 1.0; return x; } };\nS o;\nspan<S, 2> ss;\n"
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "int bump() { cd0 += 4.0; ci0 += 10; ss[1].c += 2.0; si[2] += 5; return 1; }\n"
      "double f0(double p0, int p1) { return p0 + 1.0; }\nint h0(int p0, int p1) { return p0 + p1; }\n"
      "float k0(float p0, float p1) { return p0 * 2.0f + p1; }\n"
      "double a1() { return f0(cd0, bump()); }\nint a2() { return h0(ci0, bump()); }\n"
      "double a3() { return f0(ss[1].c, bump()); }\nint a4() { return h0(si[2], bump()); }\n"
      "float a5() { return k0(o.a, o.stepA(1.5f)); }\ndouble a6() { return f0(o.c, (int) o.stepA(0.25f)); }\n"
      "int a7() { int t = 0; for (auto& x : si) { t += h0(x, bump()); } return t; }\n"
      "double a8() { return f0(cd0 * 1.0, bump()); }\n",
      "double cd0 = -2.0;\nint ci0 = 5;\n"
      "struct S { float a = 0.5f; double c = -1.5; float stepA(float x) { a += x; c += 1.0; return x; } };\nS o;\nspan<S, 2> ss;\n"
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "int bump() { cd0 += 4.0; ci0 += 10; ss[1].c += 2.0; si[2] += 5; return 1; }\n"
      "double f0(double p0, int p1) { return p0 + 1.0; }\nint h0(int p0, int p1) { return p0 + p1; }\n"
      "float k0(float p0, float p1) { return p0 * 2.0f + p1; }\n"
      "double a1() { const int b = bump(); return f0(cd0, b); }\nint a2() { const int b = bump(); return h0(ci0, b); }\n"
      "double a3() { const int b = bump(); return f0(ss[1].c, b); }\nint a4() { const int b = bump(); return h0(si[2], b); }\n"
      "float a5() { const float b = o.stepA(1.5f); return k0(o.a, b); }\n"
      "double a6() { const int b = (int) o.stepA(0.25f); return f0(o.c, b); }\n"
      "int a7() { int t = 0; for (auto& x : si) { const int b = bump(); t += h0(x, b); } return t; }\n"
      "double a8() { const double a = cd0 * 1.0; const int b = bump(); return f0(a, b); }\n",
      { "a1()", "a2()", "a3()", "a4()", "a5()", "a6()", "a7()", "a8()", "a1()" } },
    { "a member of an element picked by a wrap set just before the access",
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nspan<S, 4> ss;\nspan<int, 4> si = { 3, -7, 11, 0 };\nwrap<4> w;\n"
      "float f() { w = 1; ss[w].a = 3.0f; w = 2; ss[w].a = 9.0f; return ss[1].a * 10.0f + ss[2].a; }\n"
      "float g() { wrap<4> k; k = 3; float r = ss[k].a; k = 1; r += ss[k].a * 10.0f; ss[k].a = r; return ss[1].a + ss[3].a; }\n"
      "float h() { float t = 0.0f; for (auto x : si) { w += x; ss[w].a += 1.0f; t = t * 2.0f + ss[w].a; } return t; }\n"
      "double d() { wrap<4> k; double t = 0.0; for (auto& x : ss) { k += 3; x.c += ss[k].c; t += x.c; } return t; }\n",
      {},
      { "f()", "g()", "h()", "d()", "f()" } },
    { "a class variable only read in a loop with calls, first loaded on a path a continue skips",
      "double cd0 = 1.25;\nspan<float, 2> sf = { 1.5f, -2.0f };\nspan<int, 2> si = { 3, -7 };\n"
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nspan<S, 2> ss;\nint f2() { return 1; }\n"
      "int f(int p1) { double l0 = cd0 + 1.0; for (auto& x4 : si) { if (p1 != 0) { continue; } if ((0.0 % cd0) == 2.0) { for (auto x5 : sf) { ss[0].c *= cd0; x4 -= f2(); } } } return 100; }\n"
      "double get() { return cd0; }\n",
      "double cd0 = 1.25;\nspan<float, 2> sf = { 1.5f, -2.0f };\nspan<int, 2> si = { 3, -7 };\n"
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nspan<S, 2> ss;\nint f2() { return 1; }\n"
      "int f(int p1) { double l0 = cd0 + 1.0; for (auto& x4 : si) { if (p1 != 0) { continue; } if (fmod_ (0.0, cd0) == 2.0) { for (auto x5 : sf) { ss[0].c *= cd0; x4 -= f2(); } } } return 100; }\n"
      "double get() { return cd0; }\n",
      { "f(3)", "get()", "f(0)", "get()" } },
    { "a return in a later iteration stores a class variable the body writes after it",
      "int ci0 = 2;\nspan<int, 4> si = { 3, -7, 11, 0 };\n"
      "float f() { for (auto x : si) { if (x < 0) { return 1.0f; } ci0 *= x; } return 0.0f; }\n"
      "struct S { int b = 2; int bumpB(int x) { return Math.max(x, 3 * b); } };\nS o;\n"
      "float g() { for (auto x : si) { if (o.bumpB(x) > 9) { return 2.0f; } ci0 *= x; } return 0.0f; }\n"
      "int get() { return ci0; }\n",
      {},
      { "f()", "get()", "g()", "get()" } },
    { "a NaN times -1 keeps its sign, and 0.0 - 0.0 is +0.0, the zero a literal or a constant expression",
      "double z = 0.0;\nint b = 0;\n"
      "double nanTimesMinusOne() { double n = z / z; n *= (0.5 * (-2.0)); return n; }\n"
      "double zeroMinus(int i) { return 0.0 - (double) (i % 3); }\n"
      "float scaledZeroMinus(float x) { return x * ((0.0f / 1e10f) - (float) b); }\n"
      "double productZeroMinus(int i) { return (0.0 * 3.0) - (double) i; }\n",
      "double z = 0.0;\nint b = 0;\n"
      "double nanTimesMinusOne() { double n = z / z; n *= (0.5 * (-2.0)); return n; }\n"
      "double zeroMinus(int i) { return sub_ (0.0, (double) imod_ (i, 3)); }\n"
      "float scaledZeroMinus(float x) { return x * sub_ ((0.0f / 1e10f), (float) b); }\n"
      "double productZeroMinus(int i) { return sub_ ((0.0 * 3.0), (double) i); }\n",
      { "nanTimesMinusOne()", "zeroMinus(3)", "zeroMinus(4)", "scaledZeroMinus(-0.75f)", "scaledZeroMinus(2.5f)", "productZeroMinus(0)",
        "productZeroMinus(2)" } },
    { "an inlined method's result is a value, not the member a later call in the expression writes",
      "struct S { int b = 2; float stepA(float x) { b /= 65536; return x; } int bumpB(int x) { return b; } };\nS o;\nspan<S, 2> ss;\n"
      "int f() { int t = 0; for (auto& x0 : ss) { if (o.bumpB(1) != ((o.stepA(1.0f) > 0.5f) ? 2 : 3)) { t += 10; } else { t += 1; } } return t; }\n",
      "struct S { int b = 2; float stepA(float x) { b = idiv_ (b, 65536); return x; } int bumpB(int x) { return b; } };\nS o;\nspan<S, 2> ss;\n"
      "int f() { int t = 0; for (auto& x0 : ss) { const int l = o.bumpB(1); const int r = (o.stepA(1.0f) > 0.5f) ? 2 : 3; if (l != r) { t += 10; } else { t += 1; } } return t; }\n",
      { "f()" } },
    { "a return out of a loop by reference keeps what the body wrote into the element",
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "int inner(int k) { for (auto& x : si) { x += k; if (x > 5) { return 1; } } return 0; }\n"
      "int f() { return inner(4) + inner(1); }\n"
      "int get() { int s = 0; for (auto x : si) { s = s * 31 + x; } return s; }\n",
      {},
      { "f()", "get()", "inner(2)", "get()" } },
    { "an outer element read before a nested loop, written there after a call",
      "span<int, 4> si = { 3, -7, 11, 0 };\nstruct S { int b = 2; int one(int x) { return 1; } };\nspan<S, 2> ss;\ndouble c = 1.0;\n"
      "int f() { for (auto& x : si) { c *= (x == -4) ? 1.0 : -2.0; for (auto& y : ss) { y.b += x; x += y.one(1); } } return 0; }\n"
      "int g() { return ss[0].b * 1000 + ss[1].b; }\nint k() { return si[0] * 1000 + si[3]; }\ndouble h() { return c; }\n",
      {},
      { "f()", "g()", "k()", "h()" } },
    { "an element named on both sides of a + whose right side is a ternary",
      "span<int, 4> si = { 3, -7, 11, 0 };\nstruct S { int b = 2; };\nspan<S, 2> ss;\n"
      "int f(int k) { si[3] += 4; for (auto& x : ss) { x.b += si[3] + (k > 0 ? si[3] : 0); } return si[3]; }\n"
      "int get() { return si[3] * 1000 + ss[0].b * 100 + ss[1].b; }\n",
      {},
      { "f(1)", "get()", "f(0)", "get()" } },
    { "an element by reference read again after a call that writes it",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 4> si = { 3, -7, 11, 0 };\n"
      "double bump() { sf[0] += 1.0f; return 0.0; }\nfloat call(int k) { double d = bump(); return 1.0f; }\n"
      "void f() { for (auto& x : sf) { float q = call(x > -2.0f); si[1] += (int) x; } }\n"
      "int g() { for (auto& x : sf) { if (x > 5.0f) { si[2] = 1; } float q = call(1); x *= 2.0f; si[3] += (int) x; } return si[3]; }\n"
      "int get() { return si[1] * 1000 + si[2]; }\nfloat first() { return sf[0]; }\n",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 4> si = { 3, -7, 11, 0 };\n"
      "double bump() { sf[0] += 1.0f; return 0.0; }\nfloat call(int k) { double d = bump(); return 1.0f; }\n"
      "void f() { for (auto& x : sf) { float q = call(x > -2.0f); si[1] += toInt_ (x); } }\n"
      "int g() { for (auto& x : sf) { if (x > 5.0f) { si[2] = 1; } float q = call(1); x *= 2.0f; si[3] += toInt_ (x); } return si[3]; }\n"
      "int get() { return si[1] * 1000 + si[2]; }\nfloat first() { return sf[0]; }\n",
      { "f()", "get()", "first()", "g()", "get()", "first()" } },
    // A cast is a value computed where it stands; a plain variable is read where the operation
    // runs, after the calls of its operands (see inOrder in the program generator).
    { "a wrap's value cast before a call on the right that changes the wrap",
      "wrap<4> w;\nint n = 1;\nstruct S { int b = 2; };\nspan<S, 2> ss;\n"
      "int step() { w -= 1; return 7; }\n"
      "int f() { for (auto& x : ss) { n += 1; ss[0].b -= (((int) w * step()) % n); } return (int) w; }\n"
      "double g() { return (double) w + (double) step(); }\n"
      "int get() { return ss[0].b * 1000 + ss[1].b; }\n",
      "wrap<4> w;\nint n = 1;\nstruct S { int b = 2; };\nspan<S, 2> ss;\n"
      "int step() { w -= 1; return 7; }\n"
      "int f() { for (auto& x : ss) { n += 1; const int l = (int) w; ss[0].b -= imod_ (l * step(), n); } return (int) w; }\n"
      "double g() { const double l = (double) (int) w; return l + (double) step(); }\n"
      "int get() { return ss[0].b * 1000 + ss[1].b; }\n",
      { "f()", "get()", "g()", "f()", "get()" } },
    { "every compound operator on a wrap",
      "wrap<8> w;\n"
      "int add() { w = 6; w += 3; return w; }\n"
      "int sub() { w = 1; w -= 3; return w; }\n"
      "int mul() { w = 5; w *= 3; return w; }\n"
      "int dvd() { w = 7; w /= 2; return w; }\n"
      "int rem() { w = 7; w %= 4; return w; }\n"
      "int chain(int x) { w = x; w += x; w *= 3; w -= 1; return w; }\n",
      {},
      { "add()", "sub()", "mul()", "dvd()", "rem()", "chain(5)", "chain(-3)" } },
    // A loop may keep a wrap of the class data in a register; these reach the wrap's memory
    // in every way a loop body can while the register holds it.
    { "a class wrap read and written in a loop, with calls that read and write it",
      "span<float, 8> tb = { 0.5f, -1.0f, 0.75f, 2.0f, -0.25f, 1.5f, 0.125f, -2.0f };\nwrap<8> ix;\n"
      "void bump() { ix += 3; }\nint peek() { return ix; }\nint get() { return ix; }\n"
      "float kernel() { float t = 0.0f; for (auto& v : tb) { int i = ix; v = v + tb[ix]; ix = i + 5; t += v; } return t; }\n"
      "float called() { float t = 0.0f; for (auto& v : tb) { t += tb[ix]; ix = ix + 1; if (v > 0.5f) bump(); t += (float) peek(); } return t; }\n"
      "int compound() { for (auto& v : tb) { ix += 3; ix *= 5; if (v < 0.0f) ix -= 1; } return ix; }\n"
      "int nested() { int t = 0; for (auto& v : tb) { ix = ix + 1; for (auto& u : tb) { if (u > 1.0f) ix += 2; t += ix; } } return t; }\n"
      "float mixed() { float t = 0.0f; for (auto& v : tb) { t += tb[ix] * (float) (int) ix; ix = ix + 1; t += tb[ix] - (float) (int) ix; tb[ix] = t * 0.125f; ix += 3; t -= tb[ix]; int j = ix; ix = j * 3 + (int) ix; t += (float) j; } return t; }\n",
      {},
      { "kernel()", "get()", "kernel()", "called()", "get()", "compound()", "nested()", "get()", "mixed()", "get()", "mixed()" } },
    { "a class wrap written in a loop that breaks, continues or returns",
      "span<float, 6> tb = { 0.5f, -1.0f, 0.75f, 2.0f, -0.25f, 1.5f };\nwrap<16> ix;\nint get() { return ix; }\n"
      "int brk(int stop) { int t = 0; for (auto& v : tb) { ix = ix + 3; if ((int) ix == stop) break; t += ix; } return t * 100 + ix; }\n"
      "int cont() { for (auto& v : tb) { ix = ix + 5; if (v > 0.0f) continue; ix = ix + 1; } return ix; }\n"
      "int early(int stop) { for (auto& v : tb) { ix += 7; if ((int) ix > stop) return ix * 10; } return ix; }\n"
      "void leave() { for (auto& v : tb) { ix += 1; if (v > 1.0f) return; } }\n",
      {},
      { "brk(9)", "get()", "brk(100)", "get()", "cont()", "get()", "early(12)", "get()", "early(100)", "get()", "leave()", "get()" } },
    { "a class wrap reached through a reference inside a loop that names it",
      "span<float, 4> tb = { 0.5f, -1.0f, 0.75f, 2.0f };\nwrap<8> ix;\nint get() { return ix; }\n"
      "void viaParameter(wrap<8>& w) { for (auto& v : tb) { w = w + 1; ix = ix + 2; } }\n"
      "int throughParameter() { viaParameter(ix); return ix; }\n",
      {},
      { "throughParameter()", "get()", "throughParameter()" } },
    { "a local wrap read and written in loops, leaving them every way",
      "span<float, 8> tb = { 0.5f, -1.0f, 0.75f, 2.0f, -0.25f, 1.5f, 0.125f, -2.0f };\n"
      "void bump(wrap<8>& w) { w += 3; }\n"
      "float fir(int k) { float t = 0.0f; for (auto& v : tb) { int p = k; wrap<8> r; for (auto& c : tb) { r = p; t += c * tb[r]; p = p - 1; } t += (float) r; k = k + 1; } return t; }\n"
      "int brk(int k) { wrap<8> r; int t = 0; for (auto& v : tb) { r += k; if (v > 1.0f) break; t = t * 3 + r; } return t * 10 + r; }\n"
      "int early(int k) { wrap<8> r = 5; for (auto& v : tb) { for (auto& u : tb) { r *= k; if (u < -1.5f) return r + 100; if (u > 0.6f) continue; r -= 1; } } return r; }\n"
      "int passed(int k) { wrap<8> r; int t = 0; for (auto& v : tb) { r = r + k; bump(r); t += tb[r] > 0.0f ? (int) r : 0 - r; } return t * 10 + r; }\n"
      "float around(int k) { wrap<8> r = k; float t = tb[r]; for (auto& v : tb) { r = r + 3; t += tb[r]; } return t + tb[r] * 10.0f; }\n"
      "int fresh() { int t = 0; for (auto& v : tb) { wrap<8> r; r += 3; t = t * 10 + r; } return t; }\n"
      "struct S { float a = 1.0f; };\nspan<S, 8> ss;\n"
      "float reindexed(int k) { wrap<8> r = k; float t = 0.0f; for (auto& v : tb) { t += tb[r]; r = r + 1; t += tb[r] * 2.0f; tb[r] = t; r += 3; t -= tb[r]; ss[r].a += t; r -= 1; t += ss[r].a; } return t; }\n",
      "span<float, 8> tb = { 0.5f, -1.0f, 0.75f, 2.0f, -0.25f, 1.5f, 0.125f, -2.0f };\n"
      "void bump(wrap<8>& w) { w += 3; }\n"
      "float fir(int k) { float t = 0.0f; for (auto& v : tb) { int p = k; wrap<8> r; for (auto& c : tb) { r = p; t += c * tb[r]; p = p - 1; } t += (float) (int) r; k = k + 1; } return t; }\n"
      "int brk(int k) { wrap<8> r; int t = 0; for (auto& v : tb) { r += k; if (v > 1.0f) break; t = t * 3 + r; } return t * 10 + r; }\n"
      "int early(int k) { wrap<8> r = 5; for (auto& v : tb) { for (auto& u : tb) { r *= k; if (u < -1.5f) return r + 100; if (u > 0.6f) continue; r -= 1; } } return r; }\n"
      "int passed(int k) { wrap<8> r; int t = 0; for (auto& v : tb) { r = r + k; bump(r); t += tb[r] > 0.0f ? (int) r : 0 - r; } return t * 10 + r; }\n"
      "float around(int k) { wrap<8> r = k; float t = tb[r]; for (auto& v : tb) { r = r + 3; t += tb[r]; } return t + tb[r] * 10.0f; }\n"
      "int fresh() { int t = 0; for (auto& v : tb) { wrap<8> r; r += 3; t = t * 10 + r; } return t; }\n"
      "struct S { float a = 1.0f; };\nspan<S, 8> ss;\n"
      "float reindexed(int k) { wrap<8> r = k; float t = 0.0f; for (auto& v : tb) { t += tb[r]; r = r + 1; t += tb[r] * 2.0f; tb[r] = t; r += 3; t -= tb[r]; ss[r].a += t; r -= 1; t += ss[r].a; } return t; }\n",
      { "fir(3)", "fir(-5)", "brk(3)", "brk(-7)", "early(3)", "early(-1)", "passed(5)", "around(6)", "fresh()", "reindexed(2)", "reindexed(-3)" } },
    { "a member of a struct element indexed by a local wrap written before it",
      "struct S { float a = 1.0f; };\nspan<S, 8> ss;\n"
      "float member(int k) { wrap<8> r = k; ss[r].a += 2.0f; r = r + 1; ss[r].a *= 3.0f; return ss[r].a * 10.0f + ss[2].a; }\n",
      {},
      { "member(1)", "member(2)", "member(-7)" } },
    { "a class struct reached through a reference inside a loop that names it",
      "struct S { float a = 1.0f; int k = 2; };\nS o;\nspan<float, 3> tb = { 0.5f, -1.0f, 0.75f };\n"
      "void viaParameter(S& p) { for (auto& v : tb) { p.a += v; o.a *= 2.0f; p.k += 1; o.k *= 3; } }\n"
      "float throughParameter() { viaParameter(o); return o.a + (float) o.k; }\n",
      {},
      { "throughParameter()", "throughParameter()" } },
    { "ifs without else on every comparison, NaN included",
      "int f(float a, float b) { int r = 0; if (a < b) r += 1; if (a <= b) r += 2; if (a > b) r += 4; if (a >= b) r += 8; if (a == b) r += 16; if (a != b) r += 32; return r; }\n"
      "int d(double a, double b) { int r = 0; if (a < b) r += 1; if (a <= b) r += 2; if (a > b) r += 4; if (a >= b) r += 8; if (a == b) r += 16; if (a != b) r += 32; return r; }\n"
      "int i(int a, int b) { int r = 0; if (a < b) r += 1; if (a <= b) r += 2; if (a > b) r += 4; if (a >= b) r += 8; if (a == b) r += 16; if (a != b) r += 32; if (a) r += 64; return r; }\n"
      "int n(float a) { float q = (a - a) / (a - a); double e = (double) q; return f(q, a) * 10000 + f(a, q) * 100 + d(e, 1.0) + d(1.0, e) + f(q, q); }\n",
      {},
      { "f(1.0f, 2.0f)", "f(2.0f, 1.0f)", "f(1.5f, 1.5f)", "d(1.0, 2.0)", "d(2.0, -1.0)", "d(0.5, 0.5)", "i(1, 2)", "i(2, 1)", "i(0, 0)", "n(3.0f)" } },
    { "an object or span assigned from another is a copy",
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nS o;\nS p;\nspan<S, 2> ss;\n"
      "span<float, 3> s1 = { 1.0f, 2.0f, 3.0f };\nspan<float, 3> s2 = { 4.0f, 5.0f, 6.0f };\nspan<int, 40> big1;\nspan<int, 40> big2;\n"
      "float f() { p.a = 3.0f; o = p; p.a = 5.0f; return o.a * 10.0f + p.a; }\n"
      "int g() { ss[1].b = 9; ss[0] = ss[1]; ss[1].b = 4; return ss[0].b * 10 + ss[1].b; }\n"
      "float h() { s2[0] = 7.0f; s1 = s2; s2[0] = 1.0f; return s1[0] * 10.0f + s2[0] + s1[2]; }\n"
      "int k() { big2[39] = 5; big2[0] = 3; big1 = big2; big2[39] = 1; return big1[39] * 10 + big1[0] + big2[39]; }\n"
      "double l() { for (auto& x : ss) { x = o; x.c += 1.0; } return ss[0].c + ss[1].c + o.c; }\n"
      "double m() { wrap<2> i; i = 1; o.c = 4.0; ss[i] = o; return ss[1].c; }\n",
      {},
      { "f()", "g()", "h()", "k()", "l()", "m()" } },
    { "a wrap assigned from a wrap takes its value",
      "wrap<5> cw;\nwrap<5> cv;\nwrap<8> c8;\n"
      "int f() { wrap<5> q; wrap<5> r; q = 2; r = q; r += 4; q = (int) r * 3; return (int) q * 10 + (int) r; }\n"
      "int g() { cw = 3; cv = cw; wrap<5> r = cw; r += 1; return (int) cv * 10 + (int) r; }\n"
      "int h() { c8 = 7; cv = c8; wrap<3> t = c8; return (int) cv * 10 + (int) t; }\n",
      "wrap<5> cw;\nwrap<5> cv;\nwrap<8> c8;\n"
      "int f() { wrap<5> q; wrap<5> r; q = 2; r = q; r += 4; q = (int) r * 3; return (int) q * 10 + (int) r; }\n"
      "int g() { cw = 3; cv = cw; wrap<5> r = cw; r += 1; return (int) cv * 10 + (int) r; }\n"
      "int h() { c8 = 7; cv = c8; wrap<3> t = (int) c8; return (int) cv * 10 + (int) t; }\n",
      { "f()", "g()", "h()" } },
    { "negating a wrap's value leaves the wrap",
      "wrap<4> w;\nint f(int x) { w = x; int n = !(int) w; return n * 10 + (int) w; }\nint g() { return (int) w; }\n",
      {},
      { "f(0)", "f(3)", "g()", "f(6)", "g()" } },
    { "explicit casts of a wrap give its value",
      "wrap<8> w;\n"
      "double d(int x) { w = x; return (double) w; }\n"
      "float f(int x) { w = x; return (float) w * 0.5f; }\n"
      "int i(int x) { w = x; return (int) w + 1; }\n",
      "wrap<8> w;\n"
      "double d(int x) { w = x; return (double) (int) w; }\n"
      "float f(int x) { w = x; return (float) (int) w * 0.5f; }\n"
      "int i(int x) { w = x; return (int) w + 1; }\n",
      { "d(13)", "f(-3)", "i(9)" } },
    { "float to int conversion beyond the int range, constant and at run time",
      "int c() { return (int) 1e300; }\nint r(double x) { return (int) x; }\n"
      "int cf() { return (int) -3.0e10f; }\nint rf(float x) { return (int) x; }\n"
      "int k() { return (int) 2147483647.5; }\n",
      "int c() { return toInt_ (1e300); }\nint r(double x) { return toInt_ (x); }\n"
      "int cf() { return toInt_ (-3.0e10f); }\nint rf(float x) { return toInt_ (x); }\n"
      "int k() { return toInt_ (2147483647.5); }\n",
      { "c()", "r(1e300)", "cf()", "rf(-3.0e10f)", "k()", "r(2147483647.5)" } },
    // The code node's passes turn a division by a constant into a multiplication only where
    // the reciprocal is exact.
    { "division by a constant keeps its rounding",
      "float q(float a) { return a / 3.0f; }\ndouble r(double a) { return a / 10.0; }\nfloat h(float a) { return a / 0.25f; }\n",
      {},
      { "q(3.5f)", "q(7.0f)", "r(1.5)", "r(3.0)", "h(3.5f)" } },
    { "class variables first reached after an inlined loop's early return",
      "float cf = 1.25f;\ndouble cd = 1000.5;\nint ci = 3;\n"
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 3> si = { 1, 2, 3 };\n"
      "float early(double limit) { double l = cf + 5.0; for (auto& x : sf) { if (l > limit) { return 3.0f; } x += 1.0f; } cd += 1.0; cf -= 1.25f; ci = 9; return cf; }\n"
      "void once(double limit) { float r = early(limit); cd += 2.0; ci += 1; }\n"
      "int inLoop(double limit) { int t = 0; for (auto& x : si) { float r = early(limit); x += (int) r; t += ci; } return t; }\n"
      "double get() { return (double) cf + cd * 3.0 + (double) ci * 7.0 + (double) sf[0] + (double) (si[0] + si[1] * 10 + si[2] * 100); }\n",
      {},
      { "once(0.0)", "get()", "once(100.0)", "get()", "inLoop(0.0)", "get()", "inLoop(100.0)", "get()" } },
    { "a loop whose body calls, left by break, continue and return",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 3> si = { 1, 2, 3 };\n"
      "float g(float k) { float t = 0.0f; for (auto& x : sf) { t += x % k; if (t > 9.0f) break; if (x < 0.0f) continue; x = t % 3.0f; } return t + sf[3]; }\n"
      "int h(float k) { for (auto& i : si) { float r = (float) i % k; if (r > 1.5f) return i; i += (int) r; } return si[0] + si[1] * 10 + si[2] * 100; }\n",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 3> si = { 1, 2, 3 };\n"
      "float g(float k) { float t = 0.0f; for (auto& x : sf) { t += fmod_ (x, k); if (t > 9.0f) break; if (x < 0.0f) continue; x = fmod_ (t, 3.0f); } return t + sf[3]; }\n"
      "int h(float k) { for (auto& i : si) { float r = fmod_ ((float) i, k); if (r > 1.5f) return i; i += toInt_ (r); } return si[0] + si[1] * 10 + si[2] * 100; }\n",
      { "g(2.5f)", "g(0.75f)", "g(100.0f)", "h(1.75f)", "h(2.5f)", "h(0.5f)" } },
    // A span of four floats is one vector register wide; its whole value and its lanes are
    // the same memory.
    { "a span of four floats assigned whole, then written lane by lane",
      "span<float, 4> s1 = { 1.0f, 2.0f, 3.0f, 4.0f };\nspan<float, 4> s2 = { 5.0f, 6.0f, 7.0f, 8.0f };\n"
      "struct T { float a = 0.5f; span<float, 4> v = { 1.0f, 2.0f, 3.0f, 4.0f }; };\nT o;\nspan<T, 2> ts;\n"
      "span<span<float, 4>, 2> q;\n"
      "float classes() { s2[0] = 9.0f; s1 = s2; s2[0] = 1.0f; s1[3] += 0.5f; return s1[0] * 10.0f + s2[0] + s1[3]; }\n"
      "float local(float x) { span<float, 4> a = { 1.0f, 2.0f, 3.0f, 4.0f }; span<float, 4> b = { 5.0f, 6.0f, 7.0f, 8.0f }; a = b; b[1] = x; a[2] = b[1]; return a[1] + b[1] * 10.0f + a[2] * 100.0f; }\n"
      "float branch(float x) { if (x > 1.0f) s2 = s1; else s1 = s2; s1[1] += 1.0f; return s1[1] + s2[1] * 10.0f; }\n"
      "float members() { ts[1].v[3] = 11.0f; ts[0] = ts[1]; o.v = ts[0].v; ts[1].v[3] = 2.0f; return o.v[3] + ts[0].v[3] * 10.0f + ts[1].v[3] * 100.0f; }\n"
      "float elements() { q[1][0] = 3.0f; q[0] = q[1]; q[1][0] = 0.5f; q[0][2] = q[1][0]; return q[0][0] + q[1][0] * 10.0f + q[0][2] * 100.0f; }\n"
      "float get() { return s1[0] + s1[1] * 10.0f + s1[2] * 100.0f + s1[3] * 1000.0f + s2[0] * 0.5f + s2[1] * 0.25f; }\n",
      {},
      { "classes()", "get()", "local(-2.5f)", "branch(2.0f)", "get()", "branch(0.0f)", "get()", "members()", "elements()" } },
    { "a span of four floats scaled and filled whole",
      "span<float, 4> s1 = { 1.0f, 2.0f, 3.0f, 4.0f };\nspan<float, 4> s2 = { 5.0f, 6.0f, 7.0f, 8.0f };\n"
      "void scale() { s1 *= 2.0f; }\n"
      "void scaleIf(float x) { if (x > 0.0f) { s1 *= x; } s2 = s1; }\n"
      "void fill(float x) { s1 = x; }\n"
      "float local(float x) { span<float, 4> b = { 5.0f, 6.0f, 7.0f, 8.0f }; b *= x; b[1] = 0.0f; b *= 3.0f; return b[1] + b[0] * 10.0f + b[3] * 100.0f; }\n"
      "float filled(float x) { span<float, 4> q = { 5.0f, 6.0f, 7.0f, 8.0f }; q = x; return q[2] + q[0] + q[3] * 10.0f; }\n"
      "float get() { return s1[0] + s1[1] * 10.0f + s1[2] * 100.0f + s1[3] * 1000.0f + s2[0] * 0.5f + s2[1] * 0.25f; }\n",
      "template <typename T> void mul4_ (T& s, float v) { for (auto& x : s) x *= v; }\n"
      "template <typename T> void set4_ (T& s, float v) { for (auto& x : s) x = v; }\n"
      "span<float, 4> s1 = { 1.0f, 2.0f, 3.0f, 4.0f };\nspan<float, 4> s2 = { 5.0f, 6.0f, 7.0f, 8.0f };\n"
      "void scale() { mul4_ (s1, 2.0f); }\n"
      "void scaleIf(float x) { if (x > 0.0f) { mul4_ (s1, x); } s2 = s1; }\n"
      "void fill(float x) { set4_ (s1, x); }\n"
      "float local(float x) { span<float, 4> b = { 5.0f, 6.0f, 7.0f, 8.0f }; mul4_ (b, x); b[1] = 0.0f; mul4_ (b, 3.0f); return b[1] + b[0] * 10.0f + b[3] * 100.0f; }\n"
      "float filled(float x) { span<float, 4> q = { 5.0f, 6.0f, 7.0f, 8.0f }; set4_ (q, x); return q[2] + q[0] + q[3] * 10.0f; }\n"
      "float get() { return s1[0] + s1[1] * 10.0f + s1[2] * 100.0f + s1[3] * 1000.0f + s2[0] * 0.5f + s2[1] * 0.25f; }\n",
      { "scale()", "get()", "scaleIf(0.5f)", "get()", "scaleIf(-1.0f)", "get()", "fill(3.0f)", "get()", "local(2.0f)", "filled(2.5f)" } },
    { "a method calls the methods before it by their bare names, on its own object",
      "span<float, 3> tb = { 0.5f, -1.0f, 2.0f };\nfloat f() { return 100.0f; }\n"
      "struct S {\n  float a = 0.5f;\n  int b = 2;\n"
      "  float f() { return a * 2.0f; }\n"
      "  float g() { return f() + 1.0f; }\n"
      "  int bump(int x) { b += x; return b; }\n"
      "  int twice(int x) { int r = bump(x); r += bump(x + 1); return r * 10 + b; }\n"
      "  void step() { a += 1.0f; }\n"
      "  float chain() { step(); step(); return g(); }\n"
      "  float looped() { float t = 0.0f; for (auto& x : tb) { t += f() * x; a += x; if (bump(1) > 6) break; } return t + f(); }\n"
      "};\nS o;\nspan<S, 2> ss;\n"
      "float h() { return o.g() + f(); }\n"
      "int k() { return o.twice(3) + ss[1].twice(-1); }\n"
      "float m() { float t = 0.0f; for (auto& x : ss) { t += x.chain(); } return t + o.chain(); }\n"
      "float n() { return ss[0].looped() + o.looped(); }\n"
      "double get() { return (double) o.a + (double) o.b * 7.0 + (double) ss[0].a * 3.0 + (double) ss[0].b + (double) ss[1].a + (double) ss[1].b * 5.0; }\n",
      {},
      { "h()", "k()", "get()", "m()", "get()", "n()", "get()", "n()", "get()", "k()", "get()" } },
    { "a local struct or span defined from another of its type is a copy",
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nS o;\nspan<S, 2> ss;\n"
      "span<int, 5> si = { 1, 2, 3, 4, 5 };\nspan<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "float byRef(S& p) { S l = p; p.a = 7.0f; l.a += 1.0f; return l.a + p.a * 10.0f; }\n"
      "int spans(int x) { span<int, 5> l = si; si[0] = x; l[4] += x; span<float, 4> f = sf; sf[1] = 0.0f; return l[0] + l[4] * 10 + si[0] * 100 + (int) f[1]; }\n"
      "double objects() { o.c = 4.0; S l = o; o.c = 1.0; S m = ss[1]; m.b += 3; ss[1] = m; for (auto& x : ss) { S k = x; k.c += l.c; x = k; } return l.c + o.c * 10.0 + ss[0].c + ss[1].c * 100.0 + (double) ss[1].b; }\n"
      "float call() { return byRef(o) + o.a; }\n",
      {},
      { "call()", "spans(9)", "objects()", "spans(-3)" } },
    { "a span copied whole inside an inlined method, in a loop over the span it copies",
      "span<int, 4> si = { 3, -7, 11, 0 };\nspan<int, 4> sj = { 1, 2, -3, 4 };\nwrap<4> w;\n"
      "struct S { int b = 2;\n  int bumpB(int x) { span<int, 4> l0 = sj; l0[1] += sj[w]; si = l0; return b * x; } };\nspan<S, 2> ss;\n"
      "int f(int p1) { for (auto& x0 : sj) { if ((ss[0].bumpB(3) >= p1) > (ss[1].bumpB(p1) == 0)) { p1 += si[2]; } } return p1; }\n"
      "int get() { int s = 0; for (auto x : si) { s = s * 31 + x; } return s; }\n",
      {},
      { "f(3)", "get()", "f(-2)", "get()" } },
    // The member object's method is too long to copy, so the copy of the holder's method keeps
    // the call, now made on a member of the object the copy was made for.
    { "a member object's method called from an inlined method of its holder",
      "struct S {\n  double c = -1.5;\n"
      "  double big(double x) { c = c * 0.5 + x * 1.0; c = c * 0.5 + x * 2.0; c = c * 0.5 + x * 3.0; c = c * 0.5 + x * 4.0; c = c * 0.5 + x * 5.0;"
      " c = c * 0.5 + x * 6.0; c = c * 0.5 + x * 7.0; c = c * 0.5 + x * 8.0; c = c * 0.5 + x * 9.0; c = c * 0.5 + x * 10.0;"
      " c = c * 0.5 + x * 11.0; c = c * 0.5 + x * 12.0; c = c * 0.5 + x * 13.0; c = c * 0.5 + x * 14.0; c = c * 0.5 + x * 15.0;"
      " c = c * 0.5 + x * 16.0; c = c * 0.5 + x * 17.0; c = c * 0.5 + x * 18.0; c = c * 0.5 + x * 19.0; c = c * 0.5 + x * 20.0; return c; }\n};\n"
      "struct P { S s; float k = 2.0f; float scaleK(float x) { k += (float) s.big(1.25); return k * x; } };\nP pp;\n"
      "float f(float p0) { return pp.scaleK(p0); }\n"
      "double get() { return (double) pp.k + pp.s.c; }\n",
      {},
      { "f(0.5f)", "get()", "f(3.0f)", "get()" } },
    { "a local object of a function inlined three times, its copies in one expression",
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nS o;\nspan<S, 2> ss;\nS p;\n"
      "int f1(float p1) { S l1 = p; l1.c -= 1.0; ss[1] = l1; l1.b += 3; o.b = l1.b; return o.a > p1; }\n"
      "float f3(float p0) { if (f1(1.0f) != f1(p0)) { int q = f1(1.0f); } return o.a; }\n"
      "double get() { return ss[1].c + (double) o.b * 10.0; }\n",
      {},
      { "f3(0.25f)", "get()", "f3(3.0f)", "get()" } },
    // The call picks its object once, before its arguments; a copy of the body that picked it
    // again at each member access would reach the other element once the wrap moved.
    { "a method called on a span element picked by a wrap that the call moves",
      "wrap<2> w2;\n"
      "struct S {\n  float a = 0.5f; int b = 2; double c = -1.5;\n"
      "  int bump(int x) { w2 += 1; a += 1.0f; return x + b; }\n"
      "  int viaSibling(int x) { int r = bump(x); b += r; return r; }\n"
      "  double mix(double x) { c += x; return c; }\n};\n"
      "span<S, 2> ss;\n"
      "int next() { w2 += 1; return 3; }\n"
      "int f(int x) { return ss[w2].bump(x); }\n"
      "int g(int x) { return ss[w2].viaSibling(x); }\n"
      "double h() { return ss[w2].mix((double) next()); }\n"
      "double get() { return (double) ss[0].a + (double) ss[1].a * 3.0 + (double) ss[0].b * 5.0 + (double) ss[1].b * 7.0 + ss[0].c + ss[1].c * 11.0"
      " + (double) (int) w2 * 100.0; }\n",
      {},
      { "f(1)", "get()", "f(2)", "get()", "g(3)", "get()", "g(4)", "get()", "h()", "get()", "h()", "get()" } },
    // The element the loop's reference names is written at once; a whole copy over the span
    // (direct, or in a called or inlined function) leaves the value read before it stale.
    { "a range loop's element by reference read after the span is assigned whole",
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<float, 4> sg = { 0.5f, 3.0f, -1.0f, 2.0f };\n"
      "span<int, 3> si = { 4, -5, 6 };\nspan<int, 3> sj = { 1, 2, 3 };\n"
      "struct S { float a = 0.5f; int b = 2; };\nspan<S, 2> ss;\nS p;\n"
      "void put() { sf = sg; }\n"
      "float stepA(float x) { span<float, 4> l0 = sf; l0[0] += x; sf = l0; return 3.0f; }\n"
      "float direct() { float t = 0.0f; for (auto& x : sf) { x -= 1.0f; sf = sg; t = t * 2.0f + x; } return t; }\n"
      "float called() { float t = 0.0f; for (auto& x : sf) { x -= 1.0f; put(); t = t * 2.0f + x; } return t; }\n"
      "float viaLocal() { float t = 0.0f; for (auto& x : sf) { x -= 1.0f; t += stepA(10.0f); t = t * 2.0f + x; } return t; }\n"
      "int ints() { int t = 0; for (auto& x : si) { x += 7; si = sj; t = t * 10 + x; } return t; }\n"
      "int objects() { int t = 0; for (auto& e : ss) { e.b += 5; ss[1] = p; t = t * 10 + e.b; } return t; }\n"
      "float get() { float s = 0.0f; for (auto x : sf) { s = s * 3.0f + x; } return s + (float) (si[0] + si[1] * 5 + ss[0].b * 7 + ss[1].b * 11); }\n",
      {},
      { "direct()", "get()", "called()", "get()", "viaLocal()", "get()", "ints()", "objects()", "get()" } },
    // An element or member is storage the call takes the address of once, before the body runs.
    { "span elements and members passed to reference parameters",
      "struct S { float a = 0.5f; int b = 2; span<float, 4> q = { 1.0f, 2.0f, 3.0f, 4.0f }; };\n"
      "span<S, 2> ss;\nS o;\nspan<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 4> si = { 3, -7, 11, 0 };\nwrap<4> w;\n"
      "void bumpS(S& s) { s.a += 1.0f; s.b = 9; }\n"
      "void bumpF(float& x) { x *= 3.0f; }\n"
      "void bumpI(int& x) { x += 5; }\n"
      "void moveW(float& x) { w += 1; x += sf[w]; }\n"
      "float f0() { bumpS(ss[1]); bumpF(sf[2]); return ss[1].a + sf[2]; }\n"
      "float f1() { w = 3; bumpF(sf[w]); w += 2; moveW(sf[w]); return sf[3] + sf[1] + sf[2]; }\n"
      "float f2() { bumpF(o.a); bumpI(o.b); bumpF(o.q[2]); bumpI(si[w]); bumpF(ss[0].q[1]); return o.a + (float) o.b + o.q[2] + ss[0].q[1]; }\n"
      "float f3() { span<float, 4> l = { 1.0f, 2.0f, 3.0f, 4.0f }; bumpF(l[1]); float t = l[1] + l[2]; bumpF(l[2]); return t + l[2] + l[1]; }\n"
      "float f4() { S l; bumpS(l); bumpF(l.q[0]); for (auto& e : ss) { bumpS(e); bumpF(e.q[w]); } return l.a + l.q[0] + (float) l.b; }\n"
      "float get() { return ss[0].q[0] + ss[0].q[1] + ss[1].q[1] + ss[1].a + (float) (ss[1].b + (int) ss[0].a + si[1] + (int) w); }\n",
      {},
      { "f0()", "f1()", "f2()", "f3()", "f4()", "get()", "f0()", "f1()", "f2()", "f3()", "f4()", "get()" } },
    // The callee is called (too large to copy, or without passes): the variable stays in its
    // register across the loop or the branch and is read back after each call.
    { "a local or class variable passed by reference in a loop and after a branch",
      "span<int, 4> si = { 3, -7, 11, 0 };\ndouble cd0 = 0.5;\nint ci0 = 4;\n"
      "int g(double& p) { p *= 2.0; return p > 3.0; }\n"
      "int peek(double& p) { return p > 1.0; }\n"
      "void two(int& a, int& b) { a += 1; b *= 3; }\n"
      "int loopLocal() { int t = 0; double l = 0.5; for (auto x : si) { t = t * 2 + g(l); l += 1.0; } return t + (int) l; }\n"
      "int branchLocal(int k) { int t = 0; double l = 0.5; if (k > 2) { t = g(l); } l += 1.0; t += g(l); return t + (int) (l * 10.0); }\n"
      "int loopClass() { int t = 0; for (auto x : si) { t = t * 2 + peek(cd0); cd0 += 1.0; } return t; }\n"
      "int branchClass(int k) { int t = 0; if (k > 2) { t = g(cd0); } cd0 += 1.0; ci0 += k; two(ci0, ci0); return t + g(cd0); }\n"
      "int twice(int k) { int l = k; two(l, l); for (auto& x : si) { two(x, l); } return l; }\n"
      "double get() { return cd0 + (double) ci0 * 1000.0 + (double) (si[0] + si[1] * 3 + si[2] * 5 + si[3] * 7); }\n",
      {},
      { "loopLocal()", "branchLocal(1)", "branchLocal(3)", "loopClass()", "get()", "branchClass(1)", "get()", "branchClass(3)", "get()", "twice(2)", "get()" } },
    // A called function's reference may be one of the class variables it names: reads through
    // the reference see the name's writes and reads of the name see the reference's.
    { "a reference parameter bound to a class variable the function also names",
      "float cf0 = 1.5f;\ndouble cd0 = 0.5;\nint ci0 = 3;\nspan<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "float g2(float& p) { cf0 += 1.0f; p *= 2.0f; return p + cf0; }\n"
      "float refThenName(float& p) { p = 3.0f; cf0 += 1.0f; return p; }\n"
      "int ints(int& p) { ci0 += 2; p *= 3; ci0 -= 1; return p + ci0; }\n"
      "double dbl(double& p) { double x = p; cd0 = x + 1.0; p += 0.25; return cd0 * 10.0 + p; }\n"
      "float loop(float& p) { float t = 0.0f; for (auto x : sf) { p += x; t = t * 2.0f + cf0; cf0 *= 0.5f; t += p; } return t + cf0; }\n"
      "float branch(float& p, int k) { float t = cf0; if (k > 1) { cf0 = 7.0f; } else { p = 2.0f; } return p + cf0 + t; }\n"
      "float f2() { float r = g2(cf0); return r + cf0; }\n"
      "float f3() { return refThenName(cf0) + cf0; }\n"
      "int f4() { return ints(ci0) + ci0; }\n"
      "double f5() { return dbl(cd0) + cd0; }\n"
      "float f6() { return loop(cf0); }\n"
      "float f7(int k) { return branch(cf0, k) + cf0; }\n"
      "float f8() { float l = 1.0f; float r = g2(l); return r + l * 10.0f; }\n"
      "double get() { return (double) cf0 + cd0 * 100.0 + (double) ci0 * 1000.0; }\n",
      {},
      { "f2()", "get()", "f3()", "get()", "f4()", "get()", "f5()", "get()", "f6()", "get()", "f7(0)", "get()", "f7(3)", "get()", "f8()", "get()" } },
    // A loop holding a class variable in a register stores it wherever a later iteration
    // reaches memory through a reference that may be that variable, whatever the code before
    // the access in this iteration wrote; a copied body's parameter bound to such a reference
    // is one too. big is too large to copy, so it is called with inlining as well.
    { "a class variable written in a loop that reads a reference parameter bound to it",
      "float cf0 = -2.0f;\nint ci0 = 3;\ndouble cd0 = 0.25;\n"
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 4> si = { 3, -7, 11, 0 };\n"
      "float readF(float& p) { float t = 0.0f; for (auto& x : sf) { x += p; cf0 += 0.5f; t = t * 2.0f + x; } return t; }\n"
      "int readI(int& p) { int t = 0; for (auto x : si) { t = t * 3 + p; ci0 += x; } return t; }\n"
      "double writeD(double& p) { double t = 0.0; for (auto x : si) { t = t * 2.0 + cd0; p += (double) x; cd0 *= 0.5; } return t + cd0; }\n"
      "void fwdF(float& p) { for (auto& x : sf) { x += p; cf0 += 0.5f; } }\n"
      "void fwdI(int& p) { for (auto x : si) { p += x; ci0 *= 2; } }\n"
      "float big(float& q, int& k) {\n  fwdF(q);\n  fwdI(k);\n  float t = 0.0f;\n"
      "  for (auto x : sf) { t = t * 0.5f + x * 0.25f - x * x + (x - 1.0f) * (x + 1.0f) + (x - 2.0f) * (x + 2.0f) + Math.max(x, t) * Math.min(x, t); }\n"
      "  for (auto x : sf) { t = t * 0.5f + x * 0.25f - x * x + (x - 1.0f) * (x + 1.0f) + (x - 2.0f) * (x + 2.0f) + Math.max(x, t) * Math.min(x, t); }\n"
      "  for (auto x : sf) { t = t * 0.5f + x * 0.25f - x * x + (x - 1.0f) * (x + 1.0f) + (x - 2.0f) * (x + 2.0f) + Math.max(x, t) * Math.min(x, t); }\n"
      "  return t;\n}\n"
      "float f1() { return readF(cf0); }\n"
      "int f2() { return readI(ci0); }\n"
      "double f3() { return writeD(cd0); }\n"
      "float f4() { return big(cf0, ci0); }\n"
      "double get() { float s = 0.0f; for (auto x : sf) { s = s * 3.0f + x; } return (double) s + (double) cf0 * 1000.0 + (double) ci0 * 7.0 + cd0 * 100000.0; }\n",
      {},
      { "f1()", "get()", "f2()", "get()", "f3()", "get()", "f4()", "get()" } },
    // A copied body's reference parameter shares the register of the class variable bound to
    // it: a loop that writes the variable only through the parameter (or passes it on to a
    // copied body that writes it) holds it in the register from before the loop, whether the
    // binding is before the loop or in it, and stores it before a call (far is too large to
    // copy, so it is called with inlining as well).
    { "a class variable written in a loop only through an inlined reference parameter bound to it",
      "int ci0 = -1;\nfloat cf0 = 0.5f;\ndouble cd0 = 2.0;\nspan<int, 3> si = { 1, 2, 3 };\n"
      "span<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\n"
      "int far(int x) {\n  float t = 0.0f;\n"
      "  for (auto y : sf) { t = t * 0.5f + y * 0.25f - y * y + (y - 1.0f) * (y + 1.0f) + (y - 2.0f) * (y + 2.0f) + Math.max(y, t) * Math.min(y, t); }\n"
      "  for (auto y : sf) { t = t * 0.5f + y * 0.25f - y * y + (y - 1.0f) * (y + 1.0f) + (y - 2.0f) * (y + 2.0f) + Math.max(y, t) * Math.min(y, t); }\n"
      "  for (auto y : sf) { t = t * 0.5f + y * 0.25f - y * y + (y - 1.0f) * (y + 1.0f) + (y - 2.0f) * (y + 2.0f) + Math.max(y, t) * Math.min(y, t); }\n"
      "  return x * 100 + (t > 1e30f);\n}\n"
      "int addFar(int& p) { for (auto x : si) { p += far(x); } return 0; }\n"
      "int addI(int& p) { for (auto x : si) { p += x; } return p; }\n"
      "float mulF(float& p) { for (auto x : si) { p *= 1.5f; } return p; }\n"
      "double subD(double& p) { for (auto x : si) { p -= (double) x * 0.25; } return p; }\n"
      "int nest(int& p) { for (auto x : si) { addI(p); } return p; }\n"
      "int addOne(int& p) { p += 1; return p; }\n"
      "int f1() { int k = ci0; return addI(ci0) + k; }\n"
      "float f2() { return mulF(cf0); }\n"
      "double f3() { return subD(cd0); }\n"
      "int f4() { return nest(ci0); }\n"
      "int f5() { int t = ci0; for (auto x : si) { t += addOne(ci0); } return t; }\n"
      "int f6() { return addFar(ci0); }\n"
      "int f7() { int t = ci0; for (auto x : si) { t += addOne(ci0) + far(x); } return t; }\n"
      "double get() { return (double) ci0 + (double) cf0 * 100.0 + cd0 * 10000.0; }\n",
      {},
      { "f1()", "get()", "f2()", "get()", "f3()", "get()", "f4()", "get()", "f5()", "get()", "f6()", "get()", "f7()", "get()" } },
    // A loop may keep an object's members in registers: not while the body writes through a
    // reference that may be one of them.
    { "a member of a class object passed by reference to a function whose loop names the member",
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nS o;\nspan<float, 4> sg = { 0.5f, 3.0f, -1.0f, 2.0f };\n"
      "int f1(int& p0, float p1) { int t = o.b; for (auto x5 : sg) { p0 = (o.b > 1) ? 0 : 5; t += o.b; } return t + p0; }\n"
      "float fa(float& p0) { float t = 0.0f; for (auto x : sg) { t = t * 2.0f + o.a; p0 += x; } return t + o.a; }\n"
      "double fc(double& p0) { for (auto x : sg) { o.c *= 0.5; p0 += (double) x; } return o.c; }\n"
      "int f3() { return f1(o.b, 1.0f) + o.b; }\n"
      "int f4() { int t = 0; for (auto x : sg) { t += f1(o.b, x) * 10 + o.b; o.b += 2; } return t; }\n"
      "float f5() { return fa(o.a) + (float) fc(o.c); }\n"
      "double get() { return (double) o.a + (double) o.b * 10.0 + o.c * 100.0; }\n",
      {},
      { "f3()", "get()", "f4()", "get()", "f5()", "get()" } },
    // The store before the call is made on the call's path only: the written variable is still
    // stored back on the paths that skip it.
    { "a written class variable passed by reference on a path that may be skipped",
      "span<float, 2> sp = { 1.0f, 2.0f };\nint ci0 = 3;\ndouble cd0 = 0.5;\n"
      "int f1(int& p0) { p0 += 2; return 0; }\n"
      "int fd(double& p0) { p0 *= 3.0; return 1; }\n"
      "double orLoop(double p0) { double t = 0.0; for (auto x0 : sp) { ci0 += 1; double l1 = ((p0 > 1.0) || f1(ci0)) ? 1.0 : 2.0; t += l1 + (double) ci0; } return t; }\n"
      "double orOnce(double p0) { ci0 += 1; double l1 = ((p0 > 1.0) || f1(ci0)) ? 1.0 : 2.0; return l1 + (double) ci0; }\n"
      "double ternary(double p0) { cd0 += 1.0; int k = (p0 > 1.0) ? 4 : fd(cd0); return cd0 + (double) k; }\n"
      "double branch(double p0) { cd0 -= 0.25; ci0 *= 2; if (p0 < 1.0) { int k = fd(cd0) + f1(ci0); } return cd0 + (double) ci0; }\n"
      "double get() { return (double) ci0 + cd0 * 1000.0; }\n",
      {},
      { "orLoop(2.0)", "get()", "orLoop(0.5)", "get()", "orOnce(2.0)", "get()", "orOnce(0.5)", "get()",
        "ternary(2.0)", "get()", "ternary(0.5)", "get()", "branch(2.0)", "get()", "branch(0.5)", "get()" } },
    // The element's address is made before the loop; each iteration's copy of the method reads
    // the reference through it, after the previous copy's body gave its registers up.
    { "an inlined method's reference to an element, in a loop whose body addresses another element",
      "span<float, 4> sg = { 0.5f, 3.0f, -1.0f, 2.0f };\nwrap<4> w;\nwrap<2> w2;\ndouble cd0 = 1.25;\n"
      "struct S {\n  float a = 0.5f; int b = 2; double c = -1.5;\n"
      "  float withRef(S& other) { for (auto x0 : sg) { w = other.b; } return ((cd0 <= 1e300) ? (-3.5f) : sg[w]); }\n"
      "  int add(int& n) { n += b; return n; }\n};\n"
      "S o;\nspan<S, 2> ss;\n"
      "int init() { ss[1].b = 0; ss[0].b = 3; return 0; }\n"
      "double f(int p0) { for (auto x1 : sg) { if ((-1) >= ((o.withRef(ss[1]) > ss[w2].a) ? p0 : p0)) { break; } } return 1.0; }\n"
      "int g() { int t = 0; for (auto x : sg) { t += o.add(ss[1].b) + ss[w2].b; } return t; }\n"
      "int get() { return (int) w * 10 + (int) w2 + ss[1].b * 100; }\n",
      {},
      { "init()", "f(3)", "get()", "g()", "get()" } },
    { "class data defined from class data before it is a copy of its bytes",
      "struct S { float a = 0.5f; int b = 2; span<int, 2> q = { 5, 6 }; };\nS o = { 1.5f, 4, { 7, 8 } };\nS p = o;\n"
      "span<float, 4> s = { 1.0f, 2.0f, 3.0f, 4.0f };\nspan<float, 4> t = s;\n"
      "span<int, 3> si = { 4, 5, 6 };\nspan<int, 3> sj = si;\nspan<S, 2> ss;\nspan<S, 2> st = ss;\n"
      "float f() { p.a += 1.0f; p.q[1] += 1; t[1] += 5.0f; sj[2] += 1; st[1].b += 3;"
      " return p.a + o.a + t[1] + s[1] + (float) (sj[2] + si[2] + p.b + p.q[1] + o.q[1] + st[1].b * 10 + ss[1].b); }\n",
      {},
      { "f()", "f()" } },
    // Each object of a struct without data members still has an address of its own.
    { "structs with methods and no data members, alone, in spans and as members",
      "struct S { float get() { return 2.0f; } int twice(int x) { return x * 2; } };\n"
      "struct T { int k = 3; S e; float z = 0.5f; int get() { return k + e.twice(k); } };\n"
      "S o;\nspan<S, 3> ss;\nT t;\nspan<T, 2> ts;\n"
      "float f() { return o.get(); }\n"
      "int g() { int n = 0; for (auto& e : ss) { n += e.twice(n + 1); } return n; }\n"
      "float h() { S l; span<S, 2> ls; float r = l.get(); for (auto e : ls) { r += e.get() * 3.0f; } return r + ss[1].get(); }\n"
      "int k() { ts[1].k = 4; ts[0].z = 2.0f; return t.get() + ts[1].get() * 10 + (int) (ts[0].z * ts[1].z * 100.0f); }\n",
      {},
      { "f()", "g()", "h()", "k()" } },
    // A parameter hides the class variable (or member) of its name in its body, whatever the
    // two types: each use below fits only the parameter's type or only the variable's.
    { "parameters named as class variables and members of other types",
      "float b = 0.5f;\nspan<float, 2> q = { 1.5f, -2.0f };\nspan<float, 2> c = { 3.0f, 4.0f };\nint d = 7;\n"
      "struct S { float a = 1.0f; int k = 2; float scaled(int a) { return (float) (a * k) + 0.25f; } };\nS o;\n"
      "int f1(int b) { return b * 3 + d; }\n"
      "float f2(float c) { return c * 2.0f + b; }\n"
      "float f3(span<float, 2>& b) { b[0] += 1.0f; return b[0] + b[1]; }\n"
      "float g3() { return f3(q) + b + q[0]; }\n"
      "float f4(S& b) { b.a += 0.25f; return b.a * (float) b.k; }\n"
      "float g4() { return f4(o) + o.a + b; }\n"
      "double f5(double o) { return o * 0.5; }\n"
      "float g6(int k) { return o.scaled(k + 1) + o.a; }\n"
      "float get() { return b + q[0] + q[1] + o.a + c[0] + c[1]; }\n",
      {},
      { "f1(4)", "f2(1.5f)", "g3()", "g3()", "g4()", "f5(3.0)", "g6(4)", "get()" } },
    { "an inlined reference parameter bound to an element whose wrap index was just set",
      "wrap<2> w;\nstruct S { double c = -1.5; int b = 2; };\nspan<S, 2> ss;\n"
      "void set(S& o) { o.c = 3.0; }\ndouble get(S& o) { return o.c; }\n"
      "double f(int i) { w = i; set(ss[w]); w += 1; ss[w].b = 7; return get(ss[w]) + (double) ss[1].b; }\n"
      "double g() { wrap<2> k = 1; set(ss[k]); k += 1; ss[k].c = 0.25; return get(ss[k]) + ss[1].c * 10.0; }\n",
      {},
      { "f(1)", "f(0)", "g()" } },
    { "an element left in a register before a loop whose body gives that register up",
      "int ci1 = -4;\nspan<float, 4> sf = { 1.5f, -2.0f, 0.25f, 8.0f };\nspan<int, 4> si = { 3, -7, 11, 0 };\nwrap<2> w2;\n"
      "void step(float x) { for (auto& y : sf) { ci1 *= (si[3] < 1); w2 += 1; } }\n"
      "int h() { si[3] /= 100; step(0.5f); return ci1; }\n"
      "int f() { si[3] /= 7; for (auto& x : sf) { ci1 = ci1 * 10 + (si[3] < 1); w2 += 1; } return ci1; }\n"
      "int g() { si[3] -= 7; for (auto& x : sf) { ci1 = ci1 * 10 + (si[3] < 1); si[3] = si[3] + 3; } return ci1 + si[3]; }\n",
      {},
      { "h()", "f()", "g()" } },
    // big is too large to copy, so it is called in every mode; the small callees are called without
    // passes. The callee gets the address of the element, member or referee passed to it, not of a
    // copy, whether the caller holds the value in a register after a write or not.
    { "an element, member or reference parameter held in a register, passed by reference to a called function",
      "struct S { float a = 0.5f; int b = 2; double c = -1.5; };\nS o;\nspan<S, 2> ss;\nint ci = 1;\nfloat cf = 0.5f;\ndouble cd = 2.0;\n"
      "span<int, 3> si = { 1, 2, 3 };\nspan<float, 3> sf = { 1.5f, -2.0f, 0.25f };\nspan<double, 2> sd = { 0.5, 4.0 };\nwrap<3> w;\n"
      "float big(int& i, float& f, double& d) {\n"
      "  float t = 0.0f;\n"
      "  for (auto y : sf) { t = t * 0.5f + y * 0.25f - y * y + (y - 1.0f) * (y + 1.0f) + (y - 2.0f) * (y + 2.0f) + Math.max(y, t) * Math.min(y, t); }\n"
      "  for (auto y : sf) { t = t * 0.5f + y * 0.25f - y * y + (y - 1.0f) * (y + 1.0f) + (y - 2.0f) * (y + 2.0f) + Math.max(y, t) * Math.min(y, t); }\n"
      "  for (auto y : sf) { t = t * 0.5f + y * 0.25f - y * y + (y - 1.0f) * (y + 1.0f) + (y - 2.0f) * (y + 2.0f) + Math.max(y, t) * Math.min(y, t); }\n"
      "  for (auto x : si) { i += x; }\n"
      "  f = f * 1.5f + 0.25f;\n"
      "  d = d * 0.5 - 3.0;\n"
      "  return (float) i + f + (float) d + (float) (t > 1e30f);\n"
      "}\n"
      "int addI(int& p) { for (auto x : si) { p += x; } return p; }\n"
      "void two(int& a, int& b) { a += 1; b *= 3; }\n"
      "float fwd(int& i, float& f, double& d) { i += 1; f *= 2.0f; d -= 1.0; float r = big(i, f, d); r += (float) i + f + (float) d; r += (float) addI(i); return r + (float) i; }\n"
      "float nest(int& i, float& f, double& d) { i *= 2; float r = fwd(i, f, d); return r + (float) i + f + (float) d; }\n"
      "float cls() { ci += 1; cf += 1.0f; cd += 0.5; float r = nest(ci, cf, cd); return r + (float) ci + cf + (float) cd; }\n"
      "float elems() { si[1] += 1; sf[2] -= 1.0f; sd[1] *= 3.0; float r = big(si[1], sf[2], sd[1]); r += (float) si[1] + sf[2] + (float) sd[1]; r += (float) addI(si[1]); return r + (float) si[1]; }\n"
      "float wrapped() { w = 2; si[w] += 4; sf[w] += 1.0f; float r = big(si[w], sf[w], sd[1]); return r + (float) (si[w] + si[2]) + sf[2] + sf[w]; }\n"
      "float members() { ss[1].a += 1.0f; ss[1].b -= 2; o.c += 1.0; o.b += 3; float r = big(ss[1].b, ss[1].a, o.c); r += (float) addI(o.b); return r + ss[1].a + (float) (ss[1].b + o.b) + (float) o.c; }\n"
      "float locals() { span<int, 2> l = { 5, 6 }; float x = 1.5f; double y = 2.0; l[0] += 1; x += 1.0f; y *= 3.0; float r = nest(l[0], x, y); r += (float) addI(l[1]); return r + (float) (l[0] * 100 + l[1]) + x + (float) y; }\n"
      "float branch(int k) { si[0] += 1; sf[0] += 1.0f; if (k > 1) { float r = big(si[0], sf[0], sd[0]); } return (float) si[0] + sf[0]; }\n"
      "int loop() { int t = 0; for (auto& e : ss) { e.b += 1; e.a += 1.0f; t += (int) big(e.b, e.a, e.c); t += e.b; } for (auto& x : si) { x += 1; t += addI(x); t += x; } return t; }\n"
      "int twice() { si[1] += 1; two(si[1], si[1]); int r = si[1]; span<int, 2> l = { 5, 6 }; l[0] += 1; two(l[0], l[0]); return r * 100 + l[0]; }\n"
      "double get() { return (double) ci + (double) cf * 10.0 + cd * 100.0 + (double) (si[0] + si[1] * 7 + si[2] * 49) + (double) (sf[0] + sf[1] * 3.0f + sf[2] * 9.0f) + sd[0] + sd[1] * 5.0 + (double) (ss[0].a + ss[1].a * 3.0f) + (double) (ss[1].b + ss[0].b * 3 + o.b * 9) + o.c + ss[0].c * 7.0; }\n",
      {},
      { "cls()", "get()", "elems()", "get()", "wrapped()", "get()", "members()", "get()", "locals()", "branch(0)", "get()", "branch(3)", "get()", "loop()", "get()", "twice()", "get()" } },
    { "an iterator by value written through a copied body's reference parameter stays a copy",
      "span<int, 4> si = { 3, -7, 11, 0 };\nspan<float, 3> sf = { 1.5f, -2.0f, 0.25f };\nspan<double, 2> sd = { 0.5, 4.0 };\n"
      "struct S { int k = 2; float v = 0.5f; };\nspan<S, 2> ss;\n"
      "void bump(int& p) { p += 10; }\nvoid fbump(float& p) { p *= 2.0f; }\nvoid dbump(double& p) { p -= 1.5; }\n"
      "void sbump(S& s) { s.k += 10; s.v += 1.0f; }\nvoid twice(int& p) { bump(p); if (p > 12) p -= 3; }\n"
      "int f() { for (auto x : si) { bump(x); } return si[0] + si[1] * 3 + si[2] * 9 + si[3] * 27; }\n"
      "int after() { int t = 0; for (auto x : si) { bump(x); t = t * 3 + x; } return t; }\n"
      "float fl() { float t = 0.0f; for (auto x : sf) { fbump(x); t = t * 3.0f + x; } return t + sf[0] + sf[1] + sf[2]; }\n"
      "double db() { double t = 0.0; for (auto x : sd) { dbump(x); t = t * 3.0 + x; } return t + sd[0] * 5.0 + sd[1]; }\n"
      "float st() { float t = 0.0f; for (auto x : ss) { sbump(x); t = t * 3.0f + (float) x.k + x.v; } return t + (float) (ss[0].k + ss[1].k) + ss[0].v + ss[1].v; }\n"
      "int brk() { int t = 0; for (auto x : si) { bump(x); if (x > 15) break; t = t * 3 + x; } return t + si[0] + si[1] * 3 + si[2] * 9 + si[3] * 27; }\n"
      "int cont() { int t = 0; for (auto x : si) { if (x < 0) continue; bump(x); t = t * 3 + x; if (x > 12) continue; bump(x); t += x; } return t + si[0] + si[2] * 9; }\n"
      "int nest() { int t = 0; for (auto x : si) { twice(x); t = t * 3 + x; } return t + si[0] + si[1] * 3 + si[2] * 9 + si[3] * 27; }\n"
      "int ref() { int t = 0; for (auto& x : si) { bump(x); t = t * 3 + x; if (x > 15) break; } return t + si[0] + si[1] * 3 + si[2] * 9 + si[3] * 27; }\n",
      {},
      { "f()", "after()", "fl()", "db()", "st()", "brk()", "cont()", "nest()", "f()", "ref()", "f()" } },
    { "float literal rounded once",
      "float f() { return 1.000000059604644775390625000001f; }\n"
      "float g() { return 1.000000059604644775390625f; }\n",
      {},
      { "f()", "g()" } },
};

// One g++ run for the whole table, then every case in every mode.
TEST (JitCppReference, SmallProgramsMatchTheirCppTranslation)
{
    // The constant array is copied into a vector because the helper below takes the whole table as
    // one. The range comes from std::begin and std::end, so a new row takes part without a count
    // being kept anywhere. Row order is kept by the copy, and the index used further down relies
    // on it: the program at position i is row i of the table, and its results are looked up at the
    // same position.
    const std::vector<test::ReferenceProgram> programs (std::begin (valueCases), std::end (valueCases));
    // Filled by the call below, which receives it as an output argument. The outer index is the
    // program and the inner one the call, so expected[1][3] belongs to the second row, the guarded
    // setter, and to its fourth call, getMode() after setMode(11). The results are held as text,
    // which lets int, float, double and void calls share one container.
    std::vector<juce::StringArray> expected;
    // The helper reports through its return value: an empty string means the reference results are
    // there, and other text is printed by the assertion as the reason. It has to be an ASSERT,
    // which returns from the test at once, because the loop below would otherwise compare against
    // an expected list that may be empty or half filled.
    ASSERT_EQ (test::runCppReference (programs, expected), "");
    // Checked before the first expected[i], since operator[] of a vector does no bounds check and
    // a list with too few entries would be read past its end. Equal sizes are also what makes the
    // pairing by position meaningful: one missing entry in the middle would shift the results
    // after it onto the wrong programs, and the failures would name rows that are fine.
    ASSERT_EQ (expected.size(), programs.size());

    // A counted loop instead of a range loop, because each step needs the same position in two
    // containers, the program and its reference results. The bound comes from programs, which is
    // valid for expected too after the size check above. Rows are independent entries here: what
    // one program's calls do to its class variables is not carried by this loop into the next row.
    for (size_t i = 0; i < programs.size(); ++i)
    {
        // One result is needed for each call, including calls that return nothing. The guarded
        // setter lists four calls, two of them to the void setMode, so its list must hold four
        // entries; leaving the void calls out would give two, and getMode()'s first value would
        // then stand against setMode(5). A mismatch ends the whole test, not just this row,
        // because ASSERT returns from the function. The streamed name tells which row it was.
        ASSERT_EQ (expected[i].size(), programs[i].calls.size()) << programs[i].name;
        // An empty string means agreement, other text describes the difference. EXPECT lets the
        // later rows run after a mismatch, so one run lists every failing row. The order of a
        // row's calls matters because class variables carry over. In total(), the span starts as
        // 1, 2: x becomes 10 and s[1] adds 2, then x becomes 20 and s[1], now the same element,
        // adds 20, giving 22. The second call starts from 10, 20 and gives 20 + 200 = 220. A
        // subscript that missed the write through x would add the old 2 again.
        EXPECT_EQ (test::compareWithReference (programs[i], expected[i]), "") << programs[i].name;
    }
}

// Methods whose bodies reach their object another way (a reference to it, a call on it): called,
// they read their members through the object pointer; inlined, a member named after the
// reference (other.a) stays the reference's, not the copy's own object's.
const test::ReferenceProgram calledMethodCases[] = {
    { "a method's members held across writes through a reference to its object and calls on it",
      "span<int, 4> si = { 3, -7, 11, 0 };\n"
      "struct S {\n"
      "  float a = 0.5f; double d = 1.25; int n = 3;\n"
      "  void bump() { a += 1.0f; d *= 2.0; n += 5; }\n"
      "  float viaCall(S& other) { float x = a; d += 0.5; other.bump(); return x + a + (float) d + (float) n; }\n"
      "  float viaRef(S& other) { float x = a; n += 1; other.a = 8.0f; other.n = 2; return x + a + (float) n; }\n"
      "  int loop(S& other, int k) { int t = n; for (auto& x : si) { n += x; if (x == k) continue; t += n; other.bump(); t += n;"
      " if (t > 60) break; if (x < -5) return t + n; } return t + n; }\n"
      "  float held(S& other) { float t = 0.0f; if (a > 0.25f) t = 1.0f; n += 2; other.bump(); return t + a + (float) n; }\n"
      "  float step(S& other, int k) { a += 0.75f; if (a >= 1.0f) a -= 1.0f; if (k > 2) other.bump(); if (a > 0.5f) n += 1; return a + (float) n; }\n"
      "};\n"
      "S o;\nspan<S, 2> ss;\n"
      "float f1() { return o.viaCall(o); }\n"
      "float f2() { return o.viaRef(o); }\n"
      "float f3() { float t = 0.0f; for (auto& e : ss) { t += e.viaRef(e) + e.viaCall(e); } return t; }\n"
      "int f4(int k) { return o.loop(o, k); }\n"
      "int f5(int k) { int t = 0; for (auto& e : ss) { t += e.loop(e, k); } return t; }\n"
      "float f7(int k) { return o.held(o) + o.step(o, k); }\n"
      "float f8(int k) { float t = 0.0f; for (auto& e : ss) { t += e.step(e, k) + e.held(e); } return t; }\n"
      "int f6(int k) { int t = 0; for (auto& x : si) { t += o.loop(o, k) + (int) o.viaRef(o); if (t > 1000) break; } return t; }\n"
      "double get() { return (double) o.a + o.d * 3.0 + (double) o.n * 7.0 + (double) ss[0].a + ss[1].d + (double) (ss[0].n * 10 + ss[1].n); }\n",
      {},
      { "f1()", "get()", "f2()", "get()", "f3()", "get()", "f4(-7)", "get()", "f4(3)", "get()", "f5(11)", "get()", "f6(0)", "get()", "f7(1)", "get()", "f7(3)", "get()", "f8(3)", "get()", "f8(0)", "get()" } },
    { "a method writing members of another object of its struct through a reference",
      "struct S {\n  float a = 0.5f; int b = 2;\n"
      "  float viaRef(S& other) { other.a = 8.0f; return a; }\n"
      "  float twice(S& other) { other.b += 3; other.a *= 2.0f; return a + (float) other.b; }\n"
      "  int readBoth(S& other) { float t = other.a; other.a = t + a; b += 1; return b + other.b; }\n};\n"
      "S o;\nS p;\nspan<S, 2> ss;\n"
      "float f0() { return o.viaRef(p); }\n"
      "float f1() { return o.twice(p) + p.twice(p) + ss[0].twice(ss[1]); }\n"
      "float f2() { S l; float r = l.twice(l); S m; int k = m.readBoth(l); return r + l.a + (float) k + m.a; }\n"
      "int f3() { int t = 0; for (auto& e : ss) { t += e.readBoth(o) + (int) p.viaRef(e); } return t; }\n"
      "float get() { return o.a + p.a * 3.0f + (float) (p.b * 5 + o.b * 7) + ss[0].a + ss[1].a * 11.0f + (float) (ss[0].b + ss[1].b * 13); }\n",
      {},
      { "f0()", "get()", "f1()", "get()", "f2()", "f3()", "get()", "f3()", "get()" } },
};

// Runs the second table the same way as the first, on methods whose object is also reached through
// a reference parameter. In the first row f1() calls o.viaCall(o): x takes a = 0.5, d goes from
// 1.25 to 1.75, then other.bump() changes the same object to a = 1.5, d = 3.5 and n = 8. The
// result is 0.5 + 1.5 + 3.5 + 8 = 13.5. Only x may keep the old value; members still held from
// before the call would give 0.5 + 0.5 + 1.75 + 3 = 5.75.
TEST (JitCppReference, CalledMethodsMatchTheirCppTranslation)
{
    // Same copy as in the first test, from the other table, so the two sets of rows have separate
    // lists and separate positions. A row added to calledMethodCases is picked up here and has no
    // effect on the indices of valueCases. Both tables share the row type, so a program can be
    // moved between them without being rewritten.
    const std::vector<test::ReferenceProgram> programs (std::begin (calledMethodCases), std::end (calledMethodCases));
    // A list of its own for this test. GoogleTest can run either test alone or in another order
    // through its filter and shuffle options, so no results may be taken over from the first test;
    // this one asks for its own reference values even when the other has just run.
    std::vector<juce::StringArray> expected;
    // This is a further reference run, apart from that of the first table. The assertion stops the
    // test when the helper returns a message, and the message itself appears in the output as the
    // left operand of the comparison. Nothing about the compiled language is tested up to this
    // point; a failure here concerns the C++ side, before any program of the table has been
    // compared.
    ASSERT_EQ (test::runCppReference (programs, expected), "");
    // Guards the expected[i] below, as in the first test: the loop runs to programs.size() and
    // indexes both lists with it, so a difference in length must end the test here and not inside
    // the loop.
    ASSERT_EQ (expected.size(), programs.size());

    // Passes each program together with the results at its own position and goes on after a
    // mismatch. The second table row shows why two different objects are needed beside one object
    // passed to itself. f0() is o.viaRef(p): it writes 8.0 to p.a and must return o.a, still 0.5.
    // f2() calls l.twice(l) on a single object: b goes from 2 to 5, a from 0.5 to 1.0, and the
    // return value must see both writes, 1.0 + 5 = 6. Code that mixed up other.a and a would pass
    // one of them and fail the other.
    for (size_t i = 0; i < programs.size(); ++i)
        EXPECT_EQ (test::compareWithReference (programs[i], expected[i]), "") << programs[i].name;
}

// One program that must be refused, with the message it must give. It is a plain aggregate, so the
// rows of the table are brace lists filled in the order of the fields. All three fields have the
// same type, and the compiler would accept a row with two of them swapped, so the order name,
// code, error has to be kept by hand. The pointers refer to string literals, which live as long as
// the program; nothing is copied or freed.
struct ErrorCase
{
    // Serves the reader of a failure only: it is streamed into the message and takes no part in
    // the comparison. It should tell rows with similar programs apart, as several rows expect the
    // very same message, for instance the explicit and the implicit cast of a span.
    const char* name;
    const char* code;
    // The complete message, with the "Line N: " prefix, and not a fragment to search for: the test
    // compares for equality. Rewording a message in the compiler, or changing how a type prints
    // its name, therefore needs the matching rows here to follow. Type names appear as the
    // compiler prints them, so span<float, 4> is float4 while span<float, 2> keeps its long form,
    // and a literal's type carries const.
    const char* error;
};

const ErrorCase errorCases[] = {
    { "integer literal beyond 32 bits", "int f() {\n  return 4294967296;\n}\n", "Line 2: Integer literal out of range" },
    { "negative integer literal beyond 32 bits", "int f() {\n  return -2147483649;\n}\n", "Line 2: Integer literal out of range" },
    // An explicit cast of a span or struct fails as the implicit one does, on the cast's line.
    { "explicit cast of a span", "span<float, 4> s;\nfloat f() {\n  return (float) s;\n}\n", "Line 3: Can't cast float4 to float" },
    { "implicit cast of a span", "span<float, 4> s;\nfloat f() {\n  float x = s;\n  return x;\n}\n", "Line 3: Can't cast float4 to float" },
    { "explicit cast of a struct object", "struct S { float a = 1.0f; };\nS o;\nfloat f() {\n  return (float) o;\n}\n",
      "Line 4: Can't cast S to float" },
    // A parameter hides the class variable of its name, so a block parameter named as a number
    // is a block where the number would fit: refused in an operation, a store and a written cast,
    // as a span or struct parameter is.
    { "block parameter named as a float class variable, in processChannel",
      "float b = 0.5f;\nvoid processChannel(block b, int channel) {\n  for (auto& s : b) {\n    s = (s - b);\n  }\n}\n",
      "Line 4: Can't cast float to block" },
    { "block parameter named as a float class variable, in a function",
      "float b = 0.5f;\nfloat f(block b) {\n  float t = 0.0f;\n  for (auto& s : b) {\n    t += (s - b);\n  }\n  return t;\n}\n",
      "Line 5: Can't cast float to block" },
    { "block parameter named as an int class variable",
      "int b = 3;\nint f(block b) {\n  int t = 0;\n  for (auto& s : b) { t = t + b; }\n  return t;\n}\n", "Line 4: Can't cast int to block" },
    { "block parameter first in a double operation",
      "double b = 0.5;\nvoid processChannel(block b, int channel) {\n  for (auto& s : b) {\n    s = (float) (b * 2.0);\n  }\n}\n",
      "Line 4: Can't cast block to const double" },
    { "number stored to a block parameter", "float b = 0.5f;\nvoid processChannel(block b, int channel) {\n  b = 0.5f;\n}\n",
      "Line 3: Can't cast const float to block" },
    { "explicit cast of a block",
      "float b = 0.5f;\nvoid processChannel(block b, int channel) {\n  for (auto& s : b) {\n    s = (float) b;\n  }\n}\n",
      "Line 4: Can't cast block to float" },
    { "explicit cast to a block", "float b = 0.5f;\nvoid processChannel(block q, int channel) {\n  q = (block) b;\n}\n",
      "Line 3: Can't cast float to block" },
    { "span parameter named as a float class variable",
      "float b = 0.5f;\nspan<float, 2> q;\nfloat f(span<float, 2>& b) {\n  return b * 2.0f;\n}\nfloat g() { return f(q); }\n",
      "Line 4: Can't cast span<float, 2> to const float" },
    { "struct parameter named as a float class variable",
      "struct S { float a = 1.0f; };\nfloat b = 0.5f;\nS o;\nfloat f(S& b) {\n  return b + 1.0f;\n}\nfloat g() { return f(o); }\n",
      "Line 5: Can't cast S to const float" },
    // A function's objects live on the caller's thread's stack, which is bounded per function.
    { "two local spans beyond the stack bound of a function",
      "float f() {\n  span<double, 1000000> a;\n  span<double, 1000000> b;\n  a[0] = 1.0;\n  b[1] = 2.0;\n  return (float) (a[0] + b[1]);\n}\n",
      "Line 2: Stack frame too large: the objects of one function may take at most 1 MB" },
    { "local spans each within the stack bound, together beyond it",
      "int f() {\n  span<int, 200000> a;\n  a[0] = 1;\n  span<float, 100000> b;\n  b[0] = 2.0f;\n  return a[0] + (int) b[0];\n}\n",
      "Line 4: Stack frame too large: the objects of one function may take at most 1 MB" },
    { "span of no elements", "span<float, 0> s;\nfloat f() { return 1.0f; }\n", "Line 1: Span size must be at least 1" },
    { "local span of a negative size", "int f() {\n  span<float, -1> s;\n  return 0;\n}\n", "Line 2: Span size must be at least 1" },
    { "missing final brace", "int f() {\n  return 1;\n", "Line 3: Found eof when expecting '}'" },
    { "missing final brace of a struct", "struct S { int a = 0;\nint f() { return 1; }\n", "Line 3: Found eof when expecting '}'" },
};

// Each refusal is its located error in every mode.
TEST (JitCppReference, InvalidProgramsAreRefusedInEveryMode)
{
    // The outer loop goes over the programs and the inner one over the modes, so the failures of
    // one program in different modes stand together in the output. The table is walked directly,
    // without the copy into a vector that the other tests make, as no reference run is involved:
    // the expected message is part of the row itself.
    for (const auto& tc : errorCases)
    {
        // Each mode is a list of optimisation names, passed on as it is to the compile run. The
        // same message is expected in all of them, line number included. That rules out a pass
        // that removes or moves the faulty statement before it has been checked, and an inlined
        // copy that reports the error at the place of the call. The rows where g() calls f(q) or
        // f(o) bring this about: the error belongs to the line in f, not to the line of g.
        for (const auto& mode : test::referenceModes())
        {
            // Built anew for each program and each mode, so the error read below can only come
            // from this compile. One run shared by the loop could still hold the message of the
            // program before, and since neighbouring rows expect equal messages, a program that
            // was wrongly accepted might then look refused.
            test::CorpusRun run (mode);
            // The returned object is dropped on purpose. The outcome of interest is in run.error,
            // which compile fills, and no function of a refused program is called. The tests that
            // do call functions first assert that this error is empty.
            run.compile (tc.code);
            // Covers two failures at once: a different message or line, and a program that
            // compiles after all, which leaves the error empty and so unequal to the text of the
            // row. EXPECT keeps the loops going, so the output shows whether all modes disagree or
            // just one. The mode is printed in square brackets with its names separated by commas;
            // an empty list of optimisations prints as [].
            EXPECT_EQ (run.error, tc.error) << tc.name << " [" << mode.joinIntoString (",") << "]";
        }
    }
}

// A block parameter named as a class variable is the block in the body (g++ has no block to
// compare with): processChannel doubles the samples and adds the channel parameter, and the
// class variables of the same names keep their values.
TEST (JitCppReference, BlockParameterHidesTheClassVariableOfItsName)
{
    // The text uses two names twice, in different ways. b is a float class variable and a block
    // parameter, so using the wrong one does not even have the right type. channel is an int in
    // both places, and only the value can tell them apart: the class variable is 9 and the test
    // passes 3. get() has no parameters, so there both names mean the class variables, and their
    // sum of 0.5 + 9 shows whether either was changed.
    const char* code = "float b = 0.5f;\nint channel = 9;\n"
                       "void processChannel(block b, int channel) { for (auto& s : b) { s = s * 2.0f + (float) channel; } }\n"
                       "float get() { return b + (float) channel; }\n";

    // The whole check is repeated for each mode, with the program compiled again and the samples
    // set up again inside the loop. Both are needed: processChannel changes the samples in place,
    // so a second pass over the same array would start from 5, 7, 9, 11 and give 13, 17, 21, 25.
    for (const auto& mode : test::referenceModes())
    {
        // Declared before the compiled object, so it is destroyed after it: C++ destroys the
        // locals of a block in reverse order. Keep this order, and keep both inside the loop body,
        // so that the run and the object exist for as long as the function pointers taken from the
        // object are being called.
        test::CorpusRun run (mode);
        // Unlike in the test of refused programs, the object is kept, because the functions called
        // below are looked up in it by name. Compiling by itself does not process any samples; the
        // first effect on the array comes from the explicit call of processChannel.
        auto obj = run.compile (code);
        // This must stop the test, not merely record a failure. The lines below cast a function
        // pointer from the object and jump to it, and after a failed compile there may be no such
        // function to call. An ASSERT in the loop also ends the remaining modes; the names of the
        // mode at fault are printed with it.
        ASSERT_EQ (run.error, "") << mode.joinIntoString (",");

        // The array has one element more than the block is given. The value 100.0 in the last
        // place is a guard: a loop in the compiled code that runs one sample too far would turn it
        // into 100 * 2 + 3 = 203, which the comparison below would report, while the extra write
        // still lands inside the array.
        float samples[5] = { 1.0f, 2.0f, 3.0f, 4.0f, 100.0f };
        // The block is given a length of 4, one less than the array. It refers to the samples and
        // does not hold a copy, which is why the results can be read from the array after the
        // call. The block is wrapped in a TypedValue because the compiled function takes the
        // address of such a record for a block parameter. Both record and array are locals of the
        // loop body and outlive the call, which returns before they go out of scope.
        tumo::TypedValue record (tumo::block (samples, 4));
        // The stored pointer has no type, so the cast states the signature by hand: a pointer to
        // the record for the block, then a plain int for the channel, and no result. The C++
        // compiler can't check this against the compiled program; if the parameters in the text
        // above change, this cast has to change with them, as a call through a wrong signature is
        // undefined behaviour. The channel passed is 3, chosen to differ from the class variable's
        // 9.
        reinterpret_cast<void (*) (void*, int)> (obj.getFunction (juce::Identifier ("processChannel")).functionPointer) (&record, 3);
        // Each sample in the block becomes s * 2 + 3: 1 gives 5, 2 gives 7, 3 gives 9 and 4 gives
        // 11, while the guard stays 100. With the class variable in place of the parameter the
        // first sample would be 1 * 2 + 9 = 11, so a mix-up of the two channels shows in the first
        // element already.
        const float expected[5] = { 5.0f, 7.0f, 9.0f, 11.0f, 100.0f };

        // The bound is 5, the length of the array, and not 4, the length of the block, so that the
        // guard element is compared as well. Plain equality is enough for these floats: all inputs
        // and results are small whole numbers, which float holds exactly, so no mode has a
        // rounding difference to excuse. The index and the mode are printed with a mismatch.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (samples[i], expected[i]) << i << " [" << mode.joinIntoString (",") << "]";

        // Called after processChannel on the same object, because it looks for traces that call
        // may have left. Both class variables must still have their first values, 0.5 + 9 = 9.5, a
        // sum float holds exactly. Had the argument 3 been stored into the class variable channel,
        // the result would be 3.5. The cast again states the signature by hand, here no parameters
        // and a float result.
        EXPECT_EQ (reinterpret_cast<float (*)()> (obj.getFunction (juce::Identifier ("get")).functionPointer)(), 9.5f);
    }
}

} // namespace CppReferenceTableTest
