#include "scripting/engine/ExpressionNodes.h"
#include "scripting/engine/StatementNodes.h"
#include "scripting/engine/BuiltinClasses.h"
#include "scripting/engine/ScriptValueAccess.h"
#include "scripting/engine/ScriptStreamTarget.h"
#include "scripting/engine/Utf8Text.h"
#include "vq_core/data/VariantBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace ovra
{

namespace Tok = ScriptTokens;

//==============================================================================
juce::var Root::Scope::findSymbolInParentScopes (const juce::Identifier& name) const
{
    for (auto* s = this; s != nullptr; s = s->parent)
        if (auto* v = s->scope->getProperties().getVarPointer (name))
            if (! ScriptValueAccess::isUndeclared (*v))
                return *v;

    return juce::var::undefined();
}

juce::uint64 Root::Scope::summariseAbove() const noexcept
{
    const auto epoch = ScriptFunctionScope::currentEpoch();
    aboveBits = parent != nullptr && parent->functionScope != nullptr ? parent->functionScope->names() | parent->namesAbove() : 0;
    aboveEpoch = epoch;
    return aboveBits;
}

juce::uint64 Root::Scope::summariseChain() const noexcept
{
    const auto epoch = ScriptFunctionScope::currentEpoch();
    chainBits = functionScope->names() | namesAbove();
    chainEpoch = epoch;
    return chainBits;
}

juce::var Root::Scope::findFunctionCall (const CodeLocation& location, const juce::var& target,
                                         const juce::Identifier& name) const
{
    static const juce::Identifier prototype ("prototype"), stringClass ("String"), arrayClass ("Array"),
        objectClass ("Object");

    if (auto* o = target.getDynamicObject())
    {
        if (auto* v = o->getProperties().getVarPointer (name))
            return *v;

        for (auto* p = o->getProperty (prototype).getDynamicObject(); p != nullptr;
             p = p->getProperty (prototype).getDynamicObject())
        {
            if (auto* v = p->getProperties().getVarPointer (name))
                return *v;
        }

        if (o->hasMethod (name))
            return {};
    }

    auto fromClass = [&] (const juce::Identifier& className, juce::var& result)
    {
        if (auto* cls = root->getProperty (className).getDynamicObject())
        {
            if (auto* v = cls->getProperties().getVarPointer (name))
            {
                result = *v;
                return true;
            }
        }

        return false;
    };

    juce::var result;

    if (target.isString() && fromClass (stringClass, result))
        return result;

    if (target.isArray() && fromClass (arrayClass, result))
        return result;

    if (fromClass (objectClass, result))
        return result;

    location.report ([&] { return juce::String ("Unknown function '" + name.toString() + "'"); });
    return {};
}

juce::var* Root::UnqualifiedName::findInChain (const Scope& s)
{
    const Scope* sc = &s;
    if (s.functionScope != nullptr)
    {
        if (s.functionScope->mayHold (nameBit))
            if (auto* v = findInSet (s.functionScope->getProperties(), name, localIndexHint))
                if (! ScriptValueAccess::isUndeclared (*v))
                    return v;

        // The calling scopes are passed over at once when none of them can hold the name.
        sc = (s.namesAbove() & nameBit) != 0 ? s.parent : s.bottom;
    }

    for (; sc != nullptr; sc = sc->parent)
    {
        if (sc->scope == sc->root)
        {
            if (auto* v = findInSet (sc->scope->getProperties(), name, rootIndexHint))
                return v;
        }
        else if (sc->functionScope != nullptr && ! sc->functionScope->mayHold (nameBit))
        {
            continue;
        }
        else if (auto* v = findInSet (sc->scope->getProperties(), name, localIndexHint))
        {
            if (! ScriptValueAccess::isUndeclared (*v))
                return v;
        }
    }

    return nullptr;
}

void Root::UnqualifiedName::assign (const Scope& s, const juce::var& newValue)
{
    if (auto* v = find (s))
    {
        ScriptValueAccess::assign (*v, newValue);
        return;
    }

    const Scope* outermost = &s;

    while (outermost->parent != nullptr)
        outermost = outermost->parent;

    auto* rootObject = outermost->root;

    if (auto* v = rootObject->getProperties().getVarPointer (name))
    {
        ScriptValueAccess::assign (*v, newValue);
        return;
    }

    if (allowUnqualifiedDefinition)
        rootObject->setProperty (name, newValue);
    else
        location.report ([&] { return juce::String ("Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions"); });
}

//==============================================================================
namespace
{
constexpr int maxNameUpdateSteps = 8;

/** Operands after the first of a chained update: reading them is silent and touches no other slot. */
bool isNameUpdateLeaf (Root::Expression* e, const juce::Identifier& target)
{
    if (auto* n = dynamic_cast<Root::UnqualifiedName*> (e))
        return n->name != target && n->name.toString() != "this";

    return dynamic_cast<Root::LiteralValue*> (e) != nullptr || dynamic_cast<Root::RegisterName*> (e) != nullptr
           || dynamic_cast<Root::ApiConstant*> (e) != nullptr
           || dynamic_cast<Root::CallbackParameterReference*> (e) != nullptr;
}

/** The texts of the values a concatenation puts together, read where they are stored: texts in
    place, integers written as decimals here, every other kind converted and held here. */
struct TextPieces
{
    static constexpr int maxPieces = 17;

    TextPieces() = default;

    void addText (const juce::String& text) noexcept
    {
        add (text.getCharPointer().getAddress(), numBytesOf (text));
    }

    /** The text of a value that stays where it is until the pieces are put together. */
    void addValue (const juce::var& v)
    {
        namespace V = ScriptValueAccess;

        if (auto* text = V::textOf (v))
            addText (*text);
        else if (V::isInteger (v))
            add (digits[count], Utf8Text::writeDecimal (digits[count], V::integerOf (v)));
        else
            hold (v.toString());
    }

    /** The text of a value that goes away: a text is taken out of it. */
    void takeValue (juce::var& v)
    {
        if (auto* text = ScriptValueAccess::stringIn (v))
            hold (std::move (*text));
        else
            addValue (v);
    }

    void hold (juce::String&& text)
    {
        jassert (numHeld < maxPieces);
        addText (held[numHeld++].emplace (std::move (text)));
    }

    /** The size of the last piece. */
    size_t lastSize() const noexcept { return sizes[count - 1]; }

    /** Writes the pieces from first on at destination; the end of what was written. */
    char* writeTo (char* destination, int first = 0) const noexcept
    {
        for (int i = first; i < count; ++i)
        {
            std::memcpy (destination, bytes[i], sizes[i]);
            destination += sizes[i];
        }

        return destination;
    }

    /** The pieces as a new text of numBytes bytes. */
    juce::String join() const
    {
        juce::String text;
        text.preallocateBytes (numBytes);
        *writeTo (const_cast<char*> (text.getCharPointer().getAddress())) = 0;
        return text;
    }

    size_t numBytes = 0;
    int count = 0;

private:
    void add (const char* b, size_t size) noexcept
    {
        jassert (count < maxPieces);
        bytes[count] = b;
        sizes[count] = size;
        numBytes += size;
        ++count;
    }

    const char* bytes[maxPieces];
    size_t sizes[maxPieces];
    char digits[maxPieces][Utf8Text::maxDecimalBytes];

    // Only the texts held are made and destroyed: most concatenations hold none, and a full array
    // of texts cost a call to the library's destructor for each of them on every concatenation.
    std::optional<juce::String> held[maxPieces];
    int numHeld = 0;

    JUCE_DECLARE_NON_COPYABLE (TextPieces)
};

/** The text in the slot with the texts of the values appended, grown in place: only when the slot
    holds the only reference to a text that is not empty and every value is a number, a boolean,
    undefined, void or a text (whose conversion reads nothing else). The checks of the separate
    concatenations (size, time limit) come first, in their order, so nothing changes when one fails. */
bool appendToTextInPlace (const Root::Scope& s, juce::var& slot, const juce::Array<Root::BinaryOperator*>& steps,
                          const juce::var* const* values)
{
    namespace V = ScriptValueAccess;
    auto* text = V::stringIn (slot);

    if (text == nullptr || text->isEmpty())
        return false;

    // A text one of these operators wrote and kept for reuse: the slot takes it over, so that
    // `s = s + x` in a loop grows it in place rather than copying it into the other one each time.
    if (text->getReferenceCount() == 2)
        for (auto* step : steps)
            if (step->recycledTexts.release (*text))
                break;

    if (text->getReferenceCount() != 1)
        return false;

    const int n = steps.size();

    for (int i = 0; i < n; ++i)
        if (! V::isTrivial (*values[i]) && V::stringIn (const_cast<juce::var&> (*values[i])) == nullptr)
            return false;

    TextPieces pieces;
    const auto numLeft = numBytesOf (*text);
    auto numBytes = numLeft;

    for (int i = 0; i < n; ++i)
    {
        // The text itself as a piece (`s = s + s`) is held, so its bytes outlive a move of the text.
        if (auto* piece = V::textOf (*values[i]); piece != nullptr && piece->getCharPointer() == text->getCharPointer())
            pieces.hold (juce::String (*text));
        else
            pieces.addValue (*values[i]);

        numBytes += pieces.lastSize();

        const auto& location = steps.getUnchecked (i)->location;
        checkStringSize (location, numBytes);

        if (numBytes > largeOperationBytes)
            s.root->checkTimeoutNow (location);
    }

    // Room for this append; when the text has to move, room for later ones as well.
    if (const auto capacity = Utf8Text::capacityOf (*text); capacity != 0)
    {
        if (capacity <= numBytes)
        {
            juce::String grown;
            grown.preallocateBytes (numBytes + numBytes / 2);
            std::memcpy (const_cast<char*> (grown.getCharPointer().getAddress()), text->getCharPointer().getAddress(), numLeft + 1);
            *text = std::move (grown);
        }
    }
    else
    {
        const auto* before = text->getCharPointer().getAddress();
        text->preallocateBytes (numBytes);

        if (text->getCharPointer().getAddress() != before)
            text->preallocateBytes (numBytes + numBytes / 2);
    }

    *pieces.writeTo (const_cast<char*> (text->getCharPointer().getAddress()) + numLeft) = 0;
    return true;
}
} // namespace

NameUpdate::NameUpdate (Root::Expression* target, Root::Expression* newValue)
{
    auto* t = dynamic_cast<Root::UnqualifiedName*> (target);

    if (t == nullptr)
        return;

    juce::Array<Root::BinaryOperator*> chain;

    for (auto* e = newValue;;)
    {
        auto* op = dynamic_cast<Root::BinaryOperator*> (e);

        if (op == nullptr || chain.size() >= maxNameUpdateSteps)
            return;

        chain.insert (0, op);

        if (auto* n = dynamic_cast<Root::UnqualifiedName*> (op->lhs.get()))
        {
            if (n->name != t->name)
                return;

            break;
        }

        e = op->lhs.get();
    }

    if (chain.size() == 1)
    {
        if (! chain.getFirst()->rightRunsNoScript)
            return;
    }
    else
    {
        for (auto* op : chain)
            if (op->numberOp != Root::BinaryOperator::NumberOp::add || ! isNameUpdateLeaf (op->rhs.get(), t->name))
                return;
    }

    name = t;
    steps = std::move (chain);
}

/** The comparisons among the number operations, of two ints or two doubles; false for the others. */
template <typename Number>
OVRA_VALUE_INLINE static bool writeNumberComparison (Root::BinaryOperator::NumberOp op, Number a, Number b, juce::var& target)
{
    using Op = Root::BinaryOperator::NumberOp;
    namespace V = ScriptValueAccess;

    switch (op)
    {
        case Op::equal: V::setBool (target, a == b); return true;
        case Op::notEqual: V::setBool (target, a != b); return true;
        case Op::less: V::setBool (target, a < b); return true;
        case Op::lessOrEqual: V::setBool (target, a <= b); return true;
        case Op::greater: V::setBool (target, a > b); return true;
        case Op::greaterOrEqual: V::setBool (target, a >= b); return true;
        default: return false;
    }
}

/** The result of one of the number operations on two ints or two doubles written into target, with
    the same results as the operators' getWithInts and getWithDoubles, of the same kinds. */
template <Root::BinaryOperator::NumberOp numberOp>
OVRA_VALUE_INLINE static bool numberResultOf (const juce::var& x, const juce::var& y, juce::var& target)
{
    using NumberOp = Root::BinaryOperator::NumberOp;
    namespace V = ScriptValueAccess;

    if (V::isInteger (x) && V::isInteger (y))
    {
        const auto a = V::integerOf (x), b = V::integerOf (y);

        if constexpr (numberOp == NumberOp::add)
            V::setInt64 (target, (juce::int64) ((juce::uint64) a + (juce::uint64) b));
        else if constexpr (numberOp == NumberOp::subtract)
            V::setInt64 (target, (juce::int64) ((juce::uint64) a - (juce::uint64) b));
        else if constexpr (numberOp == NumberOp::multiply)
            V::setInt64 (target, (juce::int64) ((juce::uint64) a * (juce::uint64) b));
        else if constexpr (numberOp == NumberOp::divide)
            V::setDouble (target, b == 0 ? std::numeric_limits<double>::infinity() : (double) a / (double) b);
        else if constexpr (numberOp == NumberOp::modulo)
        {
            if (b == 0)
                V::setDouble (target, std::numeric_limits<double>::infinity());
            else if (b == -1)
                V::setInt64 (target, (juce::int64) 0);
            else if (a == (juce::int32) a && b == (juce::int32) b)
                V::setInt64 (target, (juce::int64) ((juce::int32) a % (juce::int32) b)); // the same, divided faster
            else
                V::setInt64 (target, a % b);
        }
        else if constexpr (numberOp == NumberOp::bitAnd)
            V::setInt64 (target, a & b);
        else if constexpr (numberOp == NumberOp::bitOr)
            V::setInt64 (target, a | b);
        else if constexpr (numberOp == NumberOp::bitXor)
            V::setInt64 (target, a ^ b);
        else if constexpr (numberOp == NumberOp::shiftLeft)
            V::setInt (target, (int) ((juce::uint32) a << (b & 31)));
        else if constexpr (numberOp == NumberOp::shiftRight)
            V::setInt (target, (int) ((juce::int32) (juce::uint32) a >> (b & 31)));
        else if constexpr (numberOp == NumberOp::shiftRightUnsigned)
            V::setInt (target, (int) ((juce::uint32) a >> (b & 31)));
        else
            return writeNumberComparison (numberOp, a, b, target);

        return true;
    }

    double a, b;

    if ((V::isDouble (x) || V::isDouble (y)) && V::getNumber (x, a) && V::getNumber (y, b))
    {
        if constexpr (numberOp == NumberOp::add)
            V::setDouble (target, a + b);
        else if constexpr (numberOp == NumberOp::subtract)
            V::setDouble (target, a - b);
        else if constexpr (numberOp == NumberOp::multiply)
            V::setDouble (target, a * b);
        else if constexpr (numberOp == NumberOp::divide)
            V::setDouble (target, b == 0.0 ? std::numeric_limits<double>::infinity() : a / b);
        else
            return writeNumberComparison (numberOp, a, b, target);

        return true;
    }

    return false;
}

void NameUpdate::perform (const Root::Scope& s) const
{
    namespace V = ScriptValueAccess;

    if (steps.size() == 1)
    {
        // The other operand first: it runs no script, so the name's slot stays where it is, and the
        // name's value read before it would be the same.
        auto& op = *steps.getFirst();
        V::LazyLocalValue holder;
        const juce::var* value = op.rightIsPlainRead ? op.right.reference (s) : nullptr;

        if (value == nullptr)
        {
            op.rhs->evaluateInto (s, holder.make());
            value = &holder.get();
        }

        auto* slot = name->find (s);

        if (slot != nullptr)
        {
            // The most common updates (i++, s = s + x) without the operator's virtual call.
            using NumberOp = Root::BinaryOperator::NumberOp;

            if (op.numberOp == NumberOp::add ? numberResultOf<NumberOp::add> (*slot, *value, *slot)
                                             : op.getNumberResult (*slot, *value, *slot))
                return;

            if (op.numberOp == Root::BinaryOperator::NumberOp::add && appendToTextInPlace (s, *slot, steps, &value))
                return;

            V::assign (*slot, op.getResultFor (s, V::copyOf (*slot), *value));
            return;
        }

        name->assign (s, op.getResultFor (s, juce::var::undefined(), *value));
        return;
    }

    // The same for a chain: its other operands are leaves, read silently before anything changes.
    V::LazyLocalValue holders[maxNameUpdateSteps];
    const juce::var* values[maxNameUpdateSteps];
    const int n = steps.size();

    for (int i = 0; i < n; ++i)
    {
        auto& op = *steps.getUnchecked (i);
        values[i] = op.rightIsPlainRead ? op.right.reference (s) : nullptr;

        if (values[i] == nullptr)
        {
            op.rhs->evaluateInto (s, holders[i].make());
            values[i] = &holders[i].get();
        }
    }

    auto* slot = name->find (s);

    if (slot != nullptr)
    {
        if (steps.getFirst()->numberOp == Root::BinaryOperator::NumberOp::add && appendToTextInPlace (s, *slot, steps, values))
            return;
    }

    auto value = slot != nullptr ? V::copyOf (*slot) : juce::var::undefined();

    for (int i = 0; i < n; ++i)
        value = steps.getUnchecked (i)->getResultFor (s, std::move (value), *values[i]);

    if (slot != nullptr)
        V::assign (*slot, value);
    else
        name->assign (s, value);
}

juce::var Root::LocalReference::getResult (const Scope&)
{
    if (auto* v = function->locals.getVarPointer (name))
        return *v;

    return {};
}

void Root::LocalReference::assign (const Scope&, const juce::var& v)
{
    setNamed (function->locals, name, v);
}

//==============================================================================
bool Root::PostAssignment::readsSilently (Expression* e)
{
    if (dynamic_cast<UnqualifiedName*> (e) != nullptr || dynamic_cast<RegisterName*> (e) != nullptr)
        return true;

    if (auto* dot = dynamic_cast<DotOperator*> (e))
        return readsSilently (dot->parent.get());

    return false;
}

const juce::var& Root::DotOperator::parentValue (const Scope& s, ScriptValueAccess::LazyLocalValue& holder)
{
    if (parentIsPlainRead)
        if (auto* v = parentOperand.reference (s))
            return *v;

    holder.make() = parent->getResult (s);
    return holder.get();
}

const juce::var* Root::DotOperator::getReference (const Scope& s)
{
    // The length of arrays, buffers and texts is computed: getResult gives it.
    if (childIsLength)
        return nullptr;

    auto* p = parentOperand.reference (s);

    if (p == nullptr)
        return nullptr;

    if (auto* o = ScriptValueAccess::dynamicObjectOf (*p))
        if (auto* v = findInSet (o->getProperties(), child, propertyHint))
            if (! ScriptValueAccess::isUndeclared (*v))
                return v;

    return nullptr;
}

juce::var Root::DotOperator::getResult (const Scope& s)
{
    ScriptValueAccess::LazyLocalValue holder;
    const auto& p = parentValue (s, holder);

    if (childIsLength)
    {
        if (auto* array = ScriptValueAccess::arrayOf (p))
            return array->size();

        // A text before a buffer: its test is inline, the buffer's a call.
        if (auto* text = ScriptValueAccess::textOf (p))
            return Utf8Text::length (*text);

        if (auto b = ScriptBuffers::get (p))
            return b.size;
    }

    if (auto* o = ScriptValueAccess::dynamicObjectOf (p))
        if (auto* v = findInSet (o->getProperties(), child, propertyHint))
            if (! ScriptValueAccess::isUndeclared (*v))
                return ScriptValueAccess::copyOf (*v);

    if (auto* api = dynamic_cast<ApiClass*> (p.getObject()))
    {
        auto index = api->getConstantIndex (child);
        return index >= 0 ? api->getConstantValue (index) : juce::var::undefined();
    }

    return juce::var::undefined();
}

void Root::DotOperator::assign (const Scope& s, const juce::var& newValue)
{
    ScriptValueAccess::LazyLocalValue holder;
    const auto& p = parentValue (s, holder);

    // An existing property of a plain object is written in place; everything else goes through
    // the object, which may be a class of its own.
    if (auto* plain = ScriptValueAccess::exactObjectOf<juce::DynamicObject> (p))
    {
        if (auto* v = findInSet (plain->getProperties(), child, propertyHint))
            ScriptValueAccess::assign (*v, newValue);
        else
            plain->setProperty (child, newValue);

        return;
    }

    if (auto* o = ScriptValueAccess::dynamicObjectOf (p))
    {
        if (typeid (*o) == typeid (ScriptFunctionScope))
        {
            if (auto* v = findInSet (o->getProperties(), child, propertyHint))
            {
                ScriptValueAccess::assign (*v, newValue);
                return;
            }
        }

        o->setProperty (child, newValue);
    }
    else
    {
        Expression::assign (s, newValue);
    }
}

//==============================================================================
void Root::ArraySubscript::cacheIndex (AssignableObject* target, const Scope& s)
{
    if (cachedIndex != -1)
        return;

    if (dynamic_cast<LiteralValue*> (index.get()) != nullptr || dynamic_cast<ConstReference*> (index.get()) != nullptr)
    {
        auto value = index->getResult (s);
        cachedIndex = target->getCachedIndex (value);

        if (cachedIndex == -1)
            location.report ([&] { return juce::String ("Property " + value.toString() + " not found"); });

        return;
    }

    if (auto* dot = dynamic_cast<DotOperator*> (index.get()))
    {
        if (auto* cr = dynamic_cast<ConstReference*> (dot->parent.get()))
        {
            if (auto* api = dynamic_cast<ApiClass*> (cr->getResult (s).getObject()))
            {
                auto c = api->getConstantValue (api->getConstantIndex (dot->child));

                if (c.isInt() || c.isInt64())
                    cachedIndex = (int) c;
                else
                    location.report ([&] { return juce::String ("[]- access only possible with int values"); });

                return;
            }
        }

        location.report ([&] { return juce::String ("[]-access using dot operator only valid with const objects as parent"); });
        return;
    }

    location.report ([&] { return juce::String ("[]-access must be used with a literal or constant"); });
}

const juce::var& Root::ArraySubscript::objectValue (const Scope& s, ScriptValueAccess::LazyLocalValue& holder)
{
    if (objectIsPlainRead && indexRunsNoScript)
        if (auto* v = objectOperand.reference (s))
            return *v;

    holder.make() = object->getResult (s);
    return holder.get();
}

/** The subscript as an int: integers read where they are stored, other values converted. */
static int scriptSubscriptOf (const Root::ArraySubscript& subscript, const Root::Scope& s)
{
    namespace V = ScriptValueAccess;

    if (subscript.indexIsPlainRead)
        if (auto* v = subscript.indexOperand.reference (s))
            if (V::isInteger (*v))
                return (int) V::integerOf (*v);

    V::LocalValue value;
    subscript.index->evaluateInto (s, value.get());

    if (V::isInteger (value.get()))
        return (int) V::integerOf (value.get());

    return (int) value.get();
}

const juce::var* Root::ArraySubscript::getReference (const Scope& s)
{
    namespace V = ScriptValueAccess;
    auto* o = objectOperand.reference (s);
    auto* array = o != nullptr ? V::arrayOf (*o) : nullptr;

    if (array == nullptr)
        return nullptr;

    auto* i = indexOperand.reference (s);

    if (i == nullptr || ! V::isInteger (*i))
        return nullptr;

    const auto position = V::integerOf (*i);
    return position >= 0 && position < array->size() ? &array->getReference ((int) position) : nullptr;
}

juce::var Root::ArraySubscript::getResult (const Scope& s)
{
    ScriptValueAccess::LazyLocalValue holder;
    const auto& result = objectValue (s, holder);

    // An array is neither a buffer nor an assignable object, so it may be tested first.
    if (auto* array = ScriptValueAccess::arrayOf (result))
    {
        auto i = scriptSubscriptOf (*this, s);
        return juce::isPositiveAndBelow (i, array->size()) ? ScriptValueAccess::copyOf (array->getReference (i))
                                                          : juce::var();
    }

    if (auto b = ScriptBuffers::get (result))
        return (double) ScriptBuffers::getSample (b, (int) index->getResult (s));

    if (auto* assignable = dynamic_cast<AssignableObject*> (result.getObject()))
    {
        cacheIndex (assignable, s);
        return assignable->getAssignedValue (cachedIndex);
    }

    if (auto* o = ScriptValueAccess::dynamicObjectOf (result))
    {
        auto key = index->getResult (s).toString();

        if (key.isEmpty())
            return juce::var::undefined();

        return o->getProperty (juce::Identifier (key));
    }

    return juce::var::undefined();
}

void Root::ArraySubscript::assign (const Scope& s, const juce::var& newValue)
{
    ScriptValueAccess::LazyLocalValue holder;
    const auto& result = objectValue (s, holder);

    if (auto* array = ScriptValueAccess::arrayOf (result))
    {
        auto i = scriptSubscriptOf (*this, s);

        if (i < 0)
            return;

        if (i > maxArrayGrowIndex)
            location.throwError ("Array index " + juce::String (i) + " is too large (the limit is "
                                 + juce::String (maxArrayGrowIndex) + ")");

        if (i < array->size())
        {
            ScriptValueAccess::assign (array->getReference (i), newValue);
            return;
        }

        while (array->size() < i)
            array->add (juce::var::undefined());

        array->add (newValue);
        return;
    }

    if (auto b = ScriptBuffers::get (result))
    {
        auto i = (int) index->getResult (s);
        ScriptBuffers::setSample (b, i, (float) (double) newValue);
        return;
    }

    if (auto* assignable = dynamic_cast<AssignableObject*> (result.getObject()))
    {
        cacheIndex (assignable, s);
        assignable->assign (cachedIndex, newValue);
        return;
    }

    if (auto* o = ScriptValueAccess::dynamicObjectOf (result))
    {
        auto key = index->getResult (s).toString();

        if (key.isNotEmpty())
            o->setProperty (juce::Identifier (key), newValue);

        return;
    }

    Expression::assign (s, newValue);
}

//==============================================================================
juce::var Root::ApiCall::getResult (const Scope& s)
{
    juce::var values[5];

    for (int i = 0; i < numArgs; ++i)
        values[i] = arguments[i]->getResult (s);

    if (apiClass == nullptr)
    {
        location.report ([&] { return juce::String ("API class does not exist"); });
        return {};
    }

    try
    {
        return apiClass->callFunction (functionIndex, values, numArgs);
    }
    catch (const juce::String& message)
    {
        location.throwError (message);
    }
}

//==============================================================================
juce::var Root::FunctionCall::getResult (const Scope& s)
{
    try
    {
        return evaluate (s);
    }
    catch (const juce::String& message)
    {
        location.throwError (message);
    }
}

juce::var Root::FunctionCall::callApi (const Scope& s, ApiClass* api, int index, int numArgs)
{
    if (index == -1)
        return {};

    juce::var values[5];

    for (int i = 0; i < juce::jmin (5, arguments.size()); ++i)
        values[i] = arguments.getUnchecked (i)->getResult (s);

    return api->callFunction (index, values, numArgs);
}

juce::var Root::FunctionCall::evaluate (const Scope& s)
{
    s.root->checkTimeout (location);

    if (! prepared)
    {
        prepared = true;
        objectIsPlainRead = object->isPlainRead();
        argumentsRunNoScript = std::all_of (arguments.begin(), arguments.end(), [] (Expression* e) { return e->runsNoScript(); });
        dotObject = dynamic_cast<DotOperator*> (object.get());
        auto* dot = dotObject;

        if (dot != nullptr && dynamic_cast<ConstReference*> (dot->parent.get()) != nullptr)
        {
            parentIsConstReference = true;

            if (auto* api = dynamic_cast<ApiClass*> (dot->parent->getResult (s).getObject()))
            {
                constObject = api;
                api->getIndexAndNumArgsForFunction (dot->child, functionIndex, numArgsExpected);
                isConstObjectCall = true;

                if (functionIndex == -1)
                    location.report ([&] { return juce::String ("function not found"); });
                else if (numArgsExpected != arguments.size())
                    location.report ([&] { return juce::String ("argument amount mismatch: " + juce::String (arguments.size())
                                     + ", Expected: " + juce::String (numArgsExpected)); });
            }
        }
    }

    auto* dot = dotObject;

    auto callInline = [&] (InlineFunction::Object* f)
    {
        juce::var values[5];
        const int n = juce::jmin (5, arguments.size());

        for (int i = 0; i < n; ++i)
            values[i] = arguments.getUnchecked (i)->getResult (s);

        return f->callWithArguments (s, values, n);
    };

    if (isConstObjectCall)
    {
        // Keep the constant object alive while it runs, even if the call replaces the constant.
        juce::var holder (dot->parent->getResult (s));

        if (holder.getObject() != constObject)
            constObject = dynamic_cast<ApiClass*> (holder.getObject());

        if (constObject == nullptr)
            return {};

        return callApi (s, constObject, functionIndex, numArgsExpected);
    }

    if (dot != nullptr)
    {
        // A text or an array read where it is stored, when nothing the call evaluates can change it:
        // the method of its class runs on it without a copy.
        const juce::var* thisSlot = nullptr;

        if (dot->parentIsPlainRead && argumentsRunNoScript)
        {
            thisSlot = dot->parentOperand.reference (s);

            if (thisSlot != nullptr)
            {
                if (auto* method = classMethodFor (s, *thisSlot))
                {
                    // No script runs before the call, so the function may be called where its class keeps it.
                    if (auto* function = ScriptValueAccess::nativeFunctionOf (*method); function != nullptr && *function)
                        return invokeNativeFunction (s, *function, *thisSlot);

                    return invokeNativeFunction (s, method->getNativeFunction(), *thisSlot);
                }
            }
        }

        auto thisObject = thisSlot != nullptr ? *thisSlot : dot->parent->getResult (s);

        if (auto* api = dynamic_cast<ApiClass*> (thisObject.getObject()))
        {
            int index = -1, numArgs = 0;
            api->getIndexAndNumArgsForFunction (dot->child, index, numArgs);

            if (index == -1)
                location.report ([&] { return juce::String ("function not found"); });
            else if (numArgs != arguments.size())
                location.report ([&] { return juce::String ("argument amount mismatch: " + juce::String (arguments.size())
                                 + ", Expected: " + juce::String (numArgs)); });

            return callApi (s, api, index, numArgs);
        }

        if (auto* o = ScriptValueAccess::dynamicObjectOf (thisObject))
            if (auto* f = dynamic_cast<InlineFunction::Object*> (o->getProperty (dot->child).getObject()))
                return callInline (f);

        if (auto* method = classMethodFor (s, thisObject))
            return invokeNativeFunction (s, method->getNativeFunction(), thisObject); // held before the arguments run

        auto function = s.findFunctionCall (location, thisObject, dot->child);
        return invokeFunction (s, function, thisObject);
    }

    // A function is held for the whole call: it may replace the name it was called by. A function
    // that calls itself is held already by the call running it (which lasts longer than this one),
    // so its slot is read in place and its count of references left alone.
    if (objectIsPlainRead && s.function != nullptr)
        if (auto* slot = object->getReference (s))
            if (ScriptValueAccess::exactObjectOf<FunctionObject> (*slot) == s.function)
                return invokeScriptFunction (s, *s.function, s.scope);

    auto function = object->getResult (s);

    if (auto* fo = ScriptValueAccess::exactObjectOf<FunctionObject> (function))
        return invokeScriptFunction (s, *fo, s.scope);

    if (auto* f = dynamic_cast<InlineFunction::Object*> (function.getObject()))
        return callInline (f);

    return invokeFunction (s, function, juce::var (s.scope));
}

const juce::var* Root::FunctionCall::classMethodFor (const Scope& s, const juce::var& thisObject)
{
    // A method of a text or an array is called where its class keeps it (as findFunctionCall
    // would find it): a copy of a method value allocates a new function object on every call.
    static const juce::Identifier stringClass ("String"), arrayClass ("Array");
    const bool isText = ScriptValueAccess::textOf (thisObject) != nullptr;

    if (! isText && ScriptValueAccess::arrayOf (thisObject) == nullptr)
        return nullptr;

    auto* classSlot = findInSet (s.root->getProperties(), isText ? stringClass : arrayClass, isText ? textClassHint : arrayClassHint);

    if (classSlot == nullptr)
        return nullptr;

    auto* cls = ScriptValueAccess::objectOf (*classSlot);
    auto* dynamicClass = cls != nullptr && (typeid (*cls) == typeid (StringClass) || typeid (*cls) == typeid (ArrayClass))
                             ? static_cast<juce::DynamicObject*> (cls)
                             : classSlot->getDynamicObject();

    if (dynamicClass == nullptr)
        return nullptr;

    auto* method = findInSet (dynamicClass->getProperties(), dotObject->child, methodHint);
    return method != nullptr && method->isMethod() ? method : nullptr;
}

namespace
{
/** The argument values of one call, on the native stack: only as many are made as are passed. */
struct CallArgumentValues
{
    static constexpr int maxArguments = 16;

    CallArgumentValues() = default;

    ~CallArgumentValues()
    {
        for (int i = count; --i >= 0;)
        {
            if (! ScriptValueAccess::isTrivial (values()[i]))
            {
                ScriptValueAccess::release (values()[i]);
                values()[i].~var();
            }
        }
    }

    void evaluate (const juce::OwnedArray<Root::Expression>& arguments, const Root::Scope& s)
    {
        const int n = juce::jmin (maxArguments, arguments.size());

        while (count < n)
        {
            auto* slot = new (storage + (size_t) count * sizeof (juce::var)) juce::var();
            ++count;
            arguments.getUnchecked (count - 1)->evaluateInto (s, *slot);
        }
    }

    juce::var* values() noexcept { return reinterpret_cast<juce::var*> (storage); }

    alignas (juce::var) unsigned char storage[maxArguments * sizeof (juce::var)];
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE (CallArgumentValues)
};
} // namespace

juce::var Root::FunctionCall::invokeScriptFunction (const Scope& s, const FunctionObject& f, juce::DynamicObject* thisScope)
{
    CallArgumentValues argumentValues;
    argumentValues.evaluate (arguments, s);
    juce::var thisObject (thisScope);
    return f.invoke (s, juce::var::NativeFunctionArgs (thisObject, argumentValues.values(), argumentValues.count), &thisObject);
}

juce::var Root::FunctionCall::invokeNativeFunction (const Scope& s, const juce::var::NativeFunction& function, const juce::var& thisObject)
{
    CallArgumentValues argumentValues;
    argumentValues.evaluate (arguments, s);
    auto result = function (juce::var::NativeFunctionArgs (thisObject, argumentValues.values(), argumentValues.count));

    if (takeLargeOperation())
        s.root->checkTimeoutNow (location);

    return result;
}

juce::var Root::FunctionCall::invokeFunction (const Scope& s, const juce::var& function, const juce::var& thisObject)
{
    CallArgumentValues argumentValues;
    argumentValues.evaluate (arguments, s);
    const juce::var::NativeFunctionArgs args (thisObject, argumentValues.values(), argumentValues.count);

    if (auto nativeFunction = function.getNativeFunction())
    {
        auto result = nativeFunction (args);

        if (takeLargeOperation())
            s.root->checkTimeoutNow (location);

        return result;
    }

    if (auto* fo = dynamic_cast<FunctionObject*> (function.getObject()))
        return fo->invoke (s, args);

    if (auto* dot = dynamic_cast<DotOperator*> (object.get()))
        if (auto* o = thisObject.getDynamicObject())
            if (o->hasMethod (dot->child))
                return o->invokeMethod (dot->child, args);

    location.report ([&] { return juce::String ("This expression is not a function!"); });
    return {};
}

//==============================================================================
bool isNumericOrUndefined (const juce::var& v) noexcept
{
    return v.isInt() || v.isDouble() || v.isInt64() || v.isBool() || v.isUndefined();
}

static juce::int64 toInt64 (const juce::var& v) noexcept
{
    return v.isUndefined() ? 0 : (juce::int64) v;
}

static bool holdsFunctionObject (const juce::var& v)
{
    return dynamic_cast<Root::FunctionObject*> (v.getObject()) != nullptr;
}

static int kindOf (const juce::var& v) noexcept
{
    if (v.isVoid()) return 0;
    if (v.isUndefined()) return 1;
    if (v.isInt()) return 2;
    if (v.isInt64()) return 2; // integer literals are 64-bit, true and false 32-bit: one kind
    if (v.isBool()) return 4;
    if (v.isDouble()) return 5;
    if (v.isString()) return 6;
    if (v.isArray()) return 7;
    if (v.isBinaryData()) return 8;
    if (v.isMethod()) return 9;
    return 10;
}

namespace
{
/** Nesting of arrays beyond which == refuses to compare them (the library's comparison recurses). */
constexpr int maxComparedNesting = 200;

// The library's comparison, with a bound on the depth: for two arrays, the same array or the same size
// and each element of the second equal to the one of the first (the library compares in that order).
// Deeper than the bound it throws the script's error, or answers "different" where no error can go.
__attribute__ ((noinline)) bool equalsBounded (const juce::var& a, const juce::var& b, int depth, bool throwWhenTooDeep)
{
    auto* x = a.getArray();
    auto* y = b.getArray();

    if (x == nullptr || y == nullptr || x == y)
        return a == b;

    if (depth > maxComparedNesting)
    {
        if (throwWhenTooDeep)
            throw juce::String ("Arrays nested more than " + juce::String (maxComparedNesting) + " levels deep cannot be compared");

        return false;
    }

    if (x->size() != y->size())
        return false;

    for (int i = 0; i < x->size(); ++i)
        if (! equalsBounded (y->getReference (i), x->getReference (i), depth + 1, throwWhenTooDeep))
            return false;

    return true;
}

/** a == b (the library's loose equality) with texts and integers compared without copies. */
OVRA_VALUE_INLINE bool libraryEquals (const juce::var& a, const juce::var& b) noexcept
{
    namespace V = ScriptValueAccess;

    if (auto* x = V::textOf (a))
        if (auto* y = V::textOf (b))
            return Utf8Text::equal (*x, *y);

    if (V::isInteger (a) && V::isInteger (b))
        return V::integerOf (a) == V::integerOf (b);

    // Nested arrays within the bound; deeper ones count as different.
    if (V::arrayOf (a) != nullptr && V::arrayOf (b) != nullptr)
        return equalsBounded (a, b, 1, false);

    return a == b;
}
} // namespace

bool equalsWithSameType (const juce::var& stored, const juce::var& newValue) noexcept
{
    namespace V = ScriptValueAccess;

    if (! stored.hasSameTypeAs (newValue))
        return false;

    if (V::textOf (stored) != nullptr || V::isInteger (stored))
        return libraryEquals (stored, newValue);

    auto* x = V::arrayOf (stored);

    if (x == nullptr)
        return stored.equals (newValue);

    // The library compares the arrays as newArray == storedArray, element by element in that order.
    auto* y = V::arrayOf (newValue);

    if (x == y)
        return true;

    if (y == nullptr || x->size() != y->size())
        return false;

    for (int i = 0; i < x->size(); ++i)
        if (! libraryEquals (y->getReference (i), x->getReference (i)))
            return false;

    return true;
}

bool valuesEqual (const juce::var& a, const juce::var& b)
{
    return equalsBounded (a, b, 0, true);
}

bool areTypeEqual (const juce::var& a, const juce::var& b)
{
    if (kindOf (a) != kindOf (b))
        return false;

    if (holdsFunctionObject (a) != holdsFunctionObject (b))
        return false;

    if ((a.isUndefined() || a.isVoid()) && (b.isUndefined() || b.isVoid()))
        return true;

    return valuesEqual (a, b);
}

int compareSortElements (const juce::var& a, const juce::var& b)
{
    if (isNumericOrUndefined (a) && isNumericOrUndefined (b))
    {
        if (! a.isDouble() && ! b.isDouble())
        {
            auto x = a.isUndefined() ? 0 : (int) a, y = b.isUndefined() ? 0 : (int) b;
            return x < y ? -1 : (x > y ? 1 : 0);
        }

        auto x = a.isUndefined() ? 0.0 : (double) a, y = b.isUndefined() ? 0.0 : (double) b;

        if (x == y)
            return 0;

        return x > y ? 1 : -1;
    }

    if ((a.isUndefined() || a.isVoid()) && (b.isUndefined() || b.isVoid()))
        return 0;

    if (a.isArray() || a.isObject())
        throw juce::String ("Can't compare arrays or objects");

    return 0;
}

Root::BinaryOperator::NumberOp Root::BinaryOperator::numberOpFor (ScriptTokens::Type op) noexcept
{
    if (op == Tok::plus || op == Tok::plusEquals || op == Tok::plusplus) return NumberOp::add;
    if (op == Tok::minus || op == Tok::minusEquals || op == Tok::minusminus) return NumberOp::subtract;
    if (op == Tok::times || op == Tok::timesEquals) return NumberOp::multiply;
    if (op == Tok::divide || op == Tok::divideEquals) return NumberOp::divide;
    if (op == Tok::modulo || op == Tok::moduloEquals) return NumberOp::modulo;
    if (op == Tok::bitwiseAnd || op == Tok::andEquals) return NumberOp::bitAnd;
    if (op == Tok::bitwiseOr || op == Tok::orEquals) return NumberOp::bitOr;
    if (op == Tok::bitwiseXor || op == Tok::xorEquals) return NumberOp::bitXor;
    if (op == Tok::leftShift || op == Tok::leftShiftEquals) return NumberOp::shiftLeft;
    if (op == Tok::rightShift || op == Tok::rightShiftEquals) return NumberOp::shiftRight;
    if (op == Tok::rightShiftUnsigned) return NumberOp::shiftRightUnsigned;
    if (op == Tok::equals) return NumberOp::equal;
    if (op == Tok::notEquals) return NumberOp::notEqual;
    if (op == Tok::lessThan) return NumberOp::less;
    if (op == Tok::lessThanOrEqual) return NumberOp::lessOrEqual;
    if (op == Tok::greaterThan) return NumberOp::greater;
    if (op == Tok::greaterThanOrEqual) return NumberOp::greaterOrEqual;
    return NumberOp::none;
}

bool Root::BinaryOperator::getNumberResult (const juce::var& x, const juce::var& y, juce::var& target) const
{
    switch (numberOp)
    {
        case NumberOp::add: return numberResultOf<NumberOp::add> (x, y, target);
        case NumberOp::subtract: return numberResultOf<NumberOp::subtract> (x, y, target);
        case NumberOp::multiply: return numberResultOf<NumberOp::multiply> (x, y, target);
        case NumberOp::divide: return numberResultOf<NumberOp::divide> (x, y, target);
        case NumberOp::modulo: return numberResultOf<NumberOp::modulo> (x, y, target);
        case NumberOp::bitAnd: return numberResultOf<NumberOp::bitAnd> (x, y, target);
        case NumberOp::bitOr: return numberResultOf<NumberOp::bitOr> (x, y, target);
        case NumberOp::bitXor: return numberResultOf<NumberOp::bitXor> (x, y, target);
        case NumberOp::shiftLeft: return numberResultOf<NumberOp::shiftLeft> (x, y, target);
        case NumberOp::shiftRight: return numberResultOf<NumberOp::shiftRight> (x, y, target);
        case NumberOp::shiftRightUnsigned: return numberResultOf<NumberOp::shiftRightUnsigned> (x, y, target);
        case NumberOp::equal: return numberResultOf<NumberOp::equal> (x, y, target);
        case NumberOp::notEqual: return numberResultOf<NumberOp::notEqual> (x, y, target);
        case NumberOp::less: return numberResultOf<NumberOp::less> (x, y, target);
        case NumberOp::lessOrEqual: return numberResultOf<NumberOp::lessOrEqual> (x, y, target);
        case NumberOp::greater: return numberResultOf<NumberOp::greater> (x, y, target);
        case NumberOp::greaterOrEqual: return numberResultOf<NumberOp::greaterOrEqual> (x, y, target);
        case NumberOp::none: break;
    }

    return false;
}

void Root::BinaryOperator::evaluateInto (const Scope& s, juce::var& target)
{
    Operands o;
    evaluateOperands (s, o);

    if (! getNumberResult (*o.left, *o.right, target))
        target = getResultFor (s, o);
}

juce::var Root::BinaryOperator::getResult (const Scope& s)
{
    juce::var result;
    evaluateInto (s, result);
    return result;
}

juce::var Root::BinaryOperator::getResultFor (const Scope& s, Operands& o)
{
    // Values held in the operands are moved in: a text only they hold may then grow in place.
    auto take = [] (const juce::var* value, ScriptValueAccess::LazyLocalValue& holder)
    {
        return holder.holds (value) ? juce::var (std::move (holder.get())) : juce::var (*value);
    };

    auto a = take (o.left, o.leftHolder);
    auto b = take (o.right, o.rightHolder);
    return getResultFor (s, std::move (a), std::move (b));
}

juce::var Root::BinaryOperator::getResultFor (const Scope& s, juce::var a, juce::var b)
{
    namespace V = ScriptValueAccess;

    // The common case first: two integers (literals are 64-bit, true and false 32-bit).
    if (V::isInteger (a) && V::isInteger (b))
        return getWithInts (V::integerOf (a), V::integerOf (b));

    double da, db;

    if ((V::isDouble (a) || V::isDouble (b)) && V::getNumber (a, da) && V::getNumber (b, db))
        return getWithDoubles (da, db);

    if ((a.isInt64() || a.isInt()) && (b.isInt64() || b.isInt()))
        return getWithInts ((juce::int64) a, (juce::int64) b);

    if (isNumericOrUndefined (a) && isNumericOrUndefined (b))
    {
        if (a.isDouble() || b.isDouble())
            return getWithDoubles (a.isUndefined() ? 0.0 : (double) a, b.isUndefined() ? 0.0 : (double) b);

        return getWithInts (toInt64 (a), toInt64 (b));
    }

    if ((a.isUndefined() || a.isVoid()) && (b.isUndefined() || b.isVoid()))
        return getWithUndefinedArg();

    if (a.isArray() || a.isObject())
        return getWithArrayOrObject (a, b);

    if (isNumericOrUndefined (a) && ScriptBuffers::isBuffer (b))
        return getWithArrayOrObject (a, b);

    if (operation == Tok::plus || operation == Tok::plusEquals || operation == Tok::plusplus)
    {
        // A left text held elsewhere is not grown: both pieces go into a text of this operator's
        // own, without a conversion where the right one is a text or an integer.
        if (auto* leftText = V::textOf (a); leftText != nullptr && ! leftText->isEmpty() && leftText->getReferenceCount() > 1)
        {
            TextPieces pieces;
            pieces.addText (*leftText);
            pieces.addValue (b);
            checkStringSize (location, pieces.numBytes);

            if (pieces.numBytes > largeOperationBytes)
                s.root->checkTimeoutNow (location);

            auto& text = recycledTexts.take (pieces.numBytes);
            *pieces.writeTo (const_cast<char*> (text.getCharPointer().getAddress())) = 0;
            return text;
        }

        // Taken out of the values, so a text that only this operation holds can grow in place.
        auto left = a.toString();
        const auto right = b.toString();
        a = juce::var();
        b = juce::var();

        // One concatenation may copy a huge text: bound its size, and look at the clock after large ones.
        const auto numLeft = numBytesOf (left), numBytes = numLeft + numBytesOf (right);
        checkStringSize (location, numBytes);

        if (numBytes > largeOperationBytes)
            s.root->checkTimeoutNow (location);

        return concatenate (std::move (left), right, numBytes);
    }

    return getWithStrings (a.toString(), b.toString());
}

juce::String& Root::BinaryOperator::RecycledTexts::take (size_t numBytes)
{
    int spare = -1;

    for (int i = 0; i < 2; ++i)
    {
        if (capacities[i] > 0 && texts[i].getReferenceCount() == 1)
        {
            if (capacities[i] >= numBytes)
                return texts[i];

            spare = i;
        }
    }

    // Both still held (the holders keep theirs), or the free one too small: a new one, with room
    // to spare so that a text that grows a little each time is not made anew each time.
    if (spare < 0)
    {
        spare = next;
        next ^= 1;
    }

    const auto capacity = juce::jmax ((size_t) 32, numBytes + numBytes / 2);
    juce::String fresh;
    fresh.preallocateBytes (capacity);
    texts[spare] = std::move (fresh);
    capacities[spare] = capacity;
    return texts[spare];
}

bool Root::BinaryOperator::RecycledTexts::release (const juce::String& text) noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        if (capacities[i] > 0 && texts[i].getCharPointer() == text.getCharPointer())
        {
            texts[i] = juce::String();
            capacities[i] = 0;
            return true;
        }
    }

    return false;
}

