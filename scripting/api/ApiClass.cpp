/*
 * Lets an object register native methods and constants by name, and finds and calls them by index.
 * Methods are sorted into one table per argument count, and objects of one class share those
 * tables as long as their constructors register the same methods in the same order; an object that
 * deviates gets a private copy. Each object counts its own registrations in numFilled, which
 * bounds its lookups and calls. Constants and the lazily made read-write lock belong to the single
 * object.
 */
#include "scripting/api/ApiClass.h"

#include <algorithm>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace ovra
{

/** Method tables: either the ones shared by a class (kept for the life of the process) or an
    object's private copy. Shared slots below `filled` never change again, so an object reads the
    ones it has matched without a lock; slots are only filled under the registry's lock. */
struct ApiClass::Tables
{
    explicit Tables (std::type_index k) : key (k) {}

    const std::type_index key;
    juce::Identifier names[numTables][numSlots];
    void* functions[numTables][numSlots] = {};
    std::atomic<int> filled[numTables] = {};
};

namespace
{
std::mutex& sharedTablesLock()
{
    static std::mutex m;
    return m;
}

/** The shared tables of each class, made on first use and never freed (objects of a class may be
    made until the process ends). Under sharedTablesLock. */
std::unordered_map<std::type_index, void*>& sharedTablesByClass()
{
    static auto* registry = new std::unordered_map<std::type_index, void*>();
    return *registry;
}
} // namespace

ApiClass::ApiClass (int numConstantsToReserve) : numConstants (juce::jmax (0, numConstantsToReserve))
{
    if (numConstants > numInlineConstants)
        heapConstants = new Constant[(size_t) numConstants];
}

ApiClass::~ApiClass()
{
    // Other objects of the class go on using the shared tables, so only a private copy is deleted.
    if (ownsTables)
        delete tables;

    tables = nullptr;

    auto* c = constants();

    for (int i = 0; i < numConstants; ++i)
        c[i] = {};

    delete[] heapConstants;
    heapConstants = nullptr;
    delete apiClassLock.exchange (nullptr);
}

void ApiClass::add (int numArgs, const juce::Identifier& name, void* f)
{
    // The number of methods already registered with this argument count becomes the new method's
    // index for callFunction. numArgs must be a valid table index, and a method that finds its
    // table full is dropped silently.
    const int slot = numFilled[numArgs];

    if (slot >= numSlots)
        return;

    if (ownsTables)
    {
        tables->names[numArgs][slot] = name;
        tables->functions[numArgs][slot] = f;
        numFilled[numArgs]++;
        return;
    }

    // The class whose constructor registers: a base class's methods come first, then the
    // derived class moves the object on to its own shared tables.
    const std::type_index key (typeid (*this));

    // Once an object is on its class's tables, methods that an earlier object registered are
    // matched here without the lock. The acquire load pairs with the release store made after name
    // and function were written, so both are complete when slot is below filled.
    if (tables != nullptr && tables->key == key && slot < tables->filled[numArgs].load (std::memory_order_acquire))
    {
        if (tables->functions[numArgs][slot] == f && tables->names[numArgs][slot] == name)
        {
            numFilled[numArgs]++;
            return;
        }
    }

    const std::lock_guard<std::mutex> sl (sharedTablesLock());

    // Copies what this object has registered so far, for the case that its next method differs
    // from the shared one. The shared slots cannot be changed instead, because other objects read
    // them without a lock.
    const auto goPrivate = [this]
    {
        auto* own = new Tables (tables != nullptr ? tables->key : std::type_index (typeid (*this)));

        for (int n = 0; n < numTables && tables != nullptr; ++n)
        {
            for (int i = 0; i < numFilled[n]; ++i)
            {
                own->names[n][i] = tables->names[n][i];
                own->functions[n][i] = tables->functions[n][i];
            }
        }

        tables = own;
        ownsTables = true;
    };

    auto& entry = sharedTablesByClass()[key];

    if (entry == nullptr)
        entry = new Tables (key);

    auto* shared = static_cast<Tables*> (entry);

    // If a base class registered two one-argument methods, they take slots 0 and 1 in the derived
    // class's tables too and the new one gets slot 2, so the inherited indices stay valid.
    if (tables != shared)
    {
        // The methods registered so far must be the start of the class's tables (filled in
        // from this object where the class has fewer).
        for (int n = 0; n < numTables; ++n)
        {
            const int filled = shared->filled[n].load (std::memory_order_relaxed);

            for (int i = 0; i < numFilled[n]; ++i)
            {
                if (i < filled)
                {
                    if (shared->functions[n][i] != tables->functions[n][i] || shared->names[n][i] != tables->names[n][i])
                    {
                        goPrivate();
                        // This repeated call ends in the ownsTables branch, before the lock is
                        // reached; std::mutex must not be locked twice by the same thread.
                        add (numArgs, name, f);
                        return;
                    }
                }
                else
                {
                    shared->names[n][i] = tables->names[n][i];
                    shared->functions[n][i] = tables->functions[n][i];
                    shared->filled[n].store (i + 1, std::memory_order_release);
                }
            }
        }

        tables = shared;
    }

    const int filled = shared->filled[numArgs].load (std::memory_order_relaxed);

    if (slot < filled)
    {
        if (shared->functions[numArgs][slot] != f || shared->names[numArgs][slot] != name)
        {
            goPrivate();
            add (numArgs, name, f);
            return;
        }
    }
    else
    {
        shared->names[numArgs][slot] = name;
        shared->functions[numArgs][slot] = f;
        shared->filled[numArgs].store (slot + 1, std::memory_order_release);
    }

    numFilled[numArgs]++;
}

void ApiClass::addConstant (const juce::Identifier& name, const juce::var& value)
{
    auto* c = constants();

    // An entry without a name is free. When none is left the constant is dropped, and a name added
    // twice takes two entries, of which getConstantIndex finds the first.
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
    // The search runs by slot first and argument count second, so a name at slot 0 with three
    // arguments wins over the same name at slot 1 with one. Bounding by numFilled hides shared
    // methods that this object has not registered itself.
    for (int i = 0; i < numSlots && tables != nullptr && ! name.isNull(); ++i)
    {
        for (int n = 0; n < numTables; ++n)
        {
            if (i < numFilled[n] && tables->names[n][i] == name)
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

    if (functionIndex >= numFilled[numArgs])
        return {};

    auto* f = tables->functions[numArgs][functionIndex];

    if (f == nullptr)
        return {};

    // The argument count also selects the signature for the cast, so it must be the one the
    // function was registered with, and a must hold at least that many values.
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
    // Unused entries have null names, so a null search would otherwise match one of them.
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
            if (i < numFilled[n] && ! tables->names[n][i].isNull())
                list.add (tables->names[n][i]);

    // The whole list is sorted, including names it held before the call. A name registered for two
    // argument counts appears twice.
    std::sort (list.begin(), list.end(), [] (const juce::Identifier& a, const juce::Identifier& b)
    {
        return a.toString().compare (b.toString()) < 0;
    });
}

void ApiClass::getAllConstants (juce::Array<juce::Identifier>& list) const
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
    getAllConstants (ids);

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

    // When two threads get here together, one installs its lock and the other deletes its own and
    // uses the winner's, which the failed exchange wrote to expected. The weak form could fail
    // with expected still null.
    if (apiClassLock.compare_exchange_strong (expected, made, std::memory_order_acq_rel))
        return *made;

    delete made;
    return *expected;
}

} // namespace ovra
