/*
 * Builds one HTML page as a list of lines in memory. The constructor writes the head and style
 * sheet, each Add method appends escaped markup, SaveToFile appends the closing tags and writes
 * the list, and ViewReport opens the written file. The three table writers share one layout: a
 * thick rule row, an optional header row followed by a thin rule, the data rows, a thick rule and
 * the end tag. Every text from data passes through HTMLEscape, and a link target must pass
 * IsSafeLinkTarget.
 */
#include "TKestrelReport.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "PathText.h"

#include <QFile>

#include <algorithm>

namespace {
const char* const kClass = "TKestrelReport";

// Rule rows are built from one of these cells repeated once per column, so the rules span the
// table's full width.
const QString kThickRuleCell = QStringLiteral("<TD COLSPAN=\"1\"><HR SIZE=\"5\" NOSHADE></TD>");
const QString kThinRuleCell = QStringLiteral("<TD COLSPAN=\"1\"><HR SIZE=\"1\" NOSHADE></TD>");
const QString kHeaderRowStart = QStringLiteral("<TR CLASS=\"TableHeaderRow\">");
const QString kFirstCellClass = QStringLiteral(" CLASS=\"TableFirstCell\"");
// Blank-padded to the 23 characters of kFirstCellClass, so the written cell tags of both kinds
// have the same length.
const QString kOtherCellClass = QStringLiteral(" CLASS=\"Table\"         ");

QString AlignmentWord(TReportAlignment aAlignment)
{
    switch (aAlignment) {
    case TReportAlignment::Left: return QStringLiteral("Left");
    case TReportAlignment::Right: return QStringLiteral("Right");
    case TReportAlignment::Center: return QStringLiteral("Center");
    }
    // Reached only by a value outside the three enumerators, for instance one made by a cast.
    RaiseInternalError("3F0C6A71-2B8E-4D5A-9C1E-7A4B2D9E6F10");
}

// " Align="Left" VAlign="Top"" and its siblings.
QString AlignmentAttributes(TReportAlignment aAlignment)
{
    return QStringLiteral(" Align=\"") + AlignmentWord(aAlignment) + QStringLiteral("\" VAlign=\"Top\"");
}

// The cell text and its end tag; an empty cell keeps its place with a blank.
QString CellEnd(const QString& aCell, const char* aTag)
{
    if (aCell.isEmpty()) return QStringLiteral("&nbsp</%1>").arg(QLatin1String(aTag));
    return TKestrelReport::HTMLEscape(aCell) + QStringLiteral("</%1>").arg(QLatin1String(aTag));
}

QString CellOf(const QStringList& aRow, int aColumn)
{
    // A row shorter than the column count shows empty cells for the missing columns.
    return aColumn < aRow.size() ? aRow[aColumn] : QString();
}

void CheckRowWidths(const QVector<QStringList>& aRows, qsizetype aColumnCount, const char* aMethod)
{
    // A row longer than the column count would have its extra cells dropped without notice, so it
    // asserts instead; row 3 with 5 cells in a 4-column grid reports "Row 3 has 5 cells for 4
    // columns".
    for (qsizetype r = 0; r < aRows.size(); ++r)
        KAVELO_ASSERT(aRows[r].size() <= aColumnCount,
                      Format("%s.%s : Row %d has %d cells for %d columns", {kClass, aMethod, static_cast<int>(r),
                                                                           static_cast<int>(aRows[r].size()),
                                                                           static_cast<int>(aColumnCount)}));
}

bool HasControlCharacter(const QString& aText)
{
    return std::any_of(aText.begin(), aText.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// A path (relative, absolute or with a drive letter), or a file:, http: or
// https: address. Browsers skip blanks in front of a scheme and control
// characters inside it, so those never pass.
bool IsSafeLinkTarget(const QString& aTarget)
{
    // A text of blanks only, or one with a control character anywhere, is rejected before the
    // trimmed copy is examined.
    if (aTarget.trimmed().isEmpty() || HasControlCharacter(aTarget)) return false;
    const QString target = aTarget.trimmed();
    qsizetype i = 0;
    // Collects the leading run of ASCII letters, digits, '+', '-' and '.'; the check below 0x80
    // keeps non-ASCII letters, which isLetterOrNumber accepts, out of a scheme.
    while (i < target.size() && target[i].unicode() < 0x80 &&
           (target[i].isLetterOrNumber() || target[i] == QLatin1Char('+') || target[i] == QLatin1Char('-') || target[i] == QLatin1Char('.')))
        ++i;
    // "javascript:x" has the scheme "javascript" and fails. "dir/a:b" stops the run at '/', so it
    // is a path. "./a:b" starts with '.', so it has no scheme. "C:\x" has a run of length 1, so it
    // is a drive letter and passes.
    const bool hasScheme = i > 0 && i < target.size() && target[i] == QLatin1Char(':') && target[0].isLetter();
    if (!hasScheme || i == 1) return true;  // a path; "C:" is a drive
    const QString scheme = target.left(i).toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString WidthTableStart(int aTotalWidth, int aBorder)
{
    return Format("<TABLE WIDTH=%d BORDER=%d CELLSPACING=0>", {aTotalWidth, aBorder});
}
}  // namespace

// The page name is asserted to be non-empty, free of slashes, backslashes and control characters,
// and the folder non-empty, before the head is built. The title is escaped like every other text.
TKestrelReport::TKestrelReport(const QString& aFileName, const QString& aHTMLTitle, const QString& aDir)
{
    KAVELO_ASSERT(!aDir.isEmpty(), Format("%s.%s : Empty folder", {kClass, "Create"}));
    // a page name from data must not lead out of the folder
    KAVELO_ASSERT(!aFileName.isEmpty() && !aFileName.contains(QLatin1Char('/')) && !aFileName.contains(QLatin1Char('\\')) &&
                      !HasControlCharacter(aFileName),
                  Format("%s.%s : Invalid page name \"%s\"", {kClass, "Create", aFileName}));
    // The folder gets its delimiter here, so GetHTMLFileName can join folder and file name
    // directly.
    pDir = WithPathDelimiter(aDir);
    pFileName = aFileName + QStringLiteral(".htm");
    pHTMLList = QStringList{
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>") + HTMLEscape(aHTMLTitle) + QStringLiteral("</TITLE>"),
        QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"),
        QStringLiteral("<STYLE type=\"text/css\">"),
        QStringLiteral("<!--"),
        QStringLiteral(".FontStandard   {font-family: Courier, Courier, sans-serif; font-size: 8pt}"),
        QStringLiteral(".FontTitle1     {font-family: Arial, Helvetica, sans-serif; font-size: 14pt}"),
        QStringLiteral(".FontTitle2     {font-family: Arial, Helvetica, sans-serif; font-size: 12pt}"),
        QStringLiteral(".FontTitle3     {font-family: Arial, Helvetica, sans-serif; font-size: 8pt}"),
        QStringLiteral(".TableHeaderRow {font-family: Arial, Helvetica, sans-serif; font-size: 8pt; font-weight: bold; background-color: #B2B7CA}"),
        QStringLiteral(".TableFirstCell {font-family: Arial, Helvetica, sans-serif; font-size: 8pt; background-color: #F0F0F0}"),
        QStringLiteral(".Table          {font-family: Arial, Helvetica, sans-serif; font-size: 8pt}"),
        QStringLiteral(".PageBreak      {page-break-after:always}"),
        QStringLiteral("-->"),
        QStringLiteral("</STYLE>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY CLASS=\"FontStandard\" bgcolor=\"#FFFFFF\" text=\"#000000\">"),
    };
}

// Replaces the five markup characters with references. A character at or above 0x80 is written as
// itself when ToAnsi gives it a byte, and otherwise as a numeric reference. A surrogate pair is
// joined first, so D83D DE00 becomes one "&#128512;" and not two references. A lone surrogate is
// written with its own code. A literal '?' is below 0x80 and never reaches the ToAnsi test.
QString TKestrelReport::HTMLEscape(const QString& aText)
{
    QString r;
    r.reserve(aText.size());
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        case '\'': r += QLatin1String("&#39;"); break;
        default:
            // the page is 8-bit: a character without a byte there becomes a reference
            if (c.unicode() >= 0x80 && ToAnsi(QStringView(&c, 1)) == "?") {
                char32_t code = c.unicode();
                if (c.isHighSurrogate() && i + 1 < aText.size() && aText[i + 1].isLowSurrogate())
                    code = QChar::surrogateToUcs4(c, aText[++i]);
                r += QStringLiteral("&#%1;").arg(static_cast<uint>(code));
            } else {
                r += c;
            }
        }
    }
    return r;
}

// Drops NUL, CR and LF from every character but the last one, escapes the text, writes blanks as
// "&nbsp;" and a carriage return as "<BR>", then ends the line with "<BR>". "a b" gives
// "a&nbsp;b<BR>", and an empty text gives "<BR>" alone.
QString TKestrelReport::BodyTextLine(const QString& aBodyText)
{
    QString text;
    if (!aBodyText.isEmpty()) {
        text.reserve(aBodyText.size());
        // stray line ends inside the text would break the page line; the last character stays
        for (qsizetype i = 0; i + 1 < aBodyText.size(); ++i) {
            const char16_t c = aBodyText[i].unicode();
            if (c != 0 && c != 13 && c != 10) text += aBodyText[i];
        }
        text += aBodyText.back();
    }
    text = HTMLEscape(text);
    // Escaping comes first: done afterwards, it would turn the '&' of each inserted "&nbsp;" into
    // "&amp;".
    text.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    text.replace(QLatin1Char('\r'), QStringLiteral("<BR>"));
    return text + QStringLiteral("<BR>");
}

// Titles 1 to 3 differ only in the style class, whose font sizes are set in the head.
void TKestrelReport::AddTitle1(const QString& aTitle)
{
    pHTMLList.append(QStringLiteral("<P class=\"FontTitle1\">") + HTMLEscape(aTitle) + QStringLiteral("</P>"));
}

void TKestrelReport::AddTitle2(const QString& aTitle)
{
    pHTMLList.append(QStringLiteral("<P class=\"FontTitle2\">") + HTMLEscape(aTitle) + QStringLiteral("</P>"));
}

void TKestrelReport::AddTitle3(const QString& aTitle)
{
    pHTMLList.append(QStringLiteral("<P class=\"FontTitle3\">") + HTMLEscape(aTitle) + QStringLiteral("</P>"));
}

void TKestrelReport::AddBodyText(const QString& aBodyText)
{
    pHTMLList.append(BodyTextLine(aBodyText));
}

void TKestrelReport::AddBlankSpace()
{
    pHTMLList.append(QStringLiteral("<P>&nbsp;</P>"));
}

void TKestrelReport::AddPageBreak()
{
    pHTMLList.append(QStringLiteral("<DIV CLASS=\"PageBreak\">&nbsp;</DIV>"));
}

void TKestrelReport::AddLink(const QString& aDirFileName, const QString& aLinkText)
{
    // a browser runs what a javascript: or data: link holds; a page of ours
    // links files and web pages only
    if (!IsSafeLinkTarget(aDirFileName))
        throw Exception(Format("%s.%s : The link target \"%s\" is neither a path nor a file, http or https address",
                               {kClass, "AddLink", aDirFileName}));
    // The target is escaped as well, so a quote in a path cannot end the HREF attribute early.
    pHTMLList.append(QStringLiteral("<P CLASS=\"FontTitle2\"><A HREF=\"") + HTMLEscape(aDirFileName) + QStringLiteral("\">") +
                     HTMLEscape(aLinkText) + QStringLiteral("</A></P>"));
}

void TKestrelReport::AddRuleRow(int aColumnCount, bool aThick)
{
    pHTMLList.append(QStringLiteral("<TR>") + (aThick ? kThickRuleCell : kThinRuleCell).repeated(aColumnCount) +
                     QStringLiteral("</TR>"));
}

void TKestrelReport::AddStringGrid(const TReportGrid& aGrid, bool aHeader, bool aFooter, int aBorder)
{
    // The default alignment: the first column on the left and every other column on the right.
    QVector<TReportAlignment> alignments(aGrid.ColWidths.size(), TReportAlignment::Right);
    if (!alignments.isEmpty()) alignments[0] = TReportAlignment::Left;
    AddStringGrid2(aGrid, alignments, aHeader, aFooter, aBorder);
}

void TKestrelReport::AddStringGrid2(const TReportGrid& aGrid, const QVector<TReportAlignment>& aGridAlignList,
                                    bool aHeader, bool aFooter, int aBorder)
{
    const char* const method = "AddStringGrid2";
    // Each shown column reads its alignment by its grid index, so the list needs at least as many
    // entries as ColWidths.
    KAVELO_ASSERT(aGridAlignList.size() >= aGrid.ColWidths.size(),
                  Format("%s.%s : %d alignments for %d columns",
                         {kClass, method, static_cast<int>(aGridAlignList.size()), static_cast<int>(aGrid.ColWidths.size())}));
    CheckRowWidths(aGrid.Cells, aGrid.ColWidths.size(), method);
    QVector<int> columns;
    int totalWidth = 0;
    // Columns with a width of 0 or less are skipped entirely. ColWidths {100, 0, 50} shows columns
    // 0 and 2 in a table 150 pixels wide, with rule rows of 2 cells.
    for (int c = 0; c < aGrid.ColWidths.size(); ++c) {
        if (aGrid.ColWidths[c] <= 0) continue;
        columns.append(c);
        totalWidth += aGrid.ColWidths[c];
    }
    const int columnCount = static_cast<int>(columns.size());
    pHTMLList.append(WidthTableStart(totalWidth, aBorder));
    AddRuleRow(columnCount, true);
    int firstRow = 0;
    // Row 0 becomes the header only if the grid has rows; the data rows then start at 1.
    if (aHeader && !aGrid.Cells.isEmpty()) {
        QString line = kHeaderRowStart;
        for (int c : columns)
            line += Format("<TH WIDTH=%d", {aGrid.ColWidths[c]}) + AlignmentAttributes(aGridAlignList[c]) + QLatin1Char('>') +
                    CellEnd(CellOf(aGrid.Cells[0], c), "TH");
        pHTMLList.append(line + QStringLiteral("</TR>"));
        AddRuleRow(columnCount, false);
        firstRow = 1;
    }
    const int rowCount = static_cast<int>(aGrid.Cells.size());
    for (int r = firstRow; r < rowCount; ++r) {
        // With a footer, the thin rule goes before the last row. If the header took the only row,
        // there is no data row, so no rule is written.
        if (aFooter && r == rowCount - 1) AddRuleRow(columnCount, false);
        QString line = QStringLiteral("<TR>");
        for (int c : columns)
            line += Format("<TD WIDTH=%d", {aGrid.ColWidths[c]}) + (c == 0 ? kFirstCellClass : kOtherCellClass) +
                    AlignmentAttributes(aGridAlignList[c]) + QLatin1Char('>') + CellEnd(CellOf(aGrid.Cells[r], c), "TD");
        pHTMLList.append(line + QStringLiteral("</TR>"));
    }
    AddRuleRow(columnCount, true);
    pHTMLList.append(QStringLiteral("</TABLE>"));
}

void TKestrelReport::AddDataSet(const TReportDataSet& aDataSet)
{
    // The field count sets the column count, so a record longer than FieldNames trips the
    // row-width assertion.
    const int fieldCount = static_cast<int>(aDataSet.FieldNames.size());
    CheckRowWidths(aDataSet.Records, fieldCount, "AddDataSet");
    auto alignment = [](int aField) { return aField == 0 ? TReportAlignment::Left : TReportAlignment::Right; };
    // Unlike the grid writers, this table takes the full page width and sets no column widths.
    pHTMLList.append(QStringLiteral("<TABLE Width=\"100%\" Border=\"0\" CellSpacing=\"0\">"));
    AddRuleRow(fieldCount, true);
    QString header = kHeaderRowStart;
    for (int f = 0; f < fieldCount; ++f)
        header += QStringLiteral("<TH") + AlignmentAttributes(alignment(f)) + QLatin1Char('>') + CellEnd(aDataSet.FieldNames[f], "TH");
    pHTMLList.append(header + QStringLiteral("</TR>"));
    AddRuleRow(fieldCount, false);
    // A record shorter than the field list shows empty cells for the missing fields.
    for (const QStringList& record : aDataSet.Records) {
        QString line = QStringLiteral("<TR>");
        for (int f = 0; f < fieldCount; ++f)
            line += QStringLiteral("<TD") + (f == 0 ? kFirstCellClass : kOtherCellClass) + AlignmentAttributes(alignment(f)) +
                    QLatin1Char('>') + CellEnd(CellOf(record, f), "TD");
        pHTMLList.append(line + QStringLiteral("</TR>"));
    }
    AddRuleRow(fieldCount, true);
    pHTMLList.append(QStringLiteral("</TABLE>"));
}

void TKestrelReport::AddDBGrid(const TReportDBGrid& aDBGrid, bool aHeader, int aBorder)
{
    const int columnCount = static_cast<int>(aDBGrid.Columns.size());
    CheckRowWidths(aDBGrid.Records, columnCount, "AddDBGrid");
    int totalWidth = 0;
    // Every column counts toward the width; unlike AddStringGrid2, a column of width 0 is still
    // written.
    for (const TReportColumn& column : aDBGrid.Columns) totalWidth += column.Width;
    pHTMLList.append(WidthTableStart(totalWidth, aBorder));
    AddRuleRow(columnCount, true);
    if (aHeader) {
        QString line = kHeaderRowStart;
        for (const TReportColumn& column : aDBGrid.Columns)
            line += Format("<TH WIDTH=%d", {column.Width}) + AlignmentAttributes(column.Alignment) + QLatin1Char('>') +
                    CellEnd(column.Title, "TH");
        pHTMLList.append(line + QStringLiteral("</TR>"));
        AddRuleRow(columnCount, false);
    }
    for (const QStringList& record : aDBGrid.Records) {
        QString line = QStringLiteral("<TR>");
        for (int c = 0; c < columnCount; ++c) {
            const TReportColumn& column = aDBGrid.Columns[c];
            // Here the class is written through Format without the padded constants, so these cell
            // tags are not aligned with the other tables.
            line += Format("<TD CLASS=\"%s\" WIDTH=%d", {c == 0 ? "TableFirstCell" : "Table", column.Width}) +
                    AlignmentAttributes(column.Alignment) + QLatin1Char('>') + CellEnd(CellOf(record, c), "TD");
        }
        pHTMLList.append(line + QStringLiteral("</TR>"));
    }
    AddRuleRow(columnCount, true);
    pHTMLList.append(QStringLiteral("</TABLE>"));
}

// The closing tags are appended to the list itself, so an Add call after this one lands after
// "</HTML>", and CopyToStringList then includes both tags.
void TKestrelReport::SaveToFile()
{
    pHTMLList.append(QStringLiteral("</BODY>"));
    pHTMLList.append(QStringLiteral("</HTML>"));
    WriteFileAtomically(GetHTMLFileName(), AnsiLinesCRLF(pHTMLList));
}

void TKestrelReport::ViewReport(IHTMLViewer& aViewer) const
{
    const QString path = GetHTMLFileName();
    // The file must exist already, so SaveToFile has to run before this.
    KAVELO_ASSERT(QFile::exists(path), Format("File \"%s\" does not exist", {path}));
    aViewer.ViewHTMLFile(path);
}
