/*
 * Fills the method tables behind the script's objects, arrays, texts, Math, JSON and Integer.
 * Except for Math, each constructor registers native functions that take their receiver from
 * thisObject and their parameters from an argument list that may be shorter than expected, so the
 * small helpers at the top supply defaults. Methods that could build very long texts add up the
 * byte count and have it checked before they allocate. Clone and stringify first walk the value
 * with checkValueNesting, because the work that follows recurses. Math functions take a fixed
 * number of parameters and keep integers apart from doubles.
 */
#include "scripting/engine/BuiltinClasses.h"
#include "scripting/engine/Utf8Text.h"
#include "scripting/engine/ScriptValueAccess.h"

#include "vq_core/notification/text/BoundedJson.h"


namespace ovra
{

namespace
{
using Args = juce::var::NativeFunctionArgs;

// A missing argument reads as a void value, so callers need no count check of their own.
juce::var get (const Args& a, int index)
{
    return index < a.numArguments ? a.arguments[index] : juce::var();
}

// A missing argument reads as 0, which is why an omitted flag, such as the third argument of the
// array's indexOf, counts as off.
int getInt (const Args& a, int index)
{
    return index < a.numArguments ? (int) a.arguments[index] : 0;
}

juce::String getText (const Args& a, int index)
{
    return get (a, index).toString();
}

/** The text of a value: where it is stored when the value is a string, else its conversion in holder. */
const juce::String& textIn (const juce::var& v, juce::String& holder)
{
    // The returned reference points either into v or into holder, so both must outlive its use.
    // Callers therefore declare the holder as a local next to the reference.
    if (auto* text = ScriptValueAccess::textOf (v))
        return *text;

    holder = v.toString();
    return holder;
}

const juce::String& thisText (const Args& a, juce::String& holder) { return textIn (a.thisObject, holder); }

/** getText without a copy of a text argument. */
const juce::String& textArgument (const Args& a, int index, juce::String& holder)
{
    if (index < a.numArguments)
        return textIn (a.arguments[index], holder);

    // The holder is emptied so that a missing argument reads as an empty text whatever it held
    // before.
    holder = {};
    return holder;
}

/** Built-in methods that make texts refuse results beyond the size limit before building them. */
void checkResultSize (size_t numBytes)
{
    // Callers pass a running total, so the throw comes at the first piece that crosses the limit
    // and the remaining pieces are never measured.
    if (numBytes > maxStringBytes)
        throw stringTooLongMessage();

    if (numBytes > largeOperationBytes)
        noteLargeOperation();
}

// Both integer widths count, because intResult may hand a script either of them.
bool isIntLike (const juce::var& v) noexcept { return v.isInt() || v.isInt64(); }

// Compares kinds and not values, and tells int from int64 and from double. A strict search for the
// int 1 therefore passes over 1.0, which is a double.
bool isSameKind (const juce::var& a, const juce::var& b) noexcept
{
    return a.isVoid() == b.isVoid() && a.isUndefined() == b.isUndefined() && a.isInt() == b.isInt()
           && a.isInt64() == b.isInt64() && a.isBool() == b.isBool() && a.isDouble() == b.isDouble()
           && a.isString() == b.isString() && a.isArray() == b.isArray() && a.isObject() == b.isObject()
           && a.isMethod() == b.isMethod();
}

// Keeps integer results in the narrow kind whenever they fit: 2147483647 comes back as an int,
// 2147483648 as an int64.
juce::var intResult (juce::int64 v)
{
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return (int) v;

    return v;
}
} // namespace

// Declared ahead of its definition beside the JSON code because clone needs it too.
void checkValueNesting (const juce::var& v);

//==============================================================================
juce::Identifier Root::ObjectClass::getClassName() { static const juce::Identifier i ("Object"); return i; }

Root::ObjectClass::ObjectClass()
{
    setMethod ("dump", [] (const Args&) { return juce::var::undefined(); });
    setMethod ("clone", [] (const Args& a)
    {
        // Must come before the clone, which copies nested containers recursively and would not end
        // on a value that contains itself.
        checkValueNesting (a.thisObject);
        return a.thisObject.clone();
    });
}

//==============================================================================
juce::Identifier Root::ArrayClass::getClassName() { static const juce::Identifier i ("Array"); return i; }

Root::ArrayClass::ArrayClass()
{
    // Compares with valuesEqual and stops at the first match. A receiver that is not an array
    // gives false.
    setMethod ("contains", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            const auto target = get (a, 0);

            for (auto& element : *array)
                if (valuesEqual (target, element))
                    return true;
        }

        return false;
    });

    setMethod ("remove", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            // This is a copy, so the value searched for stays the same while elements are released
            // and removed.
            const auto target = get (a, 0);

            // Runs from the end so that a removal moves only elements already visited. Removing 2
            // from [1, 2, 2] takes index 2, then index 1, and leaves [1]; a forward loop would
            // step over the second match.
            for (int i = array->size(); --i >= 0;)
                if (valuesEqual (target, array->getReference (i)))
                {
                    ScriptValueAccess::release (array->getReference (i));
                    array->remove (i);
                }
        }

        return {};
    });

    // Works in two passes: the first adds up the bytes and checks the limit, the second copies the
    // pieces into one buffer of that size. Both passes must sort the elements into text, integer
    // or other in the same way, or the copy would not match the measured size.
    setMethod ("join", [] (const Args& a) -> juce::var
    {
        juce::String separatorHolder;
        const auto& separator = textArgument (a, 0, separatorHolder);
        auto* array = a.thisObject.getArray();

        if (array == nullptr || array->isEmpty())
            return juce::String();

        // Texts and integers are read where they are; every other kind is converted once, here.
        juce::StringArray converted;
        const auto separatorBytes = numBytesOf (separator);
        size_t numBytes = 0;

        for (auto& v : *array)
        {
            size_t pieceBytes;
            char digits[Utf8Text::maxDecimalBytes];

            if (auto* text = ScriptValueAccess::textOf (v))
                pieceBytes = numBytesOf (*text);
            else if (ScriptValueAccess::isInteger (v))
                pieceBytes = Utf8Text::writeDecimal (digits, ScriptValueAccess::integerOf (v));
            else
            {
                // Conversions are stored in element order, and the second pass takes them out in
                // that order through nextConverted.
                converted.add (v.toString());
                pieceBytes = numBytesOf (converted.getReference (converted.size() - 1));
            }

            // Counts a separator for every element although the first gets none, so the total is
            // one separator too large and never too small. For ["a", 5, "bc"] joined with "," it
            // is 2 + 2 + 3 = 7 bytes, while "a,5,bc" fills 6.
            numBytes += pieceBytes + separatorBytes;
            checkResultSize (numBytes);
        }

        juce::String result;
        // The buffer is written directly from here on. preallocateBytes makes room for the
        // terminator as well, which the last write needs when there is no separator and the pieces
        // fill all the counted bytes.
        result.preallocateBytes (numBytes);
        auto* end = const_cast<char*> (result.getCharPointer().getAddress());
        int nextConverted = 0;

        // Captures end by reference, so each call moves the shared write position past the bytes
        // it copied.
        auto put = [&end] (const char* bytes, size_t size)
        {
            std::memcpy (end, bytes, size);
            end += size;
        };

        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                put (separator.getCharPointer().getAddress(), separatorBytes);

            auto& v = array->getReference (i);

            if (auto* text = ScriptValueAccess::textOf (v))
            {
                put (text->getCharPointer().getAddress(), numBytesOf (*text));
            }
            else if (ScriptValueAccess::isInteger (v))
            {
                // The digits are written a second time instead of being kept from the first pass,
                // so integers need no storage per element.
                char digits[Utf8Text::maxDecimalBytes];
                put (digits, Utf8Text::writeDecimal (digits, ScriptValueAccess::integerOf (v)));
            }
            else
            {
                const auto& text = converted.getReference (nextConverted++);
                put (text.getCharPointer().getAddress(), numBytesOf (text));
            }
        }

        *end = 0;
        return result;
    });

    // Takes any number of arguments, appends them in order and returns the new length. A receiver
    // that is not an array gives a void value.
    setMethod ("push", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            for (int i = 0; i < a.numArguments; ++i)
                array->add (a.arguments[i]);

            return array->size();
        }

        return {};
    });

    setMethod ("sort", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            if (array->size() >= 2)
            {
                // Sorted as a copy, so an error leaves the array whole and the comparison can never
                // make the sort read outside the elements.
                std::vector<juce::var> copy (array->begin(), array->end());
                // The sort is stable, so elements that compare as equal keep their order.
                std::stable_sort (copy.begin(), copy.end(),
                                  [] (const juce::var& x, const juce::var& y) { return compareSortElements (x, y) < 0; });

                // Reached only when no comparison has thrown. The copy has as many elements as the
                // array, so each set replaces an existing one.
                for (int i = 0; i < (int) copy.size(); ++i)
                    array->set (i, copy[(size_t) i]);
            }
        }

        return {};
    });

    // Orders by the text of each element, ignoring case and reading runs of digits as numbers, so
    // "item2" comes before "Item10". Like sort, it works on a copy and writes back at the end.
    setMethod ("sortNatural", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            std::vector<juce::var> copy (array->begin(), array->end());
            std::stable_sort (copy.begin(), copy.end(), [] (const juce::var& x, const juce::var& y)
                              { return x.toString().compareNatural (y.toString(), false) < 0; });

            for (int i = 0; i < (int) copy.size(); ++i)
                array->set (i, copy[(size_t) i]);
        }

        return {};
    });

    setMethod ("insert", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            const auto firstIndex = getInt (a, 0);
            // Decided once, before the array grows, so all values of one call go the same way. A
            // negative index, or one at or past the end, appends.
            const bool append = ! juce::isPositiveAndBelow (firstIndex, array->size());

            for (int i = 1; i < a.numArguments; ++i)
            {
                if (append)
                    array->add (a.arguments[i]);
                else
                    array->insert (firstIndex + i - 1, a.arguments[i]);
            }
        }

        return {};
    });

    // Arguments are the target, an optional start index and an optional strict flag. A negative
    // start counts as 0, a start past the end finds nothing, and no match gives -1.
    setMethod ("indexOf", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
        {
            const auto target = get (a, 0);
            const int start = a.numArguments < 2 ? 0 : juce::jmax (0, getInt (a, 1));
            const bool strict = getInt (a, 2) != 0;

            for (int i = start; i < array->size(); ++i)
            {
                auto& element = array->getReference (i);

                // Strict mode drops elements of another kind before valuesEqual is asked, so
                // equality across kinds cannot produce a match.
                if (strict && ! isSameKind (element, target))
                    continue;

                if (valuesEqual (element, target))
                    return i;
            }
        }

        return -1;
    });

    // Tests its argument and not the receiver, unlike the other methods here.
    setMethod ("isArray", [] (const Args& a) -> juce::var { return get (a, 0).isArray(); });

    setMethod ("reverse", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
            std::reverse (array->begin(), array->end());
        return {};
    });

    setMethod ("reserve", [] (const Args& a) -> juce::var
    {
        // Changes the capacity and not the length. The clamp turns negative requests into 0 and
        // stops a script from asking for storage for more than ten million elements in one call.
        if (auto* array = a.thisObject.getArray())
            array->ensureStorageAllocated (juce::jlimit (0, 10000000, getInt (a, 0)));
        return {};
    });

    setMethod ("clear", [] (const Args& a) -> juce::var
    {
        if (auto* array = a.thisObject.getArray())
            ScriptValueAccess::clear (*array);

        return {};
    });
}

