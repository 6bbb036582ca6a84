/*
 * Edits the locations table in the shared editor window: text and number edits, a meteo file name
 * chosen through a button, and two lookups to the water layer and sediment tables. Each lookup has
 * an editor that opens modally on the referenced row. One constructor builds those editors as
 * modal windows over this one; the other takes them as functions. Before a location is deleted,
 * the user is asked about its focus scenarios and runs. The files of the runs found then are
 * removed only after the row has been deleted.
 */
#include "TfrmLocations.h"

#include "KaveloTables.gen.h"
#include "TfrmSediment.h"
#include "TfrmWaterLayer.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
TEditorWindow::TTexts Texts()
{
    return {
        .Name = QStringLiteral("TfrmLocations"),
        .SingleItemCaption = TfrmLocations::tr("item of Locations"),
        .CaptionFormat = TfrmLocations::tr("%s Locations"),
        .UnsavedMessage = TfrmLocations::tr("Changes have not been saved to this item of Locations, save or cancel first."),
        .BrowseTitle = TfrmLocations::tr(" Browse Locations "),
        .EditTitle = TfrmLocations::tr(" Edit Location "),
        .NameColumn = QStringLiteral("CAPTION"),
    };
}
}  // namespace

namespace {
// The editor of a referenced row, modal over aParent, on that row.
template <class TWindow>
TfrmLocations::TOpenEditor ModalEditor(TDACDatabase* aDatabase, QWidget* aParent)
{
    // Each call builds a new window on the stack, selects the given row and blocks in exec until
    // the user closes it.
    return [aDatabase, aParent](const QString& aItemID) {
        TWindow window(aDatabase, aParent);
        window.SetItemIDToSelect(aItemID);
        window.exec();
    };
}
}  // namespace

// The editors get this window, not aParent, as their parent, so they open over the locations
// window.
TfrmLocations::TfrmLocations(TDACDatabase* aDatabase, QWidget* aParent)
    : TfrmLocations(aDatabase, ModalEditor<TfrmWaterLayer>(aDatabase, this), ModalEditor<TfrmSediment>(aDatabase, this), aParent)
{
}

TfrmLocations::TfrmLocations(TDACDatabase* aDatabase, TOpenEditor aWaterLayerEditor, TOpenEditor aSedimentEditor, QWidget* aParent)
    : TEditorWindow(aDatabase, Texts(), aParent)
{
    // The new collection is moved into the base class.
    SetCollection(std::make_unique<TdcLOCATIONS>(aDatabase));
    AddGridColumn(tr("Name"), 100, QStringLiteral("CAPTION"));
    AddGridColumn(tr("Description"), 200, QStringLiteral("DESCRIPTION"));
    AddGridColumn(tr("Water Layer"), 120, QStringLiteral("WATERLAYERID"));
    AddGridColumn(tr("Sediment"), 100, QStringLiteral("SEDIMENTID"));
    AddGridColumn(tr("Meteo Filename"), 170, QStringLiteral("METEOFILENAME"));

    AddTextEdit(QStringLiteral("edtLocationsCaption"), tr("Name:"), QStringLiteral("CAPTION"));
    AddTextEdit(QStringLiteral("edtLocationsDescription"), tr("Description:"), QStringLiteral("DESCRIPTION"));
    AddTextEdit(QStringLiteral("edtLocationsCountry"), tr("Country:"), QStringLiteral("COUNTRY"));
    AddNumberEdit(QStringLiteral("edtLocationsLatitude"), tr("Latitude (dec. degrees):"), QStringLiteral("LATITUDE"));
    AddNumberEdit(QStringLiteral("edtLocationsLongitude"), tr("Longitude (dec. degrees, East positive):"), QStringLiteral("LONGITUDE"));
    AddNumberEdit(QStringLiteral("edtLocationsAltitude"), tr("Altitude (m):"), QStringLiteral("ALTITUDE"));
    AddNumberEdit(QStringLiteral("edtLocationsSeepage"), tr("Seepage flux (mm/d):"), QStringLiteral("SEEPAGE"));
    AddNumberEdit(QStringLiteral("edtLocationsSeepageConc"), tr("Concentration in seepage (mg/L):"), QStringLiteral("SEEPAGECONC"));
    FMeteoFile = AddTextEdit(QStringLiteral("edtMeteoFileName"), tr("Meteo filename:"), QStringLiteral("METEOFILENAME"));
    FOpenMeteoFile = AddButtonBeside(FMeteoFile, QStringLiteral("btnOpenMeteoFile"), QStringLiteral("..."));
    connect(FOpenMeteoFile, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseMeteoFile(); }); });
    // Each lookup gets its own collection of the referenced table, shows its CAPTION and takes
    // over the editor function.
    AddLookup(QStringLiteral("cbxWaterlayer"), tr("Water Layer:"), QStringLiteral("WATERLAYERID"),
              std::make_unique<TdcWATERLAYER>(aDatabase), QStringLiteral("CAPTION"), std::move(aWaterLayerEditor));
    AddLookup(QStringLiteral("cbxSediment"), tr("Sediment:"), QStringLiteral("SEDIMENTID"), std::make_unique<TdcSEDIMENT>(aDatabase),
              QStringLiteral("CAPTION"), std::move(aSedimentEditor));
    // The range tips are set first. Latitude keeps its range tip with ", or empty" added, while
    // longitude and altitude get plain unit tips in its place.
    SetRangeTips(LocationValueRanges());
    BoundControl(QStringLiteral("LATITUDE"))->setToolTip(BoundControl(QStringLiteral("LATITUDE"))->toolTip() + tr(", or empty"));
    BoundControl(QStringLiteral("LONGITUDE"))->setToolTip(tr("In dec. degrees, East positive"));
    BoundControl(QStringLiteral("ALTITUDE"))->setToolTip(tr("In m"));
    resize(1300, 470);
}

