#include "TfrmAbout.h"

#include "TAboutVersions.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TDACDatabase.h"
#include "ui_TfrmAbout.h"

#include <QLabel>

TfrmAbout::TfrmAbout(const QString& aAppDir, const QString& aDatabasePath, QWidget* aParent)
    : QDialog(aParent), FUi(std::make_unique<Ui::TfrmAbout>())
{
    FUi->setupUi(this);
    const TAboutVersions versions = TAboutVersions::Read(aAppDir);
    FUi->lblApplication->setText(TApplicationTexts::ApplicationName());
    FUi->lblFocusVersion->setText(TApplicationTexts::Version());
    FUi->lblGUIVersion->setText(versions.GUIVersion);
    FUi->lblModelVersion->setText(versions.ModelVersion);
    FUi->lblDatabaseVersion->setText(versions.DatabaseText(aDatabasePath));
    FUi->lblReleaseDate->setText(TApplicationTexts::ReleaseDate());
    FUi->lblMaker->setText(TApplicationTexts::Maker());
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::ShowModal(QWidget* aParent)
{
    TfrmAbout about(TApplicationSettings::GetSingleton().ProgramDir(), TDACDatabaseConnection::GetSingleton().GetDACDatabase().DBPath(),
                    aParent);
    about.exec();
}

QString TfrmAbout::Text(const char* aLabel) const
{
    const auto* label = findChild<QLabel*>(QLatin1String(aLabel));
    return label ? label->text() : QString();
}

void TfrmAbout::showEvent(QShowEvent* aEvent)
{
    setWindowTitle(TApplicationTexts::ApplicationNameVersion() + QStringLiteral(" - About"));
    QDialog::showEvent(aEvent);
}
