/*
 * Shows the program's messages, questions and file and folder choices as modal Qt dialogs parented
 * to the active window. Helpers in the anonymous namespace map dialog kinds and results to
 * QMessageBox icons, standard buttons and translated captions. They also turn carriage returns
 * into line feeds and widen boxes so their titles are not elided. Ask builds its box with
 * QuestionBox, runs it and maps the pressed standard button back through ResultOf. File filters
 * given as bar-separated description and pattern pairs go through QtFilter before a file dialog
 * gets them.
 */
#include "TQtDialogs.h"

#include "Exceptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

namespace {
QWidget* Parent()
{
    // This is null when no window of the application is active, and the dialog then has no parent.
    return QApplication::activeWindow();
}

QMessageBox::Icon Icon(TDialogKind aKind)
{
    switch (aKind) {
    case TDialogKind::Information: return QMessageBox::Information;
    case TDialogKind::Warning: return QMessageBox::Warning;
    case TDialogKind::Error: return QMessageBox::Critical;
    case TDialogKind::Confirmation: return QMessageBox::Question;
    }
    // Reached only for a value outside the enumeration, since each named kind returns inside the
    // switch.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton Button(TDialogResult aResult)
{
    switch (aResult) {
    case TDialogResult::Yes: return QMessageBox::Yes;
    case TDialogResult::No: return QMessageBox::No;
    case TDialogResult::OK: return QMessageBox::Ok;
    case TDialogResult::Cancel: return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

QString Caption(TDialogKind aKind)
{
    switch (aKind) {
    case TDialogKind::Information: return QCoreApplication::translate("TQtDialogs", "Information");
    case TDialogKind::Warning: return QCoreApplication::translate("TQtDialogs", "Warning");
    case TDialogKind::Error: return QCoreApplication::translate("TQtDialogs", "Error");
    case TDialogKind::Confirmation: return QCoreApplication::translate("TQtDialogs", "Confirm");
    }
    return QString();
}

// A message text uses character 13 for its line breaks.
QString Text(const QString& aText)
{
    QString t = aText;
    // CR LF pairs are replaced first so each pair becomes one line feed. Replacing lone CRs first
    // would turn "a\r\nb" into "a\n\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(13), QChar(10));
    return t;
}

// A short message makes a narrow box, whose title bar elides even "Information": the box is
// made as wide as its title with the title bar's icon and buttons beside it.
void KeepTitleWhole(QMessageBox& aBox)
{
    QFont title = aBox.font();
    title.setBold(true);
    // The 200 pixels are the room around the bold title width for the title bar's icon and
    // buttons.
    const int width = QFontMetrics(title).horizontalAdvance(aBox.windowTitle()) + 200;
    // The spacer spans all columns in a new bottom row, and its width makes the box at least that
    // wide. A box whose layout is not a grid is left as it is.
    if (auto* grid = qobject_cast<QGridLayout*>(aBox.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1, grid->columnCount());
}

void Show(TDialogKind aKind, const QString& aText, QMessageBox::StandardButton aButton = QMessageBox::Ok)
{
    // The box lives on the stack and exec blocks until it is closed.
    QMessageBox box(Icon(aKind), Caption(aKind), Text(aText), aButton, Parent());
    KeepTitleWhole(box);
    box.exec();
}
}  // namespace

void TQtDialogs::ShowInformation(const QString& aText)
{
    Show(TDialogKind::Information, aText);
}

void TQtDialogs::ShowWarning(const QString& aText)
{
    Show(TDialogKind::Warning, aText);
}

void TQtDialogs::ShowError(const QString& aText)
{
    Show(TDialogKind::Error, aText);
}

void TQtDialogs::ShowErrorToClose(const QString& aText)
{
    Show(TDialogKind::Error, aText, QMessageBox::Close);
}

std::unique_ptr<QMessageBox> TQtDialogs::QuestionBox(TDialogKind aKind, const QString& aText, TDialogButtons aButtons,
                                                     TDialogResult aDefault, QWidget* aParent)
{
    // The default must be one of the offered buttons.
    KAVELO_ASSERT(DialogOffers(aButtons, aDefault), QStringLiteral("TQtDialogs.Ask : The default is not one of the buttons"));
    auto box = std::make_unique<QMessageBox>(Icon(aKind), Caption(aKind), Text(aText), QMessageBox::NoButton, aParent);
    // Buttons are added in the fixed order Yes, No, OK, Cancel, whatever order the flags in
    // aButtons suggest.
    for (TDialogResult r : {TDialogResult::Yes, TDialogResult::No, TDialogResult::OK, TDialogResult::Cancel})
        if (DialogOffers(aButtons, r)) box->addButton(Button(r));
    box->setDefaultButton(Button(aDefault));
    // Escape is tied to Cancel only when Cancel is offered.
    if (DialogOffers(aButtons, TDialogResult::Cancel)) box->setEscapeButton(QMessageBox::Cancel);
    KeepTitleWhole(*box);
    return box;
}

TDialogResult TQtDialogs::ResultOf(int aPressed, TDialogButtons aButtons)
{
    // The pressed value is matched only against offered buttons. When none matches, the box was
    // closed without a button: the answer is Cancel if Cancel is offered, else No, so a Yes/No
    // question closed that way answers No.
    for (TDialogResult r : {TDialogResult::Yes, TDialogResult::No, TDialogResult::OK, TDialogResult::Cancel})
        if (DialogOffers(aButtons, r) && aPressed == Button(r)) return r;
    // closed without a button
    return DialogOffers(aButtons, TDialogResult::Cancel) ? TDialogResult::Cancel : TDialogResult::No;
}

TDialogResult TQtDialogs::Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons, TDialogResult aDefault)
{
    const std::unique_ptr<QMessageBox> box = QuestionBox(aKind, aText, aButtons, aDefault, Parent());
    return ResultOf(box->exec(), aButtons);
}

bool TQtDialogs::SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate, QString& aFolder)
{
    QFileDialog dialog(Parent(), aCaption, aStartFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The ReadOnly option is set when aAllowCreate is false, which keeps the dialog from creating
    // folders.
    dialog.setOption(QFileDialog::ReadOnly, !aAllowCreate);
    // A cancelled dialog or an empty selection returns false and leaves aFolder unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    aFolder = dialog.selectedFiles().first();
    return true;
}

QString TQtDialogs::QtFilter(const QString& aFilter)
{
    const QStringList parts = aFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read two by two, and a trailing description without patterns is dropped. "Text
    // files (*.txt)|*.TXT|All files (*.*)|*.*" becomes "Text files (*.TXT);;All files (*.*)": each
    // description loses its bracketed part, gets the pattern half instead, and semicolons between
    // patterns become blanks.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const int bracket = description.indexOf(QLatin1Char('('));
        if (bracket >= 0) description = description.left(bracket).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

QString TQtDialogs::OpenFileName(const QString& aTitle, const QString& aFilter)
{
    return OpenFileNameIn(aTitle, aFilter, QString());
}

QString TQtDialogs::OpenFileNameIn(const QString& aTitle, const QString& aFilter, const QString& aStartFolder)
{
    QFileDialog dialog(Parent(), aTitle, aStartFolder, QtFilter(aFilter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancelling gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

QString TQtDialogs::SaveFileName(const QString& aTitle, const QString& aFilter, const QString& aDefaultPath)
{
    QFileDialog dialog(Parent(), aTitle, aDefaultPath, QtFilter(aFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The default path is also selected, not only used as the start location.
    if (!aDefaultPath.isEmpty()) dialog.selectFile(aDefaultPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}