//==============================================================================
juce::Identifier Root::StringClass::getClassName() { static const juce::Identifier i ("String"); return i; }

// The methods take the text of whatever value they are called on, so a receiver that is not a
// string is converted first.
Root::StringClass::StringClass()
{
    setMethod ("indexOf", [] (const Args& a) -> juce::var
    {
        juce::String text, needle;
        return Utf8Text::indexOf (thisText (a, text), textArgument (a, 0, needle));
    });

    setMethod ("lastIndexOf", [] (const Args& a) -> juce::var
    {
        juce::String text, needle;
        return Utf8Text::lastIndexOf (thisText (a, text), textArgument (a, 0, needle));
    });

    setMethod ("substring", [] (const Args& a) -> juce::var
    {
        juce::String text;
        return Utf8Text::substring (thisText (a, text), getInt (a, 0), getInt (a, 1));
    });

    setMethod ("charAt", [] (const Args& a) -> juce::var
    {
        const int i = getInt (a, 0);
        juce::String text;
        // A negative index gives an empty text without asking substring; any other index asks for
        // the one-character range from i to i + 1.
        return i < 0 ? juce::String() : Utf8Text::substring (thisText (a, text), i, i + 1);
    });

    setMethod ("charCodeAt", [] (const Args& a) -> juce::var
    {
        const auto text = a.thisObject.toString();
        const int i = getInt (a, 0);
        // Gives 0 for an index outside the text, negative ones included.
        return juce::isPositiveAndBelow (i, text.length()) ? (int) text[i] : 0;
    });

    setMethod ("fromCharCode", [] (const Args& a) -> juce::var
    {
        return juce::String::charToString ((juce::juce_wchar) getInt (a, 0));
    });

    setMethod ("replace", [] (const Args& a) -> juce::var
    {
        const auto text = a.thisObject.toString(), target = getText (a, 0), replacement = getText (a, 1);
        const auto targetBytes = numBytesOf (target), replacementBytes = numBytesOf (replacement);

        // Only a replacement longer than the target can make the text grow, so other calls skip
        // the measuring scan.
        if (replacementBytes > targetBytes && targetBytes > 0)
        {
            size_t numBytes = numBytesOf (text);

            // Resumes after each match, so overlapping matches are not counted. Positions are in
            // characters while the size is in bytes. Replacing "X" by "--" in "aXbX" starts at 4
            // bytes and adds 1 for each of two matches, giving 6.
            for (int i = text.indexOf (target); i >= 0; i = text.indexOf (i + target.length(), target))
            {
                numBytes += replacementBytes - targetBytes;
                checkResultSize (numBytes);
            }
        }

        return text.replace (target, replacement);
    });

    setMethod ("split", [] (const Args& a) -> juce::var
    {
        juce::String textHolder, separatorHolder;
        const auto& text = thisText (a, textHolder);
        const auto& separator = textArgument (a, 0, separatorHolder);

        // An empty text gives a void value, not an empty array.
        if (text.isEmpty())
            return {};

        if (separator.isEmpty())
        {
            // One piece per character, in one pass over the text.
            juce::Array<juce::var> characters;

            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
                characters.add (juce::String::charToString (*p));

            return characters;
        }

        // Only the separator's first character counts.
        return Utf8Text::split (text, separator[0]);
    });

    setMethod ("toLowerCase", [] (const Args& a) -> juce::var { return a.thisObject.toString().toLowerCase(); });
    setMethod ("toUpperCase", [] (const Args& a) -> juce::var { return a.thisObject.toString().toUpperCase(); });
    setMethod ("trim", [] (const Args& a) -> juce::var { return a.thisObject.toString().trim(); });

    setMethod ("concat", [] (const Args& a) -> juce::var
    {
        auto text = a.thisObject.toString();
        auto numBytes = numBytesOf (text);

        for (int i = 0; i < a.numArguments; ++i)
        {
            const auto piece = a.arguments[i].toString();
            // The piece is counted and checked before it is appended, so text never grows past the
            // limit.
            numBytes += numBytesOf (piece);
            checkResultSize (numBytes);
            text << piece;
        }

        return text;
    });
}