juce::var Root::ArrayDeclaration::getResult (const Scope& s)
{
    namespace V = ScriptValueAccess;
    const int n = values.size();

    if (n > maxRecycledValues)
    {
        juce::Array<juce::var> a;

        for (auto* v : values)
            a.add (v->getResult (s));

        return a;
    }

    // The values first: one of them may run this declaration again.
    juce::var items[maxRecycledValues];
    bool keep = true;

    for (int i = 0; i < n; ++i)
    {
        items[i] = values.getUnchecked (i)->getResult (s);
        keep = keep && (V::isTrivial (items[i]) || V::textOf (items[i]) != nullptr);
    }

    // An array the library made, held by nothing but this declaration.
    const auto isFree = [] (const juce::var& v)
    {
        const auto& k = V::known.types;

        if (k.arrayClass == nullptr || V::typeOf (v) != k.arrayType)
            return false;

        auto* o = V::payloadOf<juce::ReferenceCountedObject*> (v);
        return o != nullptr && typeid (*o) == *k.arrayClass && o->getReferenceCount() == 1;
    };

    juce::var* slot = nullptr;

    for (auto& r : recycled)
        if (isFree (r))
            slot = &r;

    if (slot == nullptr || ! keep)
    {
        juce::Array<juce::var> a;
        a.ensureStorageAllocated (juce::jmax (n, 8));

        for (int i = 0; i < n; ++i)
            a.add (std::move (items[i]));

        juce::var made (std::move (a));

        if (keep)
        {
            recycled[next] = made;
            next ^= 1;
        }

        return made;
    }

    auto* a = V::arrayOf (*slot);

    // The script may have stored containers into it since.
    V::clear (*a);

    for (int i = 0; i < n; ++i)
        a->add (std::move (items[i]));

    return *slot;
}

