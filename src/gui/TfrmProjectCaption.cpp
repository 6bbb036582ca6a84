/*
 * Provides two dialogs that ask for a project name: one for a new project, and one for a copy
 * shown beside the original's name. Both build their name edit with NameEdit, which strips
 * characters above code 127 as they are typed, and both use the same OK and Cancel buttons. Their
 * done overrides check the name with TProjectService::CaptionError only on OK. A name with an
 * error shows that error and keeps the dialog open.
 */
#include "TfrmProjectCaption.h"

#include "IDialogs.h"
#include "TProjectService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

void KeepASCIIOnly(QLineEdit* aEdit)
{
    const QString text = aEdit->text();
    // Text already within 7 bits is left alone, so the edit does not change and no further change
    // signal follows.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 127; })) return;
    QString kept;
    for (const QChar c : text)
        if (c.unicode() < 128) kept += c;
    const int caret = aEdit->cursorPosition();
    // The blocker keeps setText from emitting textChanged, so the handlers connected to the edit
    // do not run a second, nested time on the stripped text.
    const QSignalBlocker block(aEdit);
    aEdit->setText(kept);
    // For example, "abé" with the caret at 3 keeps "ab" and puts the caret at clamp(2, 0, 2) = 2;
    // with the caret at 0 it stays at 0.
    aEdit->setCursorPosition(std::clamp(caret - 1, 0, static_cast<int>(kept.size())));
}

namespace {
// OK and Cancel below the form; Enter chooses OK.
QDialogButtonBox* Buttons(QDialog* aDialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, aDialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, aDialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, aDialog, &QDialog::reject);
    return buttons;
}

QLineEdit* NameEdit(QDialog* aDialog, const char* aName)
{
    auto* edit = new QLineEdit(aDialog);
    edit->setObjectName(QLatin1String(aName));
    // Wide enough for about 40 "x" characters in the edit's font.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    // The edit is the context object, so the connection ends together with the edit.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { KeepASCIIOnly(edit); });
    return edit;
}

// False (with the reason shown) when the name cannot be used.
bool Acceptable(const QString& aCaption)
{
    // An empty error text means the name is accepted.
    const QString error = TProjectService::CaptionError(aCaption);
    if (error.isEmpty()) return true;
    Dialogs().ShowError(error);
    return false;
}
}  // namespace

TfrmProjectCaptionNew::TfrmProjectCaptionNew(QWidget* aParent) : QDialog(aParent)
{
    setObjectName(QStringLiteral("TfrmProjectCaptionNew"));
    setWindowTitle(tr("Name for a new project"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtNewCaption = NameEdit(this, "edtNewCaption");
    form->addRow(tr("Project name:"), edtNewCaption);
    layout->addLayout(form);
    layout->addWidget(Buttons(this));
    // A fixed-size layout keeps the dialog at the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmProjectCaptionNew::NewCaption() const
{
    return edtNewCaption->text();
}

void TfrmProjectCaptionNew::SetNewCaption(const QString& aCaption)
{
    edtNewCaption->setText(aCaption);
}

void TfrmProjectCaptionNew::done(int aResult)
{
    // Returning without QDialog::done keeps the dialog open with the name still in the edit.
    if (aResult == QDialog::Accepted && !Acceptable(NewCaption())) return;
    QDialog::done(aResult);
}

TfrmProjectCaption::TfrmProjectCaption(QWidget* aParent) : QDialog(aParent)
{
    setObjectName(QStringLiteral("TfrmProjectCaption"));
    setWindowTitle(tr("Create new caption for copied project"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtOriginalCaption = new QLineEdit(this);
    edtOriginalCaption->setObjectName(QStringLiteral("edtOriginalCaption"));
    edtOriginalCaption->setReadOnly(true);
    // looks as it behaves: not for typing
    QPalette palette = edtOriginalCaption->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edtOriginalCaption->setPalette(palette);
    edtNewCaption = NameEdit(this, "edtNewCaption");
    form->addRow(tr("Original name:"), edtOriginalCaption);
    form->addRow(tr("New name:"), edtNewCaption);
    layout->addLayout(form);
    auto* note = new QLabel(tr("Note that in the copied project KAVELO input files connect to \n"
                               "drainage/runoff data files from the original project."),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    layout->addWidget(note);
    layout->addWidget(Buttons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmProjectCaption::OriginalCaption() const
{
    return edtOriginalCaption->text();
}

void TfrmProjectCaption::SetOriginalCaption(const QString& aCaption)
{
    edtOriginalCaption->setText(aCaption);
}

QString TfrmProjectCaption::NewCaption() const
{
    return edtNewCaption->text();
}

void TfrmProjectCaption::SetNewCaption(const QString& aCaption)
{
    edtNewCaption->setText(aCaption);
}

void TfrmProjectCaption::done(int aResult)
{
    // Cancel always leaves: a name the user gave up on need not be valid
    if (aResult == QDialog::Accepted && !Acceptable(NewCaption())) return;
    QDialog::done(aResult);
}
