/*
 * Shows the input texts of two runs side by side in a six-column read-only table. The constructor
 * builds a version combo box, a summary label and the grid, then runs Compare. Compare loads both
 * texts, either as they would be written now or as calculated, diffs them into FAll with
 * TInputDifference::Compare, and sets the summary before calling Show. Show folds FAll, reopens
 * the stretches whose first left line is in FUnfolded, and fills the grid coloured by diff kind. A
 * double-click calls Unfold, which records the stretch and rebuilds. Version changes and
 * double-clicks run through ShowErrorsOf.
 */
#include "TfrmCompareInputs.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IDialogs.h"
#include "TApplicationTexts.h"
#include "TRunInputFormatter.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Row backgrounds by diff kind; Removed and Added rows use kChanged on the side that does not hold
// the line and on the keyword and field columns.
const QColor kChanged(0xFF, 0xF2, 0xB3);
const QColor kRemoved(0xFF, 0xD6, 0xD6);
const QColor kAdded(0xD6, 0xF5, 0xD6);
const QColor kFolded(0xE8, 0xE8, 0xF0);

}  // namespace

TfrmCompareInputs::TfrmCompareInputs(QWidget* aOwner, int aLeftRunID, int aRightRunID)
    : QDialog(aOwner), FLeftRunID(aLeftRunID), FRightRunID(aRightRunID)
{
    setObjectName(QStringLiteral("frmCompareInputs"));
    // Delphi-style Format: %s takes the application name and version, the two %d take the run IDs.
    setWindowTitle(
        Format(tr("%s - Compare inputs of runs %d and %d"), {TApplicationTexts::ApplicationNameVersion(), aLeftRunID, aRightRunID}));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    FcbxVersion = new QComboBox(this);
    FcbxVersion->setObjectName(QStringLiteral("cbxVersion"));
    FcbxVersion->addItem(tr("As they would be written now"));
    FcbxVersion->addItem(tr("As the results were calculated"));
    auto* label = new QLabel(tr("&Input files:"), this);
    label->setBuddy(FcbxVersion);
    FlblSummary = new QLabel(this);
    FlblSummary->setObjectName(QStringLiteral("lblSummary"));
    FlblSummary->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(FcbxVersion);
    top->addSpacing(12);
    top->addWidget(FlblSummary, 1);

    FgrdDifference = new QTableWidget(0, colCount, this);
    FgrdDifference->setObjectName(QStringLiteral("grdDifference"));
    // The two text columns start without a header; Compare sets them to each text's Title.
    FgrdDifference->setHorizontalHeaderLabels({tr("Line"), QString(), tr("Line"), QString(), tr("Keyword"), tr("Field")});
    FgrdDifference->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FgrdDifference->setSelectionBehavior(QAbstractItemView::SelectRows);
    FgrdDifference->setWordWrap(false);
    FgrdDifference->verticalHeader()->hide();
    FgrdDifference->verticalHeader()->setDefaultSectionSize(FgrdDifference->fontMetrics().height() + 4);
    FgrdDifference->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QHeaderView* header = FgrdDifference->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(colLeftLine, 48);
    header->resizeSection(colRightLine, 48);
    header->resizeSection(colLeft, 470);
    header->resizeSection(colRight, 470);
    header->resizeSection(colKeyword, 150);
    header->setStretchLastSection(true);
    // Any row's index goes to Unfold, which ignores rows that are not folded.
    connect(FgrdDifference, &QTableWidget::cellDoubleClicked, this, [this](int aRow, int) { ShowErrorsOf([this, aRow] { Unfold(aRow); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FgrdDifference, 1);
    resize(1500, 700);

    connect(FcbxVersion, &QComboBox::currentIndexChanged, this, [this] { ShowErrorsOf([this] { Compare(); }); });
    // The first comparison runs before the dialog is shown; Compare reports its own failures in
    // the summary line.
    Compare();
}

void TfrmCompareInputs::Compare()
{
    // Both lists are emptied because stretches opened earlier refer to line numbers of the
    // previous texts.
    FAll.clear();
    FUnfolded.clear();
    // Index 1 is "As the results were calculated".
    const bool calculated = FcbxVersion->currentIndex() == 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString problem;
    try {
        FLeft = calculated ? TInputDifference::Calculated(FLeftRunID) : TInputDifference::Current(FLeftRunID);
        FRight = calculated ? TInputDifference::Calculated(FRightRunID) : TInputDifference::Current(FRightRunID);
        FAll = TInputDifference::Compare(FLeft, FRight);
    } catch (const EInputValueNotSet& e) {
        problem = e.UserText();
    } catch (const Exception& e) {
        problem = e.Message();
    }
    QApplication::restoreOverrideCursor();
    if (!problem.isEmpty()) {
        // A failure may come after FLeft was already loaded, so both texts are emptied; FAll stays
        // empty because its assignment comes last.
        FLeft = FRight = TInputText();
        FlblSummary->setText(tr("The input files cannot be compared: ") + problem);
    } else {
        int changed = 0;
        // Counts rows, not line pairs: for example, 3 Changed rows and 1 Added row give "4 lines
        // differ".
        for (const TDiffRow& r : FAll) changed += r.Kind == TDiffKind::Same ? 0 : 1;
        FlblSummary->setText(changed == 0 ? tr("The input files are equal.")
                                          : Format(tr("%d lines differ. Double-click a folded row to show its lines."), {changed}));
    }
    // On failure both headers become empty, since the titles were reset.
    FgrdDifference->setHorizontalHeaderItem(colLeft, new QTableWidgetItem(FLeft.Title));
    FgrdDifference->setHorizontalHeaderItem(colRight, new QTableWidgetItem(FRight.Title));
    Show();
}

void TfrmCompareInputs::Unfold(int aRow)
{
    // Out-of-range rows and rows that are not folded are ignored.
    if (aRow < 0 || aRow >= FShown.size() || FShown.at(aRow).Kind != TDiffKind::Folded) return;
    // The stretch is keyed by its first left line, which stays the same across rebuilds because
    // Fold always starts again from the unchanged FAll.
    FUnfolded.insert(FShown.at(aRow).Left);
    Show();
    // After the rebuild, row aRow holds the first line of the opened stretch.
    FgrdDifference->scrollToItem(FgrdDifference->item(aRow, colLeft));
}

void TfrmCompareInputs::Show()
{
    FShown.clear();
    // Folding is redone from the full list each time, then opened stretches are expanded again.
    for (const TDiffRow& row : TInputDifference::Fold(FAll)) {
        if (row.Kind != TDiffKind::Folded || !FUnfolded.contains(row.Left)) {
            FShown << row;
            continue;
        }
        for (qsizetype k = 0; k < FAll.size(); ++k)
            if (FAll.at(k).Kind == TDiffKind::Same && FAll.at(k).Left == row.Left) {
                FShown << FAll.mid(k, row.Count);
                break;
            }
    }
    // Clearing to zero rows first drops every old item before the grid is sized to the new row
    // count.
    FgrdDifference->setRowCount(0);
    FgrdDifference->setRowCount(static_cast<int>(FShown.size()));
    for (int i = 0; i < FShown.size(); ++i) {
        const TDiffRow& r = FShown.at(i);
        const auto cell = [&](int aColumn, const QString& aText) {
            auto* item = new QTableWidgetItem(aText);
            // the columns cut long lines: the whole text on hovering
            if (aColumn == colLeft || aColumn == colRight || aColumn == colCaption) item->setToolTip(aText);
            if (aColumn == colLeftLine || aColumn == colRightLine) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            switch (r.Kind) {
            case TDiffKind::Changed: item->setBackground(kChanged); break;
            // Removed rows: kRemoved for the left line number and text, kChanged elsewhere.
            case TDiffKind::Removed: item->setBackground(aColumn <= colLeft ? kRemoved : kChanged); break;
            case TDiffKind::Added: item->setBackground(aColumn == colRightLine || aColumn == colRight ? kAdded : kChanged); break;
            case TDiffKind::Folded: item->setBackground(kFolded); break;
            case TDiffKind::Same: break;
            }
            FgrdDifference->setItem(i, aColumn, item);
        };
        if (r.Kind == TDiffKind::Folded) {
            cell(colLeftLine, QString());
            // Line ranges are shown 1-based: Left 10 and Count 25 read "(11 to 35)".
            cell(colLeft, Format(tr("... %d unchanged lines (%d to %d) ..."), {r.Count, r.Left + 1, r.Left + r.Count}));
            cell(colRightLine, QString());
            cell(colRight, Format(tr("... %d unchanged lines (%d to %d) ..."), {r.Count, r.Right + 1, r.Right + r.Count}));
            cell(colKeyword, QString());
            cell(colCaption, QString());
            continue;
        }
        // A negative Left or Right marks a line present on one side only, so that side stays
        // blank; indices are 0-based and shown +1.
        cell(colLeftLine, r.Left >= 0 ? QString::number(r.Left + 1) : QString());
        cell(colLeft, r.Left >= 0 ? FLeft.Lines.at(r.Left) : QString());
        cell(colRightLine, r.Right >= 0 ? QString::number(r.Right + 1) : QString());
        cell(colRight, r.Right >= 0 ? FRight.Lines.at(r.Right) : QString());
        cell(colKeyword, r.Keyword);
        cell(colCaption, r.Caption);
    }
}
