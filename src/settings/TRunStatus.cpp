/*
 * Pairs every status except Other with its stored or shown word in one table and translates in
 * both directions by scanning it. The three predicates decide on the type alone.
 */
#include "TRunStatus.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<TRunStatus, const char16_t*>, 9> kTexts{{
    {TRunStatus::None, u""},
    {TRunStatus::Preparing, u"Preparing"},
    {TRunStatus::Prepared, u"Prepared"},
    {TRunStatus::Error, u"Error"},
    {TRunStatus::Warning, u"Warning"},
    {TRunStatus::Available, u"Available"},
    {TRunStatus::Invalid, u"Invalid"},
    {TRunStatus::Outdated, u"Outdated"},
    {TRunStatus::Checking, u"checking\u2026"},
}};

}  // namespace

// Other has no entry in the table, so its text is empty.
QString RunStatusText(TRunStatus aStatus)
{
    for (const auto& [status, text] : kTexts)
        if (status == aStatus) return QString::fromUtf16(text);
    return QString();
}

// Matching is exact, case included: "checking…" gives Checking, but "Checking" or "available"
// gives Other.
TRunStatus RunStatusOf(const QString& aText)
{
    for (const auto& [status, text] : kTexts)
        if (aText == QStringView(text)) return status;
    return TRunStatus::Other;
}

bool HasResults(TRunStatus aStatus)
{
    return aStatus == TRunStatus::Available || aStatus == TRunStatus::Warning;
}

bool FromOtherInputs(TRunStatus aStatus)
{
    return aStatus == TRunStatus::Outdated || aStatus == TRunStatus::Invalid;
}

bool InCalculation(TRunStatus aStatus)
{
    return aStatus == TRunStatus::Preparing || aStatus == TRunStatus::Prepared;
}
