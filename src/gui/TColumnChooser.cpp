/*
 * Builds the grid header's column menu afresh on every right click, from the model's columns and
 * the connector's hidden flags. After each toggle it writes the whole list of hidden captions to
 * the application settings. RestoreHidden reads that list back by caption, so a column keeps its
 * choice across windows only while its header text still matches a remembered caption.
 */
#include "TColumnChooser.h"

#include "IDialogs.h"
#include "TApplicationSettings.h"
#include "TDACGUIConnector.h"

#include <QHeaderView>
#include <QMenu>

TColumnChooser::TColumnChooser(TDACGUIConnector& aConnector, const QString& aGridName, QWidget* aOwner)
    : QObject(aOwner), FConnector(aConnector), FGridName(aGridName), FOwner(aOwner)
{
}

void TColumnChooser::AttachToHeader()
{
    QHeaderView* header = FConnector.Grid()->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint& aAt) { Menu()->popup(header->mapToGlobal(aAt)); });
}

void TColumnChooser::RestoreHidden(const QHash<QString, QString>& aFormerCaptions)
{
    if (!TApplicationSettings::Created()) return;
    QStringList hidden = TApplicationSettings::GetSingleton().HiddenGridColumns(FGridName);
    // A remembered former caption adds the current one to the list: with "A" mapped to "B", a
    // stored "A" hides the column now headed "B".
    for (auto i = aFormerCaptions.cbegin(); i != aFormerCaptions.cend(); ++i)
        if (hidden.contains(i.key())) hidden << i.value();
    const TGridProxyModel* model = FConnector.Model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (hidden.contains(model->Column(c).Header)) FConnector.SetColumnHidden(c, true);
}

QMenu* TColumnChooser::Menu()
{
    // The menu is made once and refilled on each popup; clear() drops the former actions, which
    // the menu owns, and with them their toggled connections.
    if (!FMenu) FMenu = new QMenu(FOwner);
    FMenu->clear();
    const TGridProxyModel* model = FConnector.Model();
    int shown = 0;
    // The shown columns are counted first, so the loop below can tell whether a checked entry is
    // the only one left.
    for (int c = 0; c < model->columnCount(); ++c) shown += FConnector.IsColumnHidden(c) ? 0 : 1;
    for (int c = 0; c < model->columnCount(); ++c) {
        QAction* a = FMenu->addAction(model->Column(c).Header);
        a->setCheckable(true);
        a->setChecked(!FConnector.IsColumnHidden(c));
        // the last shown column stays
        a->setEnabled(!(shown == 1 && a->isChecked()));
        // The column index is captured when the menu is built; this holds because the menu is
        // rebuilt from the current columns on every popup.
        connect(a, &QAction::toggled, this, [this, c](bool aShown) { ShowErrorsOf([this, c, aShown] { ShowColumn(c, aShown); }); });
    }
    return FMenu;
}

void TColumnChooser::ShowColumn(int aColumn, bool aShown)
{
    FConnector.SetColumnHidden(aColumn, !aShown);
    if (!TApplicationSettings::Created()) return;
    // The whole hidden set is collected again rather than only the toggled column, so the stored
    // list always matches the grid as it is.
    QStringList hidden;
    const TGridProxyModel* model = FConnector.Model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (FConnector.IsColumnHidden(c)) hidden << model->Column(c).Header;
    TApplicationSettings::GetSingleton().SetHiddenGridColumns(FGridName, hidden);
}
