#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** One entry that the code editor lists in its autocomplete and watch views: a name, the text it
    inserts, a value, a data type, a category, a type text and a description. */
struct DebugInformationBase
{
    virtual ~DebugInformationBase() = default;

    /** The kind of the entry; the editor picks its icon by it. */
    virtual int getType() const { return 0; }
    virtual juce::String getTextForName() const { return {}; }
    virtual juce::String getCodeToInsert() const { return getTextForName(); }
    virtual juce::String getTextForValue() const { return {}; }
    virtual juce::String getTextForDataType() const { return {}; }
    virtual juce::String getCategory() const { return {}; }
    virtual juce::String getTextForType() const { return {}; }
    virtual juce::String getDescription() const { return {}; }
};

/** An entry whose creator sets every field directly. */
struct SettableDebugInfo : public DebugInformationBase
{
    int getType() const override { return typeValue; }
    juce::String getTextForName() const override { return name; }
    juce::String getCodeToInsert() const override { return codeToInsert; }
    juce::String getTextForValue() const override { return value; }
    juce::String getTextForDataType() const override { return dataType; }
    juce::String getCategory() const override { return category; }
    juce::String getTextForType() const override { return typeText; }
    juce::String getDescription() const override { return description; }

    int typeValue = 0;
    juce::String name, codeToInsert, value, dataType, category, typeText, description;
};

/** Everything the code editor can list: an object that names itself, shows a value and offers
    named children, methods and constants. The defaults describe an object without any of them:
    empty texts, empty lists, not internal, no action. */
struct DebugableObjectBase
{
    virtual ~DebugableObjectBase() = default;

    virtual juce::Identifier getObjectName() const = 0;
    virtual juce::String getDebugValue() const { return {}; }

    /** The text the watch view shows as the entry's name. */
    virtual juce::String getDebugName() const { return {}; }

    /** The type text, "Class" for instance. */
    virtual juce::String getDebugDataType() const { return getObjectName().toString(); }

    virtual juce::String getCategory() const { return {}; }

    /** The name under which the object is reached; by default its object name. */
    virtual juce::Identifier getInstanceName() const { return getObjectName(); }

    /** A new entry for a named child (the caller owns it), or null. */
    virtual DebugInformationBase* createChildElement (const juce::Identifier& /*childName*/) const { return nullptr; }

    /** Appends the names of the children. */
    virtual void getAllChildNames (juce::StringArray& /*names*/) const {}

    /** The value of a child by index; void when there is none. */
    virtual juce::var getChildValue (int /*index*/) const { return {}; }

    /** The description of the object. */
    virtual juce::String getDebugDescription() const { return {}; }

    /** Appends the names of the object's methods (autocomplete). */
    virtual void getAllFunctionNames (juce::Array<juce::Identifier>& /*names*/) const {}

    /** Appends the names of the object's constants, in index order. */
    virtual void getAllConstantNames (juce::Array<juce::Identifier>& /*names*/) const {}

    /** The value of the constant at an index; void when there is none. */
    virtual juce::var getConstantValue (int /*index*/) const { return {}; }

    /** Internal objects are never offered when the editor looks an object up by name. */
    virtual bool isInternalObject() const { return false; }

    /** What the debugger does when the user activates the object's entry (a double click). */
    virtual void performDebugAction() {}
};

} // namespace ovra
