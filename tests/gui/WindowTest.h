#pragma once

#include "ScriptedDialogs.h"
#include "TEditorWindow.h"
#include "TableTest.h"
#include "TfrmFindInGrid.h"

#include <QAbstractItemModelTester>

#include <functional>
#include <memory>

// A window over a fresh copy of the template database, its grid model under
// Qt's model tester, every dialog scripted.
class WindowTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        TfrmFindInGrid::CreateSingleton(".UK");
        FScope = std::make_unique<TScopedDialogs>(FDialogs);
    }
    void TearDown() override
    {
        FTester.reset();
        FSourceTester.reset();
        FWindow.reset();
        FScope.reset();
        FDialogs.Verify();
        TfrmFindInGrid::DestroySingleton();
        TableTest::TearDown();
    }
    // Creates and shows the window; aBeforeShow may filter its collection or choose its row.
    template <class TWindow>
    TWindow& Open(const std::function<void(TWindow&)>& aBeforeShow = {})
    {
        auto window = std::make_unique<TWindow>(FDB.get());
        TWindow& result = *window;
        FTester = std::make_unique<QAbstractItemModelTester>(window->Connector().Model(),
                                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        FSourceTester = std::make_unique<QAbstractItemModelTester>(window->Connector().SourceModel(),
                                                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
        FWindow = std::move(window);
        if (aBeforeShow) aBeforeShow(result);
        result.show();
        return result;
    }
    // Locks a run itself, or the project it is then moved into.
    void LockRun(qint64 aRun, bool aByItsProject)
    {
        if (!aByItsProject) {
            FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=%1").arg(aRun));
            return;
        }
        FDB->ExecuteDirect(QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, DESCRIPTION, PATH, CREATIONDATE, MODIFICATIONDATE, COMMENT, "
                                          "LOCKED, FOCUS, EXPORTED, SELECTED, BBCHFORWARD) VALUES (%1, 'Standard %1', '', '/tmp', "
                                          "'2024-01-01', '2024-01-01', '', 'YES', 'NO', 'NO', 'NO', 'NO')")
                               .arg(aRun + 100));
        FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET PROJECTID=%1 WHERE RUNID=%2").arg(aRun + 100).arg(aRun));
    }
    // A grid cell as the user sees it; rows from 1.
    QString Cell(int aRow, int aColumn) { return FWindow->Connector().Model()->Cell(aRow - 1, aColumn); }

    TScriptedDialogs FDialogs;
    std::unique_ptr<TScopedDialogs> FScope;
    std::unique_ptr<TEditorWindow> FWindow;
    std::unique_ptr<QAbstractItemModelTester> FTester;
    std::unique_ptr<QAbstractItemModelTester> FSourceTester;
};
