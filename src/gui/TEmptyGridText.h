#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QTableView;

// What an empty grid shows over its viewport: the model stays at zero rows, the user still sees why it is blank.
class TEmptyGridText : public QWidget {
    Q_OBJECT
public:
    using TText = std::function<QString()>;
    TEmptyGridText(QTableView* aGrid, TText aText);
    static QString NotAvailable();
    // empty while the grid has rows
    QString Text() const;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QTableView* FGrid;
    TText FText;
};