juce::String concatenate (juce::String left, const juce::String& right, size_t numBytes)
{
    if (left.isEmpty())
        return right;

    if (left.getReferenceCount() > 1)
    {
        // A shared text is copied anyway: leave room, so the next steps of a chain (`s + "a" + i`,
        // a text put together from pieces) append to the copy without copying it again.
        juce::String copy;
        copy.preallocateBytes (numBytes + juce::jmax ((size_t) 32, numBytes / 2));
        copy += left;
        copy += right;
        return copy;
    }

    left += right;
    return left;
}

static thread_local bool largeOperationDone = false;

void noteLargeOperation() noexcept { largeOperationDone = true; }

bool takeLargeOperation() noexcept
{
    const bool done = largeOperationDone;
    largeOperationDone = false;
    return done;
}

juce::String stringTooLongMessage()
{
    return "String too long (more than " + juce::String ((juce::int64) maxStringBytes) + " bytes)";
}

void checkStringSize (const Root::CodeLocation& location, size_t numBytes)
{
    if (numBytes > maxStringBytes)
        location.throwError (stringTooLongMessage());
}

//==============================================================================
namespace
{

[[noreturn]] void throwTooSmall (const char* what, int size)
{
    throw juce::String (what) + juce::String (size);
}

float toNormalFloat (const juce::var& v) noexcept
{
    return ScriptBuffers::sanitise ((float) (v.isUndefined() ? 0.0 : (double) v));
}

/** +, - and * on a left buffer: in place, the result is the same buffer. */
template <typename BufferOp, typename ScalarOp>
juce::var bufferArithmetic (const Root::BinaryOperator& op, const juce::var& a, const juce::var& b, bool tooSmallUsesRight,
                            BufferOp bufferOp, ScalarOp scalarOp)
{
    auto left = ScriptBuffers::get (a);

    if (! left)
        return op.throwTypeError (a.isArray() ? "Array" : "Object");

    if (auto right = ScriptBuffers::get (b))
    {
        if (right.size < left.size)
            throwTooSmall ("second buffer too small: ", tooSmallUsesRight ? right.size : left.size);

        for (int i = 0; i < left.size; ++i)
            left.data[i] = bufferOp (left.data[i], right.data[i]);
    }
    else
    {
        scalarOp (left, toNormalFloat (b));
    }

    ScriptBuffers::markWritten (left);
    return a;
}

/** The operators with their own number path: evaluateInto and getNumberResult know the operation. */
#define OVRA_BINARY_OP_WITH(ClassName, Operation) \
    struct ClassName : public Root::BinaryOperator \
    { \
        ClassName (const Root::CodeLocation& l, ExpPtr& a, ExpPtr& b, Tok::Type op) noexcept \
            : Root::BinaryOperator (l, a, b, op) {} \
        bool getNumberResult (const juce::var& x, const juce::var& y, juce::var& target) const override \
        { \
            return numberResultOf<Operation> (x, y, target); \
        } \
        void evaluateInto (const Root::Scope& s, juce::var& target) override \
        { \
            Operands o; \
            evaluateOperands (s, o); \
            if (! numberResultOf<Operation> (*o.left, *o.right, target)) \
                target = getResultFor (s, o); \
        }

using NumberOp = Root::BinaryOperator::NumberOp;

/** `a + b`. The top of a chain `a + b + c + ...` evaluates the whole chain: as the single steps
    would until the sum is a text, then every further step would only append, so the pieces are
    put into one text made once (the steps' size limits and clock checks in their order, before
    the next operand runs), instead of a new text per step. */
struct AdditionOp : public Root::BinaryOperator
{
    AdditionOp (const Root::CodeLocation& l, ExpPtr& a, ExpPtr& b, Tok::Type op) noexcept
        : Root::BinaryOperator (l, a, b, op)
    {
        if (operation != Tok::plus)
            return;

        // The steps from the innermost (whose left operand starts the chain) to this one.
        AdditionOp* found[maxChainSteps];
        int n = 0;

        for (auto* step = this; step != nullptr && n < maxChainSteps;)
        {
            found[n++] = step;
            auto* inner = typeid (*step->lhs) == typeid (AdditionOp) ? static_cast<AdditionOp*> (step->lhs.get()) : nullptr;
            step = inner != nullptr && inner->operation == Tok::plus ? inner : nullptr;
        }

        if (n < 2)
            return;

        for (int i = 0; i < n; ++i)
            chain[i] = found[n - 1 - i];

        chainLength = n;
        chainRunsNoScript = std::all_of (chain, chain + n, [] (AdditionOp* step) { return step->rightRunsNoScript; });
    }

