/*
 * Builds the editor window for one project's RACs on top of TEditorWindow. The constructor gives
 * the base its fixed texts, a RACS collection bound to the project, the grid columns and the edit
 * fields, each tied to a table column by name. Three of the edits offer word suggestions through
 * Offer. The two overrides give a new row a matching kind and unit, and copy a row through the
 * RACS table.
 */
#include "TfrmRacs.h"

#include "KaveloTables.gen.h"
#include "TRacKind.h"

#include <QCompleter>
#include <QLineEdit>

namespace {
// The fixed texts handed to TEditorWindow's constructor, translated in TfrmRacs's context so they
// sit with the window's other strings.
TEditorWindow::TTexts Texts()
{
    TEditorWindow::TTexts t;
    t.Name = QStringLiteral("TfrmRacs");
    t.SingleItemCaption = TfrmRacs::tr("RAC");
    t.CaptionFormat = TfrmRacs::tr("%s Regulatory acceptable concentrations");
    t.UnsavedMessage = TfrmRacs::tr("Changes have not been saved to this RAC, save or cancel first.");
    t.BrowseTitle = TfrmRacs::tr(" Browse RACs ");
    t.EditTitle = TfrmRacs::tr(" Edit RAC ");
    t.NameColumn = QStringLiteral("ORGANISMGROUP");
    return t;
}

void Offer(QLineEdit* aEdit, const QStringList& aWords)
{
    // The completer is parented to the edit, so it is deleted together with it.
    auto* completer = new QCompleter(aWords, aEdit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // UnfilteredPopupCompletion lists every word rather than only the matching ones, so the words
    // are suggestions: any other text can still be typed.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    aEdit->setCompleter(completer);
}
}  // namespace

TfrmRacs::TfrmRacs(TDACDatabase* aDatabase, int aProjectID, QWidget* aParent) : TEditorWindow(aDatabase, Texts(), aParent)
{
    auto racs = std::make_unique<TdcRACS>(aDatabase);
    // Only rows whose PROJECTID equals aProjectID are read; the ID is bound as a parameter rather
    // than written into the SQL text.
    racs->SetBoundFilter(TrsdRACS::NamePROJECTID(false) + QStringLiteral("=?"), {aProjectID});
    racs->SetPROJECTID(aProjectID);
    // The collection must be set before the caption lambda below, which looks up column indexes
    // through Collection().
    SetCollection(std::move(racs));
    const TDACColumnList& columns = TdcRACS::Columns();
    // Takes a grid header from the table's column list, at the index the collection gives for the
    // column name.
    auto caption = [&](const char* aColumn) { return columns[Collection().ColumnIndex(QLatin1String(aColumn))].Caption; };
    AddGridColumn(caption("SUBSTANCECODE"), 90, QStringLiteral("SUBSTANCECODE"));
    AddGridColumn(caption("ORGANISMGROUP"), 150, QStringLiteral("ORGANISMGROUP"));
    AddGridColumn(caption("KIND"), 70, QStringLiteral("KIND"));
    AddGridColumn(caption("WINDOWDAYS"), 70, QStringLiteral("WINDOWDAYS"));
    AddGridColumn(caption("RACVALUE"), 80, QStringLiteral("RACVALUE"));
    AddGridColumn(caption("UNIT"), 60, QStringLiteral("UNIT"));
    AddGridColumn(caption("SOURCE"), 200, QStringLiteral("SOURCE"));
    AddTextEdit(QStringLiteral("edtRacSubstance"), tr("Substance (code as in the results):"), QStringLiteral("SUBSTANCECODE"));
    Offer(AddTextEdit(QStringLiteral("edtRacGroup"), tr("Organism group:"), QStringLiteral("ORGANISMGROUP")),
          {tr("Fish"), tr("Aquatic invertebrates"), tr("Algae"), tr("Aquatic plants"), tr("Sediment dwellers")});
    QLineEdit* kind = AddTextEdit(QStringLiteral("edtRacKind"), tr("Kind (acute, chronic, sediment):"), QStringLiteral("KIND"));
    Offer(kind, TRacKinds::Words());
    // The tooltip spells out how each kind is compared, and that window 0 on a sediment RAC means
    // its maximum.
    kind->setToolTip(tr("acute: against the global maximum in water; chronic: against the largest time-weighted average in water "
                        "over the window; sediment: against the sediment's content, its maximum (window 0) or a time-weighted "
                        "average"));
    QLineEdit* window = AddIntegerEdit(QStringLiteral("edtRacWindow"), tr("Window (d; 0: the maximum):"), QStringLiteral("WINDOWDAYS"));
    window->setToolTip(tr("0, or one of the windows of the results: 1, 2, 4, 7, 14, 21, 28, 42, 50, 100 d"));
    AddNumberEdit(QStringLiteral("edtRacValue"), tr("RAC:"), QStringLiteral("RACVALUE"));
    // Only two units are offered: the one for acute RACs and the one for sediment RACs.
    Offer(AddTextEdit(QStringLiteral("edtRacUnit"), tr("Unit (µg/L; sediment µg/kg):"), QStringLiteral("UNIT")),
          {TRacKinds::Unit(TRacKind::Acute), TRacKinds::Unit(TRacKind::Sediment)});
    AddTextEdit(QStringLiteral("edtRacSource"), tr("Source:"), QStringLiteral("SOURCE"));
    resize(1100, 420);
}

void TfrmRacs::NewRowDefaults(TDACDatabaseClassItem* aItem)
{
    // The cast holds because the window's collection is the TdcRACS set in the constructor.
    auto* rac = static_cast<TdciRACS*>(aItem);
    // A new row starts as acute with the acute unit, so its kind and unit agree from the start.
    rac->SetKIND(TRacKinds::Word(TRacKind::Acute));
    rac->SetUNIT(TRacKinds::Unit(TRacKind::Acute));
}

int TfrmRacs::CopyRow(int aCollectionIndex)
{
    return CopyByTable<TdcRACS>(aCollectionIndex);
}
