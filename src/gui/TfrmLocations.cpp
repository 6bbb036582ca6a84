#include "TfrmLocations.h"

#include "KaveloTables.gen.h"
#include "TfrmSediment.h"
#include "TfrmWaterLayer.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
const TEditorWindow::TTexts Texts{
    .Name = QStringLiteral("TfrmLocations"),
    .SingleItemCaption = QStringLiteral("item of Locations"),
    .CaptionFormat = QStringLiteral("%s Locations"),
    .UnsavedMessage = QStringLiteral("Changes have not been saved to this item of Locations, save or cancel first."),
    .BrowseTitle = QStringLiteral(" Browse Locations "),
    .EditTitle = QStringLiteral(" Edit Location "),
    .NameColumn = QStringLiteral("CAPTION"),
};
}  // namespace

namespace {
// The editor of a referenced row, modal over aParent, on that row.
template <class TWindow>
TfrmLocations::TOpenEditor ModalEditor(TDACDatabase* aDatabase, QWidget* aParent)
{
    return [aDatabase, aParent](const QString& aItemID) {
        TWindow window(aDatabase, aParent);
        window.SetItemIDToSelect(aItemID);
        window.exec();
    };
}
}  // namespace

TfrmLocations::TfrmLocations(TDACDatabase* aDatabase, QWidget* aParent)
    : TfrmLocations(aDatabase, ModalEditor<TfrmWaterLayer>(aDatabase, this), ModalEditor<TfrmSediment>(aDatabase, this), aParent)
{
}

TfrmLocations::TfrmLocations(TDACDatabase* aDatabase, TOpenEditor aWaterLayerEditor, TOpenEditor aSedimentEditor, QWidget* aParent)
    : TEditorWindow(aDatabase, Texts, aParent)
{
    SetCollection(std::make_unique<TdcLOCATIONS>(aDatabase));
    AddGridColumn(QStringLiteral("Name"), 100, QStringLiteral("CAPTION"));
    AddGridColumn(QStringLiteral("Description"), 200, QStringLiteral("DESCRIPTION"));
    AddGridColumn(QStringLiteral("Water Layer"), 120, QStringLiteral("WATERLAYERID"));
    AddGridColumn(QStringLiteral("Sediment"), 100, QStringLiteral("SEDIMENTID"));
    AddGridColumn(QStringLiteral("Meteo Filename"), 170, QStringLiteral("METEOFILENAME"));

    AddTextEdit(QStringLiteral("edtLocationsCaption"), QStringLiteral("Name:"), QStringLiteral("CAPTION"));
    AddTextEdit(QStringLiteral("edtLocationsDescription"), QStringLiteral("Description:"), QStringLiteral("DESCRIPTION"));
    AddTextEdit(QStringLiteral("edtLocationsCountry"), QStringLiteral("Country:"), QStringLiteral("COUNTRY"));
    AddNumberEdit(QStringLiteral("edtLocationsLatitude"), QStringLiteral("Latitude (dec. degrees):"), QStringLiteral("LATITUDE"));
    AddNumberEdit(QStringLiteral("edtLocationsLongitude"), QStringLiteral("Longitude (dec. degrees, East positive):"), QStringLiteral("LONGITUDE"));
    AddNumberEdit(QStringLiteral("edtLocationsAltitude"), QStringLiteral("Altitude (m):"), QStringLiteral("ALTITUDE"));
    AddNumberEdit(QStringLiteral("edtLocationsSeepage"), QStringLiteral("Seepage flux (mm/d):"), QStringLiteral("SEEPAGE"));
    AddNumberEdit(QStringLiteral("edtLocationsSeepageConc"), QStringLiteral("Concentration in seepage (mg/L):"), QStringLiteral("SEEPAGECONC"));
    FMeteoFile = AddTextEdit(QStringLiteral("edtMeteoFileName"), QStringLiteral("Meteo filename:"), QStringLiteral("METEOFILENAME"));
    FOpenMeteoFile = AddButtonBeside(FMeteoFile, QStringLiteral("btnOpenMeteoFile"), QStringLiteral("..."));
    connect(FOpenMeteoFile, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseMeteoFile(); }); });
    AddLookup(QStringLiteral("cbxWaterlayer"), QStringLiteral("Water Layer:"), QStringLiteral("WATERLAYERID"),
              std::make_unique<TdcWATERLAYER>(aDatabase), QStringLiteral("CAPTION"), std::move(aWaterLayerEditor));
    AddLookup(QStringLiteral("cbxSediment"), QStringLiteral("Sediment:"), QStringLiteral("SEDIMENTID"),
              std::make_unique<TdcSEDIMENT>(aDatabase), QStringLiteral("CAPTION"), std::move(aSedimentEditor));
    SetRangeTips(LocationValueRanges());
    BoundControl(QStringLiteral("LATITUDE"))->setToolTip(BoundControl(QStringLiteral("LATITUDE"))->toolTip() + tr(", or empty"));
    BoundControl(QStringLiteral("LONGITUDE"))->setToolTip(tr("In dec. degrees, East positive"));
    BoundControl(QStringLiteral("ALTITUDE"))->setToolTip(tr("In m"));
    resize(1300, 470);
}

void TfrmLocations::ChooseMeteoFile()
{
    if (!Dialogs().AskOKCancel(QStringLiteral(
            "Please make sure that the format of the meteo file complies with the formats applied for FOCUS runs. For runoff runs use the "
            "format of the *.MET files at the \\PELKA\\PRZM\\MET folder, and for drainage runs use the format of the *.MET files at the "
            "\\PELKA\\data\\D_MET folder.")))
        return;
    const QString path = Dialogs().OpenFileName(QStringLiteral("Meteo filename"), QStringLiteral("meteofiles (*.MET))|*.MET"));
    if (path.isEmpty()) return;
    // the model reads the name from a blank-separated input line
    if (std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.isSpace(); })) {
        Dialogs().ShowError(QStringLiteral("It is not allowed to have a space in the filename or path"));
        return;
    }
    FMeteoFile->setText(path);  // the edit's change handling writes it into the row
}

void TfrmLocations::ControlsShown(TDACDatabaseClassItem*)
{
    FOpenMeteoFile->setEnabled(!FMeteoFile->isReadOnly());
}

bool TfrmLocations::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    aAsked = false;
    auto* location = static_cast<TdciLOCATIONS*>(aItem);
    FCascadedRuns.Clear();
    if (location->ItemState() == isInserted) return true;
    FCascadedRuns.Find(QStringLiteral("r.LOCATIONID = %1").arg(location->ItemID().toLongLong()));
    return AskDependents(*location->FOCUSSCENARIOS(), QStringLiteral("FocusScenarios"), aAsked) &&
           AskDependents(*location->RUNS(), QStringLiteral("Runs"), aAsked, FCascadedRuns.Names());
}

void TfrmLocations::RowDeleted()
{
    FCascadedRuns.RemoveFiles();
}

int TfrmLocations::CopyRow(int aCollectionIndex)
{
    return CopyByTable<TdcLOCATIONS>(aCollectionIndex);
}
