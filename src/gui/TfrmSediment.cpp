/*
 * Builds the sediment editor: a grid of sediments with an embedded editor for the horizons of the
 * selected sediment. Each time the sediments' shown row changes, ControlsShown passes that row to
 * ShowHorizonsOf, which swaps in a horizon collection filtered on the sediment's key. Both
 * editors' connectors report status changes to LockEachOther, so a grid with an unsaved row turns
 * off editing in the other. Closing asks both editors in turn. The building-block lookup opens an
 * editor given by the caller or, by default, a modal TfrmBuildingBlocks.
 */
#include "TfrmSediment.h"

#include "KaveloTables.gen.h"
#include "TfrmBuildingBlocks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Texts of the sediment window; each row is named by its CAPTION.
TEditorWindow::TTexts SedimentTexts()
{
    return {
        .Name = QStringLiteral("TfrmSediment"),
        .SingleItemCaption = TfrmSediment::tr("item of Sediment"),
        .CaptionFormat = TfrmSediment::tr("%s Sediments"),
        .UnsavedMessage = TfrmSediment::tr("Changes have not been saved to this item of Sediment, save or cancel first."),
        .BrowseTitle = TfrmSediment::tr(" Browse Sediments "),
        .EditTitle = TfrmSediment::tr(" Edit Sediment "),
        .NameColumn = QStringLiteral("CAPTION"),
    };
}
// Texts of the horizons part; no name column is set for its rows.
TEditorWindow::TTexts HorizonTexts()
{
    return {
        .Name = QStringLiteral("TSedimentHorizons"),
        .SingleItemCaption = TSedimentHorizons::tr("item of SedimentxBuildingBlock"),
        .CaptionFormat = TSedimentHorizons::tr("%s Sediments"),
        .UnsavedMessage =
            TSedimentHorizons::tr("Changes have not been saved to this item of SedimentxBuildingBlock, save or cancel first."),
        .BrowseTitle = TSedimentHorizons::tr(" Browse Sediment Horizons "),
        .EditTitle = TSedimentHorizons::tr(" Edit Sediment Horizon "),
        .NameColumn = QString(),
    };
}
}  // namespace

TSedimentHorizons::TSedimentHorizons(TDACDatabase* aDatabase, std::function<void(const QString&)> aBuildingBlockEditor, QWidget* aParent)
    : TEditorWindow(aDatabase, HorizonTexts(), aParent)
{
    // Qt::Widget turns the editor into a child widget inside the sediment window instead of a
    // window of its own, and its close button is hidden.
    setWindowFlags(Qt::Widget);
    layout()->setContentsMargins(0, 0, 0, 0);  // lined up with the sediments above
    CloseButton()->hide();
    // This first collection is unfiltered; ShowHorizonsOf replaces it with one filtered on the
    // shown sediment.
    SetCollection(std::make_unique<TdcSEDIMENTXBUILDINGBLOCK>(aDatabase));
    AddGridColumn(tr("Horizon no."), 70, QStringLiteral("LAYERID"));
    AddGridColumn(tr("Building Block"), 90, QStringLiteral("BUILDINGBLOCKID"));
    AddGridColumn(tr("Thickness"), 70, QStringLiteral("THICKNESS"));
    AddGridColumn(tr("No. of segments"), 90, QStringLiteral("NUMBEROFSEGMENTS"));
    // The Horizon no. edit is kept so CopyShown can move the focus there.
    FLayer = AddIntegerEdit(QStringLiteral("edtSedimentxBuildingBlockLayerID"), tr("Horizon no.:"), QStringLiteral("LAYERID"));
    AddIntegerEdit(QStringLiteral("edtSedimentxBuildingBlockNumberOfSegments"), tr("No. of segments:"), QStringLiteral("NUMBEROFSEGMENTS"));
    AddNumberEdit(QStringLiteral("edtSedimentxBuildingBlockThickness"), tr("Thickness of horizon (m):"), QStringLiteral("THICKNESS"));
    AddLookup(QStringLiteral("cbxBuildingBlock"), tr("Sediment Building Block code:"), QStringLiteral("BUILDINGBLOCKID"),
              std::make_unique<TdcBUILDINGBLOCKS>(aDatabase), QStringLiteral("CAPTION"), std::move(aBuildingBlockEditor));
}

void TSedimentHorizons::ShowHorizonsOf(TdciSEDIMENT* aSediment)
{
    // An edit in progress is stopped before the collection it belongs to is replaced.
    if (Connector().State() == gsInteractive) Connector().Stop();
    // A null sediment or one that is only an inserted row gives an empty key.
    FSedimentID = aSediment && aSediment->ItemState() != isInserted ? aSediment->ItemID() : QString();
    auto horizons = std::make_unique<TdcSEDIMENTXBUILDINGBLOCK>(Database());
    if (!FSedimentID.isEmpty()) {
        // The filter keeps only this sediment's horizons, and SetSEDIMENTID gives horizons added
        // here the same key.
        horizons->SetBoundFilter(QStringLiteral("SEDIMENTID=?"), {FSedimentID.toInt()});
        horizons->SetSEDIMENTID(FSedimentID.toInt());
    }
    // a standard sediment keeps its horizons; an unsaved one has no key to give them
    horizons->SetObjectListLocked(FSedimentID.isEmpty() || aSediment->IsLocked());
    SetCollection(std::move(horizons));
    SetItemIDToSelect(QString());
    Refresh();
}

