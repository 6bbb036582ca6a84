// The regulatory acceptable concentrations of a project's substances.
#include "TableTest.h"

class Racs : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        TTableEnvironment::SetDriveRoot(FFile->Folder());
    }
};

// Each case fills a new row of one list and saves it. The expected text is the message the save
// raises, or "no error" when it passes. Only the first four cases pass, which is where the count
// of 4 further down comes from.
TEST_F(Racs, ARacNeedsItsSubstanceGroupKnownKindPositiveValueUnitAndAWindowTheResultsHave)
{
    TdcPROJECTS projects(FDB.get());
    projects.Open(omEmpty);
    TdciPROJECTS* project = projects.Item(projects.Insert());
    project->SetCAPTION(QStringLiteral("Judged"));
    ASSERT_TRUE(project->Save());

    struct Case {
        const char* Substance;
        const char* Group;
        const char* Kind;
        int Window;
        double Value;
        const char* Unit;
        const char* Expected;
    };
    // The last case repeats the first case's group, kind and window with the substance and group
    // in other letter case. It is still refused as a duplicate. Its %1 is filled with the project
    // id before the comparison.
    const Case cases[] = {
        {"Parent-A", "Fish", "acute", 0, 1.5, "µg/L", "no error"},
        {"Parent-A", "Aquatic invertebrates", "chronic", 7, 0.2, "µg/L", "no error"},
        {"MetSed-A2", "Sediment dwellers", "sediment", 0, 30, "µg/kg", "no error"},
        {"MetSed-A2", "Sediment dwellers", "sediment", 28, 10, "µg/kg", "no error"},
        {"", "Fish", "acute", 0, 1, "µg/L", "Enter the code of the substance, as the results name it."},
        {"Parent-A", " ", "acute", 0, 1, "µg/L", "Enter an organism group."},
        {"Parent-A", "Fish", "Acute", 0, 1, "µg/L", "Kind \"Acute\" is not acute, chronic or sediment"},
        {"Parent-A", "Fish", "acute", 0, 0, "µg/L", "A RAC must be a positive value"},
        {"Parent-A", "Fish", "acute", 0, -2, "µg/L", "A RAC must be a positive value"},
        {"Parent-A", "Fish", "acute", 0, 1, "mg/L", "The unit of a acute RAC is µg/L, not \"mg/L\""},
        {"Parent-A", "Sediment dwellers", "sediment", 0, 1, "µg/L", "The unit of a sediment RAC is µg/kg, not \"µg/L\""},
        {"Parent-A", "Fish", "acute", 7, 1, "µg/L", "An acute RAC is compared with the global maximum: its window must be 0"},
        {"Parent-A", "Algae", "chronic", 0, 1, "µg/L", "The window of a chronic RAC must be one of 1, 2, 4, 7, 14, 21, 28, 42, 50, 100 d"},
        {"Parent-A", "Algae", "chronic", 3, 1, "µg/L", "The window of a chronic RAC must be one of 1, 2, 4, 7, 14, 21, 28, 42, 50, 100 d"},
        {"Parent-A", "Sediment dwellers", "sediment", 101, 1, "µg/kg",
         "The window of a sediment RAC must be 0 (the maximum) or one of 1, 2, 4, 7, 14, 21, 28, 42, 50, 100 d"},
        // the same group, kind and window of the same substance once per project, whatever the case
        {"parent-a", "FISH", "acute", 0, 2, "µg/L",
         "The RAC with PROJECTID=\"%1\", SUBSTANCECODE=\"parent-a\", ORGANISMGROUP=\"FISH\", KIND=\"acute\" and WINDOWDAYS=\"0\" cannot "
         "be saved because\rsuch a RAC is already in the database."},
    };
    TdcRACS racs(FDB.get());
    racs.Open(omEmpty);
    // The project id is set on the list before any Insert. Each new row therefore belongs to this
    // project, and the duplicate message names that PROJECTID.
    racs.SetPROJECTID(static_cast<int>(project->PROJECTID()));
    for (const Case& c : cases) {
        TdciRACS* rac = racs.Item(racs.Insert());
        rac->SetSUBSTANCECODE(QString::fromUtf8(c.Substance));
        rac->SetORGANISMGROUP(QString::fromUtf8(c.Group));
        rac->SetKIND(QString::fromUtf8(c.Kind));
        rac->SetWINDOWDAYS(c.Window);
        rac->SetRACVALUE(c.Value);
        rac->SetUNIT(QString::fromUtf8(c.Unit));
        rac->SetSOURCE(QStringLiteral("EFSA conclusion 2024, table 3"));
        // Only the duplicate message holds %1. The other messages have no placeholder, and arg
        // leaves their text unchanged.
        const std::string expected = QString::fromUtf8(c.Expected).arg(project->PROJECTID()).toStdString();
        // If a case fails, the streamed group, kind and window show which case it was.
        EXPECT_EQ(ErrorOf([&] { rac->Save(); }), expected) << c.Group << " " << c.Kind << " " << c.Window;
        // A refused row stays out of browse state. Cancelling the list's changes drops it, so the
        // next case and the final count never see it.
        if (rac->ItemState() != isBrowse) racs.CancelChanges();
    }
    // The four rows are the four "no error" cases. The duplicate and invalid rows were cancelled.
    EXPECT_EQ(Count("RACS"), 4);
    // Two sediment rows pass, with windows 0 and 28. The filter picks the one at window 0.
    EXPECT_EQ(Fetch("UNIT", "RACS", "KIND='sediment' AND WINDOWDAYS=0").toString(), QStringLiteral("µg/kg")) << "the µ survives WIN1252";

    // a project's copy takes its RACs, its delete removes them
    const qint64 source = project->PROJECTID();
    int index = InvalidIndex;
    // CopyItem fills index with the position of the new project in projects.
    TdciPROJECTS* copy = project->CopyItem(&projects, index);
    copy->SetCAPTION(QStringLiteral("Judged copy"));
    ASSERT_TRUE(copy->Save());
    // The details are copied only after the copy is saved and has its own PROJECTID. The source is
    // found again in the list by its id.
    projects.Item(projects.LocateByItemID(0, source, true))->CopyDetails(copy);
    const qint64 copied = copy->PROJECTID();
    EXPECT_EQ(Count("RACS", QStringLiteral("PROJECTID=%1").arg(copied)), 4);
    projects.Delete(projects.LocateByItemID(0, copied, true), true);
    EXPECT_EQ(Count("RACS", QStringLiteral("PROJECTID=%1").arg(copied)), 0);
    // 4 rows are left in total. These are the source's 4, now that the copy's 4 are deleted.
    EXPECT_EQ(Count("RACS"), 4) << "the source keeps its RACs";
}
