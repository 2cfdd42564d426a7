#pragma once

#include "vq_core/data/VariantBuffer.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace juce
{
class MouseEvent;
class Component;
} // namespace juce

namespace ovra
{

struct DebugInformationBase;

/** Everything a developer can inspect (script objects, namespaces, callbacks, interface
    components, nodes, compiled objects) describes itself through this interface. The tools never
    hold such an object strongly: records and views reach it through a juce::WeakReference, which
    goes null when the object is deleted.

    The defaults describe an object that only has a name. Message thread. */
class DebugableObjectBase
{
public:
    /** Where an object is defined: the script file (empty for the main script or when unknown)
        and the character offset in it. */
    struct Location
    {
        juce::String fileName;
        int charNumber = 0;
    };

    virtual ~DebugableObjectBase() { masterReference.clear(); }

    /** The type name ("Engine", "Namespace", "Graphics" ...). */
    virtual juce::Identifier getObjectName() const = 0;

    virtual juce::String getDebugValue() const { return {}; }

    /** The name text; by default the instance name. */
    virtual juce::String getDebugName() const { return getInstanceName().toString(); }

    /** The data-type text (the watch table's column, the word before the name in hover texts);
        by default the name text. */
    virtual juce::String getDebugDataType() const { return getDebugName(); }

    virtual juce::AttributedString getDescription() const { return {}; }

    /** "API call", "Constant" ... */
    virtual juce::String getCategory() const { return {}; }

    /** True keeps the object out of the autocomplete's list and out of the lookup by token. */
    virtual bool isHiddenFromAutocomplete() const { return false; }

    /** The kind number a provider maps to a badge colour and letter. */
    virtual int getTypeNumber() const { return 0; }

    /** The name under which this instance is known; by default the object name. */
    virtual juce::Identifier getInstanceName() const { return getObjectName(); }

    /** A new record describing one member (a constant), which the caller owns; null for a member
        the object does not know. */
    virtual DebugInformationBase* createChildInformation (const juce::Identifier& /*memberName*/) const { return nullptr; }

    /** Appends the names of the object's methods. */
    virtual void getAllFunctionNames (juce::Array<juce::Identifier>& /*names*/) const {}

    /** Appends the names of the object's constants, in index order. */
    virtual void getAllConstants (juce::Array<juce::Identifier>& /*names*/) const {}

    /** The constant at an index in the order getAllConstants lists them; undefined out of range. */
    virtual juce::var getConstantValue (int /*index*/) const { return juce::var::undefined(); }

    /** What happens when the object's row is double-clicked in a debug view. */
    virtual void doubleClickCallback (const juce::MouseEvent& /*e*/, juce::Component* /*componentToNotify*/) {}

    /** What happens on a right click on the object's row. */
    virtual void rightClickCallback (const juce::MouseEvent& /*e*/, juce::Component* /*componentToNotify*/) {}

    /** Where the object is defined; empty when unknown. */
    virtual Location getLocation() const { return {}; }

    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugableObjectBase)
};

/** The base of the script interpreter's namespaces, callbacks and function objects: array texts
    show such an element by its name. */
class DebugableObject : public DebugableObjectBase
{
};

//==============================================================================
/** The type name of a value: "undefined" (also for void), "Array", "bool", "int", the data type
    of a debuggable object, "Object", "double", "String" or "function". */
juce::String getVarType (const juce::var& value);

/** The value text of a value: a debuggable object's value, an array's short text, a float
    buffer's summary, else the plain text. */
juce::String getValueText (const juce::var& value);

/** "[1, 2, 3]"; at most four elements, then ", (...)]". An element that is a debuggable object of
    the interpreter shows its name. */
juce::String getShortArrayText (const juce::var& value);

//==============================================================================
/** One record of a debug list: a fixed set of texts and two mouse actions. "The object" of the
    defaults is the read-only getObject; only the mouse actions use the mutable one. Records take
    no locks; the provider that owns a list keeps it consistent. Message thread. */
