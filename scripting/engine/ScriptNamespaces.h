#pragma once

#include "scripting/engine/ScriptScope.h"
#include "scripting/api/ApiClass.h"

namespace ovra
{

/** Where a declaration stands, for the code editor: external file name and byte offset. */
struct ScriptDefinitionPlace
{
    juce::String externalFile;
    int charNumber = 0;
};

/** Kinds of variable storage; the names are those the clash errors print. */
enum class ScriptStorageKind
{
    undeclared = 0,
    localVariable,
    variable,
    registerVariable,
    constVariable,
    globalVariable
};

const char* getStorageKindName (ScriptStorageKind kind);

/** The 32 fixed register slots of a namespace, each with a name, the place of its declaration and
    its own read-write lock. Slots are taken in order and never move, so a pointer to a slot's value
    stays valid for the life of the table; nothing allocates after construction. Used without locks
    by the thread that runs the script. */
struct OvraJavascriptEngine::RootObject::RegisterStorage
{
    static constexpr int numSlots = 32;

    ~RegisterStorage();

    /** Stores the value in the slot that holds the name, else in the first free slot; dropped when
        all slots hold other names. */
    void addRegister (const juce::Identifier& name, const juce::var& value);
    int getRegisterIndex (const juce::Identifier& name) const;

    /** The index of the first free slot (0..32). */
    int getNumUsedRegisters() const;

    /** Empty for an index outside the table. */
    juce::Identifier getRegisterName (int index) const { return juce::isPositiveAndBelow (index, numSlots) ? names[index] : juce::Identifier(); }

    /** The slot's value; the spare void value for an index outside the table. */
    const juce::var& getFromRegister (int index) const { return juce::isPositiveAndBelow (index, numSlots) ? values[index] : empty; }

    /** Null for an index outside the table. */
    juce::var* getVarPointer (int index) { return juce::isPositiveAndBelow (index, numSlots) ? values + index : nullptr; }

    /** Where the register was declared; a default place for an index outside the table. */
    const ScriptDefinitionPlace& getLocationForRegister (int index) const { return juce::isPositiveAndBelow (index, numSlots) ? locations[index] : emptyLocation; }
    void setLocationForRegister (int index, const ScriptDefinitionPlace& place) { if (juce::isPositiveAndBelow (index, numSlots)) locations[index] = place; }

    juce::ReadWriteLock* getLock (int index) { return juce::isPositiveAndBelow (index, numSlots) ? locks + index : nullptr; }

    juce::var values[numSlots];
    juce::Identifier names[numSlots];
    ScriptDefinitionPlace locations[numSlots];
    juce::ReadWriteLock locks[numSlots];
    juce::var empty;
    ScriptDefinitionPlace emptyLocation;
};

/** The register table under the name the rest of the engine knows it by. */
using VarRegister = OvraJavascriptEngine::RootObject::RegisterStorage;

/** A namespace of a script: its registers, constants and inline functions ("root" for the root). */
struct OvraJavascriptEngine::RootObject::JavascriptNamespace : public juce::ReferenceCountedObject,
                                                               public OvraJavascriptEngine::CyclicReferenceCheckBase,
                                                               public DebugableObject
{
    explicit JavascriptNamespace (const juce::Identifier& id);
    ~JavascriptNamespace() override;

    void prepareCycleCheck() override;
    bool checkReferences (CycleCheckData& data, const juce::Identifier& name) override;

    juce::Identifier getObjectName() const override { return "Namespace"; }
    juce::Identifier getInstanceName() const override { return id; }
    juce::String getDebugDataType() const override { return "Namespace"; }
    Location getLocation() const override { return { definitionPlace.externalFile, definitionPlace.charNumber }; }

    /** A new record of this namespace's member at a position (registers, inline functions, then
        constants); null beyond them. The objects behind the record go to keepAlive. */
    DebugInformationBase* createDebugInformation (int position, juce::Array<juce::var>& keepAlive);

    juce::Identifier id;
    juce::ReferenceCountedArray<InlineFunction::Object> inlineFunctions;
    juce::NamedValueSet constants;
    RegisterStorage registers;
    juce::Array<ScriptDefinitionPlace> constPlaces;
    ScriptDefinitionPlace definitionPlace;

    using Ptr = juce::ReferenceCountedObjectPtr<JavascriptNamespace>;
    JUCE_DECLARE_NON_COPYABLE (JavascriptNamespace)
};

/** One of the owner's fixed callbacks ("onInit", "onNoteOn" ...): up to 4 parameters in fixed slots,
    its `local` variables and its compiled body. */
struct OvraJavascriptEngine::RootObject::Callback : public juce::DynamicObject,
                                                    public DebugableObject
{
    Callback (const juce::Identifier& name, int numParameters, double bufferTimeMs);
    ~Callback() override;

    void setBody (BlockStatement* newBody);
    juce::var perform (RootObject* root);
    void clearLocals();
    juce::var createArgsAndLocalsObject() const;
    /** The share of the block time its last run took ("12.50%"). */
    juce::String getDebugValue() const override;
    juce::String getDebugName() const override { return name.toString() + "()"; }
    juce::Identifier getObjectName() const override { return "Callback"; }
    juce::Identifier getInstanceName() const override { return name; }
    juce::String getDebugDataType() const override { return "Callback"; }

    juce::Identifier parameterNames[4];
    juce::var parameterValues[4];
    juce::NamedValueSet locals;
    std::unique_ptr<BlockStatement> body;
    double lastRunTime = 0.0;
    juce::Identifier name;
    int numParameters = 0;
    double bufferDuration = 0.0;
    bool hasBody = false;

    using Ptr = juce::ReferenceCountedObjectPtr<Callback>;
};

/** The per-engine tables of the language's additions; itself the root namespace. */
struct OvraJavascriptEngine::RootObject::OvraSpecialData : public JavascriptNamespace
{
    explicit OvraSpecialData (RootObject* root);
    ~OvraSpecialData() override;

