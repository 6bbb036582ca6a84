// kavelo_screenshots [folder]: every window and dialog that exists, rendered
// offscreen on a copy of the example database, one PNG per window or state,
// named after its class (state after a dash), into the folder (default
// build/screenshots). Windows add themselves to Shots below.
#include "Exceptions.h"
#include "TDACDatabase.h"
#include "TFileLock.h"
#include "TApplicationSettings.h"
#include "TCalculation.h"
#include "TExecuteOptions.h"
#include "TFileReader.h"
#include "TKORAInterface.h"
#include "TRegistryKey.h"
#include "TQtDialogs.h"
#include "TfrmApplicationSchemes.h"
#include "TfrmBuildingBlocks.h"
#include "TfrmExecuteOptions.h"
#include "TfrmViewInputFile.h"
#include "TfrmCFMetaboliteUpstreamCatchment.h"
#include "TfrmFindInGrid.h"
#include "TfrmInitialConcentrations.h"
#include "TfrmLocations.h"
#include "TfrmSediment.h"
#include "TfrmWaterLayer.h"
#include "TfrmAbout.h"
#include "TfrmProjectCaption.h"
#include "TfrmProjects.h"
#include "TWindowedProgram.h"
#include "TfrmCompareGraphs.h"
#include "TfrmCompareInputs.h"
#include "TMitigation.h"
#include "TfrmMitigationVariants.h"
#include "TfrmRacs.h"
#include "TfrmResults.h"
#include "TfrmRuns.h"
#include "ui_TfrmResults.h"
#include "ui_TfrmRuns.h"
#include "TApplicationLifetime.h"
#include "TModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>

#include <functional>

namespace {

// Lays the widget out as it would show and writes its picture.
void Shoot(QWidget& aWidget, const QDir& aFolder, const QString& aName)
{
    // Showing the widget and then processing pending events lets layout and queued updates settle
    // before the picture is taken.
    aWidget.show();
    QApplication::processEvents();
    // what the windows read off their thread is on screen before the picture
    const auto reading = [&aWidget] {
        // Only TfrmRuns and TfrmResults are checked for background reading. For any other widget
        // both casts give null, so the wait loop ends at once.
        const auto* runs = qobject_cast<const TfrmRuns*>(&aWidget);
        const auto* results = qobject_cast<const TfrmResults*>(&aWidget);
        return (runs && runs->CheckingStatuses()) || (results && results->Reading());
    };
    while (reading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QString file = aFolder.filePath(aName + QStringLiteral(".png"));
    // grab renders the widget into a pixmap even on the offscreen platform. A failed save throws
    // EInOutError, which main reports and turns into exit code 1.
    if (!aWidget.grab().save(file)) throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(file));
    // Each written path goes to standard output, one per line, so a caller can collect the
    // pictures that were made.
    QTextStream(stdout) << file << '\n';
    // The widget is hidden again after the picture. A caller that needs it visible for later steps
    // shows it again, as RunsShots and Shots do before calculating or inserting.
    aWidget.hide();
}

// The dialogs a window might show while it is photographed: none is expected.
class TNoDialogs : public TQtDialogs {
public:
    // Each message call throws through Refuse. Any dialog raised while a window is shot therefore
    // stops the whole run, and the dialog's text is in the error.
    void ShowInformation(const QString& aText) override { Refuse(aText); }
    void ShowWarning(const QString& aText) override { Refuse(aText); }
    void ShowError(const QString& aText) override { Refuse(aText); }
    TDialogResult Ask(TDialogKind, const QString& aText, TDialogButtons, TDialogResult) override
    {
        Refuse(aText);
        // This line is never reached, because Refuse does not return. It only satisfies the return
        // type.
        return TDialogResult::Cancel;
    }

private:
    [[noreturn]] static void Refuse(const QString& aText) { throw Exception(QStringLiteral("Unexpected dialog: ") + aText); }
};

// Pages opened "in the browser" become pictures of a headless browser when
// one is installed, else the page itself lands in the folder.
class TPageShooter : public IHTMLViewer {
public:
    // aName is the base name of the output file. aProfile is the folder given to the browser as
    // its user data, inside the work folder.
    TPageShooter(const QDir& aFolder, QString aName, QString aProfile)
        : FFolder(aFolder), FName(std::move(aName)), FProfile(std::move(aProfile))
    {
    }
    void ViewHTMLFile(const QString& aFilePath) override
    {
        QString browser;
        // The first executable found among the three names is used. Later names are looked up only
        // while none has been found yet.
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
            if (browser.isEmpty()) browser = QStandardPaths::findExecutable(QLatin1String(name));
        if (browser.isEmpty()) {
            // Without a browser the page itself is copied. Any earlier copy is removed first,
            // because QFile::copy does not overwrite an existing file.
            const QString copy = FFolder.filePath(FName + QStringLiteral(".htm"));
            QFile::remove(copy);
            if (!QFile::copy(aFilePath, copy)) throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(copy));
            QTextStream(stdout) << copy << '\n';
            return;
        }
        const QString png = FFolder.filePath(FName + QStringLiteral(".png"));
        QProcess shot;
        // The browser runs headless in a fixed 1000 by 700 window and writes its picture straight
        // to the PNG path. The page is passed to it as a local file URL.
        shot.start(browser, {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--hide-scrollbars"), QStringLiteral("--user-data-dir=") + FProfile,
                             QStringLiteral("--window-size=1000,700"), QStringLiteral("--screenshot=") + png,
                             QUrl::fromLocalFile(aFilePath).toString()});
        // The browser is given up to two minutes. A timeout, or a run that leaves no PNG behind,
        // throws and names both the browser and the page.
        if (!shot.waitForFinished(120000) || !QFileInfo::exists(png))
            throw EInOutError(QStringLiteral("The browser \"%1\" made no picture of \"%2\"").arg(browser, aFilePath));
        QTextStream(stdout) << png << '\n';
    }

private:
    QDir FFolder;
    QString FName;
    QString FProfile;
};

