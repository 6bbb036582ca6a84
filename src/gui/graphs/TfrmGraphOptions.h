#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmGraphOptions;
}
class TfrmGraph01;

// The options of one chart: titles and series shown apply at once; exports of
// the chart (PNG, PDF, at the size last chosen for exports) and of its values
// (CSV) to a file the user chooses.
class TfrmGraphOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGraphOptions(TfrmGraph01* aGraph);
    ~TfrmGraphOptions() override;

    Ui::TfrmGraphOptions* Form() const { return FUi.get(); }

    void btnExportPngClick();
    void btnExportPdfClick();
    void btnExportCsvClick();

private:
    std::unique_ptr<Ui::TfrmGraphOptions> FUi;
    TfrmGraph01* FGraph;
};