//==============================================================================
juce::Identifier Root::MathClass::getClassName() { static const juce::Identifier i ("Math"); return i; }

namespace MathWrappers
{
using juce::var;
inline double d (const var& v) { return (double) v; }

// Integers are handled as int64, so large ones lose no digits to a double. The most negative int,
// -2147483648, has no positive int counterpart and comes back as the int64 2147483648.
var abs (ApiClass*, var v) { return isIntLike (v) ? intResult (std::abs ((juce::int64) v)) : var (std::abs (d (v))); }
var round (ApiClass*, var v)
{
    // Integers are already whole and skip the detour through double, which could not hold every
    // int64 exactly.
    if (isIntLike (v))
        return intResult ((juce::int64) v);

    // Values outside the int range (infinities and NaN among them) stay doubles: converting them is undefined.
    const auto rounded = std::nearbyint (d (v));
    // NaN fails both comparisons, so it takes the double branch along with the infinities.
    const bool fitsInt = rounded >= (double) std::numeric_limits<int>::min() && rounded <= (double) std::numeric_limits<int>::max();
    return fitsInt ? var ((int) rounded) : var (rounded);
}
var random (ApiClass*) { return juce::Random::getSystemRandom().nextDouble(); }

var randInt (ApiClass*, var low, var high)
{
    const int l = (int) low, h = (int) high;

    // The upper bound is exclusive: randInt (3, 6) gives 3, 4 or 5. An empty or reversed range
    // returns low, which also keeps a zero or negative limit away from nextInt.
    if (h <= l)
        return l;

    return l + juce::Random::getSystemRandom().nextInt (h - l);
}

// Two integers are compared as int64 and give an integer. If either is of another kind, both are
// compared as doubles and the result is a double, so min (2, 3.5) gives 2.0. max follows the same
// rule.
var min (ApiClass*, var a, var b)
{
    if (isIntLike (a) && isIntLike (b))
        return intResult (juce::jmin ((juce::int64) a, (juce::int64) b));

    return d (b) < d (a) ? d (b) : d (a);
}

var max (ApiClass*, var a, var b)
{
    if (isIntLike (a) && isIntLike (b))
        return intResult (juce::jmax ((juce::int64) a, (juce::int64) b));

    return d (b) > d (a) ? d (b) : d (a);
}

// The kind of v alone decides between integer and double arithmetic. The lower bound is tested
// first, so it wins if the bounds are crossed: range (5, 10, 0) gives 10.
var range (ApiClass*, var v, var lower, var upper)
{
    if (isIntLike (v))
    {
        const auto x = (juce::int64) v, lo = (juce::int64) (int) lower, hi = (juce::int64) (int) upper;
        return intResult (x < lo ? lo : (x > hi ? hi : x));
    }

    const auto x = d (v), lo = d (lower), hi = d (upper);
    return x < lo ? lo : (x > hi ? hi : x);
}

// The result has the kind of the argument: an integer for integers, a double otherwise. NaN is
// neither above nor below zero and gives 0.0.
var sign (ApiClass*, var v)
{
    if (isIntLike (v))
    {
        const auto x = (juce::int64) v;
        return x > 0 ? 1 : (x < 0 ? -1 : 0);
    }

    const auto x = d (v);
    return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
}

// Defines a wrapper that reads its argument as the double x and returns a double even for an
// integer, so sqr (3) gives 9.0. The expressions must say std::, because the wrappers carry the
// same names as the library functions.
#define OVRA_MATH_UNARY(name, expression) var name (ApiClass*, var v) { const double x = d (v); return (double) (expression); }
OVRA_MATH_UNARY (toDegrees, x * 57.29577951308232)
OVRA_MATH_UNARY (toRadians, x * 0.017453292519943295)
OVRA_MATH_UNARY (sin, std::sin (x))
OVRA_MATH_UNARY (asin, std::asin (x))
OVRA_MATH_UNARY (sinh, std::sinh (x))
OVRA_MATH_UNARY (asinh, std::asinh (x))
OVRA_MATH_UNARY (cos, std::cos (x))
OVRA_MATH_UNARY (acos, std::acos (x))
OVRA_MATH_UNARY (cosh, std::cosh (x))
OVRA_MATH_UNARY (acosh, std::acosh (x))
OVRA_MATH_UNARY (tan, std::tan (x))
OVRA_MATH_UNARY (atan, std::atan (x))
OVRA_MATH_UNARY (tanh, std::tanh (x))
OVRA_MATH_UNARY (atanh, std::atanh (x))
OVRA_MATH_UNARY (log, std::log (x))
OVRA_MATH_UNARY (log10, std::log10 (x))
OVRA_MATH_UNARY (exp, std::exp (x))
OVRA_MATH_UNARY (sqr, x * x)
OVRA_MATH_UNARY (sqrt, std::sqrt (x))
OVRA_MATH_UNARY (ceil, std::ceil (x))
OVRA_MATH_UNARY (floor, std::floor (x))
#undef OVRA_MATH_UNARY

var pow (ApiClass*, var base, var exponent) { return std::pow (d (base), d (exponent)); }
} // namespace MathWrappers