// The run options dialog over settings of its own, and the page of an input file.
void RunShots(const QDir& aFolder, const QString& aWorkDir)
{
    // Both settings formats of the user scope are pointed into the work folder. The settings
    // singleton and the stored flag below then read and write there and not the user's own
    // settings.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, aWorkDir + QStringLiteral("/user"));
    // The ini file sits in a bin folder of the work folder. It names example.fdb in the current
    // folder as the database.
    QFile ini(aWorkDir + QStringLiteral("/bin/kavelo.ini"));
    if (!QDir().mkpath(aWorkDir + QStringLiteral("/bin")) || !ini.open(QIODevice::WriteOnly) ||
        ini.write("[Database]\nDatabaseName=example.fdb\nPath=.\n") < 0)
        throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(ini.fileName()));
    ini.close();
    // The settings singleton is created for a program path in the same bin folder as the ini just
    // written.
    TApplicationSettings& settings = TApplicationSettings::CreateSingleton(aWorkDir + QStringLiteral("/bin/kavelo"));
    // The singleton is destroyed on both the thrown path and the normal path, so later steps can
    // start with settings of their own.
    try {
        settings.CheckAndCreateHKCURegistry();
        {
            TfrmExecuteOptions options;
            // The core count offered follows the machine's ideal thread count, but is never below
            // 4, even on a machine with fewer threads.
            options.SetMaxNrOfCores(TExecuteOptions::MaxNrOfCores(std::max(QThread::idealThreadCount(), 4)));
            Shoot(options, aFolder, QStringLiteral("TfrmExecuteOptions"));
            // the dialog shows what is stored
            settings.HKCUSetBool(QStringLiteral("DoExecute"), false);
            Shoot(options, aFolder, QStringLiteral("TfrmExecuteOptions-GenerateOnly"));
        }
        // The page shooter is handed to the view as its HTML viewer in the report context. Any
        // page that ShowInBrowser passes on therefore becomes TfrmViewInputFile.png, or
        // TfrmViewInputFile.htm when no browser is installed.
        TPageShooter browser(aFolder, QStringLiteral("TfrmViewInputFile"), aWorkDir + QStringLiteral("/browser"));
        TfrmViewInputFile view(TReportContext{aWorkDir, QString(), QString(), &browser});
        const QString input = QStringLiteral(KAVELO_MODEL_DATA "/ditch.txw");
        view.SetFileName(input);
        view.AddStrings(TFileReader::ReadFileAsArray(input, true));
        view.ShowInBrowser();
    } catch (...) {
        TApplicationSettings::DestroySingleton();
        throw;
    }
    TApplicationSettings::DestroySingleton();
}

