#include "TfrmSediment.h"

#include "KaveloTables.gen.h"
#include "TfrmBuildingBlocks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const TEditorWindow::TTexts SedimentTexts{
    .Name = QStringLiteral("TfrmSediment"),
    .SingleItemCaption = QStringLiteral("item of Sediment"),
    .CaptionFormat = QStringLiteral("%s Sediments"),
    .UnsavedMessage = QStringLiteral("Changes have not been saved to this item of Sediment, save or cancel first."),
    .BrowseTitle = QStringLiteral(" Browse Sediments "),
    .EditTitle = QStringLiteral(" Edit Sediment "),
    .NameColumn = QStringLiteral("CAPTION"),
};
const TEditorWindow::TTexts HorizonTexts{
    .Name = QStringLiteral("TSedimentHorizons"),
    .SingleItemCaption = QStringLiteral("item of SedimentxBuildingBlock"),
    .CaptionFormat = QStringLiteral("%s Sediments"),
    .UnsavedMessage = QStringLiteral("Changes have not been saved to this item of SedimentxBuildingBlock, save or cancel first."),
    .BrowseTitle = QStringLiteral(" Browse Sediment Horizons "),
    .EditTitle = QStringLiteral(" Edit Sediment Horizon "),
    .NameColumn = QString(),
};
}  // namespace

TSedimentHorizons::TSedimentHorizons(TDACDatabase* aDatabase, std::function<void(const QString&)> aBuildingBlockEditor, QWidget* aParent)
    : TEditorWindow(aDatabase, HorizonTexts, aParent)
{
    setWindowFlags(Qt::Widget);
    layout()->setContentsMargins(0, 0, 0, 0);  // lined up with the sediments above
    CloseButton()->hide();
    SetCollection(std::make_unique<TdcSEDIMENTXBUILDINGBLOCK>(aDatabase));
    AddGridColumn(QStringLiteral("Horizon no."), 70, QStringLiteral("LAYERID"));
    AddGridColumn(QStringLiteral("Building Block"), 90, QStringLiteral("BUILDINGBLOCKID"));
    AddGridColumn(QStringLiteral("Thickness"), 70, QStringLiteral("THICKNESS"));
    AddGridColumn(QStringLiteral("No. of segments"), 90, QStringLiteral("NUMBEROFSEGMENTS"));
    FLayer = AddIntegerEdit(QStringLiteral("edtSedimentxBuildingBlockLayerID"), QStringLiteral("Horizon no.:"), QStringLiteral("LAYERID"));
    AddIntegerEdit(QStringLiteral("edtSedimentxBuildingBlockNumberOfSegments"), QStringLiteral("No. of segments:"),
                   QStringLiteral("NUMBEROFSEGMENTS"));
    AddNumberEdit(QStringLiteral("edtSedimentxBuildingBlockThickness"), QStringLiteral("Thickness of horizon (m):"), QStringLiteral("THICKNESS"));
    AddLookup(QStringLiteral("cbxBuildingBlock"), QStringLiteral("Sediment Building Block code:"), QStringLiteral("BUILDINGBLOCKID"),
              std::make_unique<TdcBUILDINGBLOCKS>(aDatabase), QStringLiteral("CAPTION"), std::move(aBuildingBlockEditor));
}

void TSedimentHorizons::ShowHorizonsOf(TdciSEDIMENT* aSediment)
{
    if (Connector().State() == gsInteractive) Connector().Stop();
    FSedimentID = aSediment && aSediment->ItemState() != isInserted ? aSediment->ItemID() : QString();
    auto horizons = std::make_unique<TdcSEDIMENTXBUILDINGBLOCK>(Database());
    if (!FSedimentID.isEmpty()) {
        horizons->SetFilter(QStringLiteral("SEDIMENTID=%s"), {FSedimentID});
        horizons->SetSEDIMENTID(FSedimentID.toInt());
    }
    // a standard sediment keeps its horizons; an unsaved one has no key to give them
    horizons->SetObjectListLocked(FSedimentID.isEmpty() || aSediment->IsLocked());
    SetCollection(std::move(horizons));
    SetItemIDToSelect(QString());
    Refresh();
}

