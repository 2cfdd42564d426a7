#include "vq_core/notification/text/RegexFunctions.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovra
{
namespace
{
/** Deepest group nesting outside bracket classes. */
int groupNesting (const std::string& p) noexcept
{
    int depth = 0, deepest = 0;
    bool inClass = false;

    for (size_t i = 0; i < p.size(); ++i)
    {
        const char c = p[i];

        if (c == '\\')
        {
            ++i;
            continue;
        }

        if (inClass)
        {
            if (c == ']')
                inClass = false;
        }
        else if (c == '[')
        {
            inClass = true;
        }
        else if (c == '(')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if (c == ')')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return deepest;
}

/** One match: the byte range of the whole match and of each group (nullopt: the group took no
    part). */
struct Match
{
    std::vector<std::optional<std::pair<size_t, size_t>>> groups;
};

/** A compiled pattern: RE2 (linear time) when it accepts the pattern, otherwise PCRE2 (which has
    back-references and look-around) under a step budget. Neither recurses on the native stack. */
class Matcher
{
public:
    explicit Matcher (const std::string& pattern)
    {
        re2::RE2::Options options;
        options.set_log_errors (false);
        options.set_max_mem (RegexLimits::maxEngineMemory);

        auto candidate = std::make_unique<re2::RE2> (pattern, options);

        if (candidate->ok())
        {
            re2 = std::move (candidate);
            numGroups = re2->NumberOfCapturingGroups();
            return;
        }

        // ECMAScript readings where PCRE2 differs: "$" only at the very end, backslash-u and four hex digits a code point.
        compilePcre2 (pattern, PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX);
    }

    ~Matcher() { release(); }

    bool isValid() const noexcept { return re2 != nullptr || code != nullptr; }

    /** The first match at or after start (anchored at both ends when whole is set). */
    std::optional<Match> find (const std::string& text, size_t start, bool whole) const
    {
        Match m;

        if (re2 != nullptr)
        {
            std::vector<re2::StringPiece> pieces ((size_t) numGroups + 1);

            if (! re2->Match (text, start, text.size(), whole ? re2::RE2::ANCHOR_BOTH : re2::RE2::UNANCHORED,
                              pieces.data(), (int) pieces.size()))
                return std::nullopt;

            for (const auto& p : pieces)
            {
                if (p.data() == nullptr)
                    m.groups.push_back (std::nullopt);
                else
                    m.groups.push_back (std::make_pair ((size_t) (p.data() - text.data()), (size_t) (p.data() - text.data()) + p.size()));
            }

            return m;
        }

        if (code == nullptr)
            return std::nullopt;

        const auto options = whole ? (PCRE2_ANCHORED | PCRE2_ENDANCHORED) : 0u;

        // A negative answer is no match, a syntax issue at match time, or the budget spent
        // (PCRE2_ERROR_MATCHLIMIT, PCRE2_ERROR_DEPTHLIMIT, PCRE2_ERROR_HEAPLIMIT): all no match.
        if (pcre2_match (code, reinterpret_cast<PCRE2_SPTR> (text.data()), text.size(), start, options, matchData, context) <= 0)
            return std::nullopt;

        const auto* ovector = pcre2_get_ovector_pointer (matchData);

        for (int i = 0; i <= numGroups; ++i)
        {
            if (ovector[2 * i] == PCRE2_UNSET)
                m.groups.push_back (std::nullopt);
            else
                m.groups.push_back (std::make_pair ((size_t) ovector[2 * i], (size_t) ovector[2 * i + 1]));
        }

        return m;
    }

    /** A search that reports no groups and allocates nothing once the pattern has run. */
    CompiledRegex::Outcome searchOnly (const char* data, size_t size, uint32_t stepBudget)
    {
        if (re2 != nullptr)
            return re2->Match (re2::StringPiece (data, size), 0, size, re2::RE2::UNANCHORED, nullptr, 0)
                       ? CompiledRegex::Outcome::match
                       : CompiledRegex::Outcome::noMatch;

        if (code == nullptr || stepBudget == 0)
            return stepBudget == 0 && code != nullptr ? CompiledRegex::Outcome::budgetSpent : CompiledRegex::Outcome::noMatch;

        pcre2_set_match_limit (context, juce::jmin (stepBudget, RegexLimits::maxBacktrackingSteps));
        pcre2_set_depth_limit (context, juce::jmin (stepBudget, RegexLimits::maxBacktrackingSteps));
        const int rc = pcre2_match (code, reinterpret_cast<PCRE2_SPTR> (data), size, 0, 0, matchData, context);
        pcre2_set_match_limit (context, RegexLimits::maxBacktrackingSteps);
        pcre2_set_depth_limit (context, RegexLimits::maxBacktrackingSteps);

        if (rc > 0)
            return CompiledRegex::Outcome::match;

        return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT
                   ? CompiledRegex::Outcome::budgetSpent
                   : CompiledRegex::Outcome::noMatch;
    }

    bool usesPcre() const noexcept { return code != nullptr; }

    int getNumGroups() const noexcept { return numGroups; }

    /** The first match with its groups into ranges (numGroups + 1 entries). RE2 finds groups only
        with memory of its own per search, so a pattern it runs gets a PCRE2 twin for the groups
        (made on the first call), searched only once RE2 has found that there is a match. */
    CompiledRegex::Outcome searchGroups (const char* data, size_t size, uint32_t stepBudget, CompiledRegex::Range* ranges)
    {
        if (re2 != nullptr)
        {
            if (! re2->Match (re2::StringPiece (data, size), 0, size, re2::RE2::UNANCHORED, nullptr, 0))
                return CompiledRegex::Outcome::noMatch;

            if (twin == nullptr)
                twin.reset (new Matcher (re2->pattern(), pcre2Only));

            if (twin->isValid() && twin->numGroups == numGroups)
                return twin->searchGroups (data, size, stepBudget, ranges);

            // A pattern PCRE2 reads otherwise: RE2's own groups, at the cost of its memory.
            std::vector<re2::StringPiece> pieces ((size_t) numGroups + 1);

            if (! re2->Match (re2::StringPiece (data, size), 0, size, re2::RE2::UNANCHORED, pieces.data(), (int) pieces.size()))
                return CompiledRegex::Outcome::noMatch;

            for (size_t i = 0; i < pieces.size(); ++i)
                ranges[i] = pieces[i].data() == nullptr ? CompiledRegex::Range {}
                                                        : CompiledRegex::Range { (int) (pieces[i].data() - data), (int) (pieces[i].data() - data + pieces[i].size()) };

            return CompiledRegex::Outcome::match;
        }

        if (code == nullptr || stepBudget == 0)
            return stepBudget == 0 && code != nullptr ? CompiledRegex::Outcome::budgetSpent : CompiledRegex::Outcome::noMatch;

        const auto limit = juce::jmin (stepBudget, RegexLimits::maxBacktrackingSteps);
        pcre2_set_match_limit (context, limit);
        pcre2_set_depth_limit (context, limit);
        const int rc = pcre2_match (code, reinterpret_cast<PCRE2_SPTR> (data), size, 0, 0, matchData, context);
        pcre2_set_match_limit (context, RegexLimits::maxBacktrackingSteps);
        pcre2_set_depth_limit (context, RegexLimits::maxBacktrackingSteps);

        if (rc <= 0)
            return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT
                       ? CompiledRegex::Outcome::budgetSpent
                       : CompiledRegex::Outcome::noMatch;

        const auto* ovector = pcre2_get_ovector_pointer (matchData);

        for (int i = 0; i <= numGroups; ++i)
            ranges[i] = ovector[2 * i] == PCRE2_UNSET ? CompiledRegex::Range {}
                                                      : CompiledRegex::Range { (int) ovector[2 * i], (int) ovector[2 * i + 1] };

        return CompiledRegex::Outcome::match;
    }

private:
    struct Pcre2Only {};
    static constexpr Pcre2Only pcre2Only {};

    /** The PCRE2 reading of a pattern RE2 accepted: the same groups, counted as RE2 counts them.
        Without PCRE2_ALT_BSUX, since RE2 reads \x{...} as a code point and has no \u. */
    Matcher (const std::string& pattern, Pcre2Only)
    {
        compilePcre2 (pattern, PCRE2_UTF | PCRE2_DOLLAR_ENDONLY);
    }

    void compilePcre2 (const std::string& pattern, uint32_t options)
    {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        code = pcre2_compile (reinterpret_cast<PCRE2_SPTR> (pattern.data()), pattern.size(), options, &errorCode, &errorOffset, nullptr);

        if (code == nullptr)
            return;

        uint32_t count = 0;
        pcre2_pattern_info (code, PCRE2_INFO_CAPTURECOUNT, &count);
        numGroups = (int) count;
        matchData = pcre2_match_data_create_from_pattern (code, nullptr);
        context = pcre2_match_context_create (nullptr);

        if (matchData == nullptr || context == nullptr)
        {
            release();
            return;
        }

        pcre2_set_match_limit (context, RegexLimits::maxBacktrackingSteps);
        pcre2_set_depth_limit (context, RegexLimits::maxBacktrackingSteps);
        pcre2_set_heap_limit (context, (uint32_t) (RegexLimits::maxEngineMemory / 1024));
    }

    void release() noexcept
    {
        if (context != nullptr)
            pcre2_match_context_free (context);

        if (matchData != nullptr)
            pcre2_match_data_free (matchData);

        if (code != nullptr)
            pcre2_code_free (code);

        context = nullptr;
        matchData = nullptr;
        code = nullptr;
    }

    std::unique_ptr<re2::RE2> re2;
    std::unique_ptr<Matcher> twin; ///< the groups of an RE2 pattern (searchGroups)
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
    pcre2_match_context* context = nullptr;
    int numGroups = 0;

    JUCE_DECLARE_NON_COPYABLE (Matcher)
};

struct Inputs
{
    std::string pattern, text;
    bool ok = false;
};

Inputs prepare (const juce::String& pattern, const juce::String& text)
{
    Inputs in;

    if (pattern.length() > RegexLimits::maxPatternLength || text.length() > RegexLimits::maxTextLength)
        return in;

    in.pattern = pattern.toStdString();
    in.text = text.toStdString();
    in.ok = groupNesting (in.pattern) <= RegexLimits::maxGroupNesting;
    return in;
}

juce::String groupText (const std::string& text, const std::optional<std::pair<size_t, size_t>>& g)
{
    if (! g.has_value())
        return {};

    return juce::String::fromUTF8 (text.data() + g->first, (int) (g->second - g->first));
}

/** The length of the UTF-8 character that starts at the byte. */
size_t characterLength (const std::string& text, size_t pos) noexcept
{
    auto next = pos + 1;

    while (next < text.size() && (static_cast<unsigned char> (text[next]) & 0xc0) == 0x80)
        ++next;

    return next - pos;
}

bool hasMatch (const juce::String& pattern, const juce::String& text, bool whole)
{
    const auto in = prepare (pattern, text);

    if (! in.ok)
        return false;

    const Matcher matcher (in.pattern);
    return matcher.isValid() && matcher.find (in.text, 0, whole).has_value();
}
} // namespace

struct CompiledRegex::Impl
{
    explicit Impl (const std::string& pattern) : matcher (pattern) {}
    Matcher matcher;
};

CompiledRegex::CompiledRegex (const juce::String& pattern)
{
    if (pattern.length() > RegexLimits::maxPatternLength)
        return;

    const auto p = pattern.toStdString();

    if (groupNesting (p) <= RegexLimits::maxGroupNesting)
        impl = std::make_unique<Impl> (p);
}

CompiledRegex::~CompiledRegex() = default;

bool CompiledRegex::isValid() const noexcept { return impl != nullptr && impl->matcher.isValid(); }

bool CompiledRegex::backtracks() const noexcept { return impl != nullptr && impl->matcher.usesPcre(); }

CompiledRegex::Outcome CompiledRegex::search (const juce::String& text, uint32_t stepBudget)
{
    if (! isValid())
        return Outcome::noMatch;

    // The text's own UTF-8 bytes: no copy. Its length in bytes bounds its length in characters.
    const auto bytes = text.getNumBytesAsUTF8();

    if (bytes > (size_t) RegexLimits::maxTextLength * 4 || (bytes > (size_t) RegexLimits::maxTextLength && text.length() > RegexLimits::maxTextLength))
        return Outcome::noMatch;

    return impl->matcher.searchOnly (text.toRawUTF8(), bytes, stepBudget);
}

int CompiledRegex::getNumGroups() const noexcept { return isValid() ? impl->matcher.getNumGroups() : 0; }

CompiledRegex::Outcome CompiledRegex::searchGroups (const juce::String& text, uint32_t stepBudget, Range* ranges)
{
    if (! isValid())
        return Outcome::noMatch;

    const auto bytes = text.getNumBytesAsUTF8();

    if (bytes > (size_t) RegexLimits::maxTextLength * 4 || (bytes > (size_t) RegexLimits::maxTextLength && text.length() > RegexLimits::maxTextLength))
        return Outcome::noMatch;

    return impl->matcher.searchGroups (text.toRawUTF8(), bytes, stepBudget, ranges);
}

bool matchesRegex (const juce::String& pattern, const juce::String& text)
{
    return hasMatch (pattern, text, true);
}

bool searchRegex (const juce::String& pattern, const juce::String& text)
{
    return hasMatch (pattern, text, false);
}

juce::StringArray findFirstMatch (const juce::String& pattern, const juce::String& text)
{
    const auto in = prepare (pattern, text);
    juce::StringArray result;

    if (! in.ok)
        return result;

    const Matcher matcher (in.pattern);

    if (! matcher.isValid())
        return result;

    if (const auto m = matcher.find (in.text, 0, false))
        for (const auto& g : m->groups)
            result.add (groupText (in.text, g));

    return result;
}

juce::StringArray collectGroupMatches (const juce::String& pattern, const juce::String& text, int groupIndex)
{
    const auto in = prepare (pattern, text);
    juce::StringArray result;

    if (! in.ok)
        return result;

    const Matcher matcher (in.pattern);

    if (! matcher.isValid())
        return result;

    for (size_t start = 0; start <= in.text.size() && result.size() < RegexLimits::maxResults;)
    {
        const auto m = matcher.find (in.text, start, false);

        if (! m.has_value() || ! m->groups[0].has_value())
            break;

        if (groupIndex >= 0 && (size_t) groupIndex < m->groups.size())
            result.add (groupText (in.text, m->groups[(size_t) groupIndex]));

        const auto [from, to] = *m->groups[0];

        // An empty match moves on by one character, so the walk always advances.
        start = to > from ? to : (to < in.text.size() ? to + characterLength (in.text, to) : in.text.size() + 1);
    }

    return result;
}
} // namespace ovra
