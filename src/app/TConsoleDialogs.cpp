/*
 * Acts out the dialogs on a C stream with no user involved. Every message becomes one line with
 * its kind as a prefix, questions get a fixed answer, and the choosers report that they were
 * cancelled. Every method goes through Write.
 */
#include "TConsoleDialogs.h"

void TConsoleDialogs::Write(const char* aKind, const QString& aText)
{
    QString text = aText;
    // a line break is LF CR, CR LF or a lone CR in the windows' texts: one line break each here
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(FStream, "%s%s\n", aKind, text.toLocal8Bit().constData());
    // Flushed at once, so each line shows even when the stream is buffered or the process ends
    // soon after.
    std::fflush(FStream);
}

void TConsoleDialogs::ShowInformation(const QString& aText)
{
    Write("", aText);
}

void TConsoleDialogs::ShowWarning(const QString& aText)
{
    Write("Warning: ", aText);
}

void TConsoleDialogs::ShowError(const QString& aText)
{
    Write("", aText);
}

TDialogResult TConsoleDialogs::Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons, TDialogResult)
{
    TDialogResult answer;
    // Positive: Yes if offered, else OK. Negative: No if offered, else Cancel. OK and Cancel
    // buttons with assume-yes give OK.
    if (FAssumeYes)
        answer = DialogOffers(aButtons, TDialogResult::Yes) ? TDialogResult::Yes : TDialogResult::OK;
    else
        answer = DialogOffers(aButtons, TDialogResult::No) ? TDialogResult::No : TDialogResult::Cancel;
    Write(aKind == TDialogKind::Warning ? "Warning: " : "",
          aText + QStringLiteral(" (answered %1%2)").arg(DialogResultName(answer), FAssumeYes ? QString() : QStringLiteral(": no windows")));
    return answer;
}

bool TConsoleDialogs::SelectDirectory(const QString& aCaption, const QString&, bool, QString&)
{
    Write("", aCaption + QStringLiteral(" (cancelled: no windows)"));
    // Answers false and leaves aFolder as it was.
    return false;
}

QString TConsoleDialogs::OpenFileName(const QString& aTitle, const QString&)
{
    Write("", aTitle + QStringLiteral(" (cancelled: no windows)"));
    return QString();
}

QString TConsoleDialogs::SaveFileName(const QString& aTitle, const QString&, const QString&)
{
    Write("", aTitle + QStringLiteral(" (cancelled: no windows)"));
    return QString();
}
