#pragma once

#include "devtools/debug/ApiProvider.h"
#include "jit/scopes/GlobalScope.h"

#include <memory>
#include <vector>

namespace tumo
{
namespace jit
{

/** The values a paused program captured, as the variable table lists them: one row per used
    entry of the breakpoint handler, with its type, name, "global" or "local" and the value's
    text. It is its own holder, so the table attaches to it directly. The rows describe the last
    pause until the next rebuild. Message thread only; rebuild reads the handler's entries, which
    is safe only while the program waits (or does not run). */
class BreakpointDataProvider : public ovra::ApiProviderBase,
                               public ovra::ApiProviderBase::Holder
{
public:
    BreakpointDataProvider (GlobalScope& scope, BreakpointHandler& handler);

    int getNumDebugObjects() const override { return (int) entries.size(); }
    ovra::DebugInformationBase* getDebugInformation (int index) const override;
    void getColourAndLetterForType (int type, juce::Colour& colour, char& letter) const override;

    ovra::ApiProviderBase* getProviderBase() override { return this; }

    /** Reads the captured entries again, then tells the attached components. */
    void rebuild() override;

private:
    std::vector<std::unique_ptr<ovra::SettableDebugInfo>> entries;
    GlobalScope& memory;
    BreakpointHandler& handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BreakpointDataProvider)
};

} // namespace jit
} // namespace tumo