    JavascriptNamespace* getNamespace (const juce::Identifier& name);
    Callback* getCallback (const juce::Identifier& name);
    InlineFunction::Object* getInlineFunction (const juce::Identifier& name);
    ScriptStorageKind findStorageKind (const juce::Identifier& name) const;
    void checkStorageClash (ScriptStorageKind newKind, const juce::Identifier& name, const CodeLocation& location) const;
    void clear();

    void prepareCycleCheck() override;
    bool checkReferences (CycleCheckData& data, const juce::Identifier& name) override;

    /** The records of the debug list, with the objects behind them, which the list keeps alive
        until its records go (on the message thread). */
    struct DebugList
    {
        juce::OwnedArray<DebugInformationBase> records;
        juce::Array<juce::var> keepAlive;
    };

    /** Rebuilds the debug list: constants, registers, API classes, globals, root variables,
        namespaces with their members, inline functions, callbacks with a body and the two fixed
        records of the graphics and mouse-event objects. The new list is built aside and swapped in
        under the debug lock; the old one is released on the message thread, which may still be
        reading it. prepare (may be empty) sees the new list before it is swapped in. */
    void createDebugInformation (juce::DynamicObject* rootObject, const std::function<void (DebugList&)>& prepare = {});

    /** Swaps in an empty list; the old one goes as in createDebugInformation. */
    void clearDebugInformation();

    /** The names of the engine's built-in root properties, left out of the debug list. */
    static const juce::Array<juce::Identifier>& getHiddenProperties();

    /** Guards the swap of debugList and its readers (message thread). */
    juce::CriticalSection debugListLock;
    std::unique_ptr<DebugList> debugList;

    struct IncludeRecord
    {
        juce::File file;
        juce::String scriptName;
        juce::String errorMessage;
        int flag = 1;
    };

    juce::ReferenceCountedArray<ApiClass> apiClassList;
    juce::Array<juce::Identifier> apiClassNames;
    juce::ReferenceCountedArray<JavascriptNamespace> namespaceList;
    RootObject* root = nullptr;
    Owner* owner = nullptr;
    juce::DynamicObject::Ptr globalObject;
    juce::ReferenceCountedArray<Callback> callbacks;
    juce::OwnedArray<IncludeRecord> includeRecords;

    /** Names of scripts being or already pre-scanned in this compile (guards include cycles). */
    juce::StringArray preScannedScripts;

    using Ptr = juce::ReferenceCountedObjectPtr<OvraSpecialData>;
};

} // namespace ovra
