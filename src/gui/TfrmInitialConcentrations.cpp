/*
 * Edits the depth and content rows of one run's sediment profile in the shared editor window. The
 * constructor opens the run, takes the run's detail list as the collection, and binds the grid
 * columns and the two number edits to DEPTH and CONCENTRATION. A copied row gets an empty depth
 * and stays unsaved until the user fills it in; a warning then puts the focus on the depth edit.
 * The destructor stops the connector and clears its list while the run row that owns the list
 * still exists.
 */
#include "TfrmInitialConcentrations.h"

#include "DelphiFormat.h"
#include "KaveloTables.gen.h"
#include "TRunOfWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>

namespace {
TEditorWindow::TTexts Texts()
{
    return {
        .Name = QStringLiteral("TfrmInitialConcentrations"),
        .SingleItemCaption = TfrmInitialConcentrations::tr("item of InitialConcSediment"),
        .CaptionFormat = TfrmInitialConcentrations::tr("%s Initial content sediment"),
        .UnsavedMessage = TfrmInitialConcentrations::tr("Changes have not been saved. Save or cancel first."),
        .BrowseTitle = TfrmInitialConcentrations::tr(" Browse initial content sediments "),
        .EditTitle = TfrmInitialConcentrations::tr(" Edit initial content sediment  "),
        .NameColumn = QString(),
    };
}
QString DepthLabel()
{
    return TfrmInitialConcentrations::tr("Depth (m):");
}
}  // namespace

TfrmInitialConcentrations::TfrmInitialConcentrations(TDACDatabase* aDatabase, qint64 aRunID, QWidget* aParent)
    : TEditorWindow(aDatabase, Texts(), aParent),
      FRun(OpenRunOfWindow(aDatabase, aRunID, "TfrmInitialConcentrations")),
      FItemID(QString::number(aRunID))
{
    // the run's detail list: it takes the run's key for new rows and is locked with the run or its project
    FRuns_dcInitialConcSediment = FRun->Item(0)->INITIALCONCSEDIMENT();
    // Rows with the same depth keep a fixed order by their key.
    FRuns_dcInitialConcSediment->SetOrderBy(QStringLiteral("DEPTH, INITIALCONCSEDIMENTID"));
    SetCollection(FRuns_dcInitialConcSediment);
    AddGridColumn(tr("Depth"), 150, QStringLiteral("DEPTH"));
    AddGridColumn(tr("Concentration"), 150, QStringLiteral("CONCENTRATION"));
    // The depth edit is kept so that CopyShown can put the focus on it.
    FDepth = AddNumberEdit(QStringLiteral("edtInitialConcSedimentDepth"), DepthLabel(), QStringLiteral("DEPTH"));
    AddNumberEdit(QStringLiteral("edtInitialConcSedimentConcentration"), tr("Content (mg/kg):"), QStringLiteral("CONCENTRATION"));
    OfferRefresh();
    resize(900, 420);
}

TfrmInitialConcentrations::~TfrmInitialConcentrations()
{
    // the list goes with the run row, before the base class lets go of it
    if (Connector().State() == gsInteractive) Connector().Stop();
    Connector().ClearObjectList();
}

void TfrmInitialConcentrations::OpenCollection()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on a normal return and also when the base class throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TEditorWindow::OpenCollection();
}

int TfrmInitialConcentrations::CopyRow(int aCollectionIndex)
{
    const int index = CopyByTable<TdcINITIALCONCSEDIMENT>(aCollectionIndex);
    // one depth once: the user gives the copy its own
    FRuns_dcInitialConcSediment->Item(index)->SetDEPTH(NullDouble);
    return index;
}

void TfrmInitialConcentrations::CopyShown(TDACDatabaseClassItem*)
{
    // The message names the field with the same label text the edit shows.
    Dialogs().ShowWarning(tr("A copy is made but not yet saved to the database.\r\r") + Format(tr("Please fill in a %s"), {DepthLabel()}));
    FDepth->setFocus();
}
