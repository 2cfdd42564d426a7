#include "scripting/api/ApiClass.h"

#include <algorithm>

namespace ovra
{

ApiClass::ApiClass (int numConstantsToReserve) : numConstants (juce::jmax (0, numConstantsToReserve))
{
    if (numConstants > numInlineConstants)
        heapConstants = new Constant[(size_t) numConstants];
}

ApiClass::~ApiClass()
{
    for (int n = 0; n < numTables; ++n)
    {
        for (int i = 0; i < numSlots; ++i)
        {
            names[n][i] = {};
            functions[n][i] = nullptr;
        }
    }

    auto* c = constants();

    for (int i = 0; i < numConstants; ++i)
        c[i] = {};

    delete[] heapConstants;
    heapConstants = nullptr;
    delete apiClassLock.exchange (nullptr);
}

void ApiClass::add (int numArgs, const juce::Identifier& name, void* f)
{
    for (int i = 0; i < numSlots; ++i)
    {
        if (functions[numArgs][i] == nullptr)
        {
            functions[numArgs][i] = f;
            names[numArgs][i] = name;
            return;
        }
    }
}

void ApiClass::addConstant (const juce::Identifier& name, const juce::var& value)
{
    auto* c = constants();

    for (int i = 0; i < numConstants; ++i)
    {
        if (c[i].name.isNull())
        {
            c[i].name = name;
            c[i].value = value;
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
            if (names[n][i] == name && ! name.isNull())
            {
                functionIndex = i;
                numArgs = n;
                return;
            }
        }
    }

    functionIndex = -1;
    numArgs = -1;
}

juce::var ApiClass::callFunction (int functionIndex, juce::var* a, int numArgs)
{
    if (! juce::isPositiveAndBelow (functionIndex, numSlots) || ! juce::isPositiveAndBelow (numArgs, numTables))
        return {};

    auto* f = functions[numArgs][functionIndex];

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
    if (name.isNull())
        return -1;

    auto* c = constants();

    for (int i = 0; i < numConstants; ++i)
        if (c[i].name == name)
            return i;

    return -1;
}

juce::var ApiClass::getConstantValue (int index) const
{
    if (juce::isPositiveAndBelow (index, numConstants))
        return constants()[index].value;

    return {};
}

juce::Identifier ApiClass::getConstantName (int index) const
{
    if (juce::isPositiveAndBelow (index, numConstants))
        return constants()[index].name;

    return {};
}

void ApiClass::getAllFunctionNames (juce::Array<juce::Identifier>& list) const
{
    list.ensureStorageAllocated (list.size() + 240);

    for (int i = 0; i < numSlots; ++i)
        for (int n = 0; n < numTables; ++n)
            if (! names[n][i].isNull())
                list.add (names[n][i]);

    std::sort (list.begin(), list.end(), [] (const juce::Identifier& a, const juce::Identifier& b)
    {
        return a.toString().compare (b.toString()) < 0;
    });
}

void ApiClass::getAllConstantNames (juce::Array<juce::Identifier>& list) const
{
    auto* c = constants();

    for (int i = 0; i < numConstants; ++i)
        if (! c[i].name.isNull())
            list.add (c[i].name);
}

juce::StringArray ApiClass::getMethodNames() const
{
    juce::Array<juce::Identifier> ids;
    getAllFunctionNames (ids);

    juce::StringArray names;

    for (auto& id : ids)
        names.add (id.toString());

    return names;
}

juce::StringArray ApiClass::getConstantNames() const
{
    juce::Array<juce::Identifier> ids;
    getAllConstantNames (ids);

    juce::StringArray names;

    for (auto& id : ids)
        names.add (id.toString());

    return names;
}

juce::ReadWriteLock& ApiClass::getApiClassLock()
{
    if (auto* existing = apiClassLock.load (std::memory_order_acquire))
        return *existing;

    auto* made = new juce::ReadWriteLock();
    juce::ReadWriteLock* expected = nullptr;

    if (apiClassLock.compare_exchange_strong (expected, made, std::memory_order_acq_rel))
        return *made;

    delete made;
    return *expected;
}

} // namespace ovra
