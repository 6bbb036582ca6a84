/*
 * Makes mitigation variants, which are copies of runs that each carry one combination of buffer
 * width, nozzle class and filter strip width in a RUNMITIGATION row, and ranks them by risk
 * results. A plan's lists come from ParseList, are checked against the catalogue's default tables
 * by Check and expanded by Combinations. Create then names every copy and checks each name against
 * the project before anything is written. In one transaction it inserts the RUNS rows under
 * consecutive new keys, copies each source's details and saves the measures row. Links reads back
 * each run's source and measures, and Rank uses them with a risk matrix to pick, per original and
 * substance, the least restrictive passing run.
 */
#include "TMitigationVariants.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "RUNMITIGATION.gen.h"
#include "KaveloTables.gen.h"
#include "DateTimeUtils.h"
#include "TDACDatabase.h"
#include "TMitigation.h"
#include "TPrintDefaults.h"
#include "TRunService.h"

#include <QMap>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// The lateral-entry model value that HasRunoff treats as having run-off and erosion.
constexpr int kModelPRZM = 3;
// Longest variant caption: the source's caption is cut so that it, a space and the measures suffix
// fit in this many characters.
constexpr int kCaptionWidth = 50;

bool IsSet(double aValue)
{
    return !IsNullDouble(aValue);
}

double OrZero(double aValue)
{
    // A measure left out counts as zero metres or class zero when choices are compared.
    return IsSet(aValue) ? aValue : 0.0;
}

// "B10 N90 S20"
QString ShortName(const TMitigationChoice& aChoice)
{
    QStringList parts;
    // Unset measures are skipped, so a choice with no measure set gives an empty string.
    if (IsSet(aChoice.Buffer)) parts << QStringLiteral("B") + TMitigationText::Number(aChoice.Buffer);
    if (IsSet(aChoice.Nozzle)) parts << QStringLiteral("N") + TMitigationText::Number(aChoice.Nozzle);
    if (IsSet(aChoice.Strip)) parts << QStringLiteral("S") + TMitigationText::Number(aChoice.Strip);
    return parts.join(QLatin1Char(' '));
}

QString VariantCaption(const QString& aSource, const TMitigationChoice& aChoice)
{
    const QString suffix = ShortName(aChoice);
    // Example: suffix "B10 N90 S20" is 11 characters, so at most 38 of the source's are kept,
    // trimmed, and "R1 stream runoff" becomes "R1 stream runoff B10 N90 S20".
    return aSource.left(kCaptionWidth - suffix.size() - 1).trimmed() + QLatin1Char(' ') + suffix;
}

// The run's detail lists open once for all its copies (a copy opens a closed one and closes it
// again, a query per detail and copy).
void OpenDetails(TdciRUNS& aRun)
{
    // Create calls this only when the source changes, so a run copied many times opens its details
    // once before CopyDetails.
    aRun.RUNPRINTOUTPUTDISTANCE()->Open(omReplace);
    aRun.INITIALCONCSEDIMENT()->Open(omReplace);
    aRun.dcINITIALCONCWL()->Open(omReplace);
    aRun.RUNPRINTVARIABLES()->Open(omReplace);
    aRun.CFMETABOLITEUPSTREAMCATCHMENT()->Open(omReplace);
    aRun.RunStatus()->Open(omReplace);
    aRun.RUNMITIGATION()->Open(omReplace);
}

// INSERT of a copy of a run (parameters: the new key, the name, the run copied), as a copy is made
// in the windows: every column, unlocked, unselected, without results and made now.
QString CopyRunStatement(const TDACDatabase& aDatabase)
{
    // Rendered once as SQL literals, so every copy made by one statement gets the same creation
    // and modification time.
    const QString no = aDatabase.ServerBooleanToStr(false, true);
    const QString now = aDatabase.ServerDateTimeToStr(true, Now());
    QStringList columns, values;
    // Every RUNS column is listed and selects itself from the source row, except those replaced
    // here. Example: columns RUNID, CAPTION, LOCKED, X give "SELECT ?,?,<no>,X FROM RUNS WHERE
    // RUNID=?", whose parameters are bound as new key, caption, source key.
    for (const TDACClassColumn& c : TdcRUNS::Columns()) {
        columns << c.Name;
        if (c.Name == QLatin1String("RUNID") || c.Name == QLatin1String("CAPTION")) values << QStringLiteral("?");
        else if (c.Name == QLatin1String("LOCKED") || c.Name == QLatin1String("SELECTED")) values << no;
        else if (c.Name == QLatin1String("RUNRESULTS")) values << QStringLiteral("''");
        else if (c.Name == QLatin1String("CREATIONDATE") || c.Name == QLatin1String("MODIFICATIONDATE")) values << now;
        else values << c.Name;
    }
    return QStringLiteral("INSERT INTO RUNS (%1) SELECT %2 FROM RUNS WHERE RUNID=?").arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

}  // namespace

