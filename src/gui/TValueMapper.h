#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QWidget;
class TControlBinding;
class TDACDatabaseClassItem;

// Maps columns of the current row of a collection to edit controls, both
// ways, as the editor windows' own binding does: a value is shown without
// firing the control's change signal, a null shows as an empty text (an
// unticked box, no choice), a number edit's text is checked when read back
// (marked red with the reason when it is no number) and an empty one is a
// null, and a read-only control is never enabled nor written back.
class TValueMapper {
public:
    enum class TKind { Text, Real, Integer, Check, Choice, Memo };
    using TRowTest = std::function<bool(TDACDatabaseClassItem& aRow)>;
    using TWriter = std::function<void(TDACDatabaseClassItem& aRow, const QString& aColumn, const QVariant& aValue)>;
    using TShownAs = std::function<QString(TDACDatabaseClassItem& aRow, const QVariant& aValue)>;

    // One control and its column; its options are set where it is added.
    class TMapping {
    public:
        // Editable when the window edits, the row's controls are enabled and aTest answers true
        // (without it: when the row itself may be edited, its CanEdit).
        TMapping& EditableWhen(TRowTest aTest);
        // Only shown: never enabled, never written; aText, when given, is the text shown.
        TMapping& ReadOnly(TShownAs aText = {});
        // Written back only while aTest answers true for the row being written.
        TMapping& WrittenWhen(TRowTest aTest);
        // How the value goes into the row, instead of its SetValue.
        TMapping& WriteThrough(TWriter aWriter);
        // The longest text a text edit takes (0: no limit).
        TMapping& MaxLength(int aLength);

    private:
        friend class TValueMapper;
        TMapping(QWidget* aControl, QString aColumn, TKind aKind) : FControl(aControl), FColumn(std::move(aColumn)), FKind(aKind) {}
        QWidget* FControl;
        QString FColumn;
        TKind FKind;
        bool FReadOnly = false;
        int FMaxLength = 0;
        TRowTest FEditable;
        TRowTest FWritten;
        TWriter FWriter;
        TShownAs FShownAs;
    };

    // aBinding marks number edits whose text is none (and tells its owner there is an error).
    explicit TValueMapper(TControlBinding& aBinding);
    ~TValueMapper();

    // A line edit shows aColumn as its text: Text as it is, Real and Integer as numbers.
    TMapping& AddMapping(QLineEdit* aEdit, const QString& aColumn, TKind aKind = TKind::Text);
    // A check box is ticked when the column is true.
    TMapping& AddMapping(QCheckBox* aBox, const QString& aColumn);
    // A list's item whose data is the column's value is chosen; no choice writes nothing.
    TMapping& AddMapping(QComboBox* aCombo, const QString& aColumn);
    TMapping& AddMapping(QPlainTextEdit* aMemo, const QString& aColumn);

    // Shows aRow's values (nullptr: every control empty and disabled); aEditing is whether the window edits at all.
    void Show(TDACDatabaseClassItem* aRow, bool aEditing);
    // The controls' values into aRow.
    void Submit(TDACDatabaseClassItem& aRow);
    // aChanged runs when the user changes a control that is not read-only.
    void ConnectChanges(QObject* aContext, const std::function<void()>& aChanged);
    // The control mapped to aColumn, nullptr when none is.
    QWidget* Control(const QString& aColumn) const;

private:
    TMapping& Add(QWidget* aControl, const QString& aColumn, TKind aKind);
    void ShowOne(const TMapping& aMapping, TDACDatabaseClassItem* aRow, bool aEditing);
    QVariant Read(const TMapping& aMapping);

    TControlBinding& FBinding;
    std::vector<std::unique_ptr<TMapping>> FMappings;
};
