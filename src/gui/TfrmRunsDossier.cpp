// The runs window's dossier bundle commands: its File menu's export and verification.
#include "TfrmRuns.h"

#include "DelphiFormat.h"
#include "IDialogs.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TBundleReport.h"
#include "TBundleWriter.h"
#include "TModelList.h"
#include "TRunService.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <thread>

namespace {

// Description and file pattern alternate, separated by '|': bundles first, then all files.
const QString kBundleFilter = QStringLiteral("Dossier bundle (*.tar.gz)|*.tar.gz|All files (*.*)|*.*");

// The runs calculated again on a thread of their own while the window keeps painting.
TRerunResult RerunKeepingTheWindowAlive(TBundleRerun& aRerun)
{
    TRerunResult result;
    std::exception_ptr failure;
    QEventLoop loop;
    // The worker writes only result and failure; both are read after join, so the GUI thread never
    // touches them while it runs.
    std::thread runner([&] {
        try {
            TRerunPlace place;
            place.Cores = TModelList(false).MachineCoreCount();
            result = aRerun.Run(TApplicationSettings::GetSingleton().ModelProgram(), place);
        } catch (...) {
            // An exception cannot cross the thread, so it is stored here and rethrown on the
            // calling thread after join.
            failure = std::current_exception();
        }
        // Quit is queued to the loop's thread; if the run ends before exec starts, the queued call
        // still waits in the event queue and ends exec at once.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // ExcludeUserInputEvents keeps the window painting but drops clicks and keys, so no other
    // command can start while the rerun works.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    runner.join();
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace

void TfrmRuns::ExportBundle()
{
    // Unsaved edits are saved first; if SavePending returns false, nothing is exported.
    if (!SavePending()) return;
    QList<int> ticked;
    for (TdciRUNS* run : RunsInGridOrder())
        if (run->SELECTED() && run->ItemState() != isInserted) ticked << static_cast<int>(run->RUNID());
    TBundleOptions options;
    const QStringList incomplete = TBundleWriter::IncompleteRuns(FProjectID, ticked);
    if (!incomplete.isEmpty()) {
        if (!Dialogs().AskYesNo(Format(tr("These runs are not \"Available\": %s.\r\rBundle them all the same, marked incomplete?"),
                                       {incomplete.join(QStringLiteral(", "))})))
            return;
        // Runs that are not Available enter the bundle only after the user agrees to it.
        options.AllowIncomplete = true;
    }
    const QString caption = FService->Project().CAPTION();
    const QString path = Dialogs().SaveFileName(tr("Export dossier bundle"), kBundleFilter,
                                                QDir(FService->Project().PATH()).filePath(caption + QStringLiteral(" dossier.tar.gz")));
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // If Write throws, the guard puts the cursor back as the exception leaves.
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const TBundleManifest manifest = TBundleWriter::Write(FProjectID, ticked, options, QFileInfo(path).absoluteFilePath());
    // On success the guard is dismissed and the cursor restored here, so the wait cursor is gone
    // before the message box opens.
    restore.dismiss();
    QApplication::restoreOverrideCursor();
    Dialogs().ShowInformation(
        Format(tr("Bundled %s of project \"%s\" into \"%s\"."), {TBundleReport::Runs(static_cast<int>(manifest.Runs.size())), caption, path}));
}

// Checks a chosen bundle against its manifest and, if the user asks, unpacks it and calculates its
// runs again to compare the summaries.
void TfrmRuns::VerifyBundle()
{
    const QString path = Dialogs().OpenFileName(tr("Verify dossier bundle"), kBundleFilter);
    if (path.isEmpty()) return;
    TBundleCheckResult checked;
    try {
        // Only EBundleUnreadable is turned into a message here; any other exception leaves the
        // method.
        checked = TBundleCheck::Check(path);
    } catch (const EBundleUnreadable& e) {
        Dialogs().ShowError(e.Message());
        return;
    }
    const QStringList lines = TBundleReport::CheckLines(checked);
    // A bundle that fails its check is reported line by line and never calculated again.
    if (!checked.Verified()) {
        Dialogs().ShowWarning(tr("The bundle does not match its manifest:") + QLatin1Char('\r') + lines.join(QLatin1Char('\r')));
        return;
    }
    if (!Dialogs().AskYesNo(lines.join(QLatin1Char('\r')) + QStringLiteral("\r\r") +
                             tr("Calculate its runs again with this computer's model program and compare the summaries' numbers?")))
        return;
    // The folder and everything unpacked into it are removed when the method returns, after the
    // rerun's result has been taken.
    QTemporaryDir temporary;
    if (!temporary.isValid()) throw Exception(tr("No temporary folder to unpack the bundle into: ") + temporary.errorString());
    TRerunResult result;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            TBundleCheck::Unpack(path, checked, temporary.path());
        } catch (const EBundleUnreadable& e) {
            Dialogs().ShowError(e.Message());
            return;
        }
        TBundleRerun rerun(temporary.path(), checked.Manifest);
        result = RerunKeepingTheWindowAlive(rerun);
    }
    const QString text = TBundleReport::RerunLines(result, checked.Manifest.Model).join(QLatin1Char('\r'));
    // Any difference in the recalculated numbers is shown as a warning rather than as information.
    if (result.Identical())
        Dialogs().ShowInformation(text);
    else
        Dialogs().ShowWarning(text);
}
