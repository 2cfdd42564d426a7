#include "scripting/api/ApiClass.h"

namespace ovra
{

ApiClass::ApiClass (int numConstants)
{
    constants.resize (juce::jmax (0, numConstants));
}

ApiClass::~ApiClass() = default;

void ApiClass::add (int numArgs, const juce::Identifier& name, void* f)
{
    for (auto& slot : tables[numArgs])
    {
        if (slot.name.isNull())
        {
            slot.name = name;
            slot.function = f;
            return;
        }
    }
}

void ApiClass::addConstant (const juce::Identifier& name, const juce::var& value)
{
    for (auto& c : constants)
    {
        if (c.name.isNull())
        {
            c.name = name;
            c.value = value;
            return;
        }
    }
}

void ApiClass::getIndexAndNumArgsForFunction (const juce::Identifier& name, int& functionIndex, int& numArgs) const
{
    for (int i = 0; i < numSlots; ++i)
    {
        for (int n = 0; n < numTables; ++n)
        {
            if (tables[n][i].name == name)
            {
                functionIndex = i;
                numArgs = n;
                return;
            }
        }
    }

    functionIndex = -1;
    numArgs = 0;
}

juce::var ApiClass::callFunction (int functionIndex, juce::var* a, int numArgs)
{
    if (! juce::isPositiveAndBelow (functionIndex, numSlots) || ! juce::isPositiveAndBelow (numArgs, numTables))
        return {};

    auto* f = tables[numArgs][functionIndex].function;

    if (f == nullptr)
        return {};

    switch (numArgs)
    {
        case 0: return ((Call0) f) (this);
        case 1: return ((Call1) f) (this, a[0]);
        case 2: return ((Call2) f) (this, a[0], a[1]);
        case 3: return ((Call3) f) (this, a[0], a[1], a[2]);
        case 4: return ((Call4) f) (this, a[0], a[1], a[2], a[3]);
        case 5: return ((Call5) f) (this, a[0], a[1], a[2], a[3], a[4]);
        default: return {};
    }
}

int ApiClass::getConstantIndex (const juce::Identifier& name) const
{
    for (int i = 0; i < constants.size(); ++i)
        if (constants.getReference (i).name == name)
            return i;

    return -1;
}

juce::var ApiClass::getConstantValue (int index) const
{
    if (juce::isPositiveAndBelow (index, constants.size()))
        return constants.getReference (index).value;

    return {};
}

juce::Identifier ApiClass::getConstantName (int index) const
{
    if (juce::isPositiveAndBelow (index, constants.size()))
        return constants.getReference (index).name;

    return {};
}

juce::StringArray ApiClass::getMethodNames() const
{
    juce::StringArray names;

    for (auto& table : tables)
        for (auto& slot : table)
            if (! slot.name.isNull())
                names.add (slot.name.toString());

    names.sort (false);
    return names;
}

juce::StringArray ApiClass::getConstantNames() const
{
    juce::StringArray names;

    for (auto& c : constants)
        if (! c.name.isNull())
            names.add (c.name.toString());

    return names;
}

} // namespace ovra