struct DebugInformationBase
{
    /** By default hands the click to the mutable object. */
    virtual void doubleClickCallback (const juce::MouseEvent& e, juce::Component* componentToNotify)
    {
        if (auto* o = getObject())
            o->doubleClickCallback (e, componentToNotify);
    }

    virtual void rightClickCallback (const juce::MouseEvent& e, juce::Component* componentToNotify)
    {
        if (auto* o = getObject())
            o->rightClickCallback (e, componentToNotify);
    }

    virtual int getType() const
    {
        auto* o = getObject();
        return o != nullptr ? o->getTypeNumber() : 0;
    }

    virtual juce::String getTextForName() const
    {
        auto* o = getObject();
        return o != nullptr ? o->getDebugName() : juce::String ("undefined");
    }

    virtual juce::String getCategory() const
    {
        auto* o = getObject();
        return o != nullptr ? o->getCategory() : juce::String();
    }

    virtual DebugableObjectBase::Location getLocation() const
    {
        auto* o = getObject();
        return o != nullptr ? o->getLocation() : DebugableObjectBase::Location();
    }

    virtual juce::String getTextForType() const { return "unknown"; }

    virtual juce::String getTextForDataType() const
    {
        auto* o = getObject();
        return o != nullptr ? o->getDebugDataType() : juce::String ("undefined");
    }

    virtual juce::String getTextForValue() const
    {
        auto* o = getObject();
        return o != nullptr ? o->getDebugValue() : juce::String ("empty");
    }

    /** The text the autocomplete inserts. */
    virtual juce::String getCodeToInsert() const = 0;

    virtual juce::AttributedString getDescription() const
    {
        auto* o = getObject();
        return o != nullptr ? o->getDescription() : juce::AttributedString();
    }

    virtual const DebugableObjectBase* getObject() const { return nullptr; }
    virtual DebugableObjectBase* getObject() { return nullptr; }

    virtual ~DebugInformationBase() = default;
};

/** A record whose every answer is a field its creator fills. */
struct SettableDebugInfo : public DebugInformationBase
{
    int getType() const override { return type; }
    juce::String getTextForName() const override { return name; }
    juce::String getTextForDataType() const override { return dataType; }
    juce::String getTextForType() const override { return typeName; }
    juce::String getTextForValue() const override { return value; }
    juce::String getCodeToInsert() const override { return codeToInsert; }
    juce::String getCategory() const override { return category; }
    juce::AttributedString getDescription() const override { return description; }

    int type = 0;
    juce::String name;
    juce::String dataType;
    juce::String typeName;
    juce::String value;
    juce::String codeToInsert;
    juce::String category;
    juce::AttributedString description;
};

/** A record over an object it only observes: after the object is deleted every answer falls back
    to the default words. A kind of 0 or more overrides the object's own kind. */
struct ObjectDebugInformation : public DebugInformationBase
{
    ObjectDebugInformation (DebugableObjectBase* object, int kindOverride = -1)
        : kind (kindOverride), obj (object)
    {
    }

    int getType() const override
    {
        if (kind >= 0)
            return kind;

        auto* o = getObject();
        return o != nullptr ? o->getTypeNumber() : 0;
    }

    juce::String getCodeToInsert() const override
    {
        auto* o = getObject();
        return o != nullptr ? o->getInstanceName().toString() : juce::String();
    }

    const DebugableObjectBase* getObject() const override { return obj.get(); }
    DebugableObjectBase* getObject() override { return obj.get(); }

    int kind;
    juce::WeakReference<DebugableObjectBase> obj;
};

/** The base of objects made only to be shown in a debug list (the graphics and mouse-event
    descriptions of the interpreter, the JIT language's help objects). */
struct ManualDebugObject : public DebugableObjectBase
{
    /** A record that owns the object it shows; the object's own kind applies. */
    struct Holder : public ObjectDebugInformation
    {
        explicit Holder (DebugableObjectBase* objectToOwn)
            : ObjectDebugInformation (objectToOwn, -1), owned (objectToOwn)
        {
        }

