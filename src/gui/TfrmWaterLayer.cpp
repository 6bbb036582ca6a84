/*
 * Builds the water layer editor: a wide grid of the table's columns and an edit panel whose tabs
 * group the parameters by hydrology type. SetTabs makes only the tab matching the row's
 * HYDROLOGYTYPEID usable; the others show a not-available panel, and TTabBar draws them grey and
 * italic. The dispersion coefficient has two unbound edits, on the Watercourse and Constant tabs:
 * ShowDispersion fills the one the type selects and ControlsToObject writes it back to
 * COFDISPHSINP, while a second dispersion list mirrors the bound one. Deleting a layer names its
 * locations and the runs found with them.
 */
#include "TfrmWaterLayer.h"

#include "Exceptions.h"
#include "KaveloTables.gen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

namespace {
// Texts of the water layer window; each row is named by its CAPTION.
TEditorWindow::TTexts Texts()
{
    return {
        .Name = QStringLiteral("TfrmWaterLayer"),
        .SingleItemCaption = TfrmWaterLayer::tr("item of WaterLayer"),
        .CaptionFormat = TfrmWaterLayer::tr("%s - WaterLayer"),
        .UnsavedMessage = TfrmWaterLayer::tr("Changes have not been saved to this item of WaterLayer, save or cancel first."),
        .BrowseTitle = TfrmWaterLayer::tr(" Browse Water Layers "),
        .EditTitle = TfrmWaterLayer::tr(" Edit Water Layer "),
        .NameColumn = QStringLiteral("CAPTION"),
    };
}

// A tab bar that paints each tab's text itself, so disabled tabs show in grey italics.
class TTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The style draws each tab's shape with the text cleared, then the text goes on top, 3
        // pixels in from the tab's top left: black when enabled, grey and italic when not.
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            tab.text.clear();
            painter.drawControl(QStyle::CE_TabBarTabShape, tab);
            QFont f = font();
            f.setItalic(!isTabEnabled(i));
            painter.setFont(f);
            painter.setPen(isTabEnabled(i) ? QColor(Qt::black) : QColor(Qt::gray));
            const QRect r = tabRect(i);
            painter.drawText(r.adjusted(3, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, tabText(i));
        }
    }
};

// Object name, untranslated label and table column of one number edit.
struct TEditDecl {
    const char* Name;
    const char* Label;
    const char* Column;
};

// Two hydrology types are the same when both are invalid, or both are valid with equal integers: 2
// and "2" match, an invalid value and 0 do not.
bool SameType(const QVariant& a, const QVariant& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a.toInt() == b.toInt());
}
}  // namespace

QString TfrmWaterLayer::NotAvailableText()
{
    return tr("The parameters on this tab are not available for the selected hydrology type");
}

TWaterLayerTabs::TWaterLayerTabs(QWidget* aParent) : QTabWidget(aParent)
{
    // The custom bar replaces the default one before any tab is added.
    setTabBar(new TTabBar(this));
}