    bool getNumberResult (const juce::var& x, const juce::var& y, juce::var& target) const override
    {
        return numberResultOf<NumberOp::add> (x, y, target);
    }

    void evaluateInto (const Root::Scope& s, juce::var& target) override
    {
        if (chainLength > 0)
        {
            evaluateChain (s, target);
            return;
        }

        Operands o;
        evaluateOperands (s, o);

        if (! numberResultOf<NumberOp::add> (*o.left, *o.right, target))
            target = getResultFor (s, o);
    }

    void evaluateChain (const Root::Scope& s, juce::var& target)
    {
        namespace V = ScriptValueAccess;
        int i = 0;

        juce::var sum;
        chain[0]->lhs->evaluateInto (s, sum);

        for (; i < chainLength && ! sum.isString(); ++i)
        {
            juce::var b, result;
            chain[i]->rhs->evaluateInto (s, b);

            if (! numberResultOf<NumberOp::add> (sum, b, result))
                result = chain[i]->getResultFor (s, std::move (sum), std::move (b));

            sum = std::move (result);
        }

        if (i == chainLength)
        {
            target = std::move (sum);
            return;
        }

        // A text plus anything appends the other value's text (getResultFor's text case). Where no
        // operand runs script, the others are read where they are stored until the end.
        TextPieces pieces;
        pieces.takeValue (sum);

        for (; i < chainLength; ++i)
        {
            auto& step = *chain[i];
            const auto* slot = chainRunsNoScript && step.rightIsPlainRead ? step.right.reference (s) : nullptr;

            if (slot != nullptr)
            {
                pieces.addValue (*slot);
            }
            else
            {
                V::LocalValue b;
                step.rhs->evaluateInto (s, b.get());
                pieces.takeValue (b.get());
            }

            checkStringSize (step.location, pieces.numBytes);

            if (pieces.numBytes > largeOperationBytes)
                s.root->checkTimeoutNow (step.location);
        }

        auto& text = recycledTexts.take (pieces.numBytes);
        *pieces.writeTo (const_cast<char*> (text.getCharPointer().getAddress())) = 0;
        target = text;
    }

