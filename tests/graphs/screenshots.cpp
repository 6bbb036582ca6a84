// Renders the graphs window, the window of a press's graphs, every graph kind, the graph options and
// the export dialog of a calculated example run (the stand-in model on tests/model/data/drainage.txw:
// a ditch with drainage, its substances named as the example project's) into PNG files:
//   build/tests/graphs/kavelo_graphs_screenshots [folder, default build/screenshots]
// or of a run calculated elsewhere (its run folder, run id and location, as D3_Ditch):
//   build/tests/graphs/kavelo_graphs_screenshots <folder> <run folder> <run id> <location>
#include "CalculatedRun.h"
#include "IDialogs.h"
#include "TChartTools.h"
#include "THydrologyType.h"
#include "TfrmGraph01.h"
#include "TfrmGraphBook.h"
#include "TfrmGraphOptions.h"
#include "TfrmGraphsPredefinedKAVELO.h"
#include "ui_TfrmGraphsPredefinedKAVELO.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <qcustomplot.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Any dialog here is a fault of the run or the window: say it and fail.
class TFailingDialogs : public IDialogs {
public:
    void ShowInformation(const QString& aText) override { Fail(aText); }
    void ShowWarning(const QString& aText) override { Fail(aText); }
    void ShowError(const QString& aText) override { Fail(aText); }
    TDialogResult Ask(TDialogKind, const QString& aText, TDialogButtons, TDialogResult) override
    {
        Fail(aText);
        return TDialogResult::Cancel;
    }
    bool SelectDirectory(const QString& aCaption, const QString&, bool, QString&) override
    {
        Fail(aCaption);
        return false;
    }
    QString OpenFileName(const QString& aTitle, const QString&) override
    {
        Fail(aTitle);
        return QString();
    }
    QString SaveFileName(const QString& aTitle, const QString&, const QString&) override
    {
        Fail(aTitle);
        return QString();
    }
    bool Failed = false;

private:
    void Fail(const QString& aText)
    {
        std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(aText));
        Failed = true;
    }
};

bool Save(QWidget* aWidget, const QString& aPath)
{
    const bool saved = aWidget->grab().save(aPath);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(aPath));
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screenshots");
    if (!QDir().mkpath(folder)) return 1;
    // remembered graph choices and export folders stay out of the user's settings
    QTemporaryDir settings;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    TFailingDialogs dialogs;
    TScopedDialogs scoped(dialogs);
    try {
        const bool given = argc > 4;
        std::unique_ptr<TCalculatedRun> run;
        // named as the example project's substances, which the guide's other pictures show
        if (!given)
            run = std::make_unique<TCalculatedRun>(QStringLiteral("drainage"), QList<QPair<QByteArray, QByteArray>>{},
                                                   QList<QPair<QByteArray, QByteArray>>{{"PAR", "Parent-A"}, {"MET1", "MetWat-A1"}, {"MET2", "MetSed-A2"}});
        const QString dir = given ? QString::fromLocal8Bit(argv[2]) : run->Dir();
        const QString id = given ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("1");
        const THydrologyType type = given ? HydrologyTypeFromLocationCaption(QString::fromLocal8Bit(argv[4])) : htDitch;
        TfrmGraphsPredefinedKAVELO window(nullptr, dir, id, true, type);
        // the example run drains; a run calculated elsewhere shows every route
        window.SetLateralEntryRoute(given ? TLateralEntryRoute::Unknown : TLateralEntryRoute::Drainage);
        window.show();
        bool ok = Save(&window, folder + QStringLiteral("/TfrmGraphsPredefinedKAVELO.png"));
        Ui::TfrmGraphsPredefinedKAVELO* f = window.Form();
        for (QCheckBox* box : f->grpPredefinedGraphs->findChildren<QCheckBox*>()) box->setChecked(true);
        for (int i = 1; i < f->clbSubstances->count(); ++i) f->clbSubstances->item(i)->setCheckState(Qt::Unchecked);
        f->btnGraph->click();
        const QList<TfrmGraph01*> graphs = window.GraphWindows();
        TfrmGraphBook* book = window.GraphBooks().isEmpty() ? nullptr : window.GraphBooks().first();
        for (int i = 0; book && i < graphs.size(); ++i) {
            book->SetCurrentGraph(i);
            QCoreApplication::processEvents();
            graphs[i]->Chart1()->replot();
            ok &= Save(graphs[i], QStringLiteral("%1/TfrmGraph01-%2.png").arg(folder, GraphSpec(AllGraphKinds().at(i)).Name));
            // the files a dossier gets, at the default size and at half its width, as image and document;
            // only where asked for: the guide's pictures are made by this program too
            const QString exports = qEnvironmentVariable("KAVELO_GRAPH_EXPORTS");
            if (exports.isEmpty()) continue;
            QDir().mkpath(exports);
            const QString name = GraphSpec(AllGraphKinds().at(i)).Name;
            TChartExportSize narrow;
            narrow.WidthMm = 80;
            narrow.HeightMm = 60;
            for (const auto& [size, suffix] : {std::pair{TChartExportSize(), QStringLiteral("160mm")}, std::pair{narrow, QStringLiteral("80mm")}}) {
                graphs[i]->Tools()->WritePng(QStringLiteral("%1/%2-%3.png").arg(exports, name, suffix), size);
                graphs[i]->Tools()->WritePdf(QStringLiteral("%1/%2-%3.pdf").arg(exports, name, suffix), size);
            }
            std::printf("wrote %s/%s-*.png and .pdf\n", qPrintable(exports), qPrintable(name));
        }
        if (book) {
            book->SetCurrentGraph(0);
            QCoreApplication::processEvents();
            graphs.first()->Chart1()->replot();
            ok &= Save(book, folder + QStringLiteral("/TfrmGraphBook.png"));
        }
        if (!graphs.isEmpty()) {
            TfrmGraphOptions options(graphs.first());
            options.show();
            ok &= Save(&options, folder + QStringLiteral("/TfrmGraphOptions.png"));
            TfrmChartExport exporting(graphs.first()->Tools(), graphs.first());
            exporting.show();
            ok &= Save(&exporting, folder + QStringLiteral("/TfrmChartExport.png"));
        }
        return ok && !dialogs.Failed && graphs.size() == AllGraphKinds().size() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
