#include "jit/types/StructType.h"

#include "jit/codegen/FunctionClass.h"
#include "jit/compiler/NamespaceHandler.h"

namespace tumo
{
namespace jit
{

StructType::StructType (const QualifiedId& structId) : id (structId) {}

void StructType::addMember (const Identifier& memberId, const TypeDesc& type, InitialiserList::Ptr defaultValues)
{
    auto* m = new Member();
    m->id = memberId;
    m->typeInfo = type;
    m->defaultValues = defaultValues;
    members.add (m);
}

void StructType::addMemberAt (const Identifier& memberId, const TypeDesc& type, size_t offset, InitialiserList::Ptr defaultValues)
{
    addMember (memberId, type, defaultValues);
    members.getLast()->offset = offset;
    hasExternalMembers = true;
}

const StructType::Member* StructType::findMember (const Identifier& memberId) const
{
    for (auto* m : members)
        if (m->id == memberId)
            return m;

    return nullptr;
}

size_t StructType::getMemberOffset (const Identifier& memberId) const
{
    auto* m = findMember (memberId);
    return m != nullptr ? m->offset + m->padding : 0;
}

TypeDesc StructType::getMemberTypeInfo (const Identifier& memberId) const
{
    auto* m = findMember (memberId);
    return m != nullptr ? m->typeInfo : TypeDesc();
}

bool StructType::hasMember (const Identifier& memberId) const
{
    return findMember (memberId) != nullptr;
}

bool StructType::setDefaultValues (const Identifier& memberId, InitialiserList::Ptr defaultValues)
{
    for (auto* m : members)
    {
        if (m->id == memberId)
        {
            m->defaultValues = defaultValues;
            return true;
        }
    }

    return false;
}

ComplexType::Ptr StructType::getMemberComplexType (const Identifier& memberId) const
{
    auto* m = findMember (memberId);
    return m != nullptr ? m->typeInfo.complexType : nullptr;
}

bool StructType::isNativeMember (const Identifier& memberId) const
{
    auto* m = findMember (memberId);
    return m != nullptr && m->typeInfo.complexType == nullptr;
}

void StructType::addInliner (const Identifier& functionId, const Inliner::Func& asmGenerator, bool reachesMembersThroughGenerator)
{
    const auto fullId = id.getChildId (functionId);
    bool first = true;

    for (auto& f : memberFunctions)
    {
        if (! (f.id == fullId))
            continue;

        if (first && f.inliner != nullptr)
            return;

        first = false;
        f.inliner = new Inliner (fullId, asmGenerator, {});
        f.inliner->reachesMembersThroughGenerator = reachesMembersThroughGenerator;
    }
}

void StructType::setSettledForm (const Identifier& functionId, const Identifier& counter, const Identifier& result)
{
    const auto fullId = id.getChildId (functionId);

    for (auto& f : memberFunctions)
    {
        if (f.id == fullId && f.inliner != nullptr)
        {
            f.inliner->settledCounter = counter;
            f.inliner->settledResult = result;
        }
    }
}

void StructType::addJitCompiledMemberFunction (const FunctionSignature& f)
{
    memberFunctions.add (f);
}

bool StructType::injectMemberFunctionPointer (const FunctionSignature& f, void* address)
{
    for (auto& existing : memberFunctions)
    {
        if (existing.id == f.id && existing.matchesArgumentTypes (f, true))
        {
            existing.functionPointer = address;
            return true;
        }
    }

    return false;
}

size_t StructType::getByteSize() const
{
    // A struct of methods alone still takes a byte, so that each object of it, alone or in a
    // span, has an address of its own and a span of them has as many elements as it says.
    if (members.isEmpty() && ! hasExternalMembers)
        return 1;

    size_t size = 0;

    // Host fields keep their own offsets, which may leave gaps: such a struct ends where its
    // furthest member ends. A laid-out struct ends after its last member, with no padding after.
    for (auto* m : members)
    {
        if (hasExternalMembers)
            size = juce::jmax (size, m->offset + m->padding + m->getByteSize());
        else
            size += m->padding + m->getByteSize();
    }

    return size;
}

size_t StructType::getAlignment() const
{
    // The first member's alignment, not the largest one: compiled code relies on this layout.
    return members.isEmpty() ? (hasExternalMembers ? 0 : 1) : members.getFirst()->getAlignment();
}

void StructType::finaliseLayout()
{
    if (isFinalised)
        return;

    size_t offset = 0;

    for (auto* m : members)
    {
        if (m->typeInfo.complexType != nullptr)
            m->typeInfo.complexType->finaliseLayout();

        if (hasExternalMembers)
            continue;

        m->offset = offset;
        m->padding = alignOffset (offset, m->getAlignment()) - offset;
        offset += m->padding + m->getByteSize();
    }

    isFinalised = true;
}

void StructType::dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const
{
    ++level;

    for (auto* m : members)
    {
        auto* address = m->getAddress (data);

        if (auto c = m->typeInfo.complexType)
        {
            s << Types::getIndentation (level) << id.toString() << " " << m->id.toString() << "\n";
            c->dumpMemory (s, level, dataStart, address);
        }
        else
        {
            Types::dumpNativeValue (s, level, id.getChildId (m->id).toString(), dataStart, address,
                                    Types::getNativeSize (m->typeInfo.type), m->typeInfo.type);
        }
    }

    --level;
}

juce::Result StructType::initialiseMemory (void* data, InitialiserList::Ptr values)
{
    const auto numValues = values != nullptr ? values->getNumChildren() : 0;

    for (int i = 0; i < members.size() && i < numValues; ++i)
    {
        auto* m = members.getUnchecked (i);
        auto* address = m->getAddress (data);

        if (auto c = m->typeInfo.complexType)
        {
            auto r = c->initialiseMemory (address, values->getChild (i)->createChildList());

            if (r.failed())
                return r;

            continue;
        }

        TypedValue v;

        if (! values->getChild (i)->getValue (v))
            v = TypedValue();

        if (v.getType() != m->typeInfo.type)
            return juce::Result::fail ("type mismatch at index " + juce::String (i));

        writeTypedValue (address, 0, v);
    }

    return juce::Result::ok();
}

InitialiserList::Ptr StructType::makeDefaultInitialiserList() const
{
    InitialiserList::Ptr list = new InitialiserList();

    for (auto* m : members)
    {
        if (m->defaultValues != nullptr)
            list->addChildList (*m->defaultValues);
        else
            list->addChildList (*m->typeInfo.makeDefaultInitialiserList());
    }

    return list;
}

void StructType::registerAtNamespaceHandler (NamespaceHandler& handler)
{
    if (handler.getComplexType (id) != nullptr)
        return;

    if (hasExternalMembers)
    {
        handler.addSymbol (id, TypeDesc (this), NamespaceHandler::Struct);

        NamespaceHandler::NamespaceScope scope (handler);
        handler.setCurrentNamespace (id);

        for (auto* m : members)
            if (auto* s = m->typeInfo.getTypedIfComplexType<StructType>())
                s->registerAtNamespaceHandler (handler);

        for (auto* m : members)
            handler.addSymbol (id.getChildId (m->id), m->typeInfo, NamespaceHandler::Variable);

        if (auto functionClass = createFunctionClass())
        {
            for (const auto& functionId : functionClass->getFunctionIds())
            {
                juce::Array<FunctionSignature> overloads;
                functionClass->addMatchingFunctions (overloads, functionId);

                for (const auto& f : overloads)
                    handler.addSymbol (f.id, f.returnType, NamespaceHandler::Function);
            }
        }
    }

    ComplexType::registerAtNamespaceHandler (handler);
}

bool StructType::forEachInstance (const InstanceFunction& f, Ptr target, void* data)
{
    if (target.get() == this)
        return f (this, data);

    for (auto* m : members)
        if (auto c = m->typeInfo.complexType)
            if (c->forEachInstance (f, target, m->getAddress (data)))
                return true;

    return false;
}

juce::ReferenceCountedObjectPtr<FunctionClass> StructType::createFunctionClass()
{
    FunctionClass::Ptr c = new FunctionClass (id);

    for (const auto& f : memberFunctions)
        c->addFunction (new FunctionSignature (f));

    return c;
}

} // namespace jit
} // namespace tumo
