#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmGraphOptions;
}
class TfrmGraph01;

// The options of one chart: titles and series shown apply at once; exports of
// the chart (PNG, PDF) and of its values (CSV) to a file the user chooses.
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
    // Asks for a file and writes it with aWrite; errors are shown, not raised.
    template <class TWrite>
    void Export(const QString& aTitle, const QString& aFilter, const QString& aSuffix, TWrite aWrite);

    std::unique_ptr<Ui::TfrmGraphOptions> FUi;
    TfrmGraph01* FGraph;
};
