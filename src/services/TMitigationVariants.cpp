#include "TMitigationVariants.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "RUNMITIGATION.gen.h"
#include "RUNS.gen.h"
#include "TDACDatabase.h"
#include "TMitigation.h"
#include "TRunService.h"

#include <QMap>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr int kModelPRZM = 3;
constexpr int kCaptionWidth = 50;

bool IsSet(double aValue)
{
    return !IsNullDouble(aValue);
}

double OrZero(double aValue)
{
    return IsSet(aValue) ? aValue : 0.0;
}

// "B10 N90 S20"
QString ShortName(const TMitigationChoice& aChoice)
{
    QStringList parts;
    if (IsSet(aChoice.Buffer)) parts << QStringLiteral("B") + TMitigationText::Number(aChoice.Buffer);
    if (IsSet(aChoice.Nozzle)) parts << QStringLiteral("N") + TMitigationText::Number(aChoice.Nozzle);
    if (IsSet(aChoice.Strip)) parts << QStringLiteral("S") + TMitigationText::Number(aChoice.Strip);
    return parts.join(QLatin1Char(' '));
}

QString VariantCaption(const QString& aSource, const TMitigationChoice& aChoice)
{
    const QString suffix = ShortName(aChoice);
    return aSource.left(kCaptionWidth - suffix.size() - 1).trimmed() + QLatin1Char(' ') + suffix;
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
    return std::make_tuple(OrZero(Buffer) + OrZero(Strip), OrZero(Nozzle)) <
           std::make_tuple(OrZero(aOther.Buffer) + OrZero(aOther.Strip), OrZero(aOther.Nozzle));
}

QVector<TMitigationChoice> TMitigationPlan::Combinations(bool aRunoff) const
{
    const QVector<double> none{NullDouble};
    const QVector<double>& buffers = Buffers.isEmpty() ? none : Buffers;
    const QVector<double>& nozzles = Nozzles.isEmpty() ? none : Nozzles;
    const QVector<double>& strips = Strips.isEmpty() || !aRunoff ? none : Strips;
    QVector<TMitigationChoice> all;
    for (double b : buffers)
        for (double n : nozzles)
            for (double s : strips) {
                const TMitigationChoice choice{b, n, s};
                // "none" of every measure is the original run itself
                if (IsSet(b) || IsSet(n) || IsSet(s)) all << choice;
            }
    return all;
}

void TMitigationPlan::Check(const TMitigationCatalogue& aCatalogue) const
{
    if (Buffers.isEmpty() && Nozzles.isEmpty() && Strips.isEmpty())
        throw Exception(QStringLiteral("Choose at least one buffer, nozzle class or filter strip to try"));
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
        const bool twice = std::any_of(settings.begin(), settings.end(), [value](double s) { return IsSet(s) && s == value; });
        if (twice) throw Exception(Format("%s \"%s\" names %s twice", {aWhat, aText, word}));
        settings << value;
    }
    return settings;
}

