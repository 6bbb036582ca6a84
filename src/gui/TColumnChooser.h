#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QWidget;
class TDACGUIConnector;

// The header menu of a connector's grid: a check per column, whether it is
// shown, the last shown column kept. The hidden columns are remembered by
// their captions under the grid's name in the application's settings (when
// there are settings), and hidden again by the next window of that grid.
class TColumnChooser : public QObject {
    Q_OBJECT
public:
    // aOwner holds the menu; aGridName is where the choice is remembered.
    TColumnChooser(TDACGUIConnector& aConnector, const QString& aGridName, QWidget* aOwner);

    // The menu pops up on a right click on the grid's header.
    void AttachToHeader();
    // Hides the columns remembered for the grid; aFormerCaptions maps a caption a choice may have
    // been kept under to the column's caption now.
    void RestoreHidden(const QHash<QString, QString>& aFormerCaptions = {});
    // The menu as the columns are now.
    QMenu* Menu();
    // Shows or hides a column and remembers the choice.
    void ShowColumn(int aColumn, bool aShown);

private:
    TDACGUIConnector& FConnector;
    QString FGridName;
    QWidget* FOwner;
    QPointer<QMenu> FMenu;
};