    static constexpr int maxChainSteps = 16;
    AdditionOp* chain[maxChainSteps] = {};
    int chainLength = 0;
    bool chainRunsNoScript = false;

    juce::var getWithDoubles (double a, double b) const override { return a + b; }
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return (juce::int64) ((juce::uint64) a + (juce::uint64) b); }
    juce::var getWithStrings (const juce::String& a, const juce::String& b) const override { return a + b; }
    juce::var getWithArrayOrObject (const juce::var& a, const juce::var& b) const override
    {
        return bufferArithmetic (*this, a, b, false, [] (float x, float y) { return x + y; },
                                 [] (ScriptBuffers::View& v, float x) { juce::FloatVectorOperations::add (v.data, x, v.size); });
    }
};

OVRA_BINARY_OP_WITH (SubtractionOp, NumberOp::subtract)
    juce::var getWithDoubles (double a, double b) const override { return a - b; }
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return (juce::int64) ((juce::uint64) a - (juce::uint64) b); }
    juce::var getWithArrayOrObject (const juce::var& a, const juce::var& b) const override
    {
        return bufferArithmetic (*this, a, b, false, [] (float x, float y) { return x - y; },
                                 [] (ScriptBuffers::View& v, float x) { juce::FloatVectorOperations::add (v.data, -x, v.size); });
    }
};

