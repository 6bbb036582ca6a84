/*
 * Shows the store's substances in a modal dialog for editing, one at a time, and writes them back
 * on OK. The dialog works on its own copy of the substance list: the combo picks the substance,
 * ShowSubstance fills the table from the copy, and TakeTable reads the table back into the copy
 * before another substance is shown or the dialog closes. OK compares the copy with the store and,
 * only when they differ, hands it to the store's Replace together with the store's unchanged
 * links. Cancel can ask before discarding edits, and Edit reports whether anything was written.
 */
#include "TKoraEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// SubstanceCode comes first, so row 0 of the table is always the code; ShowSubstance and TakeTable
// treat row 0 by position, not by name.
QStringList EditableNames()
{
    return QStringList{"SubstanceCode"} + TKoraStore::RequiredAttributes() + TKoraStore::OptionalAttributes();
}

// ColumnCount follows the last real column, so it equals the number of columns, 4, passed to
// setColumnCount.
enum Column { ColName, ColValue, ColUnit, ColCode, ColumnCount };

struct TAttributeText {
    const char* Name;
    const char* Unit;
};

// What a user reads for an attribute code; a code not listed shows as itself.
TAttributeText TextOf(const QString& aCode)
{
    static const QHash<QString, TAttributeText> kTexts{
        {"SubstanceCode", {"Substance code", ""}},
        {"MolMass", {"Molar mass", "g/mol"}},
        {"PreVapRef", {"Saturated vapour pressure", "Pa"}},
        {"TemRefVap", {"Temperature of the vapour pressure", "\u00b0C"}},
        {"MolEntVap", {"Molar enthalpy of vaporisation", "kJ/mol"}},
        {"SlbWatRef", {"Solubility in water", "mg/L"}},
        {"TemRefSlb", {"Temperature of the solubility", "\u00b0C"}},
        {"MolEntSlb", {"Molar enthalpy of dissolution", "kJ/mol"}},
        {"CofDifWatRef", {"Diffusion coefficient in water", "m\u00b2/d"}},
        {"KomSed", {"Sorption coefficient on organic matter, sediment (Kom)", "L/kg"}},
        {"ConLiqRefSed", {"Reference concentration in liquid, sediment", "mg/L"}},
        {"ExpFreSed", {"Freundlich exponent, sediment", "-"}},
        {"KomSus", {"Sorption coefficient on organic matter, suspended solids (Kom)", "L/kg"}},
        {"ConLiqRefSus", {"Reference concentration in liquid, suspended solids", "mg/L"}},
        {"ExpFreSus", {"Freundlich exponent, suspended solids", "-"}},
        {"KsorMph", {"Sorption coefficient on macrophytes", "L/kg"}},
        {"DT50WatRef", {"Half-life in water", "d"}},
        {"TemRefTraWat", {"Temperature of the half-life in water", "\u00b0C"}},
        {"MolEntTraWat", {"Molar activation energy of transformation in water", "kJ/mol"}},
        {"DT50SedRef", {"Half-life in sediment", "d"}},
        {"TemRefTraSed", {"Temperature of the half-life in sediment", "\u00b0C"}},
        {"MolEntTraSed", {"Molar activation energy of transformation in sediment", "kJ/mol"}},
        {"DT50Ref", {"Half-life in soil", "d"}},
        {"TemRefTra", {"Temperature of the half-life in soil", "\u00b0C"}},
    };
    // A code not in the table yields a null Name, which ShowSubstance replaces by the code itself,
    // and an empty unit.
    return kTexts.value(aCode, TAttributeText{nullptr, ""});
}
}  // namespace

TKoraEditor::TKoraEditor(TKoraStore& aStore, const QString& aGUID, bool aCloseConfirmation)
    : FStore(aStore), FSubstances(aStore.Substances()), FCloseConfirmation(aCloseConfirmation),
      FCombo(new QComboBox(this)), FTable(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("KORA substances"));
    FCombo->setObjectName(QStringLiteral("substances"));
    FTable->setObjectName(QStringLiteral("properties"));
    FTable->setColumnCount(ColumnCount);
    FTable->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value"), QStringLiteral("Unit"), QStringLiteral("Code")});
    FTable->verticalHeader()->hide();
    FTable->setAlternatingRowColors(true);
    FTable->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::ResizeToContents);
    FTable->horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    FTable->horizontalHeader()->setSectionResizeMode(ColUnit, QHeaderView::ResizeToContents);
    FTable->horizontalHeader()->setSectionResizeMode(ColCode, QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FCombo);
    layout->addWidget(FTable);
    layout->addWidget(buttons);
    // every property at once, without scrolling, at the usual font
    resize(720, 640);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    // start stays 0 when no GUID matches, so an unknown or empty aGUID opens the first substance;
    // the match ignores case.
    int start = 0;
    for (qsizetype i = 0; i < FSubstances.size(); ++i) {
        FCombo->addItem(FSubstances[i].Code);
        if (FSubstances[i].GUID.compare(aGUID, Qt::CaseInsensitive) == 0) start = int(i);
    }
    // The table is filled before the index-changed handler is connected, so neither addItem nor
    // setCurrentIndex can call TakeTable on an empty table. With no substances, FCurrent becomes
    // -1 and the combo shows no entry.
    ShowSubstance(FSubstances.isEmpty() ? -1 : start);
    FCombo->setCurrentIndex(FCurrent);
    // Each switch first stores the visible table into the copy, so edits to one substance survive
    // picking another.
    connect(FCombo, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
        TakeTable();
        ShowSubstance(aIndex);
    });
}

