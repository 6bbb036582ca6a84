/*
 * An editor window for building blocks: a grid whose headings come from the schema's column
 * captions, a name edit and number edits for five of their properties. Deleting a block first asks
 * about the sediment rows that link to it, and a copy is made table by table.
 */
#include "TfrmBuildingBlocks.h"

#include "KaveloTables.gen.h"

#include <QLineEdit>

namespace {
TEditorWindow::TTexts Texts()
{
    TEditorWindow::TTexts t;
    t.Name = QStringLiteral("TfrmBuildingBlocks");
    t.SingleItemCaption = TfrmBuildingBlocks::tr("item of BuildingBlocks");
    t.CaptionFormat = TfrmBuildingBlocks::tr("%s BuildingBlocks");
    t.UnsavedMessage = TfrmBuildingBlocks::tr("Changes have not been saved to this item of BuildingBlocks, save or cancel first.");
    t.BrowseTitle = TfrmBuildingBlocks::tr(" Browse Building Blocks ");
    t.EditTitle = TfrmBuildingBlocks::tr(" Edit Building Block ");
    t.NameColumn = QStringLiteral("CAPTION");
    return t;
}
}  // namespace

TfrmBuildingBlocks::TfrmBuildingBlocks(TDACDatabase* aDatabase, QWidget* aParent) : TEditorWindow(aDatabase, Texts(), aParent)
{
    SetCollection(std::make_unique<TdcBUILDINGBLOCKS>(aDatabase));
    // the grid headings are the columns' captions of the schema
    const TDACColumnList& columns = TdcBUILDINGBLOCKS::Columns();
    // Finds the column's position through the collection and reads its caption from the schema's
    // list; the name has to be a column of that table.
    auto caption = [&](const char* aColumn) { return columns[Collection().ColumnIndex(QLatin1String(aColumn))].Caption; };
    AddGridColumn(caption("CAPTION"), 125, QStringLiteral("CAPTION"));
    // The five number columns share the same width of 90.
    for (const char* c : {"BULKDENSITY", "POROSITY", "TORTUOSITY", "RATIOORGANICMATTER", "LENDISSEDLIQ"})
        AddGridColumn(caption(c), 90, QLatin1String(c));
    AddTextEdit(QStringLiteral("edtBuildingBlocksCaption"), tr("Name:"), QStringLiteral("CAPTION"));
    AddNumberEdit(QStringLiteral("edtBuildingBlocksBulkDensity"), tr("Dry bulk density (kg/m3):"), QStringLiteral("BULKDENSITY"));
    AddNumberEdit(QStringLiteral("edtBuildingBlocksPorosity"), tr("Porosity:"), QStringLiteral("POROSITY"));
    AddNumberEdit(QStringLiteral("edtBuildingBlocksTortuosity"), tr("Tortuosity:"), QStringLiteral("TORTUOSITY"));
    AddNumberEdit(QStringLiteral("edtBuildingBlocksRatioOrganicMatter"), tr("Mass ratio of organic matter (kg/kg):"),
                  QStringLiteral("RATIOORGANICMATTER"));
    AddNumberEdit(QStringLiteral("edtBuildingBlocksLenDisSedLiq"), tr("Dispersion length (m):"), QStringLiteral("LENDISSEDLIQ"));
    resize(1000, 420);
}

bool TfrmBuildingBlocks::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    aAsked = false;
    // aAsked is reset first, then set by AskDependents when it asks about the sediment links of
    // this block.
    return AskDependents(*static_cast<TdciBUILDINGBLOCKS*>(aItem)->SEDIMENTXBUILDINGBLOCK(), QStringLiteral("SedimentxBuildingBlock"), aAsked);
}

int TfrmBuildingBlocks::CopyRow(int aCollectionIndex)
{
    // The copy is made through the building blocks' own table type.
    return CopyByTable<TdcBUILDINGBLOCKS>(aCollectionIndex);
}
