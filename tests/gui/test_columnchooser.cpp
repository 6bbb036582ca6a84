// The column chooser on another editor window than the runs window: the
// locations window's grid, its choice kept in the settings of a test folder.
#include "AppTestSupport.h"
#include "TApplicationSettings.h"
#include "TColumnChooser.h"
#include "TfrmLocations.h"
#include "WindowTest.h"

#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>

namespace {

// Tests TColumnChooser on the locations window, with the application settings read from a
// kavelo.ini in a temporary folder.
class ColumnChooser : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The ini must exist before CreateSingleton is given the folder's bin/kavelo path.
        WriteText(FDir.filePath("bin/kavelo.ini"), "[Database]\nDatabaseName=kavelo.fdb\nPath=/data/db\n");
        FSettings = &TApplicationSettings::CreateSingleton(FDir.filePath("bin/kavelo"));
        // Clears any hidden columns stored for the test grid, so every test starts with all
        // columns shown.
        FSettings->SetHiddenGridColumns(kGrid, {});
    }
    void TearDown() override
    {
        // The chooser is dropped before the window it works on, and the stored choice is cleared
        // while the settings still exist.
        FChooser.reset();
        FSettings->SetHiddenGridColumns(kGrid, {});
        WindowTest::TearDown();
        TApplicationSettings::DestroySingleton();
    }
    // A locations window with a chooser of its own; the remembered choice taken back as given.
    TColumnChooser& OpenWithChooser(const QHash<QString, QString>& aFormerCaptions = {})
    {
        // The old chooser, testers and window are dropped in that order before a new window opens,
        // so nothing still refers to a destroyed model.
        FChooser.reset();
        FTester.reset();
        FSourceTester.reset();
        FWindow.reset();
        auto& window = Open<TfrmLocations>();
        FChooser = std::make_unique<TColumnChooser>(window.Connector(), kGrid, &window);
        // Applies the stored hidden captions; aFormerCaptions maps an old caption to the current
        // one, as the cases of the third test show.
        FChooser->RestoreHidden(aFormerCaptions);
        return *FChooser;
    }
    // Returns the menu entry with that text, or null if there is none.
    QAction* Check(const QString& aCaption)
    {
        for (QAction* a : FChooser->Menu()->actions())
            if (a->text() == aCaption) return a;
        return nullptr;
    }
    // Returns the grid column whose header is that caption, or -1.
    int ColumnOf(const QString& aCaption)
    {
        const TGridProxyModel* model = FWindow->Connector().Model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->Column(c).Header == aCaption) return c;
        return -1;
    }
    bool Hidden(const QString& aCaption) { return FWindow->Grid()->isColumnHidden(ColumnOf(aCaption)); }

    // Settings key under which the hidden captions are stored.
    static inline const QString kGrid = QStringLiteral("ChooserTestGrid");
    QTemporaryDir FDir;
    TApplicationSettings* FSettings = nullptr;
    std::unique_ptr<TColumnChooser> FChooser;
};

TEST_F(ColumnChooser, OffersACheckPerColumnAndTheNextWindowHidesWhatWasHidden)
{
    OpenWithChooser();
    QStringList captions;
    for (QAction* a : FChooser->Menu()->actions()) {
        captions << a->text();
        EXPECT_TRUE(a->isCheckable());
        EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{"Name", "Description", "Water Layer", "Sediment", "Meteo Filename"}));
    // Triggering a checked entry unticks it, hides its column and stores its caption, in column
    // order.
    Check("Description")->trigger();
    Check("Sediment")->trigger();
    EXPECT_TRUE(Hidden("Description"));
    EXPECT_TRUE(Hidden("Sediment"));
    EXPECT_FALSE(FWindow->Connector().IsColumnHidden(ColumnOf("Name")));
    EXPECT_EQ(FSettings->HiddenGridColumns(kGrid), (QStringList{"Description", "Sediment"}));

    // A new window and chooser restore both hidden columns from the settings.
    OpenWithChooser();
    EXPECT_TRUE(Hidden("Description"));
    EXPECT_TRUE(Hidden("Sediment"));
    EXPECT_FALSE(Hidden("Water Layer"));
    EXPECT_FALSE(Check("Description")->isChecked());
    // Ticking the entry again shows the column and removes it from the stored list.
    Check("Description")->trigger();
    EXPECT_FALSE(Hidden("Description"));
    EXPECT_EQ(FSettings->HiddenGridColumns(kGrid), QStringList{"Sediment"});
}

