#pragma once

#include "TInputDifference.h"

#include <QDialog>
#include <QSet>

class QComboBox;
class QLabel;
class QTableWidget;

// The input files of two runs side by side: changed lines marked and labelled
// with their keyword and the field's caption, unchanged stretches folded (a
// double click on a folded row opens it). The files are compared as the runs
// would write them now or, once calculated, as their results were calculated from.
class TfrmCompareInputs : public QDialog {
    Q_OBJECT
public:
    TfrmCompareInputs(QWidget* aOwner, int aLeftRunID, int aRightRunID);

    QComboBox* cbxVersion() const { return FcbxVersion; }
    QTableWidget* grdDifference() const { return FgrdDifference; }
    QLabel* lblSummary() const { return FlblSummary; }
    // The rows shown, folded stretches as one row.
    const QList<TDiffRow>& Rows() const { return FShown; }

    // Compares the files of the chosen version again; a file that cannot be
    // written or read is said in the summary line.
    void Compare();
    // Opens the folded row aRow.
    void Unfold(int aRow);

    enum : int { colLeftLine, colLeft, colRightLine, colRight, colKeyword, colCaption, colCount };

private:
    void Show();

    int FLeftRunID;
    int FRightRunID;
    QComboBox* FcbxVersion;
    QLabel* FlblSummary;
    QTableWidget* FgrdDifference;
    TInputText FLeft, FRight;
    QList<TDiffRow> FAll;
    QList<TDiffRow> FShown;
    // the first left line of each stretch the user opened
    QSet<int> FUnfolded;
};