OVRA_BINARY_OP_WITH (MultiplyOp, NumberOp::multiply)
    juce::var getWithDoubles (double a, double b) const override { return a * b; }
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return (juce::int64) ((juce::uint64) a * (juce::uint64) b); }
    juce::var getWithArrayOrObject (const juce::var& a, const juce::var& b) const override
    {
        return bufferArithmetic (*this, a, b, true, [] (float x, float y) { return x * y; },
                                 [] (ScriptBuffers::View& v, float x)
                                 {
                                     if (x == 0.0f)
                                         juce::FloatVectorOperations::clear (v.data, v.size);
                                     else if (x != 1.0f)
                                         juce::FloatVectorOperations::multiply (v.data, x, v.size);
                                 });
    }
};

OVRA_BINARY_OP_WITH (DivideOp, NumberOp::divide)
    juce::var getWithDoubles (double a, double b) const override
    {
        return b == 0.0 ? std::numeric_limits<double>::infinity() : a / b;
    }
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override
    {
        return b == 0 ? std::numeric_limits<double>::infinity() : (double) a / (double) b;
    }
};

/** The low 32 bits of an already rounded double, as a signed int. */
int toLow32Bits (double rounded) noexcept
{
    if (! std::isfinite (rounded))
        return 0;

    auto reduced = std::fmod (rounded, 4294967296.0);
    return (int) (juce::uint32) (juce::int64) reduced;
}

