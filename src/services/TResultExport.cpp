#include "TResultExport.h"

#include "OutputTarget.h"
#include "TCsvText.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace TResultExport {

namespace {


void AppendQuantity(QStringList& aFields, const TResultRow& aRow, const TQuantityMaxima& q)
{
    const bool has = aRow.HasValues && q.HasMax;
    aFields << (has ? FullNumber(q.Max) : QString()) << (has && q.Max != 0 ? IsoMinute(q.MaxDate) : QString());
    for (int w = 0; w < kTwaWindowCount; ++w)
        aFields << (aRow.HasValues && q.HasTwa[static_cast<size_t>(w)] ? FullNumber(q.Twa[static_cast<size_t>(w)]) : QString());
}

QJsonValue QuantityJson(const TResultRow& aRow, const TQuantityMaxima& q)
{
    const bool has = aRow.HasValues && q.HasMax;
    QJsonObject twa;
    for (int w = 0; w < kTwaWindowCount; ++w) {
        const auto i = static_cast<size_t>(w);
        twa.insert(QString::number(kTwaWindowDays[i]), aRow.HasValues && q.HasTwa[i] ? QJsonValue(q.Twa[i]) : QJsonValue());
    }
    return QJsonObject{{QStringLiteral("max"), has ? QJsonValue(q.Max) : QJsonValue()},
                       {QStringLiteral("max_date"), has && q.Max != 0 ? QJsonValue(IsoMinute(q.MaxDate)) : QJsonValue()},
                       {QStringLiteral("twa"), twa}};
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\, unique regardless of case.
QString SheetName(const QString& aWanted, QSet<QString>& aTaken)
{
    QString name = aWanted;
    for (const QChar c : QStringLiteral("[]:*?/\\")) name.replace(c, QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    if (name.isEmpty()) name = QStringLiteral("Sheet");
    name = name.left(31);
    QString unique = name;
    for (int n = 2; aTaken.contains(unique.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(31 - suffix.size()) + suffix;
    }
    aTaken.insert(unique.toLower());
    return unique;
}

class TWorkbook {
public:
    explicit TWorkbook(const QString& aPath) : FPath(aPath)
    {
        FBook = workbook_new(QFile::encodeName(aPath).constData());
        if (!FBook) throw EInOutError(Format("Cannot create the workbook \"%s\"", {aPath}));
        FHeader = workbook_add_format(FBook);
        format_set_bold(FHeader);
        format_set_text_wrap(FHeader);
        format_set_align(FHeader, LXW_ALIGN_VERTICAL_TOP);
        FDate = workbook_add_format(FBook);
        format_set_num_format(FDate, "yyyy-mm-dd hh:mm");
        // General: a number shows as Excel writes it, not forced into three decimals of a power
        FNumber = workbook_add_format(FBook);
        // the values of a run that is not "Available" in grey, as on screen
        FDateMarked = workbook_add_format(FBook);
        format_set_num_format(FDateMarked, "yyyy-mm-dd hh:mm");
        format_set_font_color(FDateMarked, LXW_COLOR_GRAY);
        FNumberMarked = workbook_add_format(FBook);
        format_set_font_color(FNumberMarked, LXW_COLOR_GRAY);
    }
    ~TWorkbook()
    {
        // a workbook not closed on purpose still frees its memory; the file is then discarded
        if (FBook) workbook_close(FBook);
    }
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    void Sheet(const QString& aName, const QVector<const TResultRow*>& aRows)
    {
        const QByteArray name = aName.toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(FBook, name.constData());
        if (!sheet) throw EInOutError(Format("Cannot add the sheet \"%s\" to the workbook \"%s\"", {aName, FPath}));
        const QVector<TResultColumn>& columns = TResultTable::Columns();
        for (int c = 0; c < columns.size(); ++c) {
            Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c].Caption.toUtf8().constData(), FHeader));
            double width = 10;
            switch (columns[c].Kind) {
            case TResultKind::Integer: width = 7; break;
            case TResultKind::Number: width = 12; break;
            case TResultKind::DateTime: width = 17; break;
            case TResultKind::Text: {
                qsizetype longest = columns[c].Caption.size() / 2;
                for (const TResultRow* row : aRows) longest = std::max(longest, TResultTable::Value(*row, c).toString().size());
                width = std::clamp(static_cast<double>(longest) + 2, 8.0, 60.0);
                break;
            }
            }
            Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
        }
        Check(worksheet_set_row(sheet, 0, 45, nullptr));
        worksheet_freeze_panes(sheet, 1, 0);
        lxw_row_t r = 1;
        for (const TResultRow* row : aRows) {
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant value = TResultTable::Value(*row, c);
                if (value.isNull()) continue;
                const auto col = static_cast<lxw_col_t>(c);
                switch (columns[c].Kind) {
                case TResultKind::Integer: Check(worksheet_write_number(sheet, r, col, value.toInt(), nullptr)); break;
                case TResultKind::Number:
                    Check(worksheet_write_number(sheet, r, col, value.toDouble(), row->Marked() ? FNumberMarked : FNumber));
                    break;
                case TResultKind::Text:
                    if (!value.toString().isEmpty())
                        Check(worksheet_write_string(sheet, r, col, value.toString().toUtf8().constData(), nullptr));
                    break;
                case TResultKind::DateTime: {
                    const QDateTime t = value.toDateTime();
                    lxw_datetime d{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(), 0.0};
                    Check(worksheet_write_datetime(sheet, r, col, &d, row->Marked() ? FDateMarked : FDate));
                    break;
                }
                }
            }
            ++r;
        }
    }