void TSedimentHorizons::OpenCollection()
{
    auto& horizons = static_cast<TdcSEDIMENTXBUILDINGBLOCK&>(Collection());
    horizons.Open(FSedimentID.isEmpty() ? omEmpty : omReplace);
    horizons.SortOnLAYERID(true);
}

int TSedimentHorizons::CopyRow(int aCollectionIndex)
{
    const int index = TEditorWindow::CopyRow(aCollectionIndex);
    // two horizons of a sediment never share a number: the user gives the copy its own
    Collection().Item(index)->SetValue(QStringLiteral("LAYERID"), QVariant());
    return index;
}

void TSedimentHorizons::CopyShown(TDACDatabaseClassItem*)
{
    Dialogs().ShowWarning(QStringLiteral("A copy is made but not yet saved to the database.\n\nPlease fill in a Horizon no.:"));
    FLayer->setFocus();
}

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
    : TEditorWindow(aDatabase, SedimentTexts, aParent)
{
    SetCollection(std::make_unique<TdcSEDIMENT>(aDatabase));
    AddGridColumn(QStringLiteral("Name"), 110, QStringLiteral("CAPTION"));
    AddGridColumn(QStringLiteral("Description"), 135, QStringLiteral("DESCRIPTION"));
    AddGridColumn(QStringLiteral("Sed.Properties"), 82, QStringLiteral("OPTSEDPROPERTIES"));
    AddTextEdit(QStringLiteral("edtSedimentCaption"), QStringLiteral("Name:"), QStringLiteral("CAPTION"));
    AddTextEdit(QStringLiteral("edtSedimentDescription"), QStringLiteral("Description:"), QStringLiteral("DESCRIPTION"));
    AddLookup(QStringLiteral("cbxSedProperties"), QStringLiteral("Sediment properties:"), QStringLiteral("OPTSEDPROPERTIES"),
              std::make_unique<TdcSEDPROPERTIES>(aDatabase), QStringLiteral("CAPTION"));

    FHorizons = new TSedimentHorizons(aDatabase, std::move(aBuildingBlockEditor), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, FHorizons, 1);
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

void TfrmSediment::LockEachOther()
{
    Guarded([this] {
        FHorizons->Connector().SetEnableEditing(!HasUnsavedRow());
        Connector().SetEnableEditing(!FHorizons->HasUnsavedRow());
    });
}

void TfrmSediment::ControlsShown(TDACDatabaseClassItem* aItem)
{
    const QString shown = aItem ? aItem->ItemID() + (aItem->ItemState() == isInserted ? QStringLiteral("+") : QString()) : QString();
    if (shown == FShownSediment && FHorizons->Connector().State() != gsStopped) return;
    FShownSediment = shown;
    FHorizons->ShowHorizonsOf(static_cast<TdciSEDIMENT*>(aItem));
}

bool TfrmSediment::AskSaveBeforeClose()
{
    return TEditorWindow::AskSaveBeforeClose() && FHorizons->AskSaveBeforeClose();
}

bool TfrmSediment::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    aAsked = false;
    return AskDependents(*static_cast<TdciSEDIMENT*>(aItem)->SEDIMENTXBUILDINGBLOCK(), QStringLiteral("SedimentxBuildingBlock"), aAsked);
}

int TfrmSediment::CopyRow(int aCollectionIndex)
{
    return CopyByTable<TdcSEDIMENT>(aCollectionIndex);
}

void TfrmSediment::CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy)
{
    static_cast<TdciSEDIMENT*>(aSource)->CopyDetails(static_cast<TdciSEDIMENT*>(aCopy));
}
