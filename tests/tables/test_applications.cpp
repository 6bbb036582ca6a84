// Application schemes, their applications and PAT dates, and the FOCUS tables.
#include "TableTest.h"

class Applications : public TableTest {
protected:
    // Sets aTable's HIGHESTID in SYSTABLES; the tests below expect the next generated key to be
    // aHighest + 1, so a counter of 9 gives the first saved application the id 10.
    void SetCounter(const char* aTable, qint64 aHighest)
    {
        FDB->ExecuteDirect(QString("UPDATE SYSTABLES SET HIGHESTID=%1 WHERE TABLENAME='%2'").arg(aHighest).arg(aTable));
    }
    // Inserts an unsaved application with the given number and a rate and drift inside their
    // ranges, so callers only choose the number and when to save.
    TdciABSOLUTEAPPLICATIONS* NewApplication(TdcABSOLUTEAPPLICATIONS& aList, int aNumber)
    {
        TdciABSOLUTEAPPLICATIONS* a = aList.Item(aList.Insert());
        a->SetAPPLICATIONNR(aNumber);
        a->SetRATE(1);
        a->SetDRIFTPERC(2);
        return a;
    }
};

TEST_F(Applications, NumberDosageAndDriftBounds)
{
    TdcABSOLUTEAPPLICATIONS list(FDB.get());
    list.Open(omEmpty);
    TdciABSOLUTEAPPLICATIONS* a = list.Item(list.Insert());
    // A new item has no application number yet, and Validate(true) reports that by throwing;
    // ErrorOf gives the message, or "no error" when nothing is thrown.
    EXPECT_EQ(ErrorOf([&] { a->Validate(true); }), "Application number cannot be less than 0");
    a->SetAPPLICATIONNR(0);
    EXPECT_TRUE(a->Validate(true)) << "null dosage and drift pass";
    struct Case {
        double Rate, Drift;
        const char* Expected;
    };
    // Each case sets both fields, so no earlier failure lingers: 1000000 and 100 are the inclusive
    // upper bounds, 1000001 and -1 fall outside the dosage range, and 100.01 falls outside the
    // drift range.
    for (const Case& c : {Case{1000000, 100, "no error"}, Case{1000001, 0, "Dosage out of range [0 .. 1000000]"},
                          Case{0, 100.01, "Drift percentage out of range [0 .. 100]"}, Case{-1, 0, "Dosage out of range [0 .. 1000000]"}}) {
        a->SetRATE(c.Rate);
        a->SetDRIFTPERC(c.Drift);
        EXPECT_EQ(ErrorOf([&] { a->Validate(true); }), c.Expected) << c.Rate << " " << c.Drift;
    }
    list.CancelChanges();
}

TEST_F(Applications, DuplicateNumbersOnlyWithinOneScheme)
{
    const qint64 first = NewScheme("First"), second = NewScheme("Second");
    TdcABSOLUTEAPPLICATIONS list(FDB.get());
    list.Open(omEmpty);
    // The scheme id is set on the list before inserting, so both new items take the first scheme,
    // as the expected message shows.
    list.SetAPPLICATIONSSCHEMEID(static_cast<int>(first));
    NewApplication(list, 1)->Save();
    TdciABSOLUTEAPPLICATIONS* twin = NewApplication(list, 1);
    EXPECT_EQ(ErrorOf([&] { twin->Save(); }),
              QString("The Absolute application item with APPLICATIONNR=\"1\" and APPLICATIONSSCHEMEID=\"%1\" cannot be saved because\rsuch a "
                      "Absolute application item is already in the database.")
                  .arg(first)
                  .toStdString());
    // Changing only the scheme id lets the same number save, since the duplicate check covers
    // APPLICATIONNR and APPLICATIONSSCHEMEID together.
    twin->SetAPPLICATIONSSCHEMEID(static_cast<int>(second));
    EXPECT_TRUE(twin->Save());
}

TEST_F(Applications, BlankCaptionIsRefused)
{
    TdcAPPLICATIONSCHEMES schemes(FDB.get());
    schemes.Open(omEmpty);
    TdciAPPLICATIONSCHEMES* s = schemes.Item(schemes.Insert());
    // A caption of spaces only is refused like an empty one.
    s->SetCAPTION("   ");
    EXPECT_EQ(ErrorOf([&] { s->Save(); }), "The caption cannot be empty");
    schemes.CancelChanges();
}

