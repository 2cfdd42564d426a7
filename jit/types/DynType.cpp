#include "jit/types/DynType.h"

#include "jit/codegen/ComplexTypeInliners.h"
#include "jit/codegen/FunctionClass.h"

#include <cstring>

namespace tumo
{
namespace jit
{

DynType::DynType (const TypeDesc& t) : elementType (t) {}

void DynType::dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const
{
    auto* record = static_cast<char*> (data);
    int32_t count = 0;
    char* elements = nullptr;
    std::memcpy (&count, record + countOffset, sizeof (count));
    std::memcpy (&elements, record + dataOffset, sizeof (elements));

    auto addressText = [] (const void* p) { return juce::String (static_cast<juce::uint64> (reinterpret_cast<uintptr_t> (p))); };

    s << "size: " << juce::String (count) << "\t Absolute: " << addressText (record + countOffset) << "\n";
    s << "data: " << addressText (elements) << "\t Absolute: " << addressText (record + dataOffset) << "\n";

    // A view that points nowhere has nothing to show, whatever its count says.
    if (elements == nullptr)
        return;

    ++level;

    for (int i = 0; i < count; ++i)
    {
        auto* address = elements + getElementSize() * static_cast<size_t> (i);

        if (auto c = elementType.complexType)
            c->dumpMemory (s, level, dataStart, address);
        else
            Types::dumpNativeValue (s, level, "[" + juce::String (i) + "]", dataStart, address,
                                    Types::getNativeSize (elementType.type), elementType.type);
    }

    --level;
}

juce::Result DynType::initialiseMemory (void* data, InitialiserList::Ptr values)
{
    TypedValue address, count;
    const auto hasAddress = values != nullptr && values->getValue (0, address).wasOk();
    const auto hasCount = values != nullptr && values->getValue (1, count).wasOk();

    // The fields take a pointer and an int: a value of another size would spill over the
    // neighbouring field or out of the 16-byte record.
    if (hasAddress && address.getType() != Types::Pointer)
        return juce::Result::fail ("type mismatch at index 0: " + Types::getTypeName (address.getType()));

    if (hasCount && count.getType() != Types::Integer)
        return juce::Result::fail ("type mismatch at index 1: " + Types::getTypeName (count.getType()));

    const int32_t zero = 0;
    std::memcpy (data, &zero, sizeof (zero));

    if (hasCount)
        writeTypedValue (data, countOffset, count);

    if (hasAddress)
        writeTypedValue (data, dataOffset, address);

    return juce::Result::ok();
}

InitialiserList::Ptr DynType::makeDefaultInitialiserList() const
{
    InitialiserList::Ptr list = new InitialiserList();
    list->addImmediateValue (TypedValue (nullptr, 0));
    list->addImmediateValue (TypedValue (0));
    return list;
}

juce::ReferenceCountedObjectPtr<FunctionClass> DynType::createFunctionClass()
{
    FunctionClass::Ptr c = new FunctionClass (QualifiedId::fromString ("DynFunctions"));

    // The generators of both functions emit machine code.
    auto& assign = c->createSpecialFunction (FunctionClass::AssignOverload);
    assign.returnType = TypeDesc (this);
    assign.addArg ("this", TypeDesc (this));
    assign.addArg ("other", TypeDesc (Types::Pointer, true, false));
    assign.inliner = new Inliner (assign.id, &ComplexTypeInliners::dynAssign, {});

    auto* size = new FunctionSignature();
    size->id = QualifiedId::fromString ("size");
    size->returnType = TypeDesc (Types::Integer);
    c->addFunction (size);
    size->inliner = new Inliner (size->id, &ComplexTypeInliners::dynSize, {});

    return c;
}

} // namespace jit
} // namespace tumo