// The runs window needs the whole program: settings in a sandbox, the stand-in
// substance library, the model program beside a program folder of its own, and
// the example project's run folder in the work folder. The example's runs 1, 2
// and 6 are calculated on 2 cores; the window is shot while and after they run.
void RunsShots(const QString& aDatabaseCopy, const QString& aWork, const QDir& aFolder)
{
    // The KAVELO folder becomes the program folder. It holds the ini file and the model link, and
    // it is where the executable path given at start-up points.
    const QString program = aWork + QStringLiteral("/KAVELO");
    QDir().mkpath(program);
    // Both formats of both the user and system scopes are redirected into the work folder. The
    // registry write and everything the start-up reads or stores then stay inside this run.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, aWork + QStringLiteral("/user"));
        QSettings::setPath(format, QSettings::SystemScope, aWork + QStringLiteral("/machine"));
    }
    // The kora_dll value under the current-user key is set to the library that KORA_STANDIN names,
    // in the redirected settings.
    TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
        .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
    QFile ini(program + QStringLiteral("/kavelo.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(ini.fileName()));
    const QFileInfo db(aDatabaseCopy);
    // Unlike the ini in RunShots, this one names the given database copy by its file name and
    // absolute folder.
    ini.write(QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n").arg(db.fileName(), db.absolutePath()).toUtf8());
    ini.close();
    // Symbolic links put the model program into the program folder as kavelo_focus_3 and put the
    // PELKA folder into the work folder.
    QFile::link(QStringLiteral(KAVELO_MODEL), program + QStringLiteral("/kavelo_focus_3"));
    QFile::link(QStringLiteral(KAVELO_FIREBIRD_ROOT "/root/PELKA"), aWork + QStringLiteral("/PELKA"));

    TStartupOptions options;
    options.ExecutablePath = program + QStringLiteral("/kavelo");
    options.ClientDir = QStringLiteral(KAVELO_FIREBIRD_ROOT);
    TApplicationLifetime::CreateSubstanceInterface();
    TApplicationLifetime lifetime(options);
    // After StartUp, the database of the connection singleton is used for the direct updates
    // below. Those updates change the copy only.
    lifetime.StartUp();
    TDACDatabase& database = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    // Project 3 is pointed at the example project inside the work folder. Then every run of the
    // project is deselected, and runs 1, 2 and 6 are selected again.
    database.ExecuteDirect(QStringLiteral("UPDATE PROJECTS SET PATH='%1' WHERE PROJECTID=3").arg(aWork + QStringLiteral("/Projects/Example")));
    database.ExecuteDirect(QStringLiteral("UPDATE RUNS SET SELECTED='NO' WHERE PROJECTID=3"));
    database.ExecuteDirect(QStringLiteral("UPDATE RUNS SET SELECTED='YES' WHERE RUNID IN (1, 2, 6)"));
    {
        TfrmRuns window(&database, 3);
        // The options source sets 2 cores and returns true for every run it is asked about.
        window.SetOptionsSource([](int, TCalculationOptions& aOptions) {
            aOptions.Cores = 2;
            return true;
        });
        // The first picture shows the window before any calculation. Shoot hides the window
        // afterwards, so it is shown again before calculating.
        Shoot(window, aFolder, QStringLiteral("TfrmRuns"));
        window.show();
        // the high sorption warning of run 2 and the closing information: the user says OK
        class TAnswers : public TNoDialogs {
        public:
            void ShowInformation(const QString&) override {}
            TDialogResult Ask(TDialogKind, const QString&, TDialogButtons, TDialogResult aDefault) override { return aDefault; }
        } answers;
        // While answers is the active dialogs object, information messages are dropped and each
        // question gets its default answer. Warnings and errors still throw through TNoDialogs.
        TScopedDialogs scope(answers);
        // shot limits the calculating picture to one. It is taken at the first progress report
        // whose busy count is not zero.
        bool shot = false;
        QObject::connect(&window, &TfrmRuns::CalculationStarted, &window, [&](TCalculation* aCalculation) {
            QObject::connect(aCalculation, &TCalculation::Progress, &window, [&](int, int aBusy, int) {
                if (shot || aBusy == 0) return;
                shot = true;
                // Pending events are processed so that the progress just reported is painted
                // before the grab.
                QApplication::processEvents();
                const QString file = aFolder.filePath(QStringLiteral("TfrmRuns-Calculating.png"));
                if (!window.grab().save(file)) throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(file));
                QTextStream(stdout) << file << '\n';
            });
        });
        window.actCalculate->trigger();
        // If the calculation is already over when trigger returns, no wait is needed. Otherwise
        // the local loop runs until CalculationEnded quits it.
        if (window.Calculating()) {
            // the calculation goes on in the window's event loop
            QEventLoop loop;
            QObject::connect(&window, &TfrmRuns::CalculationEnded, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Run 6 is selected before the picture of the finished calculation.
        window.Connector().SelectRowFromItemID(QStringLiteral("6"));
        Shoot(window, aFolder, QStringLiteral("TfrmRuns-Calculated"));
        window.Form()->pgcRuns->setCurrentWidget(window.Form()->tabRunStatus);
        window.show();
        Shoot(window, aFolder, QStringLiteral("TfrmRuns-RunStatus"));
        for (QWidget* page : {window.Form()->tabEntries, window.Form()->tabSimulationControl, window.Form()->tabOutputControl}) {
            window.Form()->pgcRuns->setCurrentWidget(page);
            // Each file is named after the page's object name with its first three characters
            // dropped. For example, tabEntries gives TfrmRuns-Entries.
            Shoot(window, aFolder, QStringLiteral("TfrmRuns-") + page->objectName().mid(3));
        }
        // the runs in ditches, the highest identifier first
        window.Form()->pgcRuns->setCurrentIndex(0);
        window.edtFilter->setText(QStringLiteral("ditch"));
        // The second sort on the same column is meant to reverse the first one.
        window.Connector().SortByColumn(0);
        window.Connector().SortByColumn(0);
        Shoot(window, aFolder, QStringLiteral("TfrmRuns-Filter"));
    }
    {
        // the table of every run, one of them outdated
        database.ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Outdated' WHERE RUNID=6"));
        // The results window gets project 3, its caption and the three calculated runs. Turning
        // off selected-only makes it list more than those runs.
        TfrmResults results(3, QStringLiteral("Example"), {1, 2, 6});
        results.SetSelectedRunsOnly(false);
        results.resize(1400, 520);
        Shoot(results, aFolder, QStringLiteral("TfrmResults"));
        // the same runs judged against the example's RACs
        results.ShowTab(1);
        results.show();
        // The grid is scrolled to its right end so the last columns are in the picture.
        results.Form()->grdRisk->horizontalScrollBar()->setValue(results.Form()->grdRisk->horizontalScrollBar()->maximum());
        Shoot(results, aFolder, QStringLiteral("TfrmResults-Risk"));
        results.ShowTab(0);
        // The grid is filtered on the substance of the first model row and sorted by the
        // colWaterMax column, highest first, before the picture.
        results.SetSubstanceFilter(results.Model()->Rows().front().Substance);
        results.Form()->grdResults->sortByColumn(TResultTable::colWaterMax, Qt::DescendingOrder);
        results.Form()->grdResults->horizontalScrollBar()->setValue(results.Form()->grdResults->horizontalScrollBar()->maximum());
        Shoot(results, aFolder, QStringLiteral("TfrmResults-Substance"));
        // Run 6 is marked Available again so that the next blocks see its results.
        database.ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID=6"));
    }
    {
        // the example's other three runs calculated too, then all six on one chart and two runs' inputs side by side
        database.ExecuteDirect(QStringLiteral("UPDATE RUNS SET SELECTED=IIF(RUNID IN (3, 4, 5), 'YES', 'NO') WHERE PROJECTID=3"));
        // the drainage and run-off runs read the lateral-entry files the build made beside the example project
        for (const char* entries : {"MACRO", "PRZM"})
            QFile::link(QStringLiteral(KAVELO_FIREBIRD_ROOT "/root/PelkaProjects/Example/") + QString::fromLatin1(entries),
                        aWork + QStringLiteral("/Projects/Example/") + QString::fromLatin1(entries));
        // These are the same answers as in the first calculation block. They hold only inside this
        // block.
        class TAnswers : public TNoDialogs {
        public:
            void ShowInformation(const QString&) override {}
            TDialogResult Ask(TDialogKind, const QString&, TDialogButtons, TDialogResult aDefault) override { return aDefault; }
        } answers;
        TScopedDialogs scope(answers);
        TfrmRuns window(&database, 3);
        window.SetOptionsSource([](int, TCalculationOptions& aOptions) {
            aOptions.Cores = 2;
            return true;
        });
        window.show();
        window.actCalculate->trigger();
        window.hide();
        const QString runDir = aWork + QStringLiteral("/Projects/Example/KAVELO");
        // The graphs compare all six runs of project 3. The data is read from the KAVELO run
        // folder of the example project.
        TfrmCompareGraphs graphs(nullptr, TRunComparison::ProjectRuns(3, {1, 2, 3, 4, 5, 6}), runDir);
        Shoot(graphs, aFolder, QStringLiteral("TfrmCompareGraphs"));
        // The quantity is chosen by its position in AllCompareQuantities. This relies on the combo
        // box listing the quantities in that order.
        graphs.cbxQuantity()->setCurrentIndex(static_cast<int>(AllCompareQuantities().indexOf(TCompareQuantity::WaterDepth)));
        graphs.cbxYear()->setCurrentIndex(1);
        Shoot(graphs, aFolder, QStringLiteral("TfrmCompareGraphs-WaterDepth"));
        // run 6 as run 1 with another dosage
        database.ExecuteDirect(
            QStringLiteral("UPDATE ABSOLUTEAPPLICATIONS SET RATE=RATE*2 WHERE APPLICATIONSSCHEMEID=(SELECT APPLICATIONSCHEMEID FROM RUNS WHERE RUNID=6)"));
        // Runs 1 and 6 are compared. The second picture shows the combo box's version at index 1.
        TfrmCompareInputs inputs(nullptr, 1, 6);
        Shoot(inputs, aFolder, QStringLiteral("TfrmCompareInputs"));
        inputs.cbxVersion()->setCurrentIndex(1);
        Shoot(inputs, aFolder, QStringLiteral("TfrmCompareInputs-Calculated"));
    }
    {
        // mitigation variants of a drift run and the run-off run: the dialog, then a variant's measures
        TfrmMitigationVariants dialog(TMitigationCatalogue::Load(database), 2, 1);
        // The four named check boxes are ticked before the dialog's picture.
        for (const char* tick : {"chkBuffer5", "chkBuffer10", "chkNozzle90", "chkStrip20"})
            dialog.findChild<QCheckBox*>(QString::fromLatin1(tick))->setChecked(true);
        Shoot(dialog, aFolder, QStringLiteral("TfrmMitigationVariants"));
        // Variants of run 5 in project 3 are created in the database from the dialog's plan. The
        // new runs window then selects the last variant made and shows its entries page.
        const TMitigationCreation made = TMitigationVariants::Create(database, 3, {5}, dialog.Plan());
        TfrmRuns window(&database, 3);
        window.resize(1100, 900);
        window.show();
        window.Connector().SelectRowFromItemID(QString::number(made.Variants.last().RunID));
        window.Form()->pgcRuns->setCurrentWidget(window.Form()->tabEntries);
        Shoot(window, aFolder, QStringLiteral("TfrmRuns-Mitigation"));
    }
    // The shutdown comes after the blocks above have destroyed their windows.
    lifetime.ShutDown();
}

void Shots(TDACDatabase& aDatabase, const QDir& aFolder)
{
    {
        // The block destroys this window before the next one is built, and each later block does
        // the same.
        TfrmRacs window(&aDatabase, 3);
        Shoot(window, aFolder, QStringLiteral("TfrmRacs"));
    }
    {
        TfrmBuildingBlocks window(&aDatabase);
        Shoot(window, aFolder, QStringLiteral("TfrmBuildingBlocks"));
        window.show();
        // The window is shown again before the insert. After the picture,
        // CancelChangesSelectedRow(false) drops the new row, so the copy gains no building block.
        window.Connector().InsertRow();
        Shoot(window, aFolder, QStringLiteral("TfrmBuildingBlocks-NewRow"));
        window.Connector().CancelChangesSelectedRow(false);
    }
    {
        TfrmLocations window(&aDatabase);
        Shoot(window, aFolder, QStringLiteral("TfrmLocations"));
    }
    {
        // deleting the location of run 1: its questions, the runs named in the last; Cancel there keeps everything
        class TShootQuestions : public TNoDialogs {
        public:
            explicit TShootQuestions(const QDir& aFolder) : FFolder(aFolder) {}
            // Each question is built as the message box QuestionBox makes and is shot as a
            // numbered file. The question that mentions table Runs gets Cancel and every other
            // question gets OK.
            TDialogResult Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons, TDialogResult aDefault) override
            {
                const std::unique_ptr<QMessageBox> box = QuestionBox(aKind, aText, aButtons, aDefault, nullptr);
                Shoot(*box, FFolder, QStringLiteral("TfrmLocations-DeleteQuestion-%1").arg(++FCount));
                return aText.contains(QStringLiteral("table Runs")) ? TDialogResult::Cancel : TDialogResult::OK;
            }

        private:
            QDir FFolder;
            int FCount = 0;
        } questions(aFolder);
        TScopedDialogs scope(questions);
        QVariant location;
        // The location of run 1 and its LOCKED value are read first. The stored value can then be
        // written back once the delete attempt is over.
        aDatabase.SingleValueFetch(QStringLiteral("LOCATIONID"), QStringLiteral("RUNS"), location, QStringLiteral("RUNID=1"));
        // a standard location cannot be deleted: unlocked for the picture only
        QVariant locked;
        aDatabase.SingleValueFetch(QStringLiteral("LOCKED"), QStringLiteral("LOCATIONS"), locked,
                                   QStringLiteral("LOCATIONID=%1").arg(location.toLongLong()));
        aDatabase.ExecuteDirect(QStringLiteral("UPDATE LOCATIONS SET LOCKED='NO' WHERE LOCATIONID=%1").arg(location.toLongLong()));
        {
            TfrmLocations window(&aDatabase);
            // The location is made the item to select. The window is then shown and its events are
            // processed before actDelete fires, so the delete acts on that row.
            window.SetItemIDToSelect(location.toString());
            window.show();
            QApplication::processEvents();
            window.actDelete->trigger();
        }
        // The saved LOCKED text is written back, whatever the delete attempt did to the other
        // columns.
        aDatabase.ExecuteDirect(QStringLiteral("UPDATE LOCATIONS SET LOCKED='%1' WHERE LOCATIONID=%2")
                                    .arg(locked.toString(), QString::number(location.toLongLong())));
    }
    {
        TfrmSediment window(&aDatabase);
        Shoot(window, aFolder, QStringLiteral("TfrmSediment"));
    }
    {
        // once per hydrology type, on the tab of that type; the example has no constant-flow layer: a new one shows it
        TfrmWaterLayer window(&aDatabase);
        Shoot(window, aFolder, QStringLiteral("TfrmWaterLayer"));
        // Row 1 is shown on the watercourse tab and row 6 on the pond tab. The constant tab is
        // shown on a new row whose hydrology type is set to Constant.
        window.Connector().SelectRowFromItemID(QStringLiteral("1"));
        window.Tabs()->setCurrentIndex(TfrmWaterLayer::tabWatercourse);
        Shoot(window, aFolder, QStringLiteral("TfrmWaterLayer-Watercourse"));
        window.Connector().SelectRowFromItemID(QStringLiteral("6"));
        window.Tabs()->setCurrentIndex(TfrmWaterLayer::tabPond);
        Shoot(window, aFolder, QStringLiteral("TfrmWaterLayer-Pond"));
        window.show();
        window.Connector().InsertRow();
        auto* type = window.findChild<QComboBox*>(QStringLiteral("cbxHydrologyType"));
        // findText gives -1 when no item reads Constant. setCurrentIndex then leaves the combo box
        // with no selection.
        type->setCurrentIndex(type->findText(QStringLiteral("Constant")));
        window.Tabs()->setCurrentIndex(TfrmWaterLayer::tabConstant);
        Shoot(window, aFolder, QStringLiteral("TfrmWaterLayer-Constant"));
        // The new row is dropped so that the copy keeps no new water layer.
        window.Connector().CancelChangesSelectedRow(false);
    }
    {
        // the example's own scheme, and its FOCUS scheme whose dates the application timer gave
        TfrmApplicationSchemes window(&aDatabase, QStringLiteral("1"));
        Shoot(window, aFolder, QStringLiteral("TfrmApplicationSchemes"));
        window.Connector().SelectRowFromItemID(QStringLiteral("2"));
        Shoot(window, aFolder, QStringLiteral("TfrmApplicationSchemes-FOCUS"));
    }
    {
        TfrmInitialConcentrations window(&aDatabase, 6);
        Shoot(window, aFolder, QStringLiteral("TfrmInitialConcentrations"));
    }
    {
        // the metabolites are named by the stand-in substance plug-in
        TfrmCFMetaboliteUpstreamCatchment window(&aDatabase, 1);
        Shoot(window, aFolder, QStringLiteral("TfrmCFMetaboliteUpstreamCatchment"));
    }
    // There is one find dialog per language suffix. The singleton is destroyed each time so that
    // the next one is created for the other language. Only the NL picture gets a suffix in its
    // file name.
    for (const char* language : {".UK", ".NL"}) {
        TfrmFindInGrid& find = TfrmFindInGrid::CreateSingleton(QLatin1String(language));
        find.SetColumns({QStringLiteral("Name"), QStringLiteral("BulkDensity"), QStringLiteral("Porosity")});
        find.SearchStrings()->setEditText(QStringLiteral("Loam"));
        Shoot(find, aFolder, QLatin1String(language) == QLatin1String(".NL") ? QStringLiteral("TfrmFindInGrid-NL") : QStringLiteral("TfrmFindInGrid"));
        TfrmFindInGrid::DestroySingleton();
    }
    // The message boxes from here on are built directly with QuestionBox and shot. They do not go
    // through the dialogs object in scope.
    auto question = TQtDialogs::QuestionBox(TDialogKind::Confirmation, QStringLiteral("Save the item of BuildingBlocks ?"),
                                            TDialogButtons::YesNoCancel, TDialogResult::Yes, nullptr);
    Shoot(*question, aFolder, QStringLiteral("TQtDialogs-Question"));
    auto error = TQtDialogs::QuestionBox(TDialogKind::Warning, QStringLiteral("Could not locate ItemID=\"7\", jumping to first record."),
                                         TDialogButtons::OKCancel, TDialogResult::OK, nullptr);
    // Removing Cancel leaves OK as the only button, which no TDialogButtons choice used here gives
    // on its own.
    error->removeButton(error->button(QMessageBox::Cancel));
    Shoot(*error, aFolder, QStringLiteral("TQtDialogs-Warning"));
    // the end of a calculation in which two runs failed, as the model's error files name the cause
    const auto cause = [](int aRun, const char* aFile) {
        return QStringLiteral(
                   "Error in \"%1.txw\" line %3, keyword \"table Soil Substances\": lateral-entry file "
                   "\"/home/anna/.local/share/kavelo/projects/Example/%2\" does not exist")
            .arg(aRun)
            .arg(QLatin1String(aFile))
            .arg(aRun == 4 ? 619 : 617);
    };
    // Runs 4 and 5 are in error. EndText gets all six runs, their statuses and the causes of the
    // two failed runs.
    const QMap<int, QString> statuses{{1, "Available"}, {2, "Available"}, {3, "Available"}, {4, "Error"}, {5, "Error"}, {6, "Available"}};
    auto end = TQtDialogs::QuestionBox(
        TDialogKind::Error,
        TCalculation::EndText({1, 2, 3, 4, 5, 6}, statuses,
                              {{4, cause(4, "MACRO/maize/D3_maize.m2t")}, {5, cause(5, "PRZM/maize/R1_maize.p2t")}}),
        TDialogButtons::OKCancel, TDialogResult::OK, nullptr);
    // The Cancel button is removed here for the same single-OK look as the warning above.
    end->removeButton(end->button(QMessageBox::Cancel));
    Shoot(*end, aFolder, QStringLiteral("TQtDialogs-CalculationEnd"));
}

// The program started up as the windowed program starts: a program folder of its own
// whose ini file names the copy, with settings apart from the user's.
void ProjectShots(const QString& aDatabase, const QDir& aFolder)
{
    // The temporary program folder is declared first, so it is removed last, after the windows and
    // the lifetime below are gone.
    QTemporaryDir program;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, program.filePath(QStringLiteral("settings")));
    TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
        .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
    QFile ini(program.filePath(QStringLiteral("kavelo.ini")));
    if (!ini.open(QIODevice::WriteOnly)) throw EInOutError(QStringLiteral("Cannot write \"%1\"").arg(ini.fileName()));
    const QFileInfo db(aDatabase);
    ini.write(QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n").arg(db.fileName(), db.absolutePath()).toUtf8());
    ini.close();
    TStartupOptions options;
    options.ExecutablePath = program.filePath(QStringLiteral("kavelo"));
    options.ClientDir = QStringLiteral(KAVELO_FIREBIRD_ROOT);
    // as the program does: up first, then its window, which goes before the shutdown
    TApplicationLifetime lifetime(WindowedStartup(options));
    // A false result from StartUpOrShowFailure ends the run with an exception before any window is
    // built.
    if (!lifetime.StartUpOrShowFailure()) throw Exception(QStringLiteral("The program did not start"));
    TfrmProjects window(TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    window.resize(900, 600);
    Shoot(window, aFolder, QStringLiteral("TfrmProjects"));
    // Tab 1 of pgcProjects is shot as TfrmProjects-Comment.
    window.findChild<QTabWidget*>(QStringLiteral("pgcProjects"))->setCurrentIndex(1);
    Shoot(window, aFolder, QStringLiteral("TfrmProjects-Comment"));

    TfrmProjectCaptionNew newName;
    newName.SetNewCaption(QStringLiteral("Field_trial_2"));
    Shoot(newName, aFolder, QStringLiteral("TfrmProjectCaptionNew"));
    TfrmProjectCaption copyName;
    copyName.SetOriginalCaption(QStringLiteral("Example"));
    copyName.SetNewCaption(QStringLiteral("Example_copy"));
    Shoot(copyName, aFolder, QStringLiteral("TfrmProjectCaption"));
    // the versions the build wrote beside the program (build/tools/screenshots/../..)
    TfrmAbout about(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath(), aDatabase);
    Shoot(about, aFolder, QStringLiteral("TfrmAbout"));
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen becomes the platform only when QT_QPA_PLATFORM is unset or empty, so another
    // platform can still be chosen. It has to be set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an argument, the pictures go to the screenshots folder under KAVELO_FIREBIRD_ROOT.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(KAVELO_FIREBIRD_ROOT "/screenshots");
    try {
        QDir().mkpath(folder);
        // a copy: the example database stays as the program left it
        QTemporaryDir work;
        const QString copy = work.filePath(QStringLiteral("example.fdb"));
        // A work folder that could not be made, or a failed copy, stops the run before anything is
        // shot.
        if (!work.isValid() || !QFile::copy(QStringLiteral(KAVELO_EXAMPLE_DB), copy))
            throw EInOutError(QStringLiteral("Cannot copy the example database \"%1\"").arg(QStringLiteral(KAVELO_EXAMPLE_DB)));
        // The copy gets owner read and write rights, so the updates the shots make can be stored
        // in it.
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The file lock singleton serves Shots and RunShots. It is destroyed before ProjectShots
        // starts the program.
        TFileLock::CreateSingleton();
        TNoDialogs dialogs;
        // From here on, any unexpected dialog throws, until scope ends with the try block.
        TScopedDialogs scope(dialogs);
        // the stand-in substance plug-in, registered in settings of this run only
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath(QStringLiteral("settings")));
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
        TKORAInterface::CreateSingleton(QStringLiteral("."));
        {
            // Shots works on a direct embedded connection to the copy. The connection closes at
            // the end of this block, before RunShots.
            TDACDatabase database;
            database.Connect(dtDBXFirebirdEmbedded, QString(), copy, DACDefaultUserName, DACDefaultPassword, false,
                             QStringLiteral(KAVELO_FIREBIRD_ROOT));
            Shots(database, QDir(folder));
        }
        RunShots(QDir(folder), work.path());
        TKORAInterface::DestroySingleton();
        TFileLock::DestroySingleton();
        ProjectShots(copy, QDir(folder));
        // the program's start-up makes its own singletons
        RunsShots(copy, work.path(), QDir(folder));
    } catch (const Exception& e) {
        // Only Exception is caught here. Its Message goes to standard error and the exit code is
        // 1.
        QTextStream(stderr) << "kavelo_screenshots: " << e.Message() << '\n';
        return 1;
    }
    return 0;
}