        const DebugableObjectBase* getObject() const override { return owned.get(); }
        DebugableObjectBase* getObject() override { return owned.get(); }

        std::unique_ptr<DebugableObjectBase> owned;
    };
};

/** The base of the records over values: the type text is the value's type name, and a double
    click hands the click to the value's object (an interface component selects itself). */
struct DebugInformation : public DebugInformationBase
{
    juce::String getTextForType() const override { return getVarType (getVariantCopy()); }

    void doubleClickCallback (const juce::MouseEvent& e, juce::Component* componentToNotify) override
    {
        if (auto* o = getObject())
            o->doubleClickCallback (e, componentToNotify);
    }

    void rightClickCallback (const juce::MouseEvent&, juce::Component*) override {}

    /** A copy of the watched value; undefined unless a record watches one. */
    virtual juce::var getVariantCopy() const { return juce::var::undefined(); }
};

/** A record over an object that its provider keeps alive for as long as the record exists. */
struct DebugableObjectInformation : public DebugInformation
{
    DebugableObjectInformation (DebugableObjectBase* object, const juce::Identifier& id_, int kind,
                                const juce::Identifier& namespaceId_ = {})
        : type (kind), obj (object), id (id_), namespaceId (namespaceId_)
    {
    }

    int getType() const override { return type; }

    juce::String getTextForName() const override
    {
        const auto name = obj != nullptr ? obj->getDebugName() : id.toString();
        return namespaceId.isNull() ? name : namespaceId.toString() + "." + name;
    }

    juce::String getCodeToInsert() const override { return getTextForName(); }
    juce::String getTextForDataType() const override { return obj != nullptr ? obj->getDebugDataType() : juce::String ("undefined"); }
    juce::String getTextForValue() const override { return obj != nullptr ? obj->getDebugValue() : juce::String ("empty"); }
    juce::AttributedString getDescription() const override { return {}; }

    using DebugInformation::getObject;
    DebugableObjectBase* getObject() override { return obj; }

    int type;
    DebugableObjectBase* obj;
    juce::Identifier id;
    juce::Identifier namespaceId;
};

/** Makes a juce::DynamicObject inspectable: methods are its function names, every other property
    is a constant. Holds the object counted. */
struct DynamicDebugableObjectWrapper : public DebugableObjectBase
{
    DynamicDebugableObjectWrapper (juce::DynamicObject::Ptr object, const juce::Identifier& objectName_,
                                   const juce::Identifier& instanceName_)
        : objectName (objectName_), instanceName (instanceName_), obj (std::move (object))
    {
    }

    juce::Identifier getObjectName() const override { return objectName; }
    juce::Identifier getInstanceName() const override { return instanceName; }
    juce::String getDebugValue() const override { return instanceName.toString(); }
    juce::String getDebugName() const override { return instanceName.toString(); }
    juce::String getDebugDataType() const override { return instanceName.toString(); }

    void getAllFunctionNames (juce::Array<juce::Identifier>& names) const override
    {
        if (obj != nullptr)
            for (const auto& p : obj->getProperties())
                if (p.value.isMethod())
                    names.add (p.name);
    }

    void getAllConstants (juce::Array<juce::Identifier>& names) const override
    {
        if (obj != nullptr)
            for (const auto& p : obj->getProperties())
                if (! p.value.isMethod())
                    names.add (p.name);
    }

    juce::var getConstantValue (int index) const override
    {
        if (obj != nullptr && index >= 0)
            for (const auto& p : obj->getProperties())
                if (! p.value.isMethod() && index-- == 0)
                    return p.value;

        return juce::var::undefined();
    }

    juce::Identifier objectName;
    juce::Identifier instanceName;
    juce::DynamicObject::Ptr obj;
};

/** Where a running script makes the values at its fixed addresses readable from another thread:
    the thread that runs the script writes them while the message thread reads them, so a record
    must not read the address itself. */
struct PublishedValueSource
{
    virtual ~PublishedValueSource() = default;

