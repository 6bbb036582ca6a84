// The Qt dialogs: the buttons a question offers, what a press answers, the file filters.
#include "Exceptions.h"
#include "ScriptedDialogs.h"
#include "TQtDialogs.h"
#include "TestFiles.h"
#include "TfrmFindInGrid.h"

#include <QComboBox>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QTimer>
#include <memory>

#include <gtest/gtest.h>

namespace {

// One case gives the buttons offered, the default, the button the scripted user presses, the
// answer Ask must return and how many buttons the box must show.
struct AskCase {
    const char* name;
    TDialogButtons buttons;
    TDialogResult defaultButton;
    QMessageBox::StandardButton press;
    TDialogResult expected;
    int count;
};

class QtQuestion : public ::testing::TestWithParam<AskCase> {};

TEST_P(QtQuestion, OffersItsButtonsAndAnswersThePressedOne)
{
    const AskCase& c = GetParam();
    bool shown = false;
    // Ask blocks in the box's modal loop; the zero-time timer fires inside that loop and finds the
    // box as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no box is open, shown stays false and the check after Ask fails.
        if (!box) return;
        shown = true;
        EXPECT_EQ(box->buttons().size(), c.count);
        // The "\r" passed to Ask shows as a line break in the box.
        EXPECT_EQ(box->text().toStdString(), "First line\nsecond line");
        box->button(c.press)->click();
    });
    TQtDialogs dialogs;
    // The pressed Qt button must map back to the matching TDialogResult.
    EXPECT_EQ(dialogs.Ask(TDialogKind::Confirmation, "First line\rsecond line", c.buttons, c.defaultButton), c.expected);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QtQuestion,
    ::testing::Values(AskCase{"YesNo", TDialogButtons::YesNo, TDialogResult::Yes, QMessageBox::No, TDialogResult::No, 2},
                      AskCase{"YesNoCancel", TDialogButtons::YesNoCancel, TDialogResult::Yes, QMessageBox::Cancel, TDialogResult::Cancel,
                              3},
                      AskCase{"OKCancel", TDialogButtons::OKCancel, TDialogResult::OK, QMessageBox::Ok, TDialogResult::OK, 2},
                      AskCase{"YesCancel", TDialogButtons::YesCancel, TDialogResult::Cancel, QMessageBox::Yes, TDialogResult::Yes, 2}),
    [](const ::testing::TestParamInfo<AskCase>& aInfo) { return aInfo.param.name; });

TEST(QtDialogs, AnErrorToCloseHasACloseButtonOnly)
{
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // The standard-button values are kept as numbers in text so the whole set can be compared
        // at once.
        for (QAbstractButton* b : box->buttons()) seen << QString::number(box->standardButton(b));
        // If there is no Close button the box is rejected instead, so the modal loop still ends
        // and the test cannot hang.
        box->button(QMessageBox::Close) ? box->button(QMessageBox::Close)->click() : box->reject();
    });
    TQtDialogs().ShowErrorToClose(QStringLiteral("It is not allowed"));
    EXPECT_EQ(seen, QStringList{QString::number(QMessageBox::Close)});
}

TEST(QtDialogs, TheDefaultIsTheEnterButtonAndEscapeCancels)
{
    // QuestionBox returns a box that has not been shown yet, so its default and escape buttons can
    // be checked directly.
    auto box = TQtDialogs::QuestionBox(TDialogKind::Confirmation, "Save?", TDialogButtons::YesNoCancel, TDialogResult::No, nullptr);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
    // -1, as when a box is closed without a button, answers No for a Yes/No question.
    EXPECT_EQ(TQtDialogs::ResultOf(-1, TDialogButtons::YesNo), TDialogResult::No);
    // A default of OK that is not among the Yes/No buttons is refused with an Exception.
    EXPECT_THROW(TQtDialogs::QuestionBox(TDialogKind::Warning, "x", TDialogButtons::YesNo, TDialogResult::OK, nullptr), Exception);
}

// A one-word message still gives a box whose title bar holds its title whole beside the window's
// buttons; a shown information box is as wide as a question box.
TEST(QtDialogs, AShortMessageKeepsRoomForTheWholeTitle)
{
    auto box = TQtDialogs::QuestionBox(TDialogKind::Confirmation, "Go?", TDialogButtons::YesNo, TDialogResult::No, nullptr);
    // The title's width in pixels in the box's own font.
    const int title = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
    box->show();
    // 150 pixels are left beyond the title for the window's own title-bar buttons.
    EXPECT_GE(box->width(), title + 150) << box->width();
    int shown = 0;
    QTimer::singleShot(0, [&] {
        auto* info = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!info) return;
        shown = info->width();
        info->accept();
    });
    // ShowInformation blocks until the timer's lambda accepts the box, having recorded its width
    // first.
    TQtDialogs().ShowInformation(QStringLiteral("Copied."));
    EXPECT_GE(shown, title + 150);
}

