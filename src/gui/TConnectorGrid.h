#pragma once

#include "TConnectorContext.h"

#include <QColor>
#include <QPointer>

class TConnectorNavigation;
class TEmptyGridText;

// The look and columns of a connector's grid: the view set up for whole-row
// selection over the connector's model, its columns and the selected row's colours.
class TConnectorGrid {
public:
    explicit TConnectorGrid(TConnectorContext& aContext) : F(aContext) {}

    // The view shows the connector's rows; its row changes go through aNavigation.
    void SetGrid(QTableView* aGrid, TConnectorNavigation* aNavigation);
    // Once per grid: the view's look, the window's columns, and header clicks to aHeaderClicked.
    void Init(const std::function<void(int aColumn)>& aHeaderClicked);
    void ApplySelectionColours();
    int AddColumn(const QString& aText, int aWidth, Qt::Alignment aAlignment, TSortStyle aSortStyle);
    // what an empty grid shows instead of rows
    QString EmptyGridText() const;
    QList<int> VisibleColumns() const;

    static QColor RowSelectColor() { return QColor(0xF9, 0xD3, 0xD3); }
    static QColor RowSelectDisabledColor() { return QColor(0xEE, 0xEE, 0xEE); }

private:
    TConnectorContext& F;
    QPointer<TEmptyGridText> FEmptyText;
    bool FInitialised = false;
};
