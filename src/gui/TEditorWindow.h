#pragma once

#include "TDACDatabase.h"
#include "TDACGUIConnector.h"
#include "TQtDialogs.h"
#include "TValueRange.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QStatusBar;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QToolBar;
class QToolButton;
namespace Ui {
class TEditorWindow;
}

// The editor window every table editor follows: a grid of the collection
// beside a panel of edit controls, the navigator tool bar, the grid's pop-up
// menu, the save question on closing and the unsaved-changes message when the
// window is left. A concrete window declares its collection, grid columns and
// controls (bound to the table's columns by name) and what it adds.
class TEditorWindow : public QDialog {
    Q_OBJECT
public:
    struct TTexts {
        QString Name;               // the window's class name: "TfrmBuildingBlocks"
        QString SingleItemCaption;  // "item of BuildingBlocks"
        QString CaptionFormat;      // "%s BuildingBlocks"
        QString UnsavedMessage;
        QString BrowseTitle;        // " Browse Building Blocks "
        QString EditTitle;          // " Edit Building Block "
        QString NameColumn;         // the column a copy's name is taken from, "CAPTION"
    };

    TEditorWindow(TDACDatabase* aDatabase, const TTexts& aTexts, QWidget* aParent = nullptr);
    ~TEditorWindow() override;

    // The row to select when the window is shown (or refreshed).
    void SetItemIDToSelect(const QString& aItemID) { FItemIDToSelect = aItemID; }
    TDACGUIConnector& Connector() { return *FConnector; }
    TDACDatabaseClass& Collection() { return *FCollection; }
    QTableView* Grid() const { return FGrid; }
    QToolBar* Navigator() const { return FNavigator; }
    QMenu* GridMenu() const { return FGridMenu; }
    QPushButton* CloseButton() const { return FClose; }
    TDACDatabase* Database() const { return FDatabase; }
    // The line at the bottom: what is selected on the right, the last thing done or the reason of a refusal on the left.
    QStatusBar* StatusBar() const { return FStatusBar; }
    QLabel* PositionLabel() const { return FPosition; }
    void ShowStatus(const QString& aText);
    // The display's scale against 96 dots per inch.
    double ScaleFactor() const;
    // Stops the connector, reopens the collection and the lookups and starts on the requested row.
    void Refresh();

    QAction* actDelete;
    QAction* actInsert;
    QAction* actSave;
    QAction* actCancel;
    QAction* actFirst;
    QAction* actLast;
    QAction* actCopy;
    QAction* actClose;
    QAction* actCopyGrid;
    QAction* actCopyRow;
    QAction* actFind;
    QAction* actRefresh;  // in the pop-up menu only of windows that offer it
    // F1, with no control of its own: the window's part of the guide
    QAction* actHelp;

    // "editors.html#locations": the window's part of the guide, or empty for the guide's start
    QString HelpTopic() const;
    static QString HelpTopicOf(const QString& aWindowName);
    // The page Help opens: the topic beside the installed guide, else the manual's own address.
    QString HelpURL() const;
    void SetHelpViewer(IHTMLViewer* aViewer) { FHelpViewer = aViewer; }

