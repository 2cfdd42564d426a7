#pragma once

#include "jit/types/TypedValue.h"

namespace tumo
{

/** The values between braces in a definition ({ 1.0f, { 2, 3 } }), and the default value every
    type can make for itself. Built once from constants and never changed afterwards, so lists
    share their children instead of copying them. */
class InitialiserList : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<InitialiserList>;

    /** One item of a list: a single value or a nested list. */
    struct ChildBase : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<ChildBase>;

        ~ChildBase() override = default;

        /** The child's single value, if it has one. */
        virtual bool getValue (TypedValue& out) const = 0;

        /** A list made from this child (sharing its children). */
        virtual InitialiserList::Ptr createChildList() const = 0;

        virtual juce::String toString() const = 0;
    };

    struct ImmediateChild : public ChildBase
    {
        explicit ImmediateChild (const TypedValue& v) : value (v) {}

        bool getValue (TypedValue& out) const override;
        InitialiserList::Ptr createChildList() const override;
        juce::String toString() const override;

        const TypedValue value;
    };

    struct ListChild : public ChildBase
    {
        explicit ListChild (const juce::ReferenceCountedArray<ChildBase>& c) : children (c) {}

        /** With exactly one child, that child's value (recursively); otherwise false. */
        bool getValue (TypedValue& out) const override;
        InitialiserList::Ptr createChildList() const override;
        juce::String toString() const override;

        const juce::ReferenceCountedArray<ChildBase> children;
    };

    InitialiserList() = default;

    static Ptr makeSingleList (const TypedValue& v);

    void addImmediateValue (const TypedValue& v);

    /** Appends one nested list holding the children of another list (shared, in order). */
    void addChildList (const InitialiserList& other);

    /** The value at an index: an immediate, or a nested list that collapses to exactly one.
        Fails with "Can't find item at index N" or "Can't resolve value at index N". */
    juce::Result getValue (int index, TypedValue& out) const;

    /** "{ ", the children's texts separated by ", ", then "}". Display only. */
    juce::String toString() const;

    int getNumChildren() const noexcept { return children.size(); }
    ChildBase::Ptr getChild (int index) const { return children[index]; }
    const juce::ReferenceCountedArray<ChildBase>& getChildren() const noexcept { return children; }

private:
    juce::ReferenceCountedArray<ChildBase> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitialiserList)
};

} // namespace tumo
