#pragma once

#include "TKoraStore.h"

#include <QDialog>

class QComboBox;
class QTableWidget;

// The stand-in's minimal substance editor: one substance at a time, its code
// and attributes as a two-column table. OK writes the store.
class TKoraEditor : public QDialog {
public:
    TKoraEditor(TKoraStore& aStore, const QString& aGUID, bool aCloseConfirmation);

    // Shows the editor; true when the store was changed and written.
    bool Edit();
    void accept() override;
    void reject() override;

private:
    void ShowSubstance(int aIndex);
    void TakeTable();
    bool Changed() const;

    TKoraStore& FStore;
    QList<TKoraSubstance> FSubstances;
    bool FCloseConfirmation;
    int FCurrent = -1;
    bool FSaved = false;
    QComboBox* FCombo;
    QTableWidget* FTable;
};
