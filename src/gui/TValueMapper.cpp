/*
 * Binds form controls to columns of a database row. Each Add call records a control, its column
 * and a kind that selects how values are shown and read. Show fills every control from a row, or
 * clears it when there is none, and enables it only when editing is allowed. Submit reads the
 * controls back into a row, and ConnectChanges reports edits. The TMapping setters return the
 * mapping so options chain after AddMapping, and the mapper owns the mappings through unique_ptr,
 * so a reference returned by Add stays valid as more are added.
 */
#include "TValueMapper.h"

#include "NullValues.h"
#include "TControlBinding.h"
#include "TDACDatabaseClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

TValueMapper::TMapping& TValueMapper::TMapping::EditableWhen(TRowTest aTest)
{
    FEditable = std::move(aTest);
    return *this;
}

TValueMapper::TMapping& TValueMapper::TMapping::ReadOnly(TShownAs aText)
{
    // A read-only mapping is never enabled, never written by Submit and not watched by
    // ConnectChanges.
    FReadOnly = true;
    FShownAs = std::move(aText);
    return *this;
}

TValueMapper::TMapping& TValueMapper::TMapping::WrittenWhen(TRowTest aTest)
{
    FWritten = std::move(aTest);
    return *this;
}

TValueMapper::TMapping& TValueMapper::TMapping::WriteThrough(TWriter aWriter)
{
    FWriter = std::move(aWriter);
    return *this;
}

TValueMapper::TMapping& TValueMapper::TMapping::MaxLength(int aLength)
{
    FMaxLength = aLength;
    return *this;
}

TValueMapper::TValueMapper(TControlBinding& aBinding) : FBinding(aBinding) {}

TValueMapper::~TValueMapper() = default;

TValueMapper::TMapping& TValueMapper::Add(QWidget* aControl, const QString& aColumn, TKind aKind)
{
    FMappings.push_back(std::unique_ptr<TMapping>(new TMapping(aControl, aColumn, aKind)));
    return *FMappings.back();
}

TValueMapper::TMapping& TValueMapper::AddMapping(QLineEdit* aEdit, const QString& aColumn, TKind aKind)
{
    // A line edit given Check, Choice or Memo is kept as Text, so ShowOne and Read, which cast by
    // kind, meet a QLineEdit.
    const bool number = aKind == TKind::Real || aKind == TKind::Integer;
    return Add(aEdit, aColumn, number ? aKind : TKind::Text);
}

TValueMapper::TMapping& TValueMapper::AddMapping(QCheckBox* aBox, const QString& aColumn)
{
    return Add(aBox, aColumn, TKind::Check);
}

TValueMapper::TMapping& TValueMapper::AddMapping(QComboBox* aCombo, const QString& aColumn)
{
    return Add(aCombo, aColumn, TKind::Choice);
}

TValueMapper::TMapping& TValueMapper::AddMapping(QPlainTextEdit* aMemo, const QString& aColumn)
{
    return Add(aMemo, aColumn, TKind::Memo);
}

void TValueMapper::Show(TDACDatabaseClassItem* aRow, bool aEditing)
{
    for (const auto& m : FMappings) ShowOne(*m, aRow, aEditing);
}

