#pragma once

#include <QDialog>
#include <QList>

class QListWidget;
class QSplitter;
class QStackedWidget;
class TfrmGraph01;
class TWindowPlacement;

// The graphs of one press of the graph button in one window: their titles in a
// list beside the chart of the one chosen. Each chart is a whole graph window
// (tool bar, options) sitting in the book as a page. The last book closed
// leaves its size and place for the next one.
class TfrmGraphBook : public QDialog {
    Q_OBJECT
public:
    TfrmGraphBook(QWidget* aOwner, const QString& aCaption);

    // Takes the graph in as the last page, listed by aCaption (its title as
    // the tooltip); the first one added is shown.
    void AddGraph(TfrmGraph01* aGraph, const QString& aCaption);
    int GraphCount() const;
    TfrmGraph01* Graph(int aIndex) const;
    TfrmGraph01* CurrentGraph() const;
    void SetCurrentGraph(int aIndex);

    QListWidget* lstGraphs() const { return FlstGraphs; }
    // Whether it opened where the last book was left (else its owner places it).
    bool OpenedAtStoredPlace() const;

private:
    QSplitter* FSplitter;
    QListWidget* FlstGraphs;
    QStackedWidget* FPages;
    TWindowPlacement* FPlacement;
};
