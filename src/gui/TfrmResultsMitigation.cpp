// The Risk tab's ranking of mitigation variants: per original run and substance, the least
// restrictive combination of measures whose cells all pass.
#include "TfrmResults.h"

#include "TDACDatabase.h"
#include "TMitigationVariants.h"
#include "ui_TfrmResults.h"

#include <QLabel>

// Makes the label on the first call, then refills it on each call. The label is hidden when no
// ranking of the matrix has RACs. MitigationRanking then gives an empty string, as it does before
// the first call.
void TfrmResults::ShowMitigationRanking(const TRiskMatrix& aMatrix)
{
    if (!FMitigationRanking) {
        FMitigationRanking = new QLabel(FUi->tabRisk);
        FMitigationRanking->setObjectName(QStringLiteral("lblMitigationRanking"));
        FMitigationRanking->setWordWrap(true);
        FMitigationRanking->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // between the matrix and its summary
        FUi->layRisk->insertWidget(1, FMitigationRanking);
    }
    // Each run is taken once, in the order its first row appears in the matrix, so the links are
    // asked for that list of runs in a single call.
    QList<int> runs;
    for (const TRiskRow& row : aMatrix.Rows)
        if (!runs.contains(row.Result.RunID)) runs << row.Result.RunID;
    QStringList lines;
    const auto rankings = TMitigationVariants::Rank(aMatrix, TMitigationVariants::Links(TDACDatabaseConnection::GetSingleton().GetDACDatabase(), runs));
    for (const TMitigationRanking& r : rankings)
        if (r.HasRacs) lines << r.Text();
    // The heading is added only above at least one ranking line, so a matrix without RACs leaves
    // the text empty and the label hidden.
    if (!lines.isEmpty()) lines.prepend(tr("Mitigation: the least restrictive combination per run and substance (fewest metres of buffer and strip, then the lowest nozzle class):"));
    FMitigationRanking->setText(lines.join(QLatin1Char('\n')));
    FMitigationRanking->setVisible(!lines.isEmpty());
}

QString TfrmResults::MitigationRanking() const
{
    // Gives text only while the label exists and is not hidden; before ShowMitigationRanking has
    // run, or when it found nothing to rank, the result is an empty string.
    return FMitigationRanking && !FMitigationRanking->isHidden() ? FMitigationRanking->text() : QString();
}
