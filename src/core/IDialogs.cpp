/*
 * Keeps the one installed IDialogs behind a plain, unowned pointer and routes errors caught around
 * GUI actions to it. SetDialogs swaps the pointer and returns the old one, which TScopedDialogs
 * uses to restore it. The name functions and DialogOffers map enumerators to text and check a
 * result against a button set.
 */
#include "IDialogs.h"

#include "Exceptions.h"

namespace {
IDialogs* gDialogs = nullptr;
}  // namespace

IDialogs& Dialogs()
{
    // Asserts instead of dereferencing a null pointer when nothing is installed.
    KAVELO_ASSERT(gDialogs != nullptr, QStringLiteral("No dialog interface installed"));
    return *gDialogs;
}

void ShowErrorsOf(const std::function<void()>& aAction)
{
    try {
        aAction();
    } catch (const EAssertionFailed& e) {
        Dialogs().ShowError(e.FullMessage());
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
    } catch (const std::exception& e) {
        Dialogs().ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        // nothing of ours throws other things, but a library might: the window lives on
        Dialogs().ShowError(QStringLiteral("An error of an unknown kind was raised."));
    }
}

IDialogs* SetDialogs(IDialogs* aDialogs)
{
    IDialogs* previous = gDialogs;
    gDialogs = aDialogs;
    return previous;
}

QString DialogKindName(TDialogKind aKind)
{
    switch (aKind) {
    case TDialogKind::Information: return QStringLiteral("information");
    case TDialogKind::Warning: return QStringLiteral("warning");
    case TDialogKind::Error: return QStringLiteral("error");
    case TDialogKind::Confirmation: return QStringLiteral("confirmation");
    }
    // This is reached only by a value outside the enumerators, such as a cast integer, and answers
    // empty.
    return QString();
}

QString DialogResultName(TDialogResult aResult)
{
    switch (aResult) {
    case TDialogResult::Yes: return QStringLiteral("Yes");
    case TDialogResult::No: return QStringLiteral("No");
    case TDialogResult::OK: return QStringLiteral("OK");
    case TDialogResult::Cancel: return QStringLiteral("Cancel");
    }
    return QString();
}

bool DialogOffers(TDialogButtons aButtons, TDialogResult aResult)
{
    switch (aButtons) {
    case TDialogButtons::YesNo: return aResult == TDialogResult::Yes || aResult == TDialogResult::No;
    // YesNoCancel offers every result except OK.
    case TDialogButtons::YesNoCancel: return aResult != TDialogResult::OK;
    case TDialogButtons::OKCancel: return aResult == TDialogResult::OK || aResult == TDialogResult::Cancel;
    case TDialogButtons::YesCancel: return aResult == TDialogResult::Yes || aResult == TDialogResult::Cancel;
    }
    return false;
}