OVRA_BINARY_OP_WITH (ModuloOp, NumberOp::modulo)
    juce::var getWithDoubles (double a, double b) const override
    {
        const auto inf = std::numeric_limits<double>::infinity();

        if (b == 0.0 || std::isnan (b))
            return inf;

        auto divisor = toLow32Bits (std::nearbyint (b));
        auto dividend = toLow32Bits (std::nearbyint (a));

        if (divisor == 0)
            return inf;

        if (divisor == -1)
            return 0; // also keeps the smallest int divided by -1 from trapping

        return dividend % divisor;
    }
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override
    {
        if (b == 0)
            return std::numeric_limits<double>::infinity();

        if (b == -1)
            return (juce::int64) 0;

        return a % b;
    }
};

OVRA_BINARY_OP_WITH (BitwiseAndOp, NumberOp::bitAnd)
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return a & b; }
};

OVRA_BINARY_OP_WITH (BitwiseOrOp, NumberOp::bitOr)
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return a | b; }
};

OVRA_BINARY_OP_WITH (BitwiseXorOp, NumberOp::bitXor)
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return a ^ b; }
};

/** The stream operators with a stream target (a DSP module) on the left: a buffer or an array on
    the right is handed to it. True when the operator is done. */
bool feedStreamTarget (const juce::var& a, const juce::var& b)
{
    auto* target = dynamic_cast<ScriptStreamTarget*> (a.getObject());

    if (target == nullptr)
        return false;

    if (b.isArray() || juce::VariantBuffer::isBuffer (b))
        target->processStream (b);

    return true;
}