    void done(int aResult) override;
    // The save question of the selected row before the window closes; false keeps it open.
    virtual bool AskSaveBeforeClose();
    // The selected row is edited or inserted and not saved.
    bool HasUnsavedRow() const;

protected:
    // --- declarations of a concrete window ---
    void SetCollection(std::unique_ptr<TDACDatabaseClass> aCollection);
    // A collection that belongs to someone else (a row's detail list); it must outlive the binding.
    void SetCollection(TDACDatabaseClass* aCollectionNotOwned);
    // A grid column showing a table column, or the text aText gives.
    void AddGridColumn(const QString& aHeader, int aDesignWidth, const QString& aColumn,
                       std::function<QString(TDACDatabaseClassItem*)> aText = {});
    // Edit controls bound to a table column by name, in the edit panel.
    QLineEdit* AddTextEdit(const QString& aName, const QString& aLabel, const QString& aColumn);
    QLineEdit* AddNumberEdit(const QString& aName, const QString& aLabel, const QString& aColumn);
    QLineEdit* AddIntegerEdit(const QString& aName, const QString& aLabel, const QString& aColumn);
    // A list of another table's rows by name, storing the chosen row's key; a
    // "..." button beside it opens aOpenEditor on the referenced row.
    QComboBox* AddLookup(const QString& aName, const QString& aLabel, const QString& aColumn,
                         std::unique_ptr<TDACDatabaseClass> aLookup, const QString& aLookupNameColumn,
                         std::function<void(const QString& aItemID)> aOpenEditor = {});
    // The edit panel, and the form the next controls go into: the panel's own,
    // or one of the window's (a tab page) until SetEditForm(nullptr).
    QGroupBox* EditGroup() const { return FEditGroup; }
    QFormLayout* EditForm() const { return FForm; }
    void SetEditForm(QFormLayout* aForm);
    // A push button right of an edit control added before, in the same row of the panel.
    QPushButton* AddButtonBeside(QWidget* aControl, const QString& aName, const QString& aText);
    // The control bound to a table column, nullptr when none is.
    QWidget* BoundControl(const QString& aColumn) const;
    // The unit and range of each number in its bound control's tip ("In m, from 0.05 to 100").
    void SetRangeTips(const QList<TValueRange>& aRanges);
    // The name a lookup shows for a key, empty when the row is not there.
    QString LookupName(const QString& aColumn, const QVariant& aKey) const;

    // The browse and edit panels side by side, and the row of buttons at the bottom.
    QBoxLayout* PanelsLayout() const;
    // The scrolled area that holds the panels: a window that lays out more beside them moves this.
    QWidget* PanelsArea() const;
    QBoxLayout* ButtonsLayout() const;

    // A grid too wide for any screen scrolls its columns instead of widening the window.
    void SetGridWidensWindow(bool aValue) { FGridWidensWindow = aValue; }
    // "Refresh" in the grid's pop-up menu: the save question, then Refresh.
    void OfferRefresh();
    // The grid above the edit panel instead of beside it (a window of many columns and pages).
    void StackPanels();
    void SetBrowseTitle(const QString& aTitle);