void TfrmLocations::ChooseMeteoFile()
{
    // Cancel on the format note ends the choice before any file dialog opens.
    if (!Dialogs().AskOKCancel(tr(
            "Please make sure that the format of the meteo file complies with the formats applied for FOCUS runs. For runoff runs use the "
            "format of the *.MET files at the \\PELKA\\PRZM\\MET folder, and for drainage runs use the format of the *.MET files at the "
            "\\PELKA\\data\\D_MET folder.")))
        return;
    const QString path = Dialogs().OpenFileName(tr("Meteo filename"), tr("meteofiles (*.MET))|*.MET"));
    // An empty path means the file dialog was left without a choice.
    if (path.isEmpty()) return;
    // the model reads the name from a blank-separated input line
    if (std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.isSpace(); })) {
        Dialogs().ShowErrorToClose(tr("It is not allowed to have a space in the filename or path"));
        return;
    }
    FMeteoFile->setText(path);  // the edit's change handling writes it into the row
}

void TfrmLocations::ControlsShown(TDACDatabaseClassItem*)
{
    // The button follows the edit: when the row's edit is read-only, no file can be set through
    // the button.
    FOpenMeteoFile->setEnabled(!FMeteoFile->isReadOnly());
}

bool TfrmLocations::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    // A row that is not yet in the database reports that nothing was asked.
    aAsked = false;
    auto* location = static_cast<TdciLOCATIONS*>(aItem);
    // Cleared on every call so that runs found for another row are never removed with this one.
    FCascadedRuns.Clear();
    if (location->ItemState() == isInserted) return true;
    FCascadedRuns.FindOfLocation(location->ItemID().toLongLong());
    // The runs question only comes when the scenarios question lets the deletion go on; it lists
    // the names of the runs found above.
    return AskDependents(*location->FOCUSSCENARIOS(), QStringLiteral("FocusScenarios"), aAsked) &&
           AskDependents(*location->RUNS(), QStringLiteral("Runs"), aAsked, FCascadedRuns.Names());
}

void TfrmLocations::RowDeleted()
{
    // The files of the runs found in AskCascade go only now, after the row itself has been
    // deleted.
    FCascadedRuns.RemoveFiles();
}

int TfrmLocations::CopyRow(int aCollectionIndex)
{
    return CopyByTable<TdcLOCATIONS>(aCollectionIndex);
}