TEST_F(ColumnChooser, TheLastShownColumnCannotBeUnticked)
{
    OpenWithChooser();
    // With four columns hidden, only Meteo Filename is shown: its entry stays checked but
    // disabled, and all the others are unchecked.
    for (const char* caption : {"Name", "Description", "Water Layer", "Sediment"}) FChooser->ShowColumn(ColumnOf(caption), false);
    for (QAction* a : FChooser->Menu()->actions()) {
        const bool last = a->text() == "Meteo Filename";
        EXPECT_EQ(a->isChecked(), last) << a->text().toStdString();
        EXPECT_EQ(a->isEnabled(), !last) << a->text().toStdString();
    }
    // Once a second column is shown again, every entry can be changed.
    FChooser->ShowColumn(ColumnOf("Name"), true);
    for (QAction* a : FChooser->Menu()->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(ColumnChooser, AChoiceKeptUnderAFormerCaptionHidesTheColumnOnlyWhenTheOldNameIsGiven)
{
    struct TCase {
        const char* Title;
        QStringList Stored;
        QHash<QString, QString> Former;
        bool MeteoHidden;
    };
    // A stored "Meteo Filenam" hides Meteo Filename only when Former maps that old caption to the
    // current one; a mapping for one old name does not help another, such as "Sedimnt".
    const TCase cases[] = {
        {"the caption of now", {"Meteo Filename"}, {}, true},
        {"a former caption, not given", {"Meteo Filenam"}, {}, false},
        {"a former caption, given", {"Meteo Filenam"}, {{"Meteo Filenam", "Meteo Filename"}}, true},
        {"a former caption of another column", {"Sedimnt"}, {{"Meteo Filenam", "Meteo Filename"}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        FSettings->SetHiddenGridColumns(kGrid, c.Stored);
        OpenWithChooser(c.Former);
        EXPECT_EQ(Hidden("Meteo Filename"), c.MeteoHidden);
        EXPECT_FALSE(Hidden("Sediment"));
    }
}

TEST_F(ColumnChooser, ARightClickOnTheHeaderOpensTheMenu)
{
    OpenWithChooser();
    FChooser->AttachToHeader();
    QHeaderView* header = FWindow->Grid()->horizontalHeader();
    EXPECT_EQ(header->contextMenuPolicy(), Qt::CustomContextMenu);
    // The signal is emitted directly, standing in for a right click; the chooser's menu opens with
    // one entry per column.
    emit header->customContextMenuRequested(QPoint(5, 5));
    QMenu* menu = FChooser->Menu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().size(), 5);
    menu->hide();
}

TEST_F(ColumnChooser, WithoutSettingsAColumnIsStillHiddenButNothingIsKept)
{
    OpenWithChooser();
    // Without the settings singleton, the column is still hidden in the grid and RestoreHidden
    // still runs; new settings then find nothing stored.
    TApplicationSettings::DestroySingleton();
    FChooser->ShowColumn(ColumnOf("Description"), false);
    EXPECT_TRUE(Hidden("Description"));
    FChooser->RestoreHidden();
    FSettings = &TApplicationSettings::CreateSingleton(FDir.filePath("bin/kavelo"));
    EXPECT_TRUE(FSettings->HiddenGridColumns(kGrid).isEmpty());
}

}  // namespace