    // --- what a window adds ---
    // Questions about dependent rows before a delete; false stops it. aAsked
    // tells whether a question was asked (then the standard one is not).
    virtual bool AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked);
    // The cascade question about the rows of aDependents (a detail list, opened
    // here) when there are any: false on Cancel. Sets aAsked when it asked.
    // aNames, when given, tells below the question what goes.
    static bool AskDependents(TDACDatabaseClass& aDependents, const QString& aTableName, bool& aAsked, const QString& aNames = {});
    // After the row's save was refused (its message was shown): the window may point at the field.
    virtual void SaveRefused(TDACDatabaseClassItem* aItem) { Q_UNUSED(aItem); }
    // A new row's values beyond the table's own, before it is shown.
    virtual void NewRowDefaults(TDACDatabaseClassItem* aItem) { Q_UNUSED(aItem); }
    // After the selected row was deleted.
    virtual void RowDeleted() {}
    // Copies the row at aCollectionIndex into the collection; answers the copy's index.
    virtual int CopyRow(int aCollectionIndex);
    // CopyRow by the table's own CopyItem (its copy rules).
    template <class TCollection>
    int CopyByTable(int aCollectionIndex)
    {
        auto& rows = static_cast<TCollection&>(Collection());
        int index = InvalidIndex;
        rows.Item(aCollectionIndex)->CopyItem(&rows, index);
        return index;
    }
    // Whether a copy is saved at once (else it stays inserted for the user to save).
    virtual bool SaveCopyAtOnce() const { return true; }
    // After a copy was saved at once, before it is selected; a failure removes the copy.
    virtual void CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy) { Q_UNUSED(aSource); Q_UNUSED(aCopy); }
    // After the copy was selected.
    virtual void CopyShown(TDACDatabaseClassItem* aCopy) { Q_UNUSED(aCopy); }
    // Opens the window's collection on (re)loading.
    virtual void OpenCollection();
    // After the grid got its columns, once.
    virtual void GridColumnsMade() {}
    // The browse panel: the navigator above the grid.
    QVBoxLayout* BrowseLayout() const;
    // After the bound controls were shown (aItem may be nullptr).
    virtual void ControlsShown(TDACDatabaseClassItem* aItem) { Q_UNUSED(aItem); }
    // After the bound controls were written into aItem: the window's own controls.
    virtual void ControlsToObject(TDACDatabaseClassItem* aItem) { Q_UNUSED(aItem); }
    // What makes leaving the window show its unsaved-changes message.
    virtual bool HasUnsavedChanges() const;

    // Where the selection is, for the status bar ("Row 3 of 12").
    virtual QString PositionText();
    // Tells the status bar's position again (after a change the binding does not see).
    void UpdatePosition();
    // The label of a control in its form, without its colon: "Depth of target layer 1 (m)".
    static QString FieldLabel(QWidget* aControl);

    // Whether Escape closes the window when nothing is left unsaved: only where it is the
    // window's way out (a small dialog-like editor); elsewhere it only takes back an edit.
    virtual bool EscapeCloses() const { return false; }

    void showEvent(QShowEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;

    // Runs an action; an error is shown to the user.
    void Guarded(const std::function<void()>& aAction);

private slots:
    void ShowUnsavedMessage();

private:
    struct TBinding {
        enum TKind { Text, Real, Integer, Lookup } Kind;
        QWidget* Control;
        QString Column;
    };
    struct TLookup {
        std::unique_ptr<TDACDatabaseClass> Collection;
        QString NameColumn;
        QComboBox* Combo;
        QHash<QString, QString> Names;  // key text to name
    };
    struct TColumnDecl {
        QString Header;
        int Width;
        QString Column;
        std::function<QString(TDACDatabaseClassItem*)> Text;
    };
    void InitGridColumns();
    QStringList RowTexts(TDACDatabaseClassItem* aItem) const;
    QVariantList RowValues(TDACDatabaseClassItem* aItem) const;
    void Interchange(bool aToObject, TDACDatabaseClassItem* aItem);
    void FillLookups();
    void UpdateActions();
    void DeleteSelected();
    void CopySelected();
    void OpenLookupEditor(const QString& aColumn);
    QWidget* AddRow(const QString& aName, const QString& aLabel, QWidget* aControl, QWidget* aField = nullptr);
    QLineEdit* AddEdit(const QString& aName, const QString& aLabel, const QString& aColumn, int aKind);

    std::unique_ptr<Ui::TEditorWindow> FUi;
    TDACDatabase* FDatabase;
    TTexts FTexts;
    TQtHTMLViewer FHelpBrowser;
    IHTMLViewer* FHelpViewer = &FHelpBrowser;
    std::unique_ptr<TDACDatabaseClass> FOwnedCollection;
    TDACDatabaseClass* FCollection = nullptr;
    TDACGUIConnector* FConnector;
    QTableView* FGrid;
    QToolBar* FNavigator;
    QMenu* FGridMenu;
    QPushButton* FClose;
    QStatusBar* FStatusBar;
    QLabel* FPosition;
    bool FShowingInputError = false;
    // the row and editing state a message was about: it goes when the user moves on
    TDACDatabaseClassItem* FStatusItem = nullptr;
    bool FStatusWhileEditing = false;
    QGroupBox* FEditGroup;
    QFormLayout* FForm;
    QList<TColumnDecl> FColumns;
    QList<TBinding> FBindings;
    QHash<QString, std::shared_ptr<TLookup>> FLookups;  // by bound column
    QHash<QString, std::function<void(const QString&)>> FLookupEditors;
    QString FItemIDToSelect;
    bool FActivated = false;
    bool FGridWidensWindow = true;
    bool FUnsavedPosted = false;
};

// After aWindow lost activation with unsaved changes: whether the user went to
// another window, rather than to a question, menu or window opened over it
// (its own, or a modal one on top of it), and has not come back.
bool WindowWasLeftForAnother(QWidget* aWindow);

