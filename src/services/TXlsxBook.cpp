/*
 * Wraps a libxlsxwriter workbook for the exports. Write checks the target and creates a temporary
 * file beside it, then lets the caller's fill function add sheets and rows through a private
 * TXlsxBook made on that file. It closes the workbook and only then renames it over the target.
 * The constructor makes the shared cell formats once, so every sheet uses the same format objects,
 * and SheetName keeps the lowercased names already given in FTaken. Close must precede the rename,
 * because the library writes the file when the workbook is closed.
 */
#include "TXlsxBook.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "OutputTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

TXlsxBook::TXlsxBook(const QString& aPath) : FPath(aPath)
{
    // rows are written in order: each is streamed to a temporary file at once, strings inline,
    // which keeps a dossier's workbook of 100,000 rows fast and small in memory
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The path is given in the file system's encoding for the C library; a null workbook means it
    // could not be created, and the constructor raises before making any format.
    FBook = workbook_new_opt(QFile::encodeName(aPath).constData(), &options);
    if (!FBook) throw EInOutError(Format("Cannot create the workbook \"%s\"", {aPath}));
    FHeader = workbook_add_format(FBook);
    format_set_bold(FHeader);
    format_set_text_wrap(FHeader);
    format_set_align(FHeader, LXW_ALIGN_VERTICAL_TOP);
    FDate = workbook_add_format(FBook);
    format_set_num_format(FDate, "yyyy-mm-dd hh:mm");
    // General: a number shows as Excel writes it, not forced into three decimals of a power
    FNumber = workbook_add_format(FBook);
    FDateMarked = workbook_add_format(FBook);
    format_set_num_format(FDateMarked, "yyyy-mm-dd hh:mm");
    format_set_font_color(FDateMarked, LXW_COLOR_GRAY);
    FNumberMarked = workbook_add_format(FBook);
    format_set_font_color(FNumberMarked, LXW_COLOR_GRAY);
    FPass = workbook_add_format(FBook);
    format_set_bg_color(FPass, 0xC6EFCE);
    format_set_font_color(FPass, 0x006100);
    format_set_num_format(FPass, "0.000");
    FFail = workbook_add_format(FBook);
    format_set_bg_color(FFail, 0xFFC7CE);
    format_set_font_color(FFail, 0x9C0006);
    format_set_num_format(FFail, "0.000");
}

TXlsxBook::~TXlsxBook()
{
    // a workbook not closed on purpose still frees its memory; the file is then discarded
    if (FBook) workbook_close(FBook);
}

lxw_worksheet* TXlsxBook::AddSheet(const QString& aName)
{
    lxw_worksheet* sheet = workbook_add_worksheet(FBook, aName.toUtf8().constData());
    if (!sheet) throw EInOutError(Format("Cannot add the sheet \"%s\" to the workbook \"%s\"", {aName, FPath}));
    return sheet;
}

// Forbidden characters and outer apostrophes are removed before the cut to 31 characters. A suffix
// replaces the end of the name rather than lengthening it: a 31-character name taken twice becomes
// its first 27 characters plus " (2)".
QString TXlsxBook::SheetName(const QString& aWanted)
{
    QString name = aWanted;
    for (const QChar c : QStringLiteral("[]:*?/\\")) name.replace(c, QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    if (name.isEmpty()) name = QStringLiteral("Sheet");
    name = name.left(31);
    QString unique = name;
    for (int n = 2; FTaken.contains(unique.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(31 - suffix.size()) + suffix;
    }
    FTaken.insert(unique.toLower());
    return unique;
}

void TXlsxBook::Check(int aError) const
{
    if (aError != LXW_NO_ERROR)
        throw EInOutError(Format("Cannot write the workbook \"%s\": %s",
                                 {FPath, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(aError)))}));
}

// FBook is cleared before the error is checked, so the destructor does not close the workbook
// again even when Check raises.
void TXlsxBook::Close()
{
    const lxw_error error = workbook_close(FBook);
    FBook = nullptr;
    Check(error);
}

void TXlsxBook::Write(const QString& aPath, const std::function<void(TXlsxBook&)>& aFill)
{
    CheckOutputTarget(aPath, QStringLiteral("the workbook"));
    const QFileInfo target(aPath);
    if (!target.absoluteDir().exists()) throw EInOutError(Format("Cannot write the workbook \"%s\": its folder does not exist", {aPath}));
    // The temporary file lies in the target's own folder so that the final rename stays within one
    // file system; its name is a dot, the target's name and a random part.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open()) throw EInOutError(Format("Cannot write the workbook \"%s\": %s", {aPath, temporary.errorString()}));
    // It is closed at once: only its unique name is wanted, and the workbook library writes that
    // file itself.
    temporary.close();
    {
        // The scope ends the book before the rename; if aFill or Close raises, the exception skips
        // the rename and the temporary file's auto-removal leaves nothing at the target.
        TXlsxBook book(temporary.fileName());
        aFill(book);
        book.Close();
    }
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw EInOutError(Format("Cannot write the workbook \"%s\": %s", {aPath, QString::fromLocal8Bit(std::strerror(errno))}));
    // Auto-removal is turned off only after a successful rename, since the temporary name no
    // longer exists; a failed rename raises first and the temporary file is removed.
    temporary.setAutoRemove(false);
#ifdef Q_OS_UNIX
    // the temporary file's 0600 would make the workbook the only export others cannot read
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(target.absoluteFilePath()).constData(), 0666 & ~mask);
#endif
}
