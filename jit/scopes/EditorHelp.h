#pragma once

#include "devtools/debug/DebugInformation.h"

#include <juce_core/juce_core.h>

namespace tumo
{
namespace jit
{

class ClassScope;

/** The help entry of a basic type: name, value text and code to insert are the name, category
    "Basic Type", the description "\n" + text. The caller owns it. */
ovra::DebugInformationBase* addBasicTypeInfo (const juce::String& name, const juce::String& description, int typeNumber);

/** The entries the code editor offers for any program, in order: the seven basic types, five
    templates, the "Console" object of the global scope (when the class scope's parent is one)
    and the "Buffer" API. The list is cleared first. Message thread. */
void fillBasicTypeDebugInfo (ClassScope* scope, juce::OwnedArray<ovra::DebugInformationBase>& list);

/** Describes the "Buffer" API for help only (compiled code reaches the host's buffers through
    the buffer handler): its children create, getAudioFile and getTableData. Listed in a holder
    that owns it. */
class BufferDummy : public ovra::ManualDebugObject
{
public:
    juce::Identifier getObjectName() const override { return "Buffer"; }
    juce::String getCategory() const override { return "API call"; }
    int getTypeNumber() const override { return 9001; }

    /** An entry for one of the three children (category "API call", type 128); null for any
        other name. The caller owns it. */
    ovra::DebugInformationBase* createChildInformation (const juce::Identifier& childName) const override;
    void getAllConstants (juce::Array<juce::Identifier>& names) const override;
};

} // namespace jit
} // namespace tumo