QString TMitigationChoice::Text() const
{
    QStringList parts;
    if (IsSet(Buffer)) parts << Format("buffer %s m", {TMitigationText::Number(Buffer)});
    if (IsSet(Nozzle)) parts << Format("nozzle %s %%", {TMitigationText::Number(Nozzle)});
    if (IsSet(Strip)) parts << Format("strip %s m", {TMitigationText::Number(Strip)});
    return parts.isEmpty() ? QStringLiteral("no mitigation") : parts.join(QStringLiteral(", "));
}

bool TMitigationChoice::LessRestrictiveThan(const TMitigationChoice& aOther) const
{
    // Tuples compare metres first, the nozzle class only on a tie. Example: {S5, N90} gives (5,
    // 90) and {B10} gives (10, 0), so the strip choice is less restrictive. Buffer and strip are
    // summed, so B10 and S10 tie both ways.
    return std::make_tuple(OrZero(Buffer) + OrZero(Strip), OrZero(Nozzle)) <
           std::make_tuple(OrZero(aOther.Buffer) + OrZero(aOther.Strip), OrZero(aOther.Nozzle));
}

QVector<TMitigationChoice> TMitigationPlan::Combinations(bool aRunoff) const
{
    // An empty list stands for the single setting "none", so the loops still run once for that
    // measure; strips are also "none" for a run without run-off.
    const QVector<double> none{NullDouble};
    const QVector<double>& buffers = Buffers.isEmpty() ? none : Buffers;
    const QVector<double>& nozzles = Nozzles.isEmpty() ? none : Nozzles;
    const QVector<double>& strips = Strips.isEmpty() || !aRunoff ? none : Strips;
    QVector<TMitigationChoice> all;
    for (double b : buffers)
        for (double n : nozzles)
            for (double s : strips) {
                // Example: Buffers {none, 5}, Nozzles empty, Strips {20} with run-off gives S20
                // and B5 S20; without run-off only B5, since none/none/none is dropped.
                const TMitigationChoice choice{b, n, s};
                // "none" of every measure is the original run itself
                if (IsSet(b) || IsSet(n) || IsSet(s)) all << choice;
            }
    return all;
}

void TMitigationPlan::Check(const TMitigationCatalogue& aCatalogue) const
{
    // Only the lists' emptiness is checked: a plan listing nothing but "none" passes here, yields
    // no combinations, and Create then returns no variants.
    if (Buffers.isEmpty() && Nozzles.isEmpty() && Strips.isEmpty())
        throw Exception(QStringLiteral("Choose at least one buffer, nozzle class or filter strip to try"));
    // Each set value is looked up in the default table of its kind, buffers with the plan's crop
    // group; the lookup's result is discarded.
    const auto check = [&aCatalogue](const QVector<double>& aSettings, TMitigationKind aKind, const QString& aGroup) {
        for (double s : aSettings)
            if (IsSet(s)) aCatalogue.Default(aKind).Find(s, aGroup);
    };
    check(Buffers, TMitigationKind::Drift, CropGroup);
    check(Nozzles, TMitigationKind::Nozzle, QString());
    check(Strips, TMitigationKind::Strip, QString());
}