void TValueMapper::ShowOne(const TMapping& aMapping, TDACDatabaseClassItem* aRow, bool aEditing)
{
    bool enabled = false;
    // A control is enabled only with a row, while editing, for a writable mapping and when the row
    // allows controls. Then FEditable decides if it is set, else the row's CanEdit(false).
    if (aRow && aEditing && !aMapping.FReadOnly && aRow->EnableControls())
        enabled = aMapping.FEditable ? aMapping.FEditable(*aRow) : aRow->CanEdit(false);
    const QVariant value = aRow ? aRow->Value(aMapping.FColumn) : QVariant();
    switch (aMapping.FKind) {
    case TKind::Text:
    case TKind::Real:
    case TKind::Integer: {
        QString text;
        // Without a row, FShownAs is not called and the edit gets the plain text of an empty
        // value.
        if (aRow && aMapping.FShownAs)
            text = aMapping.FShownAs(*aRow, value);
        else
            text = aMapping.FKind == TKind::Text ? value.toString() : NumberText(value);
        TControlBinding::SetTEdit(static_cast<QLineEdit*>(aMapping.FControl), text, enabled, aMapping.FMaxLength);
        break;
    }
    case TKind::Check: TControlBinding::SetTCheckBox(static_cast<QCheckBox*>(aMapping.FControl), value.toBool(), enabled); break;
    case TKind::Choice: {
        auto* combo = static_cast<QComboBox*>(aMapping.FControl);
        TControlBinding::SetTComboBox(combo, enabled);
        // Signals are blocked so that showing a value does not reach the handlers joined by
        // ConnectChanges as if the user had edited.
        const QSignalBlocker block(combo);
        // findData gives -1 when the value is not among the items, which leaves the combo with no
        // choice, and Submit then skips it.
        combo->setCurrentIndex(value.isValid() ? combo->findData(value.toString()) : -1);
        break;
    }
    case TKind::Memo: TControlBinding::SetTMemo(static_cast<QPlainTextEdit*>(aMapping.FControl), value.toString(), enabled); break;
    }
}

QVariant TValueMapper::Read(const TMapping& aMapping)
{
    const QColor white(Qt::white);
    switch (aMapping.FKind) {
    case TKind::Text: return static_cast<QLineEdit*>(aMapping.FControl)->text();
    case TKind::Real: {
        const double v = FBinding.TEditToDouble(static_cast<QLineEdit*>(aMapping.FControl), white);
        // The converter's null value becomes an invalid QVariant, so the column gets no number
        // rather than the null value itself.
        return IsNullDouble(v) ? QVariant() : QVariant(v);
    }
    case TKind::Integer: {
        const int v = FBinding.TEditToInteger(static_cast<QLineEdit*>(aMapping.FControl), white);
        return IsNullInteger(v) ? QVariant() : QVariant(v);
    }
    case TKind::Check: return static_cast<QCheckBox*>(aMapping.FControl)->isChecked();
    case TKind::Choice: return static_cast<QComboBox*>(aMapping.FControl)->currentData();
    case TKind::Memo: return static_cast<QPlainTextEdit*>(aMapping.FControl)->toPlainText();
    }
    return {};
}

void TValueMapper::Submit(TDACDatabaseClassItem& aRow)
{
    for (const auto& m : FMappings) {
        if (m->FReadOnly || (m->FWritten && !m->FWritten(aRow))) continue;
        // A combo with no selection leaves the column unchanged instead of writing a null.
        if (m->FKind == TKind::Choice && static_cast<QComboBox*>(m->FControl)->currentIndex() < 0) continue;
        const QVariant value = Read(*m);
        // When FWriter is set, it receives the column and value in place of SetValue.
        if (m->FWriter)
            m->FWriter(aRow, m->FColumn, value);
        else
            aRow.SetValue(m->FColumn, value);
    }
}

void TValueMapper::ConnectChanges(QObject* aContext, const std::function<void()>& aChanged)
{
    // Each connection is tied to aContext, so it ends when aContext is destroyed; calling this
    // twice connects each control twice.
    for (const auto& m : FMappings) {
        if (m->FReadOnly) continue;
        switch (m->FKind) {
        case TKind::Text:
        case TKind::Real:
        case TKind::Integer: QObject::connect(static_cast<QLineEdit*>(m->FControl), &QLineEdit::textChanged, aContext, aChanged); break;
        case TKind::Check: QObject::connect(static_cast<QCheckBox*>(m->FControl), &QCheckBox::toggled, aContext, aChanged); break;
        case TKind::Choice:
            QObject::connect(static_cast<QComboBox*>(m->FControl), &QComboBox::currentIndexChanged, aContext, aChanged);
            break;
        case TKind::Memo:
            QObject::connect(static_cast<QPlainTextEdit*>(m->FControl), &QPlainTextEdit::textChanged, aContext, aChanged);
            break;
        }
    }
}

QWidget* TValueMapper::Control(const QString& aColumn) const
{
    // Columns match without regard to case, and when a column is mapped twice the first mapping
    // wins.
    for (const auto& m : FMappings)
        if (m->FColumn.compare(aColumn, Qt::CaseInsensitive) == 0) return m->FControl;
    return nullptr;
}
