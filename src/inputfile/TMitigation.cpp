/*
 * Reads the mitigation tables and their factors from the database, finds a table's factor by
 * setting (and by crop group for drift tables), and turns a run's buffer, nozzle class and filter
 * strip into resolved factors with report text. Load reads the tables first, then all factors
 * ordered by table and setting, and joins them through a map from table ID to position. Resolve
 * looks up each set part's table in a catalogue and asks that table's Find for the row. OfRun
 * reads the run's RUNMITIGATION row, loads the catalogue only when some part is set, and adds the
 * run number to any refusal.
 */
#include "TMitigation.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "MITIGATIONFACTORS.gen.h"
#include "MITIGATIONTABLES.gen.h"
#include "NullValues.h"
#include "RUNMITIGATION.gen.h"
#include "TDACDatabase.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// Two settings match within a relative tolerance of 1e-9 of aB, and within 1e-9 absolute when |aB|
// is below 1. For example, 10 and 10.000000005 match, because 5e-9 is at most 1e-8, so a stored
// setting that picked up rounding still finds its row.
bool SameSetting(double aA, double aB)
{
    return std::abs(aA - aB) <= 1e-9 * std::max(1.0, std::abs(aB));
}

// The table kind in the words the refusals use. The empty text covers a value outside the three
// enumerators.
QString KindText(TMitigationKind aKind)
{
    switch (aKind) {
    case TMitigationKind::Drift: return QStringLiteral("drift table");
    case TMitigationKind::Nozzle: return QStringLiteral("nozzle table");
    case TMitigationKind::Strip: return QStringLiteral("filter strip table");
    }
    return {};
}

// The unit written after a setting in messages: a nozzle class is a percentage, and buffer
// distances and strip widths are metres.
QString SettingUnit(TMitigationKind aKind)
{
    return aKind == TMitigationKind::Nozzle ? QStringLiteral(" %") : QStringLiteral(" m");
}

}  // namespace

namespace TMitigationText {
QString Number(double aValue)
{
    // Twelve significant digits drop binary noise but keep what a user types. For example, 0.1+0.2
    // gives "0.3", and 10 gives "10" without a point.
    return QString::number(aValue, 'g', 12);
}
}  // namespace TMitigationText

QString TMitigationTable::Title() const
{
    return Format("%s, version %s", {Caption, Version});
}

QVector<double> TMitigationTable::Settings(const QString& aCropGroup) const
{
    QVector<double> settings;
    // A drift table's settings are kept only for the crop group, compared without case. Nozzle and
    // strip tables ignore the group, so all their rows count. The result is sorted so refusals
    // list the settings in ascending order.
    for (const TMitigationRow& r : Rows)
        if (Kind != TMitigationKind::Drift || r.CropGroup.compare(aCropGroup, Qt::CaseInsensitive) == 0) settings << r.Setting;
    std::sort(settings.begin(), settings.end());
    return settings;
}

const TMitigationRow& TMitigationTable::Find(double aSetting, const QString& aCropGroup) const
{
    const TMitigationRow* found = nullptr;
    for (const TMitigationRow& r : Rows) {
        if (Kind == TMitigationKind::Drift && r.CropGroup.compare(aCropGroup, Qt::CaseInsensitive) != 0) continue;
        if (!SameSetting(r.Setting, aSetting)) continue;
        // Every row is scanned rather than stopping at the first match, so a table holding a
        // setting twice is refused instead of silently giving one of its factors.
        if (found)
            throw Exception(Format("The %s \"%s\" holds %s%s twice: correct the table", {KindText(Kind), Title(), TMitigationText::Number(aSetting),
                                                                                        SettingUnit(Kind)}));
        found = &r;
    }
    if (found) return *found;
    QStringList have;
    for (double s : Settings(aCropGroup)) have << TMitigationText::Number(s);
    const QString group = Kind == TMitigationKind::Drift ? Format(" for crop group \"%s\"", {aCropGroup}) : QString();
    // A refusal lists the settings the table does have, so the user can pick one. For a drift
    // table it also names the crop group, because another group may hold the value.
    if (have.isEmpty())
        throw Exception(Format("The %s \"%s\" has no values%s", {KindText(Kind), Title(), group}));
    throw Exception(Format("The %s \"%s\" has no value%s at %s%s; it has %s%s",
                           {KindText(Kind), Title(), group, TMitigationText::Number(aSetting), SettingUnit(Kind), have.join(QStringLiteral(", ")),
                            SettingUnit(Kind)}));
}

