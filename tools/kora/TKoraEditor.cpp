#include "TKoraEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QStringList EditableNames()
{
    return QStringList{"SubstanceCode"} + TKoraStore::RequiredAttributes() + TKoraStore::OptionalAttributes();
}
}  // namespace

TKoraEditor::TKoraEditor(TKoraStore& aStore, const QString& aGUID, bool aCloseConfirmation)
    : FStore(aStore), FSubstances(aStore.Substances()), FCloseConfirmation(aCloseConfirmation),
      FCombo(new QComboBox(this)), FTable(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("KORA substances"));
    FCombo->setObjectName(QStringLiteral("substances"));
    FTable->setObjectName(QStringLiteral("properties"));
    FTable->setColumnCount(2);
    FTable->setHorizontalHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Value")});
    FTable->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FCombo);
    layout->addWidget(FTable);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    int start = 0;
    for (qsizetype i = 0; i < FSubstances.size(); ++i) {
        FCombo->addItem(FSubstances[i].Code);
        if (FSubstances[i].GUID.compare(aGUID, Qt::CaseInsensitive) == 0) start = int(i);
    }
    ShowSubstance(FSubstances.isEmpty() ? -1 : start);
    FCombo->setCurrentIndex(FCurrent);
    connect(FCombo, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
        TakeTable();
        ShowSubstance(aIndex);
    });
}

void TKoraEditor::ShowSubstance(int aIndex)
{
    FCurrent = aIndex;
    const QStringList names = EditableNames();
    FTable->setRowCount(aIndex < 0 ? 0 : int(names.size()));
    if (aIndex < 0) return;
    const TKoraSubstance& s = FSubstances[aIndex];
    for (int row = 0; row < names.size(); ++row) {
        auto* name = new QTableWidgetItem(names[row]);
        name->setFlags(Qt::ItemIsEnabled);
        auto* value = new QTableWidgetItem(row == 0 ? s.Code : s.Properties.value(names[row]));
        if (s.Locked) value->setFlags(Qt::ItemIsEnabled);
        FTable->setItem(row, 0, name);
        FTable->setItem(row, 1, value);
    }
}

void TKoraEditor::TakeTable()
{
    if (FCurrent < 0 || FSubstances[FCurrent].Locked) return;
    TKoraSubstance& s = FSubstances[FCurrent];
    for (int row = 0; row < FTable->rowCount(); ++row) {
        const QString name = FTable->item(row, 0)->text();
        const QString value = FTable->item(row, 1)->text().trimmed();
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
    TakeTable();
    if (FCloseConfirmation && Changed() &&
        QMessageBox::question(this, windowTitle(), QStringLiteral("Discard the changes?")) != QMessageBox::Yes)
        return;
    QDialog::reject();
}

bool TKoraEditor::Edit()
{
    exec();
    return FSaved;
}
