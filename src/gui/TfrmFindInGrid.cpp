/*
 * Keeps one find dialog for the whole program in a function-local static: CreateSingleton makes it
 * once, GetSingleton throws until then, and DestroySingleton drops it. The constructor can relabel
 * the form in Dutch and wires Find, Cancel and the search text. A caller sets the column headers,
 * calls Execute, and then reads the search text, column, match type, case and direction. Find
 * pushes each new text onto the front of the combo box history before accepting.
 */
#include "TfrmFindInGrid.h"

#include "Exceptions.h"
#include "ui_TfrmFindInGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace {
std::unique_ptr<TfrmFindInGrid>& Instance()
{
    // Created empty on the first call and shared by all four static members.
    static std::unique_ptr<TfrmFindInGrid> instance;
    return instance;
}

const char* const Name = "TfrmFindInGrid";
}  // namespace

TfrmFindInGrid& TfrmFindInGrid::CreateSingleton(const QString& aLanguage)
{
    // A second CreateSingleton throws while the first dialog exists.
    if (Instance()) throw Exception(QStringLiteral("Error: Object already created, use %1.GetSingleton.").arg(QLatin1String(Name)));
    const QString language = aLanguage.trimmed().toUpper();
    // Trimmed and upper-cased, so ".nl" or "Nederlands" also select Dutch labels; any other
    // language keeps the form's texts.
    const bool dutch = language == QLatin1String(".NL") || language == QLatin1String("NEDERLANDS");
    Instance().reset(new TfrmFindInGrid(dutch));
    return *Instance();
}

TfrmFindInGrid& TfrmFindInGrid::GetSingleton()
{
    if (!Instance()) throw Exception(QStringLiteral("Error: Object not created, use %1.CreateSingleton.").arg(QLatin1String(Name)));
    return *Instance();
}

void TfrmFindInGrid::DestroySingleton()
{
    // After this GetSingleton throws again, and CreateSingleton may make a new dialog.
    Instance().reset();
}

bool TfrmFindInGrid::SingletonExists()
{
    return static_cast<bool>(Instance());
}

TfrmFindInGrid::TfrmFindInGrid(bool aDutch) : QDialog(nullptr), FDutch(aDutch), FUi(std::make_unique<Ui::TfrmFindInGrid>())
{
    FUi->setupUi(this);
    setObjectName(QLatin1String(Name));
    FSearchStrings = FUi->cbxSearchStrings;
    FLookIn = FUi->cbxLookInColumn;
    FMatch = FUi->cbxFieldMatchType;
    FCase = FUi->cbCaseSensitive;
    FUp = FUi->rbUp;
    FDown = FUi->rbDown;
    FFind = FUi->btnFind;
    FCancel = FUi->btnCancel;
    if (aDutch) {
        FUi->lblSearchString->setText(tr("Zoek naar:"));
        FUi->lblLookInColumn->setText(tr("Zoek in: "));
        FUi->lblFieldMatchType->setText(tr("Waar:"));
        // Items 0 to 2 are relabelled in the order Match maps them.
        FMatch->setItemText(0, tr("Gedeelte van veld"));
        FMatch->setItemText(1, tr("Begin van veld"));
        FMatch->setItemText(2, tr("Heel veld"));
        FUi->lblCaseSensitive->setText(tr("Hoofdlettergevoelig:"));
        FUi->lblSearchScope->setText(tr("Zoekrichting:"));
        FUp->setText(tr("Naar boven"));
        FDown->setText(tr("Naar beneden"));
    }
    connect(FFind, &QPushButton::clicked, this, &TfrmFindInGrid::Find);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FSearchStrings, &QComboBox::editTextChanged, this, &TfrmFindInGrid::UpdateFindButton);
    // Starts with only the all-columns entry.
    SetColumns({});
    UpdateFindButton();
}

TfrmFindInGrid::~TfrmFindInGrid() = default;

void TfrmFindInGrid::SetColumns(const QStringList& aHeaders)
{
    FLookIn->clear();
    // Entry 0 stands for every column; LookInColumn returns empty for it.
    FLookIn->addItem(FDutch ? tr("<alle kolommen>") : tr("<all columns>"));
    FLookIn->addItems(aHeaders);
    FLookIn->setCurrentIndex(0);
}

int TfrmFindInGrid::Execute()
{
    setResult(QDialog::Rejected);
    return exec();
}

void TfrmFindInGrid::showEvent(QShowEvent* aEvent)
{
    QDialog::showEvent(aEvent);
    setResult(QDialog::Rejected);
    // Focus and selection let new typing replace the last search text.
    FSearchStrings->setFocus();
    FSearchStrings->lineEdit()->selectAll();
}

void TfrmFindInGrid::UpdateFindButton()
{
    // Find is disabled while the text is blank.
    FFind->setEnabled(!FSearchStrings->currentText().trimmed().isEmpty());
}

void TfrmFindInGrid::Find()
{
    const QString text = FSearchStrings->currentText();
    if (text.trimmed().isEmpty()) return;
    // FSearchText keeps the text untrimmed.
    FSearchText = text;
    // Only a text different from the first entry is added. For example, "abc", "def", "abc" gives
    // the history abc, def, abc, while "abc" twice adds it once.
    if (FSearchStrings->count() == 0 || FSearchStrings->itemText(0) != text) {
        // Signals are blocked so the insertion does not fire editTextChanged.
        FSearchStrings->blockSignals(true);
        FSearchStrings->insertItem(0, text);
        FSearchStrings->setCurrentIndex(0);
        FSearchStrings->blockSignals(false);
    }
    accept();
}

QStringList TfrmFindInGrid::History() const
{
    QStringList list;
    for (int i = 0; i < FSearchStrings->count(); ++i) list << FSearchStrings->itemText(i);
    return list;
}

QString TfrmFindInGrid::LookInColumn() const
{
    // Index -1 or 0 gives an empty string.
    return FLookIn->currentIndex() <= 0 ? QString() : FLookIn->currentText();
}

TFieldMatch TfrmFindInGrid::Match() const
{
    switch (FMatch->currentIndex()) {
    case 1: return TFieldMatch::Start;
    case 2: return TFieldMatch::Whole;
    // Index 0, or no selection, matches any part of a field.
    default: return TFieldMatch::AnyPart;
    }
}

bool TfrmFindInGrid::CaseSensitive() const
{
    return FCase->isChecked();
}

bool TfrmFindInGrid::SearchDown() const
{
    return FDown->isChecked();
}
