#pragma once

#include "devtools/debug/DebugInformation.h"

namespace ovra
{

/** What the code editor asks of one script engine (or the JIT compiler): its debug entries, the
    colour and letter of an entry type, hover texts and objects by name.

    The entries are the provider's own; an entry that is no object gives null. Used on the message
    thread while the provider is not being torn down. */
struct ApiProviderBase
{
    virtual ~ApiProviderBase() = default;

    virtual int getNumDebugObjects() const { return 0; }

    /** The object of the entry at an index; null outside the entries or for an entry that holds a
        plain value. The provider keeps the object alive until it rebuilds its entries. */
    virtual DebugableObjectBase* getDebugObjectAt (int /*index*/) const { return nullptr; }

    /** The colour (ARGB) and letter the editor shows for an entry type: white and "U" unless a
        provider knows the type. */
    virtual void getColourAndLetterForType (int /*type*/, juce::uint32& colour, char& letter) const
    {
        colour = 0xFFFFFFFF;
        letter = 'U';
    }

    /** The text shown while the mouse rests on a token; empty when there is nothing to say. */
    virtual juce::String getHoverString (const juce::String& /*token*/) { return {}; }

    /** The first entry whose object name equals the token, or else whose instance name does,
        skipping internal objects; null for an empty token or when nothing matches. */
    DebugableObjectBase* getDebugObject (const juce::String& token) const
    {
        if (token.isEmpty())
            return nullptr;

        const juce::Identifier id (token);

        for (int i = 0; i < getNumDebugObjects(); ++i)
        {
            if (auto* o = getDebugObjectAt (i))
            {
                if (o->getObjectName() == id || o->getInstanceName() == id)
                {
                    if (o->isInternalObject())
                        continue;

                    return o;
                }
            }
        }

        return nullptr;
    }

    struct Holder;

    /** An editor view (autocomplete, watch table) that shows what a holder's provider offers. */
    struct ApiComponentBase
    {
        virtual ~ApiComponentBase() = default;

        /** The holder's provider has new entries. */
        virtual void providerWasRebuilt() {}

        JUCE_DECLARE_WEAK_REFERENCEABLE (ApiComponentBase)
    };

    /** The owner of a provider (a script processor). It holds its editor views weakly: a view that
        goes simply drops out of the list. Message thread. */
    struct Holder
    {
        virtual ~Holder() = default;

        /** The provider this holder owns, or null while it has none. */
        virtual ApiProviderBase* getProviderBase() = 0;

        void addEditor (ApiComponentBase* c)
        {
            for (auto& r : registeredComponents)
                if (r.get() == c)
                    return;

            registeredComponents.add (c);
        }

        void removeEditor (ApiComponentBase* c)
        {
            for (int i = registeredComponents.size(); --i >= 0;)
                if (registeredComponents.getReference (i).get() == c)
                    registeredComponents.remove (i);
        }

        /** Tells every registered view that is still alive that the provider was rebuilt. */
        void rebuild()
        {
            removeEditor (nullptr);

            for (int i = 0; i < registeredComponents.size(); ++i)
                if (auto* c = registeredComponents.getReference (i).get())
                    c->providerWasRebuilt();
        }

        int getNumRegisteredEditors() const { return registeredComponents.size(); }

    private:
        juce::Array<juce::WeakReference<ApiComponentBase>> registeredComponents;
    };
};

} // namespace ovra