namespace TMitigationVariants {

TMitigationCreation Create(TDACDatabase& aDatabase, int aProjectID, const QList<int>& aRunIDs, const TMitigationPlan& aPlan)
{
    const TMitigationCatalogue catalogue = TMitigationCatalogue::Load(aDatabase);
    aPlan.Check(catalogue);
    TRunService service(&aDatabase, aProjectID);
    if (service.ProjectLocked())
        throw Exception(Format("Project %d is locked: no runs can be added to it", {aProjectID}));
    const qint64 driftTable = aPlan.Buffers.isEmpty() ? NullInt64 : catalogue.Default(TMitigationKind::Drift).ID;
    const qint64 nozzleTable = aPlan.Nozzles.isEmpty() ? NullInt64 : catalogue.Default(TMitigationKind::Nozzle).ID;
    const qint64 stripTable = aPlan.Strips.isEmpty() ? NullInt64 : catalogue.Default(TMitigationKind::Strip).ID;

    std::unique_ptr<TdcRUNS> runs = service.MakeRuns();
    runs->Open(omReplace);
    QMap<int, TdciRUNS*> byID;
    for (int i = 0; i < runs->Count(); ++i) byID.insert(static_cast<int>(runs->Item(i)->RUNID()), runs->Item(i));
    for (int id : aRunIDs)
        if (!byID.contains(id)) throw Exception(Format("Run %d is not a run of project %d", {id, aProjectID}));

    const QHash<int, TMitigationLink> existing = Links(aDatabase, aRunIDs);
    TMitigationCreation result;
    TdcRUNMITIGATION mitigations(&aDatabase);
    mitigations.SetBoundFilter(TrsdRUNMITIGATION::NameRUNID(false) + QStringLiteral("=?"), {-1});
    aDatabase.StartTransaction();
    try {
        mitigations.Open(omReplace);
        for (int id : aRunIDs) {
            TdciRUNS* source = byID.value(id);
            // a variant of a run with measures of its own takes the new measures instead
            const bool replace = existing.contains(id);
            const bool runoff = source->OPTLATENTRYMODEL() == kModelPRZM;
            const QVector<TMitigationChoice> choices = aPlan.Combinations(runoff);
            if (!runoff && !aPlan.Strips.isEmpty())
                result.Notes << Format("Run %d %s: no run-off or erosion, so no filter strips", {id, source->CAPTION()});
            if (choices.isEmpty()) continue;
            for (const TMitigationChoice& choice : choices) {
                int index = -1;
                TdciRUNS* copy = source->CopyItem(runs.get(), index);
                TRunService::PrepareCopy(*copy);
                copy->SetCAPTION(VariantCaption(source->CAPTION(), choice));
                copy->SetSELECTED(false);
                copy->Save();
                source->CopyDetails(copy);
                if (replace) aDatabase.Execute(QStringLiteral("DELETE FROM RUNMITIGATION WHERE RUNID=?"), {copy->RUNID()});
                TdciRUNMITIGATION* row = mitigations.Item(mitigations.Insert());
                row->SetRUNID(static_cast<int>(copy->RUNID()));
                row->SetSOURCERUNID(id);
                row->SetCROPGROUP(aPlan.CropGroup);
                row->SetBUFFERWIDTH(choice.Buffer);
                row->SetDRIFTTABLEID(IsSet(choice.Buffer) ? driftTable : NullInt64);
                row->SetNOZZLECLASS(choice.Nozzle);
                row->SetNOZZLETABLEID(IsSet(choice.Nozzle) ? nozzleTable : NullInt64);
                row->SetSTRIPWIDTH(choice.Strip);
                row->SetSTRIPTABLEID(IsSet(choice.Strip) ? stripTable : NullInt64);
                row->Save();
                result.Variants << TMitigationVariant{id, static_cast<int>(copy->RUNID()), copy->CAPTION(), choice};
            }
        }
        aDatabase.Commit();
    } catch (...) {
        aDatabase.Rollback();
        throw;
    }
    return result;
}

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
        const int source = r->SOURCERUNID() == NullInt64 ? runID : static_cast<int>(r->SOURCERUNID());
        links.insert(runID, TMitigationLink{source, TMitigationChoice{r->BUFFERWIDTH(), r->NOZZLECLASS(), r->STRIPWIDTH()}});
    }
    return links;
}

QVector<TMitigationRanking> Rank(const TRiskMatrix& aMatrix, const QHash<int, TMitigationLink>& aLinks)
{
    // the original of every run, and which originals have variants among the rows
    const auto sourceOf = [&aLinks](int aRunID) { return aLinks.contains(aRunID) ? aLinks.value(aRunID).SourceRunID : aRunID; };
    QMap<int, QString> originals;  // by id: ordered output
    QHash<int, QString> captions;
    for (const TRiskRow& row : aMatrix.Rows) {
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
                if (row.Verdict == TRiskVerdict::NoRac) r.HasRacs = false;
                if (row.Verdict == TRiskVerdict::NotCalculated) continue;
                ++r.Calculated;
                if (row.Verdict != TRiskVerdict::Pass) continue;
                const TMitigationChoice choice = aLinks.value(row.Result.RunID).Choice;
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

QString TMitigationRanking::Text() const
{
    const QString head = Format("Run %d %s, %s: ", {SourceRunID, SourceCaption, Substance});
    if (!HasRacs) return head + QStringLiteral("no RAC to judge by");
    const QString counted = Format("%d of %d calculated", {Calculated, Candidates});
    if (!Found) return head + Format("none of the combinations passes every RAC (%s)", {counted});
    return head + Format("run %d \"%s\" passes every RAC with the least: %s (%s)", {RunID, Caption, Choice.Text(), counted});
}