// Opens in omEmpty mode when no sediment key is held and in omReplace mode otherwise, then sorts
// the horizons on LAYERID.
void TSedimentHorizons::OpenCollection()
{
    auto& horizons = static_cast<TdcSEDIMENTXBUILDINGBLOCK&>(Collection());
    horizons.Open(FSedimentID.isEmpty() ? omEmpty : omReplace);
    horizons.SortOnLAYERID(true);
}

int TSedimentHorizons::CopyRow(int aCollectionIndex)
{
    // The base copies the row and returns the copy's collection index; its number is cleared next.
    const int index = TEditorWindow::CopyRow(aCollectionIndex);
    // two horizons of a sediment never share a number: the user gives the copy its own
    Collection().Item(index)->SetValue(QStringLiteral("LAYERID"), QVariant());
    return index;
}

// SaveCopyAtOnce is false, so the copy stays unsaved with its number cleared; the user is told and
// sent to the Horizon no. edit.
void TSedimentHorizons::CopyShown(TDACDatabaseClassItem*)
{
    Dialogs().ShowWarning(tr("A copy is made but not yet saved to the database.\n\nPlease fill in a Horizon no.:"));
    FLayer->setFocus();
}

// The default building-block editor: a modal TfrmBuildingBlocks over this window, opened on the
// block whose ID the lookup passes.
TfrmSediment::TfrmSediment(TDACDatabase* aDatabase, QWidget* aParent)
    : TfrmSediment(
          aDatabase,
          [this, aDatabase](const QString& aItemID) {
              TfrmBuildingBlocks blocks(aDatabase, this);
              blocks.SetItemIDToSelect(aItemID);
              blocks.exec();
          },
          aParent)
{
}

TfrmSediment::TfrmSediment(TDACDatabase* aDatabase, TOpenEditor aBuildingBlockEditor, QWidget* aParent)
    : TEditorWindow(aDatabase, SedimentTexts(), aParent)
{
    SetCollection(std::make_unique<TdcSEDIMENT>(aDatabase));
    AddGridColumn(tr("Name"), 110, QStringLiteral("CAPTION"));
    AddGridColumn(tr("Description"), 135, QStringLiteral("DESCRIPTION"));
    AddGridColumn(tr("Sed.Properties"), 82, QStringLiteral("OPTSEDPROPERTIES"));
    AddTextEdit(QStringLiteral("edtSedimentCaption"), tr("Name:"), QStringLiteral("CAPTION"));
    AddTextEdit(QStringLiteral("edtSedimentDescription"), tr("Description:"), QStringLiteral("DESCRIPTION"));
    AddLookup(QStringLiteral("cbxSedProperties"), tr("Sediment properties:"), QStringLiteral("OPTSEDPROPERTIES"),
              std::make_unique<TdcSEDPROPERTIES>(aDatabase), QStringLiteral("CAPTION"));

    // The horizons editor goes in at index 1 of the window's vertical layout, with stretch 1 so it
    // takes the spare height.
    FHorizons = new TSedimentHorizons(aDatabase, std::move(aBuildingBlockEditor), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, FHorizons, 1);
    // A status change of either connector reruns LockEachOther, so each side's editing follows the
    // other's unsaved row.
    connect(&Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmSediment::LockEachOther);
    connect(&FHorizons->Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmSediment::LockEachOther);
    resize(1120, 760);
}

TfrmSediment::~TfrmSediment()
{
    // the connectors stop after this part of the window is gone: they must not call it back
    disconnect(&Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmSediment::LockEachOther);
    disconnect(&FHorizons->Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmSediment::LockEachOther);
}

// Horizons can be edited only while the sediment grid has no unsaved row, and sediments only while
// the horizons have none: a new, unsaved sediment turns off horizon editing until it is saved or
// cancelled.
void TfrmSediment::LockEachOther()
{
    Guarded([this] {
        FHorizons->Connector().SetEnableEditing(!HasUnsavedRow());
        Connector().SetEnableEditing(!FHorizons->HasUnsavedRow());
    });
}

// Reloads the horizons only when the shown sediment changes or the horizons' connector is stopped.
void TfrmSediment::ControlsShown(TDACDatabaseClassItem* aItem)
{
    // The key gets a '+' for an inserted row, so a new row and a saved one with the same ItemID
    // differ, as in "12" against "12+"; no item gives an empty key.
    const QString shown = aItem ? aItem->ItemID() + (aItem->ItemState() == isInserted ? QStringLiteral("+") : QString()) : QString();
    if (shown == FShownSediment && FHorizons->Connector().State() != gsStopped) return;
    FShownSediment = shown;
    FHorizons->ShowHorizonsOf(static_cast<TdciSEDIMENT*>(aItem));
}

bool TfrmSediment::AskSaveBeforeClose()
{
    // The sediments are asked first; if they refuse, the horizons are not asked at all.
    return TEditorWindow::AskSaveBeforeClose() && FHorizons->AskSaveBeforeClose();
}

bool TfrmSediment::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    // The sediment's horizons are offered as its dependents under the table name
    // SedimentxBuildingBlock.
    aAsked = false;
    return AskDependents(*static_cast<TdciSEDIMENT*>(aItem)->SEDIMENTXBUILDINGBLOCK(), QStringLiteral("SedimentxBuildingBlock"), aAsked);
}

int TfrmSediment::CopyRow(int aCollectionIndex)
{
    return CopyByTable<TdcSEDIMENT>(aCollectionIndex);
}

void TfrmSediment::CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy)
{
    // Once the copy is saved, CopyDetails is called on the source with the copy.
    static_cast<TdciSEDIMENT*>(aSource)->CopyDetails(static_cast<TdciSEDIMENT*>(aCopy));
}
