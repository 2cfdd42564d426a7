#pragma once

#include "devtools/debug/DebugInformation.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{

class JavascriptCodeEditor;

/** A provider of a list of debug records (a script engine, a compiled JIT object, the JIT
    playground's breakpoint data) as the developer tools see it: the records, a badge per kind,
    hover texts and a lookup of an object by token.

    The records belong to the provider and stay valid until it next rebuilds its list (a provider
    that rebuilds on another thread releases the old list on the message thread). Message thread. */
struct ApiProviderBase
{
    virtual ~ApiProviderBase() = default;

    virtual int getNumDebugObjects() const = 0;

    /** The record at an index; null out of range. */
    virtual DebugInformationBase* getDebugInformation (int index) const = 0;

    /** The badge of a kind: white "U" unless the provider knows the kind. */
    virtual void getColourAndLetterForType (int /*type*/, juce::Colour& colour, char& letter) const
    {
        colour = juce::Colour (0xffffffff);
        letter = 'U';
    }

    /** The found object's data type, " ", name, ": " and value; empty when nothing is found. */
    virtual juce::String getHoverString (const juce::String& token)
    {
        if (auto* o = getDebugObject (token))
            return o->getDebugDataType() + " " + o->getDebugName() + ": " + o->getDebugValue();

        return {};
    }

    /** The object of the first record whose object name, or failing that instance name, equals
        the token and that is not hidden; null for an empty token or when nothing matches. */
    virtual DebugableObjectBase* getDebugObject (const juce::String& token)
    {
        if (token.isEmpty())
            return nullptr;

        const juce::Identifier id (token);

        for (int i = 0; i < getNumDebugObjects(); ++i)
        {
            auto* info = getDebugInformation (i);
            auto* o = info != nullptr ? info->getObject() : nullptr;

            if (o == nullptr)
                continue;

            if ((o->getObjectName() == id || o->getInstanceName() == id) && ! o->isHiddenFromAutocomplete())
                return o;
        }

        return nullptr;
    }

    class ApiComponentBase;

    /** The owner of a provider (a script processor, the JIT playground) as the editors see it. It
        and its components hold each other only weakly: each side checks that the other still
        exists before it uses it. Message thread. */
    class Holder
    {
    public:
        /** Repaints, on the message thread, every listed component that still exists. What
            triggers it and which components it lists is the owner's choice. */
        class RepaintUpdater : public juce::AsyncUpdater
        {
        public:
            void addComponent (juce::Component* c) { components.add (c); }

            /** Takes every entry of the component out (a component leaves when it goes). */
            void removeComponent (juce::Component* c)
            {
                for (int i = components.size(); --i >= 0;)
                    if (components.getReference (i).getComponent() == c)
                        components.remove (i);
            }

            int getNumComponents() const noexcept { return components.size(); }

            /** Asks for a repaint of the listed components; index is the owner's current item. */
            void update (int index)
            {
                currentIndex = index;
                triggerAsyncUpdate();
            }

            int getCurrentIndex() const noexcept { return currentIndex; }

            void handleAsyncUpdate() override
            {
                for (auto& c : components)
                    if (auto* live = c.getComponent())
                        live->repaint();
            }

        private:
            int currentIndex = -1;
            juce::Array<juce::Component::SafePointer<juce::Component>> components;
        };

        virtual ~Holder() { masterReference.clear(); }

        /** The provider, or null while there is none; asked for every lookup, so a holder may
            switch providers at any time. */
        virtual ApiProviderBase* getProviderBase() = 0;

        /** The font height of the attached code editors. */
        virtual int getCodeFontSize() const { return 15; }

        virtual void setActiveEditor (JavascriptCodeEditor* /*editor*/, juce::CodeDocument::Position /*position*/) {}
        virtual JavascriptCodeEditor* getActiveEditor() { return nullptr; }

        /** One child per class (named by its object name), one grandchild per method with "name"
            and optionally "typenumber"; invalid unless the owner documents its API. */
        virtual juce::ValueTree createApiTree() { return {}; }

        virtual void jumpToDefinition (const juce::String& /*token*/, const juce::String& /*namespaceId*/) {}

        /** Tells every registered component that still exists, in registration order, that the
            provider's list changed. */
        virtual void rebuild()
        {
            // A component may register or leave while it is told.
            const auto current = registeredComponents;

            for (const auto& c : current)
                if (auto* live = c.get())
                    live->providerWasRebuilt();
        }

        /** True when the key press was consumed. */
        virtual bool handleKeyPress (const juce::KeyPress& /*key*/, JavascriptCodeEditor* /*editor*/) { return false; }
        virtual void addPopupMenuItems (juce::PopupMenu& /*menu*/, JavascriptCodeEditor* /*editor*/, const juce::MouseEvent& /*e*/) {}
        virtual void performPopupMenuAction (int /*resultId*/, JavascriptCodeEditor* /*editor*/, const juce::MouseEvent& /*e*/) {}
        virtual void paintEditorOverlay (const juce::Identifier& /*snippetId*/, juce::Graphics& /*g*/, JavascriptCodeEditor* /*editor*/) {}
        virtual void gutterClicked (const juce::Identifier& /*snippetId*/, JavascriptCodeEditor* /*editor*/, const juce::MouseEvent& /*e*/) {}

        /** The registered components in registration order (entries of deleted ones included). */
        const juce::Array<juce::WeakReference<ApiComponentBase>>& getRegisteredComponents() const noexcept
        {
            return registeredComponents;
        }

        RepaintUpdater& getRepaintUpdater() noexcept { return repaintUpdater; }

    private:
        friend class ApiComponentBase;

        juce::Array<juce::WeakReference<ApiComponentBase>> registeredComponents;
        RepaintUpdater repaintUpdater;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    /** The mix-in of every component that shows a holder's provider (code editor, watch table,
        autocomplete). It registers at its holder when made and leaves when destroyed. */
    class ApiComponentBase
    {
    public:
        /** A null holder: the component never registers. */
        explicit ApiComponentBase (Holder* h) : holder (h) { registerAtHolder(); }

        virtual ~ApiComponentBase()
        {
            deregisterAtHolder();
            masterReference.clear();
        }

        /** The holder's provider has a new list. */
        virtual void providerWasRebuilt() {}

        /** Appends this component to the holder's list unless it is there already. */
        void registerAtHolder()
        {
            if (auto* h = holder.get())
            {
                for (const auto& r : h->registeredComponents)
                    if (r.get() == this)
                        return;

                h->registeredComponents.add (this);
            }
        }

        /** Removes every entry of the holder's list that refers to this component. */
        void deregisterAtHolder()
        {
            if (auto* h = holder.get())
                for (int i = h->registeredComponents.size(); --i >= 0;)
                    if (h->registeredComponents.getReference (i).get() == this)
                        h->registeredComponents.remove (i);
        }

        Holder* getHolder() const { return holder.get(); }

    protected:
        juce::WeakReference<Holder> holder;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ApiComponentBase)
    };
};

} // namespace ovra