void TKoraEditor::ShowSubstance(int aIndex)
{
    FCurrent = aIndex;
    const QStringList names = EditableNames();
    // With aIndex -1 every row is removed, and TakeTable then skips the empty table because
    // FCurrent is negative.
    FTable->setRowCount(aIndex < 0 ? 0 : int(names.size()));
    if (aIndex < 0) return;
    const TKoraSubstance& s = FSubstances[aIndex];
    for (int row = 0; row < names.size(); ++row) {
        const TAttributeText text = TextOf(names[row]);
        // Items flagged only ItemIsEnabled can be neither selected nor edited, so name, unit and
        // code stay read-only.
        const auto fixed = [](const QString& aText) {
            auto* item = new QTableWidgetItem(aText);
            item->setFlags(Qt::ItemIsEnabled);
            return item;
        };
        FTable->setItem(row, ColName, fixed(text.Name ? QString::fromUtf8(text.Name) : names[row]));
        auto* value = new QTableWidgetItem(row == 0 ? s.Code : s.Properties.value(names[row]));
        // Values of a locked substance are read-only as well, and TakeTable never reads a locked
        // substance back.
        if (s.Locked) value->setFlags(Qt::ItemIsEnabled);
        FTable->setItem(row, ColValue, value);
        FTable->setItem(row, ColUnit, fixed(QString::fromUtf8(text.Unit)));
        FTable->setItem(row, ColCode, fixed(names[row]));
    }
}

void TKoraEditor::TakeTable()
{
    if (FCurrent < 0 || FSubstances[FCurrent].Locked) return;
    TKoraSubstance& s = FSubstances[FCurrent];
    for (int row = 0; row < FTable->rowCount(); ++row) {
        // The hidden-from-editing code column names the attribute, so a row's value always goes to
        // the name shown beside it.
        const QString name = FTable->item(row, ColCode)->text();
        // Values are trimmed; an empty value removes the attribute instead of storing an empty
        // text, while an empty code is kept for the store's Check to reject.
        const QString value = FTable->item(row, ColValue)->text().trimmed();
        if (row == 0)
            s.Code = value;
        else if (value.isEmpty())
            s.Properties.remove(name);
        else
            s.Properties.insert(name, value);
    }
}

bool TKoraEditor::Changed() const
{
    // Comparison is by position and looks only at code and properties, the two things this dialog
    // can edit.
    const QList<TKoraSubstance>& old = FStore.Substances();
    if (old.size() != FSubstances.size()) return true;
    for (qsizetype i = 0; i < old.size(); ++i)
        if (old[i].Code != FSubstances[i].Code || old[i].Properties != FSubstances[i].Properties) return true;
    return false;
}

void TKoraEditor::accept()
{
    TakeTable();
    if (Changed()) {
        // On failure the store's error is shown and the dialog stays open with the edits kept, so
        // the user can correct them and press OK again.
        if (!FStore.Replace(FSubstances, FStore.Links())) {
            QMessageBox::warning(this, windowTitle(), FStore.Error());
            return;
        }
        FSaved = true;
    }
    QDialog::accept();
}

void TKoraEditor::reject()
{
    // The visible table is read first so its edits count in Changed; without confirmation the
    // dialog closes at once.
    TakeTable();
    if (FCloseConfirmation && Changed() &&
        QMessageBox::question(this, windowTitle(), QStringLiteral("Discard the changes?")) != QMessageBox::Yes)
        return;
    QDialog::reject();
}

// Returns true only when accept wrote the store; Cancel, or OK with nothing changed, both give
// false.
bool TKoraEditor::Edit()
{
    exec();
    return FSaved;
}