TfrmWaterLayer::TfrmWaterLayer(TDACDatabase* aDatabase, QWidget* aParent) : TEditorWindow(aDatabase, Texts(), aParent)
{
    auto layers = std::make_unique<TdcWATERLAYER>(aDatabase);
    // Rows are ordered by WATERLAYERID.
    layers->SetOrderBy(QStringLiteral("WATERLAYERID"));
    SetCollection(std::move(layers));
    SetGridWidensWindow(false);  // 37 columns
    AddGridColumn(tr("Name"), 150, QStringLiteral("CAPTION"));
    AddGridColumn(tr("Hydrology type"), 150, QStringLiteral("HYDROLOGYTYPEID"));
    // Header text and column name come from one string: "BottomWidth" binds BOTTOMWIDTH. These
    // headers are not translated.
    for (const char* header :
         {"BottomWidth", "NumberOfSegments", "TotalLength", "DistanceBankWater", "SideSlope", "HeightExchPerim", "ConcSuspSolid",
          "RatioOrganicMatSuspSolid", "DryWeightMacrophytes", "DepWatSysBot"})
        AddGridColumn(QLatin1String(header), 150, QString::fromLatin1(header).toUpper());
    AddGridColumn(tr("Dispersion"), 150, QStringLiteral("OPTDIS"));
    for (const char* header :
         {"CofDisPhsInp", "HTConstFlowVelocity", "HTConstWaterHeight", "HTPondArea", "HTPondBaseflow", "HTPondWeirHeight", "HTPondWeirWidth",
          "HTPondAreaErosion", "HTWCLengthRC", "HTWCBottomSlopeRC", "HTWCBottomWidthRC", "HTWCSideSlopeRC", "HTWCBaseflowRC",
          "HTWCUpstreamAreaRC", "HTWCWeirHeightRC", "HTWCWeirWidthRC", "HTWCKManning", "HTWCAlpha", "HTWCBaseflowWC", "HTWCUpstreamAreaWC",
          "HTWCPlotWidth", "HTWCMarginErosion", "HTWCFocusWatercourseType", "Width"})
        AddGridColumn(QLatin1String(header), 150, QString::fromLatin1(header).toUpper());

    AddTextEdit(QStringLiteral("edtWaterLayerCAPTION"), tr("Name:"), QStringLiteral("CAPTION"));
    AddLookup(QStringLiteral("cbxHydrologyType"), tr("Hydrology Type:"), QStringLiteral("HYDROLOGYTYPEID"),
              std::make_unique<TdcHYDROLOGYTYPE>(aDatabase), QStringLiteral("CAPTION"));
    // The tabs become a row of the edit form; each AddPage then makes its page's form the current
    // one, so edits added after it land on that page.
    FTabs = new TWaterLayerTabs(EditGroup());
    FTabs->setObjectName(QStringLiteral("pgcWaterLayer"));
    EditForm()->addRow(FTabs);

    // Adds a bound number edit; the label is translated at run time from the entry's text.
    auto number = [this](const TEditDecl& e) { AddNumberEdit(QLatin1String(e.Name), tr(e.Label), QLatin1String(e.Column)); };
    auto numbers = [&](std::initializer_list<TEditDecl> aEdits) {
        for (const TEditDecl& e : aEdits) number(e);
    };
    // edits of the coefficient and the second list are the window's own: two controls show one column
    auto own = [this](QWidget* aControl, const char* aName, const char* aLabel) {
        aControl->setObjectName(QLatin1String(aName));
        EditForm()->addRow(tr(aLabel), aControl);
    };

    // Pages are added in this order: General, Watercourse, Pond, Constant.
    AddPage(tabGeneral, tr("General"));
    number(TEditDecl{"edtWaterLayerTotalLength", "Length water layer (m):", "TOTALLENGTH"});
    number(TEditDecl{"edtWaterLayerBottomWidth", "Bottom Width (m):", "BOTTOMWIDTH"});
    AddIntegerEdit(QStringLiteral("edtWaterLayerNumberOfSegments"), tr("Number of segments:"), QStringLiteral("NUMBEROFSEGMENTS"));
    numbers({
        TEditDecl{"edtWaterLayerSideSlope", "Side slope (hor/ver):", "SIDESLOPE"},
        TEditDecl{"edtWaterLayerDistanceBankWater", "Distance bank to waterbody (m):", "DISTANCEBANKWATER"},
        TEditDecl{"edtWaterLayerDryWeightMacrophytes", "Macrophytes dry weight (g/m2):", "DRYWEIGHTMACROPHYTES"},
        TEditDecl{"edtWaterLayerRatioOrganicMatSuspSolid", "Mass ratio organic matter:", "RATIOORGANICMATSUSPSOLID"},
        TEditDecl{"edtWaterLayerConcSuspSolid", "Concentration suspended solids (mg/L):", "CONCSUSPSOLID"},
        TEditDecl{"edtWaterLayerHeightExchPerim", "Depth defining perimeter (m):", "HEIGHTEXCHPERIM"},
    });

    // The Watercourse form is kept so the channel group can be added to it after the page's first
    // edits.
    QFormLayout* watercourse = AddPage(tabWatercourse, tr("Watercourse"));
    FDispersion = AddLookup(QStringLiteral("cbxDispersion"), tr("Dispersion:"), QStringLiteral("OPTDIS"),
                            std::make_unique<TdcDISPERSION>(aDatabase), QStringLiteral("CAPTION"));
    // The coefficient edit is unbound: ShowDispersion fills it and ControlsToObject reads it back.
    FCoefficient = new QLineEdit(EditGroup());
    own(FCoefficient, "edtWaterLayerCofDisPhsInp", "Dispersion coefficient (m2/d):");
    numbers({
        TEditDecl{"edtWaterLayerHTWCBaseflowWC", "Base flow (m3/d):", "HTWCBASEFLOWWC"},
        TEditDecl{"edtWaterLayerHTWCUpstreamAreaWC", "Upstream area (ha):", "HTWCUPSTREAMAREAWC"},
        TEditDecl{"edtWaterLayerHTWCPlotWidth", "Width plot along watercourse (m):", "HTWCPLOTWIDTH"},
        TEditDecl{"edtWaterLayerHTWCMarginErosion", "Margin erosion (m):", "HTWCMARGINEROSION"},
    });
    auto* channel = new QGroupBox(tr(" Representative channel: "), EditGroup());
    channel->setObjectName(QStringLiteral("grpRepresentativeChannel"));
    watercourse->addRow(channel);
    // From here on, edits go into the Representative channel group until the next AddPage.
    SetEditForm(new QFormLayout(channel));
    numbers({
        TEditDecl{"edtWaterLayerHTWCLengthRC", "Length (m):", "HTWCLENGTHRC"},
        TEditDecl{"edtWaterLayerHTWCBottomSlopeRC", "Bottom slope (m):", "HTWCBOTTOMSLOPERC"},
        TEditDecl{"edtWaterLayerHTWCBottomWidthRC", "Bottom width (m):", "HTWCBOTTOMWIDTHRC"},
        TEditDecl{"edtWaterLayerHTWCSideSlopeRC", "Side slope (hor/ver):", "HTWCSIDESLOPERC"},
        TEditDecl{"edtWaterLayerHTWCBaseflowRC", "Baseflow (m3/d):", "HTWCBASEFLOWRC"},
        TEditDecl{"edtWaterLayerHTWCUpstreamAreaRC", "Upstream area (ha):", "HTWCUPSTREAMAREARC"},
        TEditDecl{"edtWaterLayerHTWCWeirHeightRC", "Weir height (m):", "HTWCWEIRHEIGHTRC"},
        TEditDecl{"edtWaterLayerHTWCWeirWidthRC", "Weir width (m):", "HTWCWEIRWIDTHRC"},
        TEditDecl{"edtWaterLayerHTWCKManning", "K-Manning (m[1/3]/s):", "HTWCKMANNING"},
        TEditDecl{"edtWaterLayerHTWCAlpha", "Alpha (-):", "HTWCALPHA"},
    });

    AddPage(tabPond, tr("Pond"));
    numbers({
        TEditDecl{"edtWaterLayerHTPondArea", "Contributing area (ha):", "HTPONDAREA"},
        TEditDecl{"edtWaterLayerHTPondBaseflow", "Base flow (m3/d):", "HTPONDBASEFLOW"},
        TEditDecl{"edtWaterLayerHTPondWeirHeight", "Height weir (m):", "HTPONDWEIRHEIGHT"},
        TEditDecl{"edtWaterLayerHTPondWeirWidth", "Width weir (m):", "HTPONDWEIRWIDTH"},
        TEditDecl{"edtWaterLayerHTPondAreaErosion", "Area erosion (ha):", "HTPONDAREAEROSION"},
    });

    AddPage(tabConstant, tr("Constant"));
    // This list mirrors FDispersion on the Constant tab; ShowDispersion copies its items and
    // current index.
    FDispersion1 = new QComboBox(EditGroup());
    own(FDispersion1, "cbxDispersion_1", "Dispersion:");
    FCoefficient1 = new QLineEdit(EditGroup());
    own(FCoefficient1, "edtWaterLayerCofDisPhsInp_1", "Dispersion coefficient (m2/d):");
    number(TEditDecl{"edtWaterLayerHTConstWaterHeight", "Water depth (m):", "HTCONSTWATERHEIGHT"});
    number(TEditDecl{"edtWaterLayerHTConstFlowVelocity", "Flow velocity (m/s):", "HTCONSTFLOWVELOCITY"});
    // No form is current afterwards, so nothing added later lands on the Constant tab.
    SetEditForm(nullptr);

    for (QLineEdit* edit : {FCoefficient, FCoefficient1}) {
        edit->setAlignment(Qt::AlignRight);
        // Typing in either unbound coefficient edit is passed to the connector's control-change
        // handling.
        connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { Connector().ControlChangeEventHandler(); }); });
    }
    // after the binding's own handling of the list
    connect(FDispersion, &QComboBox::currentIndexChanged, this, [this] { DispersionChosen(FDispersion); });
    // A choice in the mirror list goes through DispersionChosen to the bound list.
    connect(FDispersion1, &QComboBox::currentIndexChanged, this, [this] { DispersionChosen(FDispersion1); });
    SetRangeTips(WaterLayerRanges());
    for (const TValueRange& range : WaterLayerRanges())
        if (range.Column == QLatin1String("COFDISPHSINP"))
            for (QLineEdit* edit : {FCoefficient, FCoefficient1}) edit->setToolTip(range.Tip());
    // unchecked, but still in metres
    BoundControl(QStringLiteral("DISTANCEBANKWATER"))->setToolTip(tr("In m"));
    resize(1250, 720);
}

