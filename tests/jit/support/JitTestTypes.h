#pragma once

// A small complex type for tests of the records and the symbol table: its text, size and
// default value are whatever the test gives it.
#include "jit/types/ComplexType.h"

namespace tumo
{
namespace jit
{
namespace test
{

struct FixedTestType : public ComplexType
{
    explicit FixedTestType (const juce::String& t, size_t size = 12, size_t alignment = 4)
        : text (t), byteSize (size), alignment (alignment) {}

    size_t getByteSize() const override { return byteSize; }
    size_t getAlignment() const override { return alignment; }
    juce::String toString() const override { return text; }

    void dumpMemory (juce::String& s, int&, void*, void*) const override { s << text << "\n"; }
    juce::Result initialiseMemory (void*, InitialiserList::Ptr) override { return juce::Result::ok(); }
    bool forEachInstance (const InstanceFunction& f, Ptr target, void* data) override { return target.get() == this && f (this, data); }

    InitialiserList::Ptr makeDefaultInitialiserList() const override
    {
        InitialiserList::Ptr list = new InitialiserList();
        list->addImmediateValue (TypedValue (7));
        list->addImmediateValue (TypedValue (8));
        return list;
    }

    juce::String text;
    size_t byteSize, alignment;
};

} // namespace test
} // namespace jit
} // namespace tumo
