#include "TfrmFindInGrid.h"

#include "Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace {
std::unique_ptr<TfrmFindInGrid>& Instance()
{
    static std::unique_ptr<TfrmFindInGrid> instance;
    return instance;
}

const char* const Name = "TfrmFindInGrid";
}  // namespace

TfrmFindInGrid& TfrmFindInGrid::CreateSingleton(const QString& aLanguage)
{
    if (Instance()) throw Exception(QStringLiteral("Error: Object already created, use %1.GetSingleton.").arg(QLatin1String(Name)));
    const QString language = aLanguage.trimmed().toUpper();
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
    Instance().reset();
}

bool TfrmFindInGrid::SingletonExists()
{
    return static_cast<bool>(Instance());
}

TfrmFindInGrid::TfrmFindInGrid(bool aDutch) : QDialog(nullptr), FDutch(aDutch)
{
    setObjectName(QLatin1String(Name));
    setWindowTitle(QStringLiteral("Find text"));
    auto text = [aDutch](const char* aEnglish, const char* aDutchText) { return QString::fromUtf8(aDutch ? aDutchText : aEnglish); };

    FSearchStrings = new QComboBox(this);
    FSearchStrings->setObjectName(QStringLiteral("cbxSearchStrings"));
    FSearchStrings->setEditable(true);
    FSearchStrings->setInsertPolicy(QComboBox::NoInsert);
    FSearchStrings->setMinimumContentsLength(30);
    FLookIn = new QComboBox(this);
    FLookIn->setObjectName(QStringLiteral("cbxLookInColumn"));
    FLookIn->setMaxVisibleItems(30);
    FMatch = new QComboBox(this);
    FMatch->setObjectName(QStringLiteral("cbxFieldMatchType"));
    FMatch->addItems({text("Any part of field", "Gedeelte van veld"), text("Start of field", "Begin van veld"),
                      text("Whole field", "Heel veld")});
    FCase = new QCheckBox(this);
    FCase->setObjectName(QStringLiteral("cbCaseSensitive"));
    FUp = new QRadioButton(text("Up", "Naar boven"), this);
    FDown = new QRadioButton(text("Down", "Naar beneden"), this);
    FDown->setChecked(true);
    auto* scope = new QHBoxLayout;
    scope->addWidget(FUp);
    scope->addWidget(FDown);
    scope->addStretch();

    auto* form = new QFormLayout;
    auto label = [this](const QString& aText, const char* aName) {
        auto* l = new QLabel(aText, this);
        l->setObjectName(QLatin1String(aName));
        return l;
    };
    form->addRow(label(text("Search string:", "Zoek naar:"), "lblSearchString"), FSearchStrings);
    form->addRow(label(text("Look in:", "Zoek in: "), "lblLookInColumn"), FLookIn);
    form->addRow(label(text("Match:", "Waar:"), "lblFieldMatchType"), FMatch);
    form->addRow(label(text("Case sensitive:", "Hoofdlettergevoelig:"), "lblCaseSensitive"), FCase);
    form->addRow(label(text("Search scope:", "Zoekrichting:"), "lblSearchScope"), scope);

    FFind = new QPushButton(QStringLiteral("Find"), this);
    FFind->setObjectName(QStringLiteral("btnFind"));
    FFind->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FFind);
    buttons->addWidget(FCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(FFind, &QPushButton::clicked, this, &TfrmFindInGrid::Find);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FSearchStrings, &QComboBox::editTextChanged, this, &TfrmFindInGrid::UpdateFindButton);
    SetColumns({});
    UpdateFindButton();
}

void TfrmFindInGrid::SetColumns(const QStringList& aHeaders)
{
    FLookIn->clear();
    FLookIn->addItem(FDutch ? QStringLiteral("<alle kolommen>") : QStringLiteral("<all columns>"));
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
    FSearchStrings->setFocus();
    FSearchStrings->lineEdit()->selectAll();
}

void TfrmFindInGrid::UpdateFindButton()
{
    FFind->setEnabled(!FSearchStrings->currentText().trimmed().isEmpty());
}

void TfrmFindInGrid::Find()
{
    const QString text = FSearchStrings->currentText();
    if (text.trimmed().isEmpty()) return;
    FSearchText = text;
    if (FSearchStrings->count() == 0 || FSearchStrings->itemText(0) != text) {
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
    return FLookIn->currentIndex() <= 0 ? QString() : FLookIn->currentText();
}

TFieldMatch TfrmFindInGrid::Match() const
{
    switch (FMatch->currentIndex()) {
    case 1: return TFieldMatch::Start;
    case 2: return TFieldMatch::Whole;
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