TEST_F(Applications, SchemeCopyKeepsEachPatDateWithTheCopyOfItsApplication)
{
    TdcAPPLICATIONSCHEMES schemes(FDB.get());
    schemes.Open(omEmpty);
    TdciAPPLICATIONSCHEMES* source = schemes.Item(schemes.Insert());
    source->SetCAPTION("Source");
    source->SetFOCUS(true);
    source->Save();
    // With the counter at 9, the three applications saved next get 10, 11 and 12, which the check
    // on Item(1) confirms.
    SetCounter("ABSOLUTEAPPLICATIONS", 9);
    TdcABSOLUTEAPPLICATIONS* applications = source->ABSOLUTEAPPLICATIONS();
    applications->Open(omReplace);
    for (int n = 1; n <= 3; ++n) NewApplication(*applications, n)->Save();
    EXPECT_EQ(applications->Item(1)->ABSOLUTEAPPLICATIONID(), 11);
    applications->Close();
    TdcPATAPPLICATIONS* dates = source->PATAPPLICATIONS();
    dates->Open(omReplace);
    // Two dates point at application 11 and one at 12, so the copy must keep a many-to-one link.
    for (qint64 application : {11, 11, 12}) {
        TdciPATAPPLICATIONS* d = dates->Item(dates->Insert());
        EXPECT_EQ(d->APPLICATIONSCHEMEID(), source->APPLICATIONSCHEMEID());
        d->SetABSOLUTEAPPLICATIONID(application);
        d->SetDATEOFAPPLICATION(EncodeDate(1980, 5, 1));
        d->Save();
    }
    dates->Close();

    // Raising the counter to 19 makes the copied applications 20, 21 and 22, so dates for 11 must
    // move to 21 and the date for 12 to 22, ids that no source row uses.
    SetCounter("ABSOLUTEAPPLICATIONS", 19);
    int index = InvalidIndex;
    TdciAPPLICATIONSCHEMES* copy = source->CopyItem(&schemes, index);
    EXPECT_TRUE(copy->FOCUS());
    copy->SetCAPTION("Copy");
    copy->Save();
    // CopyDetails runs on the source (item 0) with the saved copy as target, so the copy already
    // has its generated scheme id for the detail rows.
    schemes.Item(0)->CopyDetails(copy);
    const QString byCopy = QString("APPLICATIONSSCHEMEID=%1").arg(copy->APPLICATIONSCHEMEID());
    EXPECT_EQ(Fetch("MIN(ABSOLUTEAPPLICATIONID)", "ABSOLUTEAPPLICATIONS", byCopy).toLongLong(), 20);
    EXPECT_EQ(Fetch("MAX(ABSOLUTEAPPLICATIONID)", "ABSOLUTEAPPLICATIONS", byCopy).toLongLong(), 22);
    const QString patOfCopy = QString("APPLICATIONSCHEMEID=%1").arg(copy->APPLICATIONSCHEMEID());
    EXPECT_EQ(Count("PATAPPLICATIONS", patOfCopy + " AND ABSOLUTEAPPLICATIONID=21"), 2);
    EXPECT_EQ(Count("PATAPPLICATIONS", patOfCopy + " AND ABSOLUTEAPPLICATIONID=22"), 1);
    EXPECT_EQ(Count("RUNS", "APPLICATIONSCHEMEID=" + QString::number(copy->APPLICATIONSCHEMEID())), 0);
}

TEST_F(Applications, SchemeWithoutApplicationsCopiesPatDatesUnchanged)
{
    TdcAPPLICATIONSCHEMES schemes(FDB.get());
    schemes.Open(omEmpty);
    TdciAPPLICATIONSCHEMES* source = schemes.Item(schemes.Insert());
    source->SetCAPTION("Only dates");
    source->Save();
    TdcPATAPPLICATIONS* dates = source->PATAPPLICATIONS();
    dates->Open(omReplace);
    TdciPATAPPLICATIONS* d = dates->Item(dates->Insert());
    // 77 is no application of this scheme, and with no applications to renumber the date keeps
    // that id.
    d->SetABSOLUTEAPPLICATIONID(77);
    d->Save();
    dates->Close();
    int index = InvalidIndex;
    TdciAPPLICATIONSCHEMES* copy = source->CopyItem(&schemes, index);
    copy->SetCAPTION("Only dates 2");
    copy->Save();
    schemes.Item(0)->CopyDetails(copy);
    EXPECT_EQ(Fetch("ABSOLUTEAPPLICATIONID", "PATAPPLICATIONS", QString("APPLICATIONSCHEMEID=%1").arg(copy->APPLICATIONSCHEMEID())).toLongLong(), 77);
}

TEST_F(Applications, NoKeyRowsIdentifyThemselvesByTheirColumns)
{
    FDB->ExecuteDirect("INSERT INTO FOCUSSUBSTANCEXCROPXLOCATION (SUBSTANCECODE, CROPID, LOCATIONID, CROPNR, LOCKED) VALUES ('SUB', 1, 2, '3', 'YES')");
    TdcFOCUSSUBSTANCEXCROPXLOCATION rows(FDB.get());
    rows.Open(omReplace);
    ASSERT_EQ(rows.Count(), 1);
    // Without a key column, the item id joins SUBSTANCECODE, CROPID, LOCATIONID and CROPNR: 'SUB',
    // 1, 2 and '3' give "SUB123".
    EXPECT_EQ(rows.Item(0)->ItemID(), "SUB123");
    int index = InvalidIndex;
    // The copy starts unlocked although the inserted row is locked.
    EXPECT_FALSE(rows.Item(0)->CopyItem(&rows, index)->LOCKED());
    rows.CancelChanges();
    // A blank code set on the collection counts as not set.
    rows.SetSUBSTANCECODE("  ");
    EXPECT_FALSE(rows.SUBSTANCECODESet());
}