OVRA_BINARY_OP_WITH (LeftShiftOp, NumberOp::shiftLeft)
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override
    {
        return (int) ((juce::uint32) a << (b & 31));
    }
    juce::var getWithArrayOrObject (const juce::var& a, const juce::var& b) const override
    {
        if (feedStreamTarget (a, b))
            return a;

        if (auto left = ScriptBuffers::get (a))
        {
            if (auto right = ScriptBuffers::get (b))
            {
                if (right.size < left.size)
                    throwTooSmall ("second buffer too small: ", left.size);

                for (int i = 0; i < left.size; ++i)
                    left.data[i] = ScriptBuffers::sanitise (right.data[i]);

                ScriptBuffers::markWritten (left);
            }
            else if (isNumericOrUndefined (b))
            {
                juce::FloatVectorOperations::fill (left.data, toNormalFloat (b), left.size);
                ScriptBuffers::markWritten (left);
            }
        }

        return a;
    }
};

OVRA_BINARY_OP_WITH (RightShiftOp, NumberOp::shiftRight)
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override
    {
        return (int) ((juce::int32) (juce::uint32) a >> (b & 31));
    }
    juce::var getWithArrayOrObject (const juce::var& a, const juce::var& b) const override
    {
        if (feedStreamTarget (a, b))
            return a;

        auto right = ScriptBuffers::get (b);

        if (! right)
            return a;

        if (auto left = ScriptBuffers::get (a))
        {
            if (right.size < left.size)
                throwTooSmall ("destination buffer too small: ", left.size);

            for (int i = 0; i < left.size; ++i)
                right.data[i] = ScriptBuffers::sanitise (left.data[i]);

            ScriptBuffers::markWritten (right);
        }
        else if (isNumericOrUndefined (a))
        {
            juce::FloatVectorOperations::fill (right.data, (float) (a.isUndefined() ? 0.0 : (double) a), right.size);
            ScriptBuffers::markWritten (right);
        }

        return a;
    }
};

OVRA_BINARY_OP_WITH (RightShiftUnsignedOp, NumberOp::shiftRightUnsigned)
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override
    {
        return (int) ((juce::uint32) a >> (b & 31));
    }
};

/** A comparison as a condition: numbers compared where they are, everything else through the value. */
template <typename Compare>
bool operatorNumericCondition (Root::BinaryOperator& op, const Root::Scope& s, Compare compare)
{
    namespace V = ScriptValueAccess;

    Root::BinaryOperator::Operands o;
    op.evaluateOperands (s, o);
    const auto& x = *o.left;
    const auto& y = *o.right;

    if (V::isInteger (x) && V::isInteger (y))
        return compare (V::integerOf (x), V::integerOf (y));

    double dx, dy;

    if ((V::isDouble (x) || V::isDouble (y)) && V::getNumber (x, dx) && V::getNumber (y, dy))
        return compare (dx, dy);

    // Two texts reach the text comparison of getResultFor: compared where they are.
    if (auto* tx = V::textOf (x))
        if (auto* ty = V::textOf (y))
            return (bool) op.getWithStrings (*tx, *ty);

    return (bool) op.getResultFor (s, o);
}

OVRA_BINARY_OP_WITH (EqualsOp, NumberOp::equal)
    juce::var getWithUndefinedArg() const override { return true; }
    juce::var getWithDoubles (double a, double b) const override { return a == b; }
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return a == b; }
    juce::var getWithStrings (const juce::String& a, const juce::String& b) const override { return Utf8Text::equal (a, b); }
    juce::var getWithArrayOrObject (const juce::var& a, const juce::var& b) const override { return compare (a, b); }
    bool getCondition (const Root::Scope& s) override
    {
        return operatorNumericCondition (*this, s, [] (auto a, auto b) { return a == b; });
    }
};

OVRA_BINARY_OP_WITH (NotEqualsOp, NumberOp::notEqual)
    juce::var getWithUndefinedArg() const override { return false; }
    juce::var getWithDoubles (double a, double b) const override { return a != b; }
    juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return a != b; }
    juce::var getWithStrings (const juce::String& a, const juce::String& b) const override { return ! Utf8Text::equal (a, b); }
    juce::var getWithArrayOrObject (const juce::var& a, const juce::var& b) const override { return ! compare (a, b); }
    bool getCondition (const Root::Scope& s) override
    {
        return operatorNumericCondition (*this, s, [] (auto a, auto b) { return a != b; });
    }
};

#define OVRA_COMPARISON_OP(ClassName, op, Operation) \
    OVRA_BINARY_OP_WITH (ClassName, Operation) \
        juce::var getWithDoubles (double a, double b) const override { return a op b; } \
        juce::var getWithInts (juce::int64 a, juce::int64 b) const override { return a op b; } \
        juce::var getWithStrings (const juce::String& a, const juce::String& b) const override { return a.compare (b) op 0; } \
        bool getCondition (const Root::Scope& s) override \
        { \
            return operatorNumericCondition (*this, s, [] (auto a, auto b) { return a op b; }); \
        } \
    };

OVRA_COMPARISON_OP (LessThanOp, <, NumberOp::less)
OVRA_COMPARISON_OP (LessThanOrEqualOp, <=, NumberOp::lessOrEqual)
OVRA_COMPARISON_OP (GreaterThanOp, >, NumberOp::greater)
OVRA_COMPARISON_OP (GreaterThanOrEqualOp, >=, NumberOp::greaterOrEqual)

struct LogicalAndOp : public Root::BinaryOperatorBase
{
    using Root::BinaryOperatorBase::BinaryOperatorBase;
    juce::var getResult (const Root::Scope& s) override { return getCondition (s); }
    bool getCondition (const Root::Scope& s) override { return lhs->getCondition (s) && rhs->getCondition (s); }
};

struct LogicalOrOp : public Root::BinaryOperatorBase
{
    using Root::BinaryOperatorBase::BinaryOperatorBase;
    juce::var getResult (const Root::Scope& s) override { return getCondition (s); }
    bool getCondition (const Root::Scope& s) override { return lhs->getCondition (s) || rhs->getCondition (s); }
};

struct TypeEqualsOp : public Root::BinaryOperatorBase
{
    TypeEqualsOp (const Root::CodeLocation& l, ExpPtr& a, ExpPtr& b, Tok::Type op, bool negate)
        : Root::BinaryOperatorBase (l, a, b, op), negated (negate) {}

    juce::var getResult (const Root::Scope& s) override
    {
        auto right = rhs->getResult (s);
        auto left = lhs->getResult (s);

        try
        {
            return areTypeEqual (left, right) != negated;
        }
        catch (const juce::String& message)
        {
            location.throwError (message);
        }
    }

    bool negated;
};
} // namespace

Root::Expression* createBinaryOperator (const Root::CodeLocation& l, ExpPtr& a, ExpPtr& b, Tok::Type op)
{
    if (op == Tok::plus || op == Tok::plusEquals || op == Tok::plusplus) return new AdditionOp (l, a, b, op);
    if (op == Tok::minus || op == Tok::minusEquals || op == Tok::minusminus) return new SubtractionOp (l, a, b, op);
    if (op == Tok::times || op == Tok::timesEquals) return new MultiplyOp (l, a, b, op);
    if (op == Tok::divide || op == Tok::divideEquals) return new DivideOp (l, a, b, op);
    if (op == Tok::modulo || op == Tok::moduloEquals) return new ModuloOp (l, a, b, op);
    if (op == Tok::bitwiseAnd || op == Tok::andEquals) return new BitwiseAndOp (l, a, b, op);
    if (op == Tok::bitwiseOr || op == Tok::orEquals) return new BitwiseOrOp (l, a, b, op);
    if (op == Tok::bitwiseXor || op == Tok::xorEquals) return new BitwiseXorOp (l, a, b, op);
    if (op == Tok::leftShift || op == Tok::leftShiftEquals) return new LeftShiftOp (l, a, b, op);
    if (op == Tok::rightShift || op == Tok::rightShiftEquals) return new RightShiftOp (l, a, b, op);
    if (op == Tok::rightShiftUnsigned) return new RightShiftUnsignedOp (l, a, b, op);
    if (op == Tok::equals) return new EqualsOp (l, a, b, op);
    if (op == Tok::notEquals) return new NotEqualsOp (l, a, b, op);
    if (op == Tok::lessThan) return new LessThanOp (l, a, b, op);
    if (op == Tok::lessThanOrEqual) return new LessThanOrEqualOp (l, a, b, op);
    if (op == Tok::greaterThan) return new GreaterThanOp (l, a, b, op);
    if (op == Tok::greaterThanOrEqual) return new GreaterThanOrEqualOp (l, a, b, op);
    if (op == Tok::logicalAnd) return new LogicalAndOp (l, a, b, op);
    if (op == Tok::logicalOr) return new LogicalOrOp (l, a, b, op);
    if (op == Tok::typeEquals) return new TypeEqualsOp (l, a, b, op, false);
    if (op == Tok::typeNotEquals) return new TypeEqualsOp (l, a, b, op, true);
    return nullptr;
}

} // namespace ovra
