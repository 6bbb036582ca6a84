#pragma once

#include "Exceptions.h"
#include "TRunInput.h"

#include <QList>
#include <QString>
#include <QStringList>

// The writer's refusal of a value that is not set. The message says what is
// missing in the words of the windows; UserText adds the column for the status files.
class EInputValueNotSet : public Exception {
public:
    EInputValueNotSet(const QString& aMessage, QString aColumn, QString aUserText)
        : Exception(aMessage), FColumn(std::move(aColumn)), FUserText(std::move(aUserText))
    {
    }
    QString ClassName() const override { return QStringLiteral("EInputValueNotSet"); }
    // "RUNS.LATENTRYFILE"
    const QString& Column() const { return FColumn; }
    // "Run 14: the drainage file name is empty (tab Entries, Drainage or Runoff, File name) [RUNS.LATENTRYFILE]"
    const QString& UserText() const { return FUserText; }

private:
    QString FColumn;
    QString FUserText;
};

// The lines of a run's model input file "<run id>.txw", and what they say besides.
struct TRunInputLines {
    QStringList Lines;
    // With the columns recorded: the table columns each line's values were read from
    // (empty for a line of none), so a difference of two files can be told in the windows' words.
    QList<QStringList> LineColumns;
    // The files the lines name for the model to read (the weather file, the lateral-entry files), as named.
    QStringList ModelReadFiles;
    // Where the file belongs: the run folder of the run's project.
    QString OutputPath;
};

// Turns a run's input value into the lines of its model input file. Reads nothing but the
// value: no database, settings or plug-in. Raises, naming the run and what is wrong, on a
// value that is not set or cannot be written.
class TRunInputFormatter {
public:
    static TRunInputLines Lines(const TRunInput& aInput, bool aRecordColumns = false);

    // The text padded to aWidth, or its first aWidth - 1 characters when it is longer.
    static QString FixWidth(const QString& aText, int aWidth);
    // General format with ".", a "." appended to whole numbers; a number whose
    // text does not fit the field keeps as many significant digits as fit.
    static QString FloatField(double aValue, int aWidth = 12);
    // The whole number, never cut: one that fills its field is followed by a blank.
    static QString IntField(int aValue, int aWidth = 12);
    static QString YesNo(bool aValue) { return aValue ? QStringLiteral("Yes") : QStringLiteral("No"); }
    // The number in at most aMaxLength characters, rounded to the most significant digits that fit.
    static QString FitNumber(double aValue, int aMaxLength, bool aAppendPoint);
    // A number text of the substance plug-in in a field of aWidth: as given when a blank
    // stays after it, else rounded like FloatField; null when it neither fits nor is a number.
    static QString NumberTextField(const QString& aText, int aWidth = 12);
    // The drift column: "%10.5e".
    static QString DriftText(double aValue);

private:
    TRunInputFormatter(const TRunInput& aInput, bool aRecordColumns);
    TRunInputLines Make();

    const TRowRUNS& Run() const { return FIn.Run; }
    // The row, or the refusal of its unknown key.
    const TReferenceRow& Need(const TReferenceRow& aRow) const;
    // aValue, or an error naming the column when it is null.
    double Checked(double aValue, const char* aColumn) const;
    int Checked(int aValue, const char* aColumn) const;
    bool CheckedFlag(bool aValue, bool aIsNull, const char* aColumn) const;
    // The field of a plug-in number text; raises naming the keyword when the text is no number that fits.
    QString PlugInNumber(const QString& aText, const QString& aKeyword) const;
    // aWhat names the value when the column alone does not say enough.
    [[noreturn]] void RaiseNotSet(const char* aColumn, const QString& aWhat = QString()) const;

    void AddLine(const QString& aText)
    {
        FOutputList << aText;
        if (FRecordColumns) NoteLineColumns();
    }
    void AddStarLine() { AddLine(QStringLiteral("*")); }
    void NoteLineColumns();
    void AddDashLine();
    void AddValueLine(const QString& aValue, const QString& aComment);
    void AddIndentedLine(int aIndent, const QString& aValue, const QString& aComment = QString());
    void AddIndentedWidthLine(int aIndent, int aWidth, const QString& aValue, const QString& aComment);
    void WriteSectionBanner(const QString& aNumber, const QString& aTitle);

    void WriteHeader();
    void WriteSection0();
    void WriteSection1();
    void WriteSection2();
    void WriteSection3();
    void WriteSection4();
    void WriteSection5();
    void WriteSection6();
    void WriteSection7();
    void WriteSection8();
    void WriteSection9();
    void WriteSection10();
    void WriteClosingLines();

    void WriteSubstanceProperties(const QString& aCode, const QStringList& aInfo, bool aParent);
    void WriteApplicationRows();
    void WriteLateralEntryFiles(int aModel);
    void WriteUpstreamCatchment();
    void WriteUpstreamCorrectionFactors();
    void WriteMitigation();
    void WriteFilterStrip();

    const TRunInput& FIn;
    bool FRecordColumns;
    QStringList FOutputList;
    // the columns read since the last line, and those of each line so far
    mutable QStringList FPendingColumns;
    QList<QStringList> FLineColumns;
    QStringList FModelReadFiles;
    int NumSeg = 0;
};