QVector<double> TMitigationPlan::ParseList(const QString& aText, const QString& aWhat)
{
    QVector<double> settings;
    // Example: "5, none,10" gives {5, none, 10}. A second "none" is dropped silently while a
    // repeated number raises; "0", "-5", "abc" and an empty text (one empty word) all raise.
    for (const QString& raw : aText.split(QLatin1Char(','))) {
        const QString word = raw.trimmed();
        if (word.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0) {
            if (!settings.contains(NullDouble)) settings << NullDouble;
            continue;
        }
        bool ok = false;
        const double value = word.toDouble(&ok);
        if (!ok || !std::isfinite(value) || value <= 0)
            throw Exception(Format("%s \"%s\": \"%s\" is neither a positive number nor none", {aWhat, aText, word}));
        // The IsSet guard keeps the null "none" entry out of the numeric comparison.
        const bool twice = std::any_of(settings.begin(), settings.end(), [value](double s) { return IsSet(s) && s == value; });
        if (twice) throw Exception(Format("%s \"%s\" names %s twice", {aWhat, aText, word}));
        settings << value;
    }
    return settings;
}

namespace TMitigationVariants {

bool HasRunoff(int aLateralEntryModel)
{
    return aLateralEntryModel == kModelPRZM;
}

// Everything that can refuse the request (plan check, project lock, unknown run, name clash) runs
// before the transaction, so those failures write nothing.
TMitigationCreation Create(TDACDatabase& aDatabase, int aProjectID, const QList<int>& aRunIDs, const TMitigationPlan& aPlan)
{
    const TMitigationCatalogue catalogue = TMitigationCatalogue::Load(aDatabase);
    aPlan.Check(catalogue);
    TRunService service(&aDatabase, aProjectID);
    if (service.ProjectLocked())
        throw Exception(Format("Project %d is locked: no runs can be added to it", {aProjectID}));
    // A table ID is recorded only for measures the plan uses, and per row only when that row's
    // choice sets the measure.
    const qint64 driftTable = aPlan.Buffers.isEmpty() ? NullInt64 : catalogue.Default(TMitigationKind::Drift).ID;
    const qint64 nozzleTable = aPlan.Nozzles.isEmpty() ? NullInt64 : catalogue.Default(TMitigationKind::Nozzle).ID;
    const qint64 stripTable = aPlan.Strips.isEmpty() ? NullInt64 : catalogue.Default(TMitigationKind::Strip).ID;

    std::unique_ptr<TdcRUNS> runs = service.MakeRuns();
    runs->Open(omReplace);
    QMap<int, TdciRUNS*> byID;
    // a run's name is unique in its project and crop: checked here against every run at once, where
    // each row's own check would read the project's runs again
    QSet<QString> names;
    // Key: trimmed, upper-cased caption, a tab, the upper-cased crop, so "Run A " and "RUN A" in
    // the same crop clash.
    const auto nameKey = [](const QString& aCaption, const QString& aCrop) { return aCaption.trimmed().toUpper() + QLatin1Char('\t') + aCrop.toUpper(); };
    for (int i = 0; i < runs->Count(); ++i) {
        TdciRUNS* run = runs->Item(i);
        byID.insert(static_cast<int>(run->RUNID()), run);
        names.insert(nameKey(run->CAPTION(), run->FOCUSCROPNR()));
    }
    TMitigationCreation result;
    // New names join the set as they are made, so variants clash with each other as well as with
    // stored runs; a second mention of the same run clashes with its own first variants.
    for (int id : aRunIDs) {
        const TdciRUNS* source = byID.value(id);
        if (!source) throw Exception(Format("Run %d is not a run of project %d", {id, aProjectID}));
        const bool runoff = HasRunoff(source->OPTLATENTRYMODEL());
        if (!runoff && !aPlan.Strips.isEmpty())
            result.Notes << Format("Run %d %s: no run-off or erosion, so no filter strips", {id, source->CAPTION()});
        for (const TMitigationChoice& choice : aPlan.Combinations(runoff)) {
            const QString caption = VariantCaption(source->CAPTION(), choice);
            if (names.contains(nameKey(caption, source->FOCUSCROPNR())))
                throw Exception(Format("Project %d has a run named \"%s\" already: delete or rename it first", {aProjectID, caption}));
            names.insert(nameKey(caption, source->FOCUSCROPNR()));
            result.Variants << TMitigationVariant{id, 0, caption, choice};
        }
    }
    // No combination for any run: nothing is read or written.
    if (result.Variants.isEmpty()) return result;

    const QHash<int, TMitigationLink> existing = Links(aDatabase, aRunIDs);
    TdcRUNMITIGATION mitigations(&aDatabase);
    // RUNID=-1 keeps the list empty; it is opened only to insert rows.
    mitigations.SetBoundFilter(TrsdRUNMITIGATION::NameRUNID(false) + QStringLiteral("=?"), {-1});
    aDatabase.StartTransaction();
    try {
        // a copy's output variables start from the dictionary's defaults: read it once
        const TPrintDefaultsScope defaults(&aDatabase);
        const int count = static_cast<int>(result.Variants.size());
        // The returned ID is taken as the last of count reserved keys. Example: count 4 and 103
        // returned give keys 100 to 103.
        const qint64 first = aDatabase.GetNewID(QStringLiteral("RUNS"), TrsdRUNS::NameRUNID(false), count, false) - count + 1;
        const QString insert = CopyRunStatement(aDatabase);
        for (int i = 0; i < count; ++i) {
            TMitigationVariant& v = result.Variants[i];
            v.RunID = static_cast<int>(first + i);
            // Parameters in the order of CopyRunStatement's placeholders: new key, caption, source
            // key.
            aDatabase.Execute(insert, {first + i, v.Caption, v.SourceRunID});
        }
        TdcRUNS copies(&aDatabase);
        // Read back ordered by key, so copies.Item(i) is variant i with key first + i, which the
        // assert relies on.
        copies.SetBoundFilter(TrsdRUNS::NameRUNID(false) + QStringLiteral(">=? AND ") + TrsdRUNS::NameRUNID(false) + QStringLiteral("<=?"),
                              {first, first + count - 1});
        copies.SetOrderBy(TrsdRUNS::NameRUNID(false));
        copies.Open(omReplace);
        mitigations.Open(omReplace);
        KAVELO_ASSERT(copies.Count() == count, Format("%d of %d variant runs were stored", {copies.Count(), count}));
        // Create appends all of a source's combinations together, so tracking the last source
        // opens each source's details once per stretch.
        int opened = 0;
        for (int i = 0; i < count; ++i) {
            const TMitigationVariant& v = result.Variants[i];
            TdciRUNS* source = byID.value(v.SourceRunID);
            if (v.SourceRunID != opened) OpenDetails(*source);
            opened = v.SourceRunID;
            TdciRUNS* copy = copies.Item(i);
            source->CopyDetails(copy);
            // a variant of a run with measures of its own takes the new measures instead
            if (existing.contains(v.SourceRunID)) aDatabase.Execute(QStringLiteral("DELETE FROM RUNMITIGATION WHERE RUNID=?"), {v.RunID});
            // SOURCERUNID names the run copied, even when that run is itself a variant.
            TdciRUNMITIGATION* row = mitigations.Item(mitigations.Insert());
            row->SetRUNID(v.RunID);
            row->SetSOURCERUNID(v.SourceRunID);
            row->SetCROPGROUP(aPlan.CropGroup);
            row->SetBUFFERWIDTH(v.Choice.Buffer);
            row->SetDRIFTTABLEID(IsSet(v.Choice.Buffer) ? driftTable : NullInt64);
            row->SetNOZZLECLASS(v.Choice.Nozzle);
            row->SetNOZZLETABLEID(IsSet(v.Choice.Nozzle) ? nozzleTable : NullInt64);
            row->SetSTRIPWIDTH(v.Choice.Strip);
            row->SetSTRIPTABLEID(IsSet(v.Choice.Strip) ? stripTable : NullInt64);
            row->Save();
        }
        aDatabase.Commit();
    } catch (...) {
        aDatabase.Rollback();
        throw;
    }
    return result;
}

// Reads the whole RUNMITIGATION table and filters in memory; the guard closes it on return and on
// a raise. A later row for the same run replaces an earlier one.
QHash<int, TMitigationLink> Links(TDACDatabase& aDatabase, const QList<int>& aRunIDs)
{
    QHash<int, TMitigationLink> links;
    if (aRunIDs.isEmpty()) return links;
    const QSet<int> wanted(aRunIDs.begin(), aRunIDs.end());
    TdcRUNMITIGATION rows(&aDatabase);
    rows.Open(omReplace);
    auto close = qScopeGuard([&rows] { rows.Close(); });
    for (int i = 0; i < rows.Count(); ++i) {
        const TdciRUNMITIGATION* r = rows.Item(i);
        const int runID = static_cast<int>(r->RUNID());
        if (!wanted.contains(runID)) continue;
        // A null source marks the run as its own original.
        const int source = r->SOURCERUNID() == NullInt64 ? runID : static_cast<int>(r->SOURCERUNID());
        links.insert(runID, TMitigationLink{source, TMitigationChoice{r->BUFFERWIDTH(), r->NOZZLECLASS(), r->STRIPWIDTH()}});
    }
    return links;
}

// An original with no link is its own source, so its row counts among its candidates with the
// all-"none" choice, the least restrictive, and wins whenever it passes. Originals with no variant
// among the rows get no ranking.
QVector<TMitigationRanking> Rank(const TRiskMatrix& aMatrix, const QHash<int, TMitigationLink>& aLinks)
{
    // the original of every run, and which originals have variants among the rows
    const auto sourceOf = [&aLinks](int aRunID) { return aLinks.contains(aRunID) ? aLinks.value(aRunID).SourceRunID : aRunID; };
    QMap<int, QString> originals;  // by id: ordered output
    QHash<int, QString> captions;
    for (const TRiskRow& row : aMatrix.Rows) {
        // The original's caption is known only if its own row is in the matrix; otherwise
        // SourceCaption stays empty.
        captions.insert(row.Result.RunID, row.Result.Caption);
        const int source = sourceOf(row.Result.RunID);
        if (source != row.Result.RunID) originals.insert(source, QString());
    }
    QVector<TMitigationRanking> rankings;
    for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
        QStringList substances;
        for (const TRiskRow& row : aMatrix.Rows)
            if (sourceOf(row.Result.RunID) == it.key() && !substances.contains(row.Result.Substance)) substances << row.Result.Substance;
        for (const QString& substance : substances) {
            TMitigationRanking r;
            r.SourceRunID = it.key();
            r.SourceCaption = captions.value(it.key());
            r.Substance = substance;
            for (const TRiskRow& row : aMatrix.Rows) {
                if (sourceOf(row.Result.RunID) != it.key() || row.Result.Substance != substance) continue;
                ++r.Candidates;
                // One row without RACs marks the whole ranking, and Text then reports only that.
                if (row.Verdict == TRiskVerdict::NoRac) r.HasRacs = false;
                if (row.Verdict == TRiskVerdict::NotCalculated) continue;
                ++r.Calculated;
                if (row.Verdict != TRiskVerdict::Pass) continue;
                const TMitigationChoice choice = aLinks.value(row.Result.RunID).Choice;
                // A choice equally restrictive both ways, such as B10 against S10, is won by the
                // lower run ID, so the result does not depend on row order.
                const bool better = !r.Found || choice.LessRestrictiveThan(r.Choice) ||
                                    (!r.Choice.LessRestrictiveThan(choice) && row.Result.RunID < r.RunID);
                if (!better) continue;
                r.Found = true;
                r.RunID = row.Result.RunID;
                r.Caption = row.Result.Caption;
                r.Choice = choice;
            }
            rankings << r;
        }
    }
    return rankings;
}

}  // namespace TMitigationVariants

// HasRacs is checked before Found, so a ranking with a missing RAC never names a passing run.
QString TMitigationRanking::Text() const
{
    const QString head = Format("Run %d %s, %s: ", {SourceRunID, SourceCaption, Substance});
    if (!HasRacs) return head + QStringLiteral("no RAC to judge by");
    const QString counted = Format("%d of %d calculated", {Calculated, Candidates});
    if (!Found) return head + Format("none of the combinations passes every RAC (%s)", {counted});
    return head + Format("run %d \"%s\" passes every RAC with the least: %s (%s)", {RunID, Caption, Choice.Text(), counted});
}