// Builds the catalogue in two queries, one for the tables and one for all their factors. Each
// factor row is attached to its table through the ID-to-position map.
TMitigationCatalogue TMitigationCatalogue::Load(TDACDatabase& aDatabase)
{
    TMitigationCatalogue catalogue;
    TdcMITIGATIONTABLES tables(&aDatabase);
    tables.SetOrderBy(QStringLiteral("MITIGATIONTABLEID"));
    tables.Open(omReplace);
    // The guard closes the query on every exit, including the refusal of an unknown kind below.
    auto closeTables = qScopeGuard([&tables] { tables.Close(); });
    // Maps each table ID to its index in FTables. The indexes stay valid because FTables only
    // grows in this loop, before any factor is attached.
    QHash<qint64, int> at;
    for (int i = 0; i < tables.Count(); ++i) {
        const TdciMITIGATIONTABLES* t = tables.Item(i);
        const std::optional<TMitigationKind> kind = TMitigationKinds::Of(t->KIND());
        // One table of an unknown kind refuses the whole catalogue, so no run resolves against a
        // partly read database.
        if (!kind) throw Exception(Format("Mitigation table %d has the kind \"%s\", not drift, nozzle or strip", {t->MITIGATIONTABLEID(), t->KIND()}));
        at.insert(t->MITIGATIONTABLEID(), catalogue.FTables.size());
        catalogue.FTables << TMitigationTable{t->MITIGATIONTABLEID(), *kind, t->CAPTION(), t->VERSION(), t->SOURCE(), t->LOCKED(), {}};
    }
    TdcMITIGATIONFACTORS factors(&aDatabase);
    factors.SetOrderBy(QStringLiteral("MITIGATIONTABLEID, SETTING"));
    factors.Open(omReplace);
    auto closeFactors = qScopeGuard([&factors] { factors.Close(); });
    for (int i = 0; i < factors.Count(); ++i) {
        const TdciMITIGATIONFACTORS* f = factors.Item(i);
        const auto it = at.constFind(f->MITIGATIONTABLEID());
        // A factor whose table was not read is skipped.
        if (it == at.constEnd()) continue;
        // A stored null eroded factor becomes 0, so a strip without one removes nothing of the
        // eroded substance.
        catalogue.FTables[*it].Rows << TMitigationRow{f->CROPGROUP(), f->SETTING(), f->FACTOR(),
                                                        IsNullDouble(f->ERODEDFACTOR()) ? 0.0 : f->ERODEDFACTOR()};
    }
    return catalogue;
}

// Linear search over the tables. The pointer points into FTables, so it is valid only while this
// catalogue is alive and unchanged.
const TMitigationTable* TMitigationCatalogue::Table(qint64 aID) const
{
    for (const TMitigationTable& t : FTables)
        if (t.ID == aID) return &t;
    return nullptr;
}

// The first locked table of the kind wins even when an unlocked one comes before it. Only when
// none is locked is the first table of the kind taken.
const TMitigationTable& TMitigationCatalogue::Default(TMitigationKind aKind) const
{
    const TMitigationTable* first = nullptr;
    for (const TMitigationTable& t : FTables) {
        if (t.Kind != aKind) continue;
        if (t.Locked) return t;
        if (!first) first = &t;
    }
    if (!first) throw Exception(Format("The database has no %s", {KindText(aKind)}));
    return *first;
}

// Example: a buffer deposition of 0.29 % and a nozzle reduction of 75 % give 0.29 × (1 − 0.75) =
// 0.0725 % of the rate. With no buffer, aTyped takes the deposition's place.
double TRunMitigation::DriftPercent(double aTyped) const
{
    const double deposition = Buffer.Set ? Buffer.Row.Factor : aTyped;
    return Nozzle.Set ? deposition * (1.0 - Nozzle.Row.Factor / 100.0) : deposition;
}

