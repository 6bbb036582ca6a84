#pragma once

#include "TConnectorRules.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace Ui {
class TfrmFindInGrid;
}

// The find dialog of the grids: one instance for the whole program, in
// English or Dutch, with the history of the search texts of this run.
class TfrmFindInGrid : public QDialog {
    Q_OBJECT
public:
    static TfrmFindInGrid& CreateSingleton(const QString& aLanguage);
    static TfrmFindInGrid& GetSingleton();
    static void DestroySingleton();
    static bool SingletonExists();
    ~TfrmFindInGrid() override;

    // The columns to search: "<all columns>" first, then these headers; the first entry selected.
    void SetColumns(const QStringList& aHeaders);
    // Shows the dialog modally; QDialog::Accepted after Find.
    int Execute();

    QString SearchText() const { return FSearchText; }
    QStringList History() const;
    // Empty for all columns, else the chosen header.
    QString LookInColumn() const;
    TFieldMatch Match() const;
    bool CaseSensitive() const;
    bool SearchDown() const;
    bool Dutch() const { return FDutch; }

    // The controls, for tests and the screenshots.
    QComboBox* SearchStrings() const { return FSearchStrings; }
    QComboBox* LookIn() const { return FLookIn; }
    QComboBox* FieldMatchType() const { return FMatch; }
    QCheckBox* CaseSensitiveBox() const { return FCase; }
    QRadioButton* UpButton() const { return FUp; }
    QRadioButton* DownButton() const { return FDown; }
    QPushButton* FindButton() const { return FFind; }
    QPushButton* CancelButton() const { return FCancel; }

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    explicit TfrmFindInGrid(bool aDutch);
    void Find();
    void UpdateFindButton();
    bool FDutch;
    std::unique_ptr<Ui::TfrmFindInGrid> FUi;
    QString FSearchText;
    QComboBox* FSearchStrings;
    QComboBox* FLookIn;
    QComboBox* FMatch;
    QCheckBox* FCase;
    QRadioButton* FUp;
    QRadioButton* FDown;
    QPushButton* FFind;
    QPushButton* FCancel;
};
