#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAbout;
}

// The program's versions: its own, the GUI's, the model's and the database's
// (from "versionnum.dat" in the program's folder, which the build writes), the
// release date and the maker; and Qt, the database engine and the substance library.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // aAppDir: the program's folder; aDatabasePath: the connected database file.
    TfrmAbout(const QString& aAppDir, const QString& aDatabasePath, QWidget* aParent = nullptr);
    ~TfrmAbout() override;
    // The window of the running program: its folder and connected database.
    static void ShowModal(QWidget* aParent);

    QString Text(const char* aLabel) const;
    // The database engine of the program's connection, and the substance library loaded.
    static QString EngineVersion();
    static QString SubstanceLibraryVersion();

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    std::unique_ptr<Ui::TfrmAbout> FUi;
};