// Rows come in a fixed order (buffer, nozzle, strip), and only for the parts that are set. The
// nozzle's factor is shown as the multiplier it applies to drift.
QVector<TRunMitigation::TRow> TRunMitigation::Rows() const
{
    QVector<TRow> rows;
    if (Buffer.Set)
        rows << TRow{Format("Buffer %s m", {TMitigationText::Number(Buffer.Setting)}),
                     Format("drift deposition %s %% for %s", {TMitigationText::Number(Buffer.Row.Factor), CropGroup}), Buffer.Table, Buffer.Source};
    if (Nozzle.Set)
        rows << TRow{Format("Nozzle class %s %%", {TMitigationText::Number(Nozzle.Setting)}),
                     Format("drift times %s", {TMitigationText::Number(1.0 - Nozzle.Row.Factor / 100.0)}), Nozzle.Table, Nozzle.Source};
    if (Strip.Set)
        rows << TRow{Format("Filter strip %s m", {TMitigationText::Number(Strip.Setting)}),
                     Format("run-off water phase reduced by %s %%, eroded substance by %s %%",
                            {TMitigationText::Number(Strip.Row.Factor), TMitigationText::Number(Strip.Row.Eroded)}),
                     Strip.Table, Strip.Source};
    return rows;
}

QStringList TRunMitigation::Lines() const
{
    QStringList lines;
    for (const TRow& r : Rows()) lines << Format("%s: %s (%s)", {r.Measure, r.Factor, r.Table});
    return lines;
}

// Each part is filled only when its setting is not null. A table ID that is missing from the
// catalogue, or that belongs to another kind, is refused. Only the drift table is searched by crop
// group; nozzle and strip get an empty group, which their Find ignores.
TRunMitigation TRunMitigation::Resolve(const TMitigationCatalogue& aCatalogue, const QString& aCropGroup, double aBuffer, qint64 aDriftTable,
                                       double aNozzle, qint64 aNozzleTable, double aStrip, qint64 aStripTable)
{
    TRunMitigation m;
    m.CropGroup = aCropGroup;
    const auto part = [&aCatalogue](TPart& aPart, double aSetting, qint64 aTable, TMitigationKind aKind, const QString& aGroup) {
        if (IsNullDouble(aSetting)) return;
        const TMitigationTable* table = aCatalogue.Table(aTable);
        if (!table || table->Kind != aKind)
            throw Exception(Format("The %s %d the mitigation names is not in the database", {KindText(aKind), aTable}));
        aPart.Set = true;
        aPart.Setting = aSetting;
        aPart.Row = table->Find(aSetting, aGroup);
        aPart.Table = table->Title();
        aPart.Source = table->Source;
    };
    part(m.Buffer, aBuffer, aDriftTable, TMitigationKind::Drift, aCropGroup);
    part(m.Nozzle, aNozzle, aNozzleTable, TMitigationKind::Nozzle, QString());
    part(m.Strip, aStrip, aStripTable, TMitigationKind::Strip, QString());
    return m;
}

// Only the first RUNMITIGATION row of the run is used. With none, the default value has no part
// set, so Any() is false.
TRunMitigation TRunMitigation::OfRun(TDACDatabase& aDatabase, qint64 aRunID)
{
    TdcRUNMITIGATION rows(&aDatabase);
    rows.SetBoundFilter(TrsdRUNMITIGATION::NameRUNID(false) + QStringLiteral("=?"), {aRunID});
    rows.Open(omReplace);
    auto close = qScopeGuard([&rows] { rows.Close(); });
    if (!rows.HasItems()) return {};
    const TdciRUNMITIGATION* r = rows.Item(0);
    // When all three settings are null, the catalogue is not loaded at all.
    if (IsNullDouble(r->BUFFERWIDTH()) && IsNullDouble(r->NOZZLECLASS()) && IsNullDouble(r->STRIPWIDTH())) return {};
    try {
        return Resolve(TMitigationCatalogue::Load(aDatabase), r->CROPGROUP(), r->BUFFERWIDTH(), r->DRIFTTABLEID(), r->NOZZLECLASS(),
                       r->NOZZLETABLEID(), r->STRIPWIDTH(), r->STRIPTABLEID());
    } catch (const Exception& e) {
        // The table's own refusal is kept and is prefixed with the run and the tab where the user
        // edits it.
        throw Exception(Format("Run %d: %s (tab Entries, Mitigation)", {aRunID, e.Message()}));
    }
}
