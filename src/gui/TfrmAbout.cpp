/*
 * A modal dialog that lists the program's own, GUI, model and database versions, its release date
 * and maker, and then adds one row each for Qt, the database engine and the substance library. The
 * engine and library texts are asked for while the dialog is built and never fail: each failure
 * becomes a short text in the row.
 */
#include "TfrmAbout.h"

#include "Exceptions.h"
#include "TAboutVersions.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TDACDatabase.h"
#include "TEngineVersion.h"
#include "TKORAInterface.h"
#include "ui_TfrmAbout.h"

#include <QLabel>

TfrmAbout::TfrmAbout(const QString& aAppDir, const QString& aDatabasePath, QWidget* aParent)
    : QDialog(aParent), FUi(std::make_unique<Ui::TfrmAbout>())
{
    FUi->setupUi(this);
    // The GUI, model and database texts all come from aAppDir, so a dialog built for another
    // folder shows that folder's versions.
    const TAboutVersions versions = TAboutVersions::Read(aAppDir);
    FUi->lblApplication->setText(TApplicationTexts::ApplicationName());
    FUi->lblFocusVersion->setText(TApplicationTexts::Version());
    FUi->lblGUIVersion->setText(versions.GUIVersion);
    FUi->lblModelVersion->setText(versions.ModelVersion);
    FUi->lblDatabaseVersion->setText(versions.DatabaseText(aDatabasePath));
    FUi->lblReleaseDate->setText(TApplicationTexts::ReleaseDate());
    // what it runs on
    const auto row = [this](const char* aName, const QString& aCaption, const QString& aText) {
        auto* label = new QLabel(aText, FUi->grpVersions);
        label->setObjectName(QLatin1String(aName));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        FUi->versions->addRow(aCaption, label);
    };
    row("lblQtVersion", tr("Qt version:"), QString::fromLatin1(qVersion()));
    row("lblEngineVersion", tr("Firebird version:"), EngineVersion());
    row("lblSubstanceLibraryVersion", tr("Substance library:"), SubstanceLibraryVersion());
    FUi->lblMaker->setText(TApplicationTexts::Maker());
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::EngineVersion()
{
    // Checked first, so the connection is only asked for its database once it exists.
    if (!TDACDatabaseConnection::Created()) return tr("not connected");
    try {
        const QString version = ::EngineVersion(TDACDatabaseConnection::GetSingleton().GetDACDatabase());
        return version.isEmpty() ? tr("not known") : version;
    } catch (const Exception& e) {
        // The error's own message is kept in brackets after "not known (".
        return tr("not known (") + e.Message() + QLatin1Char(')');
    }
}

QString TfrmAbout::SubstanceLibraryVersion()
{
    try {
        const QString version = TKORAInterface::Version();
        // the library names itself
        return version.isEmpty() ? tr("not known") : version;
    } catch (const Exception&) {
        return tr("not loaded");
    }
}

void TfrmAbout::ShowModal(QWidget* aParent)
{
    TfrmAbout about(TApplicationSettings::GetSingleton().ProgramDir(), TDACDatabaseConnection::GetSingleton().GetDACDatabase().DBPath(),
                    aParent);
    about.exec();
}

QString TfrmAbout::Text(const char* aLabel) const
{
    // Looks the label up by object name, for example "lblQtVersion"; an unknown name answers an
    // empty text.
    const auto* label = findChild<QLabel*>(QLatin1String(aLabel));
    return label ? label->text() : QString();
}

void TfrmAbout::showEvent(QShowEvent* aEvent)
{
    // Set on every show, so the title follows the current application texts.
    setWindowTitle(TApplicationTexts::ApplicationNameVersion() + tr(" - About"));
    QDialog::showEvent(aEvent);
}