    /** Fills result with the value of that slot (whose value lives at that address); false when it
        cannot be read now without waiting, and the reader keeps what it read before. */
    virtual bool readPublishedValue (int slot, const juce::var* address, juce::var& result) = 0;

    /** Runs read while the values' owner holds still (its locks taken without waiting); false,
        without running it, when that cannot be had now. What read copies must not share an
        array with the owner's values (getDetachedCopy). */
    virtual bool readWithoutWaiting (const std::function<void()>& read)
    {
        juce::ignoreUnused (read);
        return false;
    }
};

/** A copy of a value that shares no array with it: arrays are copied as far as the value texts
    read them (the first five elements of each, getShortArrayText's depth deep; below that an
    empty array), anything else is the value itself. Made while the value's owner holds still, it
    can be read after the owner goes on changing its arrays. */
inline juce::var getDetachedCopy (const juce::var& value, int depth = 0);


/** One property of a juce::DynamicObject, which the record keeps alive. Without a source the
    property is read at once (an object nobody changes meanwhile); with the source of the script
    that owns the object it is read, and its arrays copied, only while that script holds still,
    and the record keeps the last value it read while the script is busy. */
struct DynamicObjectDebugInformation : public DebugInformation
{
    DynamicObjectDebugInformation (juce::DynamicObject::Ptr object, const juce::Identifier& id_, int kind)
        : type (kind), obj (std::move (object)), id (id_)
    {
    }

    /** Reads through the source from now on (message thread, before the record is shown). */
    void setPublishedSource (std::shared_ptr<PublishedValueSource> newSource) { source = std::move (newSource); }

    int getType() const override { return type; }
    juce::String getTextForName() const override { return id.toString(); }
    juce::String getCodeToInsert() const override { return id.toString(); }

    juce::String getTextForDataType() const override
    {
        return obj != nullptr ? getVarType (getVariantCopy()) : juce::String ("dangling");
    }

    juce::String getTextForValue() const override
    {
        return obj != nullptr ? getValueText (getVariantCopy()) : juce::String();
    }

    juce::var getVariantCopy() const override
    {
        if (obj == nullptr)
            return juce::var::undefined();

        if (source == nullptr)
            return obj->getProperty (id);

        juce::var v;

        if (source->readWithoutWaiting ([&] { v = getDetachedCopy (obj->getProperty (id)); }))
            lastRead = v;

        return lastRead;
    }

    juce::AttributedString getDescription() const override { return {}; }

    /** A fresh wrapper when the property holds a juce::DynamicObject (a wrapper returned before
        stays valid only until the next call); null otherwise. */
    using DebugInformation::getObject;
    DebugableObjectBase* getObject() override
    {
        if (obj == nullptr)
            return nullptr;

        if (auto* child = getVariantCopy().getDynamicObject())
        {
            wrapper = std::make_unique<DynamicDebugableObjectWrapper> (child, id, id);
            return wrapper.get();
        }

        return nullptr;
    }

    int type;
    juce::DynamicObject::Ptr obj;
    juce::Identifier id;
    std::unique_ptr<DynamicDebugableObjectWrapper> wrapper;

private:
    std::shared_ptr<PublishedValueSource> source;
    mutable juce::var lastRead;
};

/** A value at a fixed address (a register, constant or global of the interpreter) that its owner
    keeps valid while the record exists; shows the current value whenever it is asked. With a
    published source the value is read through it (slot and address), and while the source cannot
    answer the record keeps the last value it read. */
struct FixedVarPointerInformation : public DebugInformation
{
    FixedVarPointerInformation (const juce::var* value_, const juce::Identifier& id_, const juce::Identifier& namespaceId_,
                                int kind, DebugableObjectBase::Location location_)
        : type (kind), value (value_), id (id_), namespaceId (namespaceId_), location (std::move (location_))
    {
    }

    /** Reads the value through the source from now on (message thread, before the record is shown). */
    void setPublishedSource (std::shared_ptr<PublishedValueSource> newSource, int slotIndex)
    {
        source = std::move (newSource);
        slot = slotIndex;
    }