TEST(QtDialogs, FiltersBecomeQtFilters)
{
    // Each "description|pattern" pair becomes "description (pattern)", and any parenthesised text
    // already in the description is replaced. Pairs are joined by ";;".
    EXPECT_EQ(TQtDialogs::QtFilter("DLL files (*.dll)|*.DLL|All files (*.*)|*.*").toStdString(), "DLL files (*.DLL);;All files (*.*)");
    // With no brackets in the description the pattern is appended, and each ";" inside the pattern
    // becomes a space.
    EXPECT_EQ(TQtDialogs::QtFilter("Input files|*.inp;*.txt").toStdString(), "Input files (*.inp *.txt)");
}

}  // namespace

namespace {

// Answers the file dialog that shows next with aPath; false when none showed.
std::shared_ptr<bool> Choose(const QString& aPath)
{
    // The lambda may run after Choose has returned, so the flag is shared between the caller and
    // the lambda instead of living on the stack.
    auto shown = std::make_shared<bool>(false);
    QTimer::singleShot(0, [shown, aPath] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        *shown = true;
        dialog->selectFile(aPath);
        // accept is invoked through the meta-object, by name, as a slot.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    return shown;
}

TEST(QtDialogs, FileAndFolderChoicesAnswerThePathChosen)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("in.txt");
    // The file is created so an open dialog can choose an existing file.
    QFile(existing).open(QIODevice::WriteOnly);
    TQtDialogs dialogs;
    auto shown = Choose(existing);
    EXPECT_EQ(dialogs.OpenFileName("Open", "Text files (*.txt)|*.txt"), existing);
    EXPECT_TRUE(*shown);
    shown = Choose(dir.filePath("out.txt"));
    EXPECT_EQ(dialogs.SaveFileName("Save", "Text files (*.txt)|*.txt", dir.filePath("proposed.txt")), dir.filePath("out.txt"));
    EXPECT_TRUE(*shown);
    QString folder;
    shown = Choose(dir.path());
    // SelectDirectory answers through its bool result and writes the path into folder.
    EXPECT_TRUE(dialogs.SelectDirectory("Folder", dir.path(), true, folder));
    // Both sides go through QDir::absolutePath, so differences in how the path is written do not
    // fail the check.
    EXPECT_EQ(QDir(folder).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(*shown);
}

TEST(QtHTMLViewer, AMissingPageIsAnErrorNamingIt)
{
    TQtHTMLViewer viewer;
    try {
        viewer.ViewHTMLFile("/no/such/page.html");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message().toStdString(), "File \"/no/such/page.html\" does not exist");
    }
}

// The offscreen platform has no browser, as a machine without a desktop.
TEST(QtHTMLViewer, WithoutABrowserItSaysWhereThePageIs)
{
    TScriptedDialogs dialogs;
    TScopedDialogs scoped(dialogs);
    QTemporaryDir dir;
    const QString page = dir.filePath("7_Run.htm");
    WriteText(page, "<html></html>");
    TQtHTMLViewer viewer;
    // Only the page's path is given here; the whole wording is checked in dialogs.Log below.
    dialogs.Expect("warning", page);
    viewer.ViewHTMLFile(page);
    dialogs.Expect("warning", "\"https://example.invalid/manual\"");
    viewer.ViewURL("https://example.invalid/manual");
    EXPECT_EQ(dialogs.Log,
              (QStringList{"warning: No browser could be opened. The page is saved as \"" + page + "\": open it in a browser yourself.",
                           "warning: No browser could be opened for \"https://example.invalid/manual\": open it in a "
                           "browser yourself."}));
}

}  // namespace

namespace {

TEST(FindInGrid, OneInstanceInEnglishOrDutch)
{
    try {
        // GetSingleton before any CreateSingleton throws the error checked below.
        TfrmFindInGrid::GetSingleton();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "Error: Object not created, use TfrmFindInGrid.CreateSingleton.");
    }
    // ".NL" and "nederlands" both give the Dutch texts; ".UK" gives the English ones.
    for (const char* language : {".NL", "nederlands", ".UK"}) {
        TfrmFindInGrid& find = TfrmFindInGrid::CreateSingleton(language);
        // A second CreateSingleton while one instance exists throws.
        EXPECT_THROW(TfrmFindInGrid::CreateSingleton(language), Exception);
        EXPECT_EQ(find.Dutch(), QString(language) != ".UK") << language;
        EXPECT_EQ(find.LookIn()->itemText(0).toStdString(), find.Dutch() ? "<alle kolommen>" : "<all columns>");
        EXPECT_EQ(find.FieldMatchType()->itemText(2).toStdString(), find.Dutch() ? "Heel veld" : "Whole field");
        EXPECT_EQ(find.windowTitle().toStdString(), "Find text");
        EXPECT_TRUE(find.SearchDown());
        // Destroying the instance lets the next language create a new one.
        TfrmFindInGrid::DestroySingleton();
    }
}

}  // namespace
