/*
 * Builds the help entries that the code editor lists: basic types, code templates, the console
 * object and the buffer functions. The entries made here pass through makeEntry, which allocates
 * them with new, and the list given to fillBasicTypeDebugInfo takes ownership. Children of the
 * "Buffer" object are not built with the list but on request: getAllConstants supplies the names
 * and createChildInformation turns one name into an entry.
 */
#include "jit/scopes/EditorHelp.h"

#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"

namespace tumo
{
namespace jit
{

namespace EditorHelpEntries
{
// The value starts out as the name, and a caller may overwrite it before handing the entry on. The
// description is used as given, so a leading line break has to come from the caller.
ovra::SettableDebugInfo* makeEntry (const juce::String& name, const juce::String& code, const juce::String& category, int type, const juce::String& description)
{
    auto* e = new ovra::SettableDebugInfo();
    e->name = name;
    e->codeToInsert = code;
    e->value = name;
    e->category = category;
    e->type = type;
    e->description = juce::AttributedString (description);
    return e;
}
} // namespace EditorHelpEntries

// Adds the line break itself, which is why the descriptions in the type table have none while
// those of the templates begin with one.
ovra::DebugInformationBase* addBasicTypeInfo (const juce::String& name, const juce::String& description, int typeNumber)
{
    return EditorHelpEntries::makeEntry (name, name, "Basic Type", typeNumber, "\n" + description);
}

void fillBasicTypeDebugInfo (ClassScope* scope, juce::OwnedArray<ovra::DebugInformationBase>& list)
{
    // The array owns its objects, so this deletes the previous entries; pointers to them must not
    // be kept across a call.
    list.clear();

    struct BasicType
    {
        const char* name;
        const char* description;
        int type;
    };

    // The third column is passed on unchanged as the type number of the entry. Types with the same
    // number share it on purpose of display, such as 64 for int and bool.
    const BasicType types[] = {
        { "int", "A 32bit integer type", 64 },
        { "bool", "A boolean type (true | false)", 64 },
        { "float", "A 32bit floating point type", 16 },
        { "sfloat", "A smoothed floating point value ", 16 },
        { "double", "A 64bit floating point type", 32 },
        { "sdouble", "A smoothed 64bit floating point value", 32 },
        { "block", "A wrapper around a array of float numbers", 128 },
    };

    for (const auto& t : types)
        list.add (addBasicTypeInfo (t.name, t.description, t.type));

    struct Template
    {
        const char* name;
        const char* code;
        const char* description;
    };

    // The code column is the text to insert, with its line breaks and tabs, while the name column
    // is what the entry shows.
    const Template templates[] = {
        { "processChannel", "void processChannel(block channel, int channelIndex)\n{\n\t\n}\n", "\nBlock based channel processing" },
        { "processSample", "float processSample(float input)\n{\n\treturn input;\n}\n", "\nMono (or stateless) sample processing" },
        { "setParameter", "void setParameterX(double value)\n{\n\t\n}\n", "\nParameter callback template" },
        { "processFrame", "void processFrame(block frame)\n{\n\t\n}\n", "\nInterleaved frame processing callback" },
        { "for-loop", "for (auto& s : channel)\n\t{\n\t\t\n\t}\n\t", "\nA range based for loop over a block" },
    };

    for (const auto& t : templates)
    {
        auto* e = EditorHelpEntries::makeEntry (t.name, t.code, "Template", 9002, t.description);

        // Wrapped in a String to compare the text; two char pointers would compare addresses. This
        // entry shows "float" as its value in place of its name.
        if (juce::String (t.name) == "for-loop")
            e->value = "float";

        list.add (e);
    }

    // A null scope, a parent of another kind or a missing console class just leaves this entry
    // out, and the rest of the list is still built.
    if (scope != nullptr)
        if (auto* global = dynamic_cast<GlobalScope*> (scope->getParent()))
            if (auto* console = global->getGlobalFunctionClass (QualifiedId::fromString ("Console")))
                list.add (new ovra::ObjectDebugInformation (console, 9001));

    list.add (new ovra::ManualDebugObject::Holder (new BufferDummy()));
}

// The lookup uses the short name, but the entry shows and inserts the whole call: "create" gives
// "Buffer.create(int size)".
ovra::DebugInformationBase* BufferDummy::createChildInformation (const juce::Identifier& childName) const
{
    struct Child
    {
        const char* name;
        const char* code;
        const char* description;
    };

    const Child children[] = {
        { "create", "Buffer.create(int size)", "\nCreates a empty buffer with the given size" },
        { "getAudioFile", "Buffer.getAudioFile(int fileIndex)", "\nreturns a wrapped block for the given audio file" },
        { "getTableData", "Buffer.getTableData(int tableIndex)", "\nreturns a wrapped block for the given look up table" },
    };

    for (const auto& c : children)
        if (childName.toString() == c.name)
            return EditorHelpEntries::makeEntry (c.code, c.code, "API call", 128, c.description);

    return nullptr;
}

// These names must match the children table in createChildInformation; a name missing there would
// yield null instead of an entry.
void BufferDummy::getAllConstants (juce::Array<juce::Identifier>& names) const
{
    names.addArray ({ juce::Identifier ("create"), juce::Identifier ("getAudioFile"), juce::Identifier ("getTableData") });
}

} // namespace jit
} // namespace tumo
