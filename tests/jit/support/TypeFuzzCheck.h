/*
 * Reads a byte string as a recipe for one type and one initialiser list, and reports the first
 * broken rule as text. The checkTypesOnBytes function wraps a TypeFuzzer that serves a single run.
 * The type, list and value makers all draw from one shared cursor, as does the instance search, so
 * what a byte means depends on the draws before it. The run finalises the layout before it asks
 * for a size, then uses one memory image for the default list, the random list and the search.
 * Each check returns at once, so later checks may rely on the earlier ones having passed.
 */
#pragma once

// The check of the type system's fuzz pass, shared by the test program and the libFuzzer target:
// the bytes choose a nested type (struct, span, dyn, wrap, variadic container or native, a few
// levels deep, some with aliases) and an initialiser list of random values and shapes. The type
// is laid out, initialised from its own defaults and from the random list, dumped, searched,
// registered and asked for its function class. Behaving means: no crash or sanitizer report,
// the default list accepted (unless it holds a wrap<0>), every refusal with a message, offsets
// and sizes inside the value, dumps back at their level, registration idempotent.
#include "jit/codegen/FunctionClass.h"
#include "jit/compiler/NamespaceHandler.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/StructType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace tumo
{
namespace jit
{
namespace test
{

class TypeFuzzer
{
public:
    TypeFuzzer (const uint8_t* d, size_t n) : data (d), size (n) {}

    /** Empty when the types behaved, else what went wrong. */
    juce::String run()
    {
        // Starting at depth 0 with makeComplexType rather than makeType means the root is never a
        // plain native type. The layout has to be finalised before the size is read below.
        auto type = makeComplexType (0);
        type->finaliseLayout();

        // Values far beyond any program's data are not worth allocating.
        if (type->getByteSize() > maxImageBytes)
            return {};

        // The layout is checked before any memory is written, so a member outside its struct is
        // reported as text and not met as a stray write.
        if (auto fault = checkLayout (*type); fault.isNotEmpty())
            return fault;

        // A type of size zero still gets one byte. The trailing () zeroes the image, which matters
        // when a wrap<0> makes the default list fail: the run goes on, and the dump then reads
        // zeros where nothing was written.
        const auto numBytes = juce::jmax<size_t> (1, type->getByteSize());
        std::unique_ptr<unsigned char[]> image (new unsigned char[numBytes]());

        // The text itself is of no interest; the call is made to run toString on the list.
        const auto defaults = type->makeDefaultInitialiserList();
        juce::ignoreUnused (defaults->toString());
        auto r = type->initialiseMemory (image.get(), defaults);

        // The one default a type refuses: an index that a wrap<0> or below could hold.
        if (r.failed() && ! r.getErrorMessage().startsWith ("Can't wrap an index to wrap<"))
            return "default list refused by " + type->toString() + ": " + r.getErrorMessage();

        if (auto fault = dumpChecked (*type, image.get()); fault.isNotEmpty())
            return fault;

        // The random list is written over the image left by the defaults. A refusal is a normal
        // result here, and whatever was written before it stays in the image for the next dump.
        r = type->initialiseMemory (image.get(), makeList (0));

        if (r.failed() && r.getErrorMessage().isEmpty())
            return "refusal without a message by " + type->toString();

        if (auto fault = dumpChecked (*type, image.get()); fault.isNotEmpty())
            return fault;

        const auto* first = image.get();
        // The end address itself counts as inside, so an instance of size zero may sit there. With
        // 8 bytes, offset 8 passes and offset 9 fails.
        auto inside = [first, numBytes] (void* at) { return at >= first && at <= first + numBytes; };
        bool outside = false;
        const auto target = searchTargets.isEmpty() ? type : searchTargets[static_cast<int> (next()) % searchTargets.size()];
        // The callback's answer is drawn from the bytes too, and becomes true on each call once
        // they run out. The flag latches, so one stray address is enough to fail.
        type->forEachInstance ([&] (ComplexType::Ptr, void* at) { outside = outside || ! inside (at); return next() == 0; }, target, image.get());

        if (outside)
            return "instance outside the value of " + type->toString();

        if (auto functions = type->createFunctionClass())
        {
            for (int i = 0; i < functions->getNumFunctions(); ++i)
            {
                const auto* f = functions->getFunction (i);

                if (f->getSignature().isEmpty())
                    return "empty signature";

                // A function's own arguments are the one set that must fit it whatever its types
                // are.
                if (! f->matchesArgumentTypes (*f, true))
                    return "a function that does not match itself: " + f->getSignature();
            }
        }

        if (type->getDisplayName().isEmpty() || TypeDesc (type).toString().isEmpty())
            return "empty type text";

        NamespaceHandler handler;
        handler.pushNamespace ({});

        // The left side runs first, so the second call meets a type that is already registered.
        // Both must hand back this very object, not an equal one.
        if (handler.registerComplexType (type) != type || handler.registerComplexType (type) != type)
            return "registration of " + type->toString() + " is not idempotent";

        return {};
    }

private:
    // The limit is 65536 bytes, and a type of exactly that size is still tested.
    static constexpr size_t maxImageBytes = 1 << 16;
    static constexpr int maxDepth = 4;

    // Past the end of the input each draw gives 0. That also ends the building: a list or struct
    // gets no further entries, and makeType picks a native type because 0 % 3 is 0.
    uint8_t next() noexcept { return pos < size ? data[pos++] : 0; }

    // The first byte becomes the highest: 0, 0, 1, 2 gives 258. The shift is done unsigned, since
    // shifting a negative int could be undefined.
    int nextInt()
    {
        int32_t v = 0;

        for (int i = 0; i < 4; ++i)
            v = static_cast<int32_t> ((static_cast<uint32_t> (v) << 8) | next());

        return v;
    }

    TypeDesc makeNativeType()
    {
        static constexpr Types::ID natives[] = { Types::Float, Types::Double, Types::Integer, Types::Block, Types::Pointer };
        // One byte gives the type and both flags. For 0x41, which is 65, 65 % 5 picks float and
        // bit 0x40 makes it const; bit 0x80 would make it a reference.
        const auto b = next();
        return TypeDesc (natives[b % 5], (b & 0x40) != 0, (b & 0x80) != 0);
    }

    TypeDesc makeType (int depth)
    {
        // At the depth limit the test stops before next(), so no byte is used up. Below it, about
        // one byte in three ends the nesting.
        if (depth >= maxDepth || next() % 3 == 0)
            return makeNativeType();

        return TypeDesc (makeComplexType (depth));
    }

    ComplexType::Ptr makeComplexType (int depth)
    {
        ComplexType::Ptr t;
        const auto kind = next() % 5;

        switch (kind)
        {
            case 0:
            {
                auto* s = new StructType (QualifiedId::fromString ("ns::S" + juce::String (numTypes++)));
                // The counted pointer takes hold of the struct before the members are made, so it
                // is owned throughout the recursion.
                t = s;

                // Names repeat after three members: with n = 4 the struct is given m0, m1, m2 and
                // m0 again.
                for (int i = 0, n = next() % 5; i < n; ++i)
                    s->addMember ("m" + juce::String (i % 3), makeType (depth + 1));

                break;
            }
            // The second argument runs from -1 to 5, so zero and a negative number are tried as
            // well. The wrap below gets -1 to 8 in the same way.
            case 1: t = new SpanType (makeType (depth + 1), static_cast<int> (next() % 7) - 1); break;
            case 2: t = new DynType (makeType (depth + 1)); break;
            case 3: t = new WrapType (static_cast<int> (next() % 10) - 1); break;
            default:
            {
                auto* v = new VariadicTypeBase (new VariadicSubType (QualifiedId::fromString ("container::chain")));
                t = v;

                // Children here must be complex types, so a native type can't end the nesting. At
                // the last level a fixed wrap<3> does so without drawing a byte.
                for (int i = 0, n = next() % 4; i < n; ++i)
                    v->addType (depth + 1 < maxDepth ? makeComplexType (depth + 1) : ComplexType::Ptr (new WrapType (3)));

                break;
            }
        }

        if (next() % 4 == 0)
            t->aliasId = QualifiedId::fromString ("Alias" + juce::String (numTypes++));

        // Nested types are added before the type that holds them, so the root is the last entry.
        searchTargets.add (t);
        return t;
    }

    TypedValue makeValue()
    {
        switch (next() % 8)
        {
            case 0: return TypedValue (static_cast<int> (static_cast<int8_t> (next())));
            case 1: return TypedValue (nextInt());
            case 2: return TypedValue (static_cast<float> (static_cast<int8_t> (next())) * 0.37f);
            case 3:
            {
                // The last two lie one above the largest int and one below the smallest. Together
                // with NaN, infinity and 1e300 they try conversions whose result no int can hold.
                static constexpr double specials[] = { 0.0, -2.9, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                                       std::numeric_limits<double>::infinity(), 2147483648.0, -2147483649.0 };
                return TypedValue (specials[next() % 8]);
            }
            // Pointers only ever null here: a dyn dump follows its data pointer.
            case 4: return TypedValue (nullptr, static_cast<int> (next()));
            case 5: return TypedValue (block());
            case 6: return TypedValue();
            default: return TypedValue (static_cast<double> (static_cast<int8_t> (next())));
        }
    }

    InitialiserList::Ptr makeList (int depth)
    {
        InitialiserList::Ptr list = new InitialiserList();

        for (int i = 0, n = next() % 5; i < n; ++i)
        {
            // The shape of the list ignores the type it will initialise, so too many, too few and
            // wrongly nested entries all occur.
            if (depth < maxDepth && next() % 3 == 0)
                list->addChildList (*makeList (depth + 1));
            else
                list->addImmediateValue (makeValue());
        }

        return list;
    }

    // Looks at the outermost type alone and doesn't walk into members or elements. Types other
    // than structs and spans pass.
    static juce::String checkLayout (const ComplexType& t)
    {
        if (auto* s = dynamic_cast<const StructType*> (&t))
        {
            for (int i = 0; i < s->getNumMembers(); ++i)
            {
                const auto* m = s->getMember (i);

                // Padding is counted apart from the offset: offset 4, padding 4 and 8 bytes end at
                // 16, so the struct needs at least 16 bytes.
                if (m->offset + m->padding + m->getByteSize() > s->getByteSize())
                    return "member outside its struct " + s->toString();

                // For an alignment of 8 the padding may be 7 at most; for 0 or 1 it must be 0.
                if (m->padding >= juce::jmax<size_t> (1, m->getAlignment()))
                    return "padding beyond the alignment in " + s->toString();
            }
        }

        if (auto* span = dynamic_cast<const SpanType*> (&t))
            if (span->getElementSize() < span->getElementType().getRequiredByteSize())
                return "elements overlap in " + span->toString();

        return {};
    }

    // The dump may change the level while it descends but has to restore it, or whatever is
    // printed next would be indented wrongly.
    static juce::String dumpChecked (ComplexType& t, void* image)
    {
        juce::String s;
        int level = 1;
        t.dumpMemory (s, level, image, image);
        return level == 1 ? juce::String() : "dump of " + t.toString() + " left its level";
    }

    // Not copied, so the caller's bytes must outlive the run.
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    int numTypes = 0;
    juce::Array<ComplexType::Ptr> searchTargets;
};

inline juce::String checkTypesOnBytes (const uint8_t* data, size_t size)
{
    return TypeFuzzer (data, size).run();
}

} // namespace test
} // namespace jit
} // namespace tumo
