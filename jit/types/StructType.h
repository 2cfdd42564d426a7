#pragma once

#include "jit/types/FunctionSignature.h"

#include <type_traits>

namespace tumo
{
namespace jit
{

/** A struct of the language: named members of native or complex types, each with optional
    default values, and the member functions compiled code may call on it. Members are laid out
    in declaration order, each at the next multiple of its alignment, with no padding at the end;
    compiled code addresses members by these offsets. Structs of library types mirror fields of a
    host object instead (addExternalMember) and keep the offsets those fields have.

    Built by the parser or the library-type registration on the compiling thread; read only once
    finalised. Always held by a ComplexType::Ptr. */
class StructType : public ComplexType
{
public:
    struct Member
    {
        /** Where the member's slot begins, before its padding. */
        size_t offset = 0;

        /** The gap between the slot and the member's data. */
        size_t padding = 0;

        Identifier id;
        TypeDesc typeInfo;

        /** The member's own default values; null when it has none. */
        InitialiserList::Ptr defaultValues;

        size_t getByteSize() const { return typeInfo.getRequiredByteSize(); }
        size_t getAlignment() const { return typeInfo.getRequiredAlignment(); }
        void* getAddress (void* data) const noexcept { return static_cast<char*> (data) + offset + padding; }
    };

    explicit StructType (const QualifiedId& structId);

    /** Appends a member; its offset is fixed by finaliseLayout. */
    void addMember (const Identifier& memberId, const TypeDesc& type, InitialiserList::Ptr defaultValues = nullptr);

    /** Appends an int, float or double member that mirrors a field of a host object: its offset
        is the field's place in the object, its default value the field's current value. */
    template <typename T>
    void addExternalMember (const Identifier& memberId, const void* object, const T& field)
    {
        static_assert (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double>,
                       "external members are int, float or double");

        const auto offset = static_cast<size_t> (reinterpret_cast<const char*> (&field) - static_cast<const char*> (object));
        addMemberAt (memberId, TypeDesc (TypedValue (field).getType()), offset, InitialiserList::makeSingleList (TypedValue (field)));
    }

    /** Appends a member function implemented natively: the function gets the object's address
        first, then the arguments, which are named Param1, Param2 ... */
    template <typename R, typename... Args>
    void addExternalMemberFunction (const Identifier& functionId, R (*f) (void*, Args...))
    {
        // The plain signature without the object pointer gives the language's types.
        const FunctionSignature plain (functionId, reinterpret_cast<R (*) (Args...)> (reinterpret_cast<void*> (f)));
        FunctionSignature spec;
        spec.id = id.getChildId (functionId);
        spec.returnType = plain.returnType;
        spec.functionPointer = reinterpret_cast<void*> (f);

        for (int i = 0; i < plain.args.size(); ++i)
            spec.addArg ("Param" + juce::String (i + 1), plain.args.getReference (i).typeInfo);

        memberFunctions.add (spec);
    }

    /** Gives every member function of that name the assembly generator; nothing happens when
        the first of them already has an inliner. A generator that reaches the object's members
        only through `AsmCodeGenerator::getMemberOperand` says so: a loop may then keep them in
        registers. */
    void addInliner (const Identifier& functionId, const Inliner::Func& asmGenerator, bool reachesMembersThroughGenerator = false);

    /** Describes the inliner of every member function of that name as settled once the int
        member counter is 0 or less, answering the member result (see `Inliner`). */
    void setSettledForm (const Identifier& functionId, const Identifier& counter, const Identifier& result);

    /** offset + padding of the first member with that id; 0 when there is none. */
    size_t getMemberOffset (const Identifier& memberId) const;

    /** The member's type; a type not set when there is no such member. */
    TypeDesc getMemberTypeInfo (const Identifier& memberId) const;

    bool hasMember (const Identifier& memberId) const;

    /** Replaces the member's default values; false (and nothing changes) when it is missing. */
    bool setDefaultValues (const Identifier& memberId, InitialiserList::Ptr defaultValues);

    /** The complex type of the first member with that id; null for a native or missing member. */
    ComplexType::Ptr getMemberComplexType (const Identifier& memberId) const;

    /** True when the first member with that id has a native type; false when it is complex or
        missing. */
    bool isNativeMember (const Identifier& memberId) const;

    /** Appends a copy of a member function written in the language. */
    void addJitCompiledMemberFunction (const FunctionSignature& f);

    /** Stores the compiled address in the first member function with the same id, return type
        and argument types as f; false (and nothing changes) when there is none. */
    bool injectMemberFunctionPointer (const FunctionSignature& f, void* address);

    int getNumMembers() const noexcept { return members.size(); }
    const Member* getMember (int index) const { return members[index]; }

    size_t getByteSize() const override;
    size_t getAlignment() const override;
    void finaliseLayout() override;
    void dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const override;
    juce::Result initialiseMemory (void* data, InitialiserList::Ptr values) override;
    InitialiserList::Ptr makeDefaultInitialiserList() const override;
    void registerAtNamespaceHandler (NamespaceHandler& handler) override;
    bool forEachInstance (const InstanceFunction& f, Ptr target, void* data) override;
    juce::ReferenceCountedObjectPtr<FunctionClass> createFunctionClass() override;

    /** The id's text, namespaces joined by "::". */
    juce::String toString() const override { return id.toString(); }

    QualifiedId id;
    juce::Array<FunctionSignature> memberFunctions;
    bool hasExternalMembers = false;

private:
    void addMemberAt (const Identifier& memberId, const TypeDesc& type, size_t offset, InitialiserList::Ptr defaultValues);
    const Member* findMember (const Identifier& memberId) const;

    juce::OwnedArray<Member> members;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StructType)
};

} // namespace jit
} // namespace tumo
