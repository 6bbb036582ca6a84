/*
 * Builds display captions for RACs and loads a project's RACs from the RACS table. Loading turns
 * each stored kind text into a TRacKind and sorts the rows by ID.
 */
#include "TRac.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "RACS.gen.h"

QString TRac::Caption() const
{
    // A positive window gives a time-weighted average basis; zero or less gives the maximum.
    const QString basis = WindowDays > 0 ? QStringLiteral("TWA %1 d").arg(WindowDays) : QStringLiteral("max.");
    // Acute captions carry no basis, whatever WindowDays holds.
    if (Kind == TRacKind::Acute) return QStringLiteral("%1 acute").arg(Group);
    return QStringLiteral("%1 %2 %3").arg(Group, TRacKinds::Word(Kind), basis);
}

namespace TRacs {

QVector<TRac> OfProject(TDACDatabase& aDatabase, int aProjectID)
{
    TdcRACS rows(&aDatabase);
    rows.SetBoundFilter(TrsdRACS::NamePROJECTID(false) + QStringLiteral("=?"), {aProjectID});
    rows.Open(omReplace);
    // The guard closes the rows even when an unknown kind raises part way.
    auto close = qScopeGuard([&rows] { rows.Close(); });
    QVector<TRac> racs;
    racs.reserve(rows.Count());
    for (int i = 0; i < rows.Count(); ++i) {
        const TdciRACS* row = rows.Item(i);
        const std::optional<TRacKind> kind = TRacKinds::Of(row->KIND());
        // One unknown kind stops the whole load; no partial list is returned.
        if (!kind) throw Exception(Format("RAC %d has the kind \"%s\": not acute, chronic or sediment", {static_cast<int>(row->RACID()), row->KIND()}));
        racs.append({row->RACID(), row->SUBSTANCECODE(), row->ORGANISMGROUP(), *kind, row->WINDOWDAYS(), row->RACVALUE(), row->UNIT(),
                     row->SOURCE()});
    }
    // Rows come back by ID, whatever order the table gives.
    std::sort(racs.begin(), racs.end(), [](const TRac& a, const TRac& b) { return a.ID < b.ID; });
    return racs;
}

}  // namespace TRacs
