/*
 * Copies the breakpoint handler's used rows into display entries, so that later queries are
 * answered from the copies and not from the handler.
 */
#include "devtools/playground/BreakpointDataProvider.h"

namespace tumo
{
namespace jit
{

BreakpointDataProvider::BreakpointDataProvider (GlobalScope& scope, BreakpointHandler& h) : memory (scope), handler (h) {}

ovra::DebugInformationBase* BreakpointDataProvider::getDebugInformation (int index) const
{
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].get() : nullptr;
}

void BreakpointDataProvider::getColourAndLetterForType (int type, juce::Colour& colour, char& letter) const
{
    ovra::ApiProviderBase::getColourAndLetterForType (type, colour, letter);
    // Runs after the base class, so a colour or letter set here replaces the general one.
    getTypeColourAndLetter (type, colour, letter);
}

void BreakpointDataProvider::rebuild()
{
    // Destroys the old entries, so pointers handed out by getDebugInformation end here.
    entries.clear();

    int found = 0;

    // Used rows may have gaps between them; the scan stops once all of them are found.
    for (int i = 0; i < BreakpointHandler::numRows && found < handler.getNumUsedRows(); ++i)
    {
        const auto& row = handler.getRow (i);

        if (! row.used)
            continue;

        ++found;
        auto info = std::make_unique<ovra::SettableDebugInfo>();
        info->type = (int) row.value.getType();
        info->name = row.symbol.toString();
        info->dataType = row.kind == 1 ? "global" : "local";
        info->value = row.value.toString();
        info->codeToInsert = row.symbol.id.toString();
        entries.push_back (std::move (info));
    }

    // Comes last because the attached components read the entries again when told.
    ovra::ApiProviderBase::Holder::rebuild();
}

} // namespace jit
} // namespace tumo