Root::MathClass::MathClass() : ApiClass (8)
{
    using namespace MathWrappers;

    // The wrappers are named with their namespace because names such as abs and sin may also exist
    // globally, which would leave the plain name ambiguous.
    addFunction ("abs", MathWrappers::abs);
    addFunction ("round", MathWrappers::round);
    addFunction ("random", MathWrappers::random);
    addFunction ("randInt", MathWrappers::randInt);
    addFunction ("min", MathWrappers::min);
    addFunction ("max", MathWrappers::max);
    addFunction ("range", MathWrappers::range);
    addFunction ("sign", MathWrappers::sign);
    addFunction ("toDegrees", MathWrappers::toDegrees);
    addFunction ("toRadians", MathWrappers::toRadians);
    addFunction ("sin", MathWrappers::sin);
    addFunction ("asin", MathWrappers::asin);
    addFunction ("sinh", MathWrappers::sinh);
    addFunction ("asinh", MathWrappers::asinh);
    addFunction ("cos", MathWrappers::cos);
    addFunction ("acos", MathWrappers::acos);
    addFunction ("cosh", MathWrappers::cosh);
    addFunction ("acosh", MathWrappers::acosh);
    addFunction ("tan", MathWrappers::tan);
    addFunction ("atan", MathWrappers::atan);
    addFunction ("tanh", MathWrappers::tanh);
    addFunction ("atanh", MathWrappers::atanh);
    addFunction ("log", MathWrappers::log);
    addFunction ("log10", MathWrappers::log10);
    addFunction ("exp", MathWrappers::exp);
    addFunction ("pow", MathWrappers::pow);
    addFunction ("sqr", MathWrappers::sqr);
    addFunction ("sqrt", MathWrappers::sqrt);
    addFunction ("ceil", MathWrappers::ceil);
    addFunction ("floor", MathWrappers::floor);

    // Computed once, so that E, LOG2E and LOG10E rest on the same value.
    const double e = std::exp (1.0);
    addConstant ("PI", 3.141592653589793);
    addConstant ("E", e);
    addConstant ("SQRT2", std::sqrt (2.0));
    addConstant ("SQRT1_2", std::sqrt (0.5));
    addConstant ("LN2", std::log (2.0));
    addConstant ("LN10", std::log (10.0));
    addConstant ("LOG2E", std::log2 (e));
    addConstant ("LOG10E", std::log10 (e));
}