    void Close()
    {
        const lxw_error error = workbook_close(FBook);
        FBook = nullptr;
        if (error != LXW_NO_ERROR)
            throw EInOutError(Format("Cannot write the workbook \"%s\": %s", {FPath, QString::fromUtf8(lxw_strerror(error))}));
    }

private:
    void Check(lxw_error aError) const
    {
        if (aError != LXW_NO_ERROR)
            throw EInOutError(Format("Cannot write the workbook \"%s\": %s", {FPath, QString::fromUtf8(lxw_strerror(aError))}));
    }

    QString FPath;
    lxw_workbook* FBook = nullptr;
    lxw_format* FHeader = nullptr;
    lxw_format* FDate = nullptr;
    lxw_format* FNumber = nullptr;
    lxw_format* FDateMarked = nullptr;
    lxw_format* FNumberMarked = nullptr;
};

}  // namespace

QString IsoMinute(const QDateTime& aValue)
{
    return aValue.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

QString FullNumber(double aValue)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QStringList CsvHeader()
{
    QStringList header{QStringLiteral("run"), QStringLiteral("caption"), QStringLiteral("status"), QStringLiteral("substance"),
                       QStringLiteral("role")};
    for (const char* quantity : {"water", "sediment"}) {
        header << QStringLiteral("%1_max").arg(QLatin1String(quantity)) << QStringLiteral("%1_max_date").arg(QLatin1String(quantity));
        for (const int days : kTwaWindowDays) header << QStringLiteral("%1_twa_%2").arg(QLatin1String(quantity)).arg(days);
    }
    return header;
}

QByteArray Csv(const QVector<TResultRow>& aRows)
{
    QString text = CsvHeader().join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const TResultRow& row : aRows) {
        QStringList fields{QString::number(row.RunID), CsvText(row.Caption), CsvText(TResultTable::Value(row, TResultTable::colStatus).toString()),
                           CsvText(row.Substance),
                           row.Substance.isEmpty() ? QString() : row.Role()};
        AppendQuantity(fields, row, row.Water);
        AppendQuantity(fields, row, row.Sediment);
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QJsonDocument Json(int aProjectID, const QString& aProjectCaption, const QVector<TResultRow>& aRows)
{
    // a run's substances together under the run, runs in the order they first come
    QList<int> order;
    QHash<int, QJsonObject> runs;
    QHash<int, QJsonArray> substances;
    for (const TResultRow& row : aRows) {
        if (!runs.contains(row.RunID)) {
            order << row.RunID;
            runs.insert(row.RunID, QJsonObject{{QStringLiteral("id"), row.RunID},
                                               {QStringLiteral("caption"), row.Caption},
                                               {QStringLiteral("status"), TResultTable::Value(row, TResultTable::colStatus).toString()}});
            substances.insert(row.RunID, QJsonArray());
        }
        if (row.Substance.isEmpty()) continue;
        substances[row.RunID].append(QJsonObject{{QStringLiteral("name"), row.Substance},
                                                 {QStringLiteral("role"), row.Role()},
                                                 {QStringLiteral("water"), QuantityJson(row, row.Water)},
                                                 {QStringLiteral("sediment"), QuantityJson(row, row.Sediment)}});
    }
    QJsonArray list;
    for (const int id : order) {
        QJsonObject run = runs.value(id);
        run.insert(QStringLiteral("substances"), substances.value(id));
        list.append(run);
    }
    return QJsonDocument(QJsonObject{
        {QStringLiteral("project"), QJsonObject{{QStringLiteral("id"), aProjectID}, {QStringLiteral("caption"), aProjectCaption}}},
        {QStringLiteral("runs"), list}});
}

void WriteXlsx(const QVector<TResultRow>& aRows, const QString& aPath)
{
    CheckOutputTarget(aPath, QStringLiteral("the workbook"));
    const QFileInfo target(aPath);
    if (!target.absoluteDir().exists()) throw EInOutError(Format("Cannot write the workbook \"%s\": its folder does not exist", {aPath}));
    // written beside the target under another name and renamed at the end: a failure leaves no half a workbook
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open()) throw EInOutError(Format("Cannot write the workbook \"%s\": %s", {aPath, temporary.errorString()}));
    temporary.close();
    {
        TWorkbook book(temporary.fileName());
        QSet<QString> taken;
        QVector<const TResultRow*> all;
        QStringList substances;
        QHash<QString, QVector<const TResultRow*>> bySubstance;
        for (const TResultRow& row : aRows) {
            all << &row;
            if (row.Substance.isEmpty()) continue;
            if (!bySubstance.contains(row.Substance)) substances << row.Substance;
            bySubstance[row.Substance] << &row;
        }
        book.Sheet(SheetName(QStringLiteral("All runs"), taken), all);
        for (const QString& s : substances) book.Sheet(SheetName(s, taken), bySubstance.value(s));
        book.Close();
    }
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw EInOutError(Format("Cannot write the workbook \"%s\": %s", {aPath, QString::fromLocal8Bit(std::strerror(errno))}));
    temporary.setAutoRemove(false);
#ifdef Q_OS_UNIX
    // the temporary file's 0600 would make the workbook the only export others cannot read
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(target.absoluteFilePath()).constData(), 0666 & ~mask);
#endif
}

QString TabSeparated(const QVector<TResultRow>& aRows, const QList<int>& aColumns)
{
    const QVector<TResultColumn>& columns = TResultTable::Columns();
    QStringList lines;
    QStringList header;
    for (const int c : aColumns) header << columns[c].Caption;
    lines << header.join(QLatin1Char('\t'));
    for (const TResultRow& row : aRows) {
        QStringList cells;
        for (const int c : aColumns) {
            const QVariant value = TResultTable::Value(row, c);
            QString text;
            if (!value.isNull()) {
                switch (columns[c].Kind) {
                case TResultKind::Number: text = FullNumber(value.toDouble()); break;
                case TResultKind::DateTime: text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); break;
                default: text = value.toString(); break;
                }
            }
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            cells << text;
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace TResultExport