    int getType() const override { return type; }

    juce::String getTextForName() const override
    {
        return namespaceId.isNull() ? id.toString() : namespaceId.toString() + "." + id.toString();
    }

    juce::String getCodeToInsert() const override { return getTextForName(); }
    DebugableObjectBase::Location getLocation() const override { return location; }
    juce::String getTextForDataType() const override { return getVarType (getVariantCopy()); }
    juce::String getTextForValue() const override { return getValueText (getVariantCopy()); }

    juce::var getVariantCopy() const override
    {
        if (value == nullptr)
            return juce::var::undefined();

        if (source == nullptr)
            return *value;

        juce::var v;

        if (source->readPublishedValue (slot, value, v))
            lastRead = v;

        return lastRead;
    }

    using DebugInformation::getObject;
    DebugableObjectBase* getObject() override
    {
        if (value == nullptr)
            return nullptr;

        // The copy keeps the object alive while it is looked at; the address keeps it beyond.
        const auto v = getVariantCopy();
        return dynamic_cast<DebugableObjectBase*> (v.getObject());
    }

    int type;
    const juce::var* value;
    juce::Identifier id;
    juce::Identifier namespaceId;
    DebugableObjectBase::Location location;

private:
    std::shared_ptr<PublishedValueSource> source;
    int slot = -1;
    mutable juce::var lastRead;
};

//==============================================================================
inline juce::String getVarType (const juce::var& value)
{
    if (value.isUndefined()) return "undefined";
    if (value.isArray()) return "Array";
    if (value.isBool()) return "bool";
    if (value.isInt() || value.isInt64()) return "int";

    if (value.isObject())
    {
        if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
            return d->getDebugDataType();

        return "Object";
    }

    if (value.isDouble()) return "double";
    if (value.isString()) return "String";
    if (value.isMethod()) return "function";
    return "undefined";
}

namespace debug_detail
{
/** Arrays that hold themselves would nest without end: past this depth an array shows as
    "[(...)]". */
inline constexpr int maxShortArrayDepth = 8;

inline juce::String getShortArrayText (const juce::var& value, int depth)
{
    if (auto* a = value.getArray())
    {
        if (depth >= maxShortArrayDepth)
            return "[(...)]";

        const int n = a->size();
        const int m = juce::jmin (n, 4);
        juce::String text ("[");

        for (int i = 0; i < m - 1; ++i)
            text << getShortArrayText (a->getReference (i), depth + 1) << ", ";

        if (m > 0)
            text << getShortArrayText (a->getReference (m - 1), depth + 1);

        text << (m == n ? "]" : ", (...)]");
        return text;
    }

    if (auto* d = dynamic_cast<DebugableObject*> (value.getObject()))
        return d->getDebugName();

    return value.toString();
}
} // namespace debug_detail

inline juce::var getDetachedCopy (const juce::var& value, int depth)
{
    auto* a = value.getArray();

    if (a == nullptr)
        return value;

    juce::Array<juce::var> copy;

    if (depth < debug_detail::maxShortArrayDepth)
    {
        // Five: the texts show four and tell from a fifth that more follow.
        const int n = juce::jmin (a->size(), 5);
        copy.ensureStorageAllocated (n);

        for (int i = 0; i < n; ++i)
            copy.add (getDetachedCopy (a->getReference (i), depth + 1));
    }

    return juce::var (std::move (copy));
}

inline juce::String getShortArrayText (const juce::var& value)
{
    return debug_detail::getShortArrayText (value, 0);
}

inline juce::String getValueText (const juce::var& value)
{
    if (auto* d = dynamic_cast<DebugableObjectBase*> (value.getObject()))
        return d->getDebugValue();

    if (value.isArray())
        return getShortArrayText (juce::var (*value.getArray())); // a shallow copy: arrays may hold themselves

    if (auto* b = juce::VariantBuffer::getBuffer (value))
        return b->toString();

    return value.toString();
}

} // namespace ovra
