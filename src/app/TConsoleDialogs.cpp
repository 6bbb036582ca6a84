#include "TConsoleDialogs.h"

void TConsoleDialogs::Write(const char* aKind, const QString& aText)
{
    QString text = aText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(FStream, "%s%s\n", aKind, text.toLocal8Bit().constData());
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

bool TConsoleDialogs::AskYesNo(const QString& aText)
{
    Write("", aText + QStringLiteral(" (answered No: no windows)"));
    return false;
}

bool TConsoleDialogs::SelectDirectory(const QString& aCaption, const QString&, bool, QString&)
{
    Write("", aCaption + QStringLiteral(" (cancelled: no windows)"));
    return false;
}

QString TConsoleDialogs::OpenFileName(const QString& aTitle, const QString&)
{
    Write("", aTitle + QStringLiteral(" (cancelled: no windows)"));
    return QString();
}