//==============================================================================
juce::Identifier Root::JSONClass::getClassName() { static const juce::Identifier i ("JSON"); return i; }

/** Values that refer to themselves or nest deeper than this would exhaust the native stack of the
    library's recursive writers and copiers, so they are refused first. */
static constexpr int maxValueNesting = 200;

// The depth limit alone does not bound the work. A container reached by several paths is walked
// once for each path, so 30 levels that each hold the next one twice would mean about a billion
// visits.
static constexpr int maxContainersVisited = 1000000;

// The depth belongs to the current path, while numVisited is shared by the whole walk. A value
// that contains itself adds a level at each turn and so runs into the depth limit; no record of
// visited containers is needed.
static bool isNestedTooDeeply (const juce::var& v, int depth, int& numVisited)
{
    if (depth > maxValueNesting || ++numVisited > maxContainersVisited)
        return true;

    if (auto* array = v.getArray())
    {
        // Plain elements are neither entered nor counted, so a long flat array of numbers costs a
        // single visit.
        for (auto& e : *array)
            if ((e.isArray() || e.isObject()) && isNestedTooDeeply (e, depth + 1, numVisited))
                return true;
    }
    else if (auto* o = v.getDynamicObject())
    {
        for (auto& p : o->getProperties())
            if ((p.value.isArray() || p.value.isObject()) && isNestedTooDeeply (p.value, depth + 1, numVisited))
                return true;
    }

    return false;
}

