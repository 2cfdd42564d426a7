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
    the buffer handler): its children create, getAudioFile and getTableData. */
class BufferDummy : public ovra::DebugableObjectBase
{
public:
    juce::Identifier getObjectName() const override { return "Buffer"; }
    juce::String getCategory() const override { return "API call"; }

    /** An entry for one of the three children (category "API call", type 128); null for any
        other name. The caller owns it. */
    ovra::DebugInformationBase* createChildElement (const juce::Identifier& childName) const override;
    void getAllChildNames (juce::StringArray& names) const override;
};

/** The entry of an object the editor lists (type 9001): the object's own name, value, type,
    category and description. A manual entry owns its object. */
struct ObjectHelpEntry : public ovra::DebugInformationBase
{
    ObjectHelpEntry (const ovra::DebugableObjectBase* o, bool ownsObject);
    ~ObjectHelpEntry() override;

    int getType() const override { return 9001; }
    juce::String getTextForName() const override;
    juce::String getTextForValue() const override;
    juce::String getTextForDataType() const override;
    juce::String getCategory() const override;
    juce::String getDescription() const override;

    const ovra::DebugableObjectBase* object;
    bool owned;
};

} // namespace jit
} // namespace tumo
