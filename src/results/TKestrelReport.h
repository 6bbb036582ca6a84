#pragma once

#include "HTMLViewer.h"

#include <QString>
#include <QStringList>
#include <QVector>

enum class TReportAlignment { Left, Right, Center };

// The cells of a string grid, row by row, and the width of each column in
// pixels; a row may be shorter than the column count (missing cells are empty).
struct TReportGrid {
    QVector<QStringList> Cells;
    QVector<int> ColWidths;
};

// Records under named fields, every value as text.
struct TReportDataSet {
    QStringList FieldNames;
    QVector<QStringList> Records;
};

struct TReportColumn {
    QString Title;
    int Width = 0;
    TReportAlignment Alignment = TReportAlignment::Left;
};

// The columns of a data-bound grid and the records of its data set.
struct TReportDBGrid {
    QVector<TReportColumn> Columns;
    QVector<QStringList> Records;
};

// Writes one HTML page into a folder: create, add, save, view. Every text that
// is added is shown literally: markup characters in it are escaped.
class TKestrelReport {
public:
    // The page aFileName + ".htm" in aDir (the temporary folder), titled aHTMLTitle.
    TKestrelReport(const QString& aFileName, const QString& aHTMLTitle, const QString& aDir);

    void AddTitle1(const QString& aTitle);
    void AddTitle2(const QString& aTitle);
    void AddTitle3(const QString& aTitle);
    // Blanks stay blanks (the standard font is monospaced) and a carriage
    // return breaks the line.
    void AddBodyText(const QString& aBodyText);
    void AddBlankSpace();
    void AddPageBreak();
    // aDirFileName is a path or a file:, http: or https: address; anything else raises.
    void AddLink(const QString& aDirFileName, const QString& aLinkText);
    // Columns of width 0 are left out. With Header grid row 0 is the header;
    // with Footer a thin rule sets the last row apart.
    void AddStringGrid(const TReportGrid& aGrid, bool aHeader, bool aFooter, int aBorder);
    void AddStringGrid2(const TReportGrid& aGrid, const QVector<TReportAlignment>& aGridAlignList, bool aHeader,
                        bool aFooter, int aBorder);
    void AddDataSet(const TReportDataSet& aDataSet);
    void AddDBGrid(const TReportDBGrid& aDBGrid, bool aHeader, int aBorder);

    // Ends the document and writes it, replacing an older page of the same name.
    void SaveToFile();
    // Opens the saved page with aViewer.
    void ViewReport(IHTMLViewer& aViewer) const;
    QString GetHTMLFileName() const { return pDir + pFileName; }
    void CopyToStringList(QStringList& aStringList) const { aStringList.append(pHTMLList); }

    // The text with "&", "<", ">" and quotes as character references.
    static QString HTMLEscape(const QString& aText);
    // The body-text line of aBodyText (escaped, blanks as "&nbsp;", ending in "<BR>").
    static QString BodyTextLine(const QString& aBodyText);

private:
    void AddRuleRow(int aColumnCount, bool aThick);

    QString pDir;
    QString pFileName;
    QStringList pHTMLList;
};