void checkValueNesting (const juce::var& v)
{
    int numVisited = 0;

    // The value itself is at depth 0, so 200 further levels inside it are still accepted. One
    // message covers all the reasons for refusal, since the walk does not report which limit it
    // met.
    if (isNestedTooDeeply (v, 0, numVisited))
        throw juce::String ("The value refers to itself, is nested more than " + juce::String (maxValueNesting)
                            + " levels deep or is too large to copy or print");
}

juce::var Root::JSONClass::stringify (const Args& a)
{
    // Must precede the write, since the walk is what turns away values that refer to themselves.
    checkValueNesting (get (a, 0));
    juce::String text;

    // A failed write becomes a thrown juce::String, so a script sees it as an error and never
    // receives partly written text.
    if (const auto written = BoundedJson::write (get (a, 0), text, false, 15); written.failed())
        throw written.getErrorMessage();

    return text;
}

Root::JSONClass::JSONClass()
{
    setMethod ("stringify", stringify);
}

//==============================================================================
juce::Identifier Root::IntegerClass::getClassName() { static const juce::Identifier i ("Integer"); return i; }

// Picks the base from the text: a leading "0x" means hexadecimal, any other leading 0 octal, and
// everything else decimal.
juce::var Root::IntegerClass::parseInt (const Args& a)
{
    const auto v = get (a, 0);

    // Doubles are cut toward zero without going through text, so 3.9 gives 3 and -3.9 gives -3.
    if (v.isDouble())
        return (int) (double) v;

    const auto text = v.toString().trim();

    if (! text.startsWithChar ('0'))
    {
        const auto utf8 = text.toStdString();
        // strtoll stops at the first character that does not fit and clamps on overflow: "12px"
        // gives 12, and a text without leading digits gives 0. A sign is handled here too, since
        // such a text does not start with 0.
        return (juce::int64) std::strtoll (utf8.c_str(), nullptr, 10);
    }

    if (text.startsWith ("0x"))
    {
        juce::uint64 value = 0;

        for (auto c : text.substring (2))
        {
            auto digit = juce::CharacterFunctions::getHexDigitValue (c);

            // Each digit moves the value up by four bits: "0x1F" goes from 1 to 1 * 16 + 15 = 31.
            if (digit >= 0)
                value = value * 16 + (juce::uint64) digit;
        }

        return (juce::int64) value;
    }

    // Reads the text as octal, so "017" gives 15. The value is taken out in two parts, 32 low bits
    // and 31 above them, which leaves the sign bit of the int64 clear.
    juce::BigInteger b;
    b.parseString (text, 8);
    const auto low = (juce::uint64) (juce::uint32) b.getBitRangeAsInt (0, 32);
    const auto high = (juce::uint64) (juce::uint32) b.getBitRangeAsInt (32, 31);
    return (juce::int64) (low | (high << 32)) * (b.isNegative() ? -1 : 1);
}

Root::IntegerClass::IntegerClass()
{
    setMethod ("parseInt", parseInt);
}

} // namespace ovra