// Each page is a stack: index 0 holds the parameters form, index 1 the not-available panel. The
// tab goes in at index aTab, FPages finds its stack by tab, and the new form becomes current and
// is returned.
QFormLayout* TfrmWaterLayer::AddPage(TTab aTab, const QString& aCaption)
{
    auto* page = new QStackedWidget(FTabs);
    auto* parameters = new QWidget(page);
    auto* form = new QFormLayout(parameters);
    page->addWidget(parameters);
    auto* panel = new QLabel(NotAvailableText(), page);
    panel->setObjectName(QStringLiteral("pnlNotAvailable"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setWordWrap(true);
    page->addWidget(panel);
    FTabs->insertTab(aTab, page, aCaption);
    FPages.insert(aTab, page);
    SetEditForm(form);
    return form;
}

bool TfrmWaterLayer::TabPanelShown(TTab aTab) const
{
    // True when the not-available panel, index 1, is shown.
    return FPages[aTab]->currentIndex() == 1;
}

// Records the applied type, disables the three typed tabs with their panels shown, then enables
// and opens the one the type picks; General is never disabled. Type 1 leaves only Pond usable, an
// invalid type falls back to Watercourse, and any other number throws.
void TfrmWaterLayer::SetTabs(const QVariant& aHydrologyType)
{
    FAppliedType = aHydrologyType;
    for (TTab tab : {tabWatercourse, tabPond, tabConstant}) {
        FTabs->setTabEnabled(tab, false);
        FPages[tab]->setCurrentIndex(1);
    }
    TTab usable = tabWatercourse;
    if (aHydrologyType.isValid()) {
        switch (aHydrologyType.toInt()) {
        case 1: usable = tabPond; break;
        case 2: usable = tabWatercourse; break;
        case 3: usable = tabConstant; break;
        default: throw Exception(QStringLiteral("internal error"));
        }
    }
    FTabs->setTabEnabled(usable, true);
    FPages[usable]->setCurrentIndex(0);
    // The bar repaints so TTabBar redraws the changed enabled states.
    FTabs->tabBar()->update();
}

QLineEdit* TfrmWaterLayer::CoefficientEdit(const QVariant& aHydrologyType) const
{
    // An invalid type counts as a watercourse, as in SetTabs.
    if (!aHydrologyType.isValid()) return FCoefficient;
    switch (aHydrologyType.toInt()) {
    case 1: return nullptr;  // a pond has no dispersion coefficient
    case 2: return FCoefficient;
    case 3: return FCoefficient1;
    default: throw Exception(QStringLiteral("internal error setting hydrologytypeID"));
    }
}

void TfrmWaterLayer::ShowDispersion(TDACDatabaseClassItem* aItem)
{
    const bool editable = aItem && Connector().EnableEditing() && aItem->EnableControls() && aItem->CanEdit(false);
    {
        // The mirror list is refilled only when its item count differs from the bound list;
        // signals are blocked so refilling and setting its index do not call DispersionChosen.
        const QSignalBlocker block(FDispersion1);
        if (FDispersion1->count() != FDispersion->count()) {
            FDispersion1->clear();
            for (int i = 0; i < FDispersion->count(); ++i) FDispersion1->addItem(FDispersion->itemText(i), FDispersion->itemData(i));
        }
        FDispersion1->setCurrentIndex(FDispersion->currentIndex());
        Connector().SetTComboBox(FDispersion1, editable);
    }
    const QVariant option = aItem ? aItem->Value(QStringLiteral("OPTDIS")) : QVariant();
    // A coefficient edit is active only when OPTDIS is set and nonzero and the type has one:
    // OPTDIS 1 with type 3 activates FCoefficient1, with type 1 none. With no item the option is
    // invalid, so aItem is never read below.
    QLineEdit* active = option.isValid() && option.toInt() != 0 ? CoefficientEdit(aItem->Value(QStringLiteral("HYDROLOGYTYPEID"))) : nullptr;
    for (QLineEdit* edit : {FCoefficient, FCoefficient1}) {
        const bool on = edit == active;
        // The inactive edit is cleared and disabled; the active one shows COFDISPHSINP.
        Connector().SetTEdit(edit, on ? NumberText(aItem->Value(QStringLiteral("COFDISPHSINP"))) : QString(), editable, 0);
        edit->setEnabled(on);
    }
}

// A choice in the mirror is copied to the bound list, whose own signal brings this method back
// with FDispersion; that pass refreshes the coefficient edits while the connector is interactive.
void TfrmWaterLayer::DispersionChosen(QComboBox* aChosen)
{
    Guarded([this, aChosen] {
        if (aChosen == FDispersion1) {
            // the bound list takes the choice; its handling writes the row
            FDispersion->setCurrentIndex(FDispersion1->currentIndex());
            return;
        }
        if (Connector().State() == gsInteractive) ShowDispersion(Connector().SelectedObject());
    });
}

void TfrmWaterLayer::ControlsShown(TDACDatabaseClassItem* aItem)
{
    // an unknown type is reported without stopping the grid: the user can move on
    Guarded([this, aItem] {
        const QVariant type = aItem ? aItem->Value(QStringLiteral("HYDROLOGYTYPEID")) : QVariant();
        // The tabs are rebuilt only when no type was applied yet or the type differs from the
        // applied one.
        if (!FAppliedType || !SameType(*FAppliedType, type)) SetTabs(type);
        ShowDispersion(aItem);
    });
}

void TfrmWaterLayer::ControlsToObject(TDACDatabaseClassItem* aItem)
{
    Guarded([this, aItem] {
        // the coefficient is read from the field of the type shown until now
        QLineEdit* edit = CoefficientEdit(FAppliedType.value_or(QVariant()));
        // Only an enabled, writable edit is read, and a null number clears COFDISPHSINP.
        if (edit && edit->isEnabled() && !edit->isReadOnly()) {
            const double v = Connector().TEditToDouble(edit, QColor(Qt::white));
            aItem->SetValue(QStringLiteral("COFDISPHSINP"), IsNullDouble(v) ? QVariant() : QVariant(v));
        }
        const QVariant type = aItem->Value(QStringLiteral("HYDROLOGYTYPEID"));
        // A type changed by this write reshapes the tabs and refreshes the coefficient edits for
        // the new type.
        if (!FAppliedType || !SameType(*FAppliedType, type)) {
            SetTabs(type);
            ShowDispersion(aItem);
        }
    });
}

void TfrmWaterLayer::showEvent(QShowEvent* aEvent)
{
    TEditorWindow::showEvent(aEvent);
    // Only the first show selects the General tab; later shows keep the tab the user left open.
    if (!FFirstActivation) return;
    FFirstActivation = false;
    FTabs->setCurrentIndex(tabGeneral);
}

int TfrmWaterLayer::CopyRow(int aCollectionIndex)
{
    return CopyByTable<TdcWATERLAYER>(aCollectionIndex);
}

// Collects the runs that go with a deleted layer and asks about its locations with those runs
// named. A row that is only inserted is let go without asking.
bool TfrmWaterLayer::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    aAsked = false;
    // The list is cleared first, so RowDeleted never acts on runs found for an earlier deletion.
    FCascadedRuns.Clear();
    if (aItem->ItemState() == isInserted) return true;
    // the locations take their runs along
    FCascadedRuns.FindOfWaterLayer(aItem->ItemID().toLongLong());
    const QString runs = FCascadedRuns.Count() == 0
                             ? QString()
                             : tr("With them %1 item(s) from table Runs:\n").arg(FCascadedRuns.Count()) + FCascadedRuns.Names();
    return AskDependents(*static_cast<TdciWATERLAYER*>(aItem)->LOCATIONS(), QStringLiteral("Locations"), aAsked, runs);
}

// Removes the files of the runs found by the AskCascade that came before this deletion; after an
// inserted row is deleted the list is empty.
void TfrmWaterLayer::RowDeleted()
{
    FCascadedRuns.RemoveFiles();
}
