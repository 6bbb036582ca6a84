// Projects and runs: defaults, validation order, detail rows, copies, cascades.
#include "TableTest.h"

#include "TRunFiles.h"
#include "TProjectsRoot.h"
#include "TRunProjectSource.h"
#include "TRunRules.h"

#include <cmath>

// Before each test the drive root points at the test folder and a new scheme is stored. Its key in
// FScheme lets MakeValid make runs that can be saved.
class ProjectsRuns : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        TTableEnvironment::SetDriveRoot(FFile->Folder());
        FScheme = NewScheme("Scheme");
    }
    // Saves a project whose description is "about <caption>", which later tests read back, and
    // returns the generated key.
    qint64 NewProject(const QString& aCaption, bool aFocus = false)
    {
        TdcPROJECTS projects(FDB.get());
        projects.Open(omEmpty);
        TdciPROJECTS* p = projects.Item(projects.Insert());
        p->SetCAPTION(aCaption);
        p->SetFOCUS(aFocus);
        p->SetDESCRIPTION("about " + aCaption);
        p->Save();
        return p->PROJECTID();
    }
    // A stored run of the project, with a detail row of each kind.
    qint64 NewRun(qint64 aProject, const QString& aCaption, const QString& aDescription = "a run")
    {
        TdcPROJECTS projects(FDB.get());
        projects.SetFilter("PROJECTID=%d", {aProject});
        projects.Open(omReplace);
        // Runs opened through the project's RUNS detail carry its key, so the inserted run belongs
        // to aProject.
        TdcRUNS* runs = projects.Item(0)->RUNS();
        runs->Open(omReplace);
        TdciRUNS* run = runs->Item(runs->Insert());
        MakeValid(*run, FScheme);
        run->SetCAPTION(aCaption);
        run->SetDESCRIPTION(aDescription);
        // The run is saved before its detail is opened. RUNPRINTVARIABLES, for one, refuses an
        // unsaved run with "Wrong state for getting details".
        run->Save();
        TdcINITIALCONCWL* profile = run->dcINITIALCONCWL();
        profile->Open(omReplace);
        TdciINITIALCONCWL* point = profile->Item(profile->Insert());
        point->SetDISTANCE(0);
        point->SetCONCENTRATION(0.5);
        point->Save();
        profile->Close();
        return run->RUNID();
    }
    // Zero until SetUp stores the scheme.
    qint64 FScheme = 0;
};

TEST_F(ProjectsRuns, NewRunDefaultsAndFirstFailures)
{
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    // The test expects these default values on a freshly inserted run.
    EXPECT_EQ(run->LATERALENTRYTYPEID(), 3);
    EXPECT_EQ(run->CROPID(), 0);
    EXPECT_EQ(run->OPTSIMHYDROLOGY(), 2);
    EXPECT_EQ(run->OPTLATENTRYMODEL(), 4);
    EXPECT_EQ(run->OPTDELTIMPRN(), 1);
    EXPECT_EQ(run->OPTTIMSTP(), 1);
    EXPECT_EQ(run->OPTLOADINGHOURDAY(), 1);
    EXPECT_EQ(run->PROJECTID(), NullInteger);
    EXPECT_EQ(run->LOCATIONID(), NullInteger);
    EXPECT_EQ(run->APPLICATIONSCHEMEID(), NullInteger);
    EXPECT_TRUE(IsNullDouble(run->BBCHENDDATE()));
    // STARTDATE defaults to 1 January 1970.
    EXPECT_EQ(run->STARTDATE(), EncodeDate(1970, 1, 1));
    // Validate(true) throws on the first failing rule, first the empty name and then the missing
    // location.
    EXPECT_EQ(ErrorOf([&] { run->Validate(true); }), "Run Name cannot be empty");
    run->SetCAPTION("A");
    EXPECT_EQ(ErrorOf([&] { run->Validate(true); }), "Please select a Location");
    run->SetINITIALCONCWL(NullDouble);
    run->SetCAPTION("");
    // With Validate(false) the empty name is no longer thrown, and the null initial concentration
    // is what gets thrown.
    EXPECT_EQ(ErrorOf([&] { run->Validate(false); }), "Initial concentration water layer should have a value.");
    runs.CancelChanges();
}

// One column's range: two values that must pass, two that must fail, and the failure message.
struct RunBound {
    const char* Column;
    std::function<void(TdciRUNS&, double)> Set;
    double Pass1, Pass2, Fail1, Fail2;
    const char* Message;
};

class RunBounds : public ProjectsRuns, public ::testing::WithParamInterface<RunBound> {};

TEST_P(RunBounds, BoundsAreInclusive)
{
    const RunBound& b = GetParam();
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    MakeValid(*run, FScheme);
    run->SetCAPTION("bounds");
    // The passing values are tried first. Each Set overwrites the value before it, so every check
    // sees one value at a time.
    for (double v : {b.Pass1, b.Pass2}) {
        b.Set(*run, v);
        EXPECT_EQ(ErrorOf([&] { run->Validate(true); }), "no error") << b.Column << "=" << v;
    }
    for (double v : {b.Fail1, b.Fail2}) {
        b.Set(*run, v);
        EXPECT_EQ(ErrorOf([&] { run->Validate(true); }), b.Message) << b.Column << "=" << v;
    }
    runs.CancelChanges();
}

// The bounds are inclusive: for the hydrology step, 0.001 and 3600 pass while 0.0009 and 3601
// fail. A null distance passes, and NaN fails the initial concentration with the same message as
// -0.5.
INSTANTIATE_TEST_SUITE_P(
    Columns, RunBounds,
    ::testing::Values(
        RunBound{"TIMESTEPHYDROLOGY", [](TdciRUNS& r, double v) { r.SetTIMESTEPHYDROLOGY(v); }, 0.001, 3600, 0.0009, 3601,
                 "Hydrology time step out of range [0.001 .. 3600]"},
        RunBound{"STARTDISTANCEENTRIES", [](TdciRUNS& r, double v) { r.SetSTARTDISTANCEENTRIES(v); }, 0, 10000, -0.001, 10000.01,
                 "Start position out of range [0 .. 10000]"},
        RunBound{"THICKNESSSEDEROADDED", [](TdciRUNS& r, double v) { r.SetTHICKNESSSEDEROADDED(v); }, 0.00001, 1, 0, 1.5,
                 "Thickness sediment layer out of range [0.00001 .. 1]"},
        RunBound{"FRAMETFORDRARNFUPS", [](TdciRUNS& r, double v) { r.SetFRAMETFORDRARNFUPS(v); }, 0, 1, -0.1, 1.0001,
                 "Fraction metabolite formed in water from  drainage or runoff mass in upstream catchment out of range [0 .. 1]"},
        RunBound{"XCRPWATSYSTTOP", [](TdciRUNS& r, double v) { r.SetXCRPWATSYSTTOP(v); }, NullDouble, 1000, -1, 1000.5,
                 "Distance between crop and top of waterbody out of range [0 .. 1000]"},
        RunBound{"TIMESTEPOUTPUT", [](TdciRUNS& r, double v) { r.SetTIMESTEPOUTPUT(static_cast<int>(v)); }, 1, 24, 0, -3,
                 "Print time step cannot be less than 1"},
        RunBound{"INITIALCONCWL", [](TdciRUNS& r, double v) { r.SetINITIALCONCWL(v); }, 0, 5, -0.5, std::nan(""),
                 "Initial concentration water layer cannot be less than 0"},
        RunBound{"STARTDATE", [](TdciRUNS& r, double v) {
                     // The end date is fixed at 1 January 1980 and the start is the end plus v
                     // days. A start one hour earlier (-1/24) passes, while 1 or 30 days later
                     // fails.
                     r.SetENDDATE(EncodeDate(1980, 1, 1));
                     r.SetSTARTDATE(EncodeDate(1980, 1, 1) + v);
                 }, -1.0 / 24, -365, 1, 30,
                 "Begin date simulation after end date simulation"}),
    [](const ::testing::TestParamInfo<RunBound>& aInfo) { return std::string(aInfo.param.Column); });

// What the input file writer would refuse is refused when the run is saved,
// named as the runs window shows it.
struct TRunSaveCase {
    const char* Name;
    std::function<void(TdciRUNS&)> Set;
    // Any text but "no error" is the exact message Save must throw.
    const char* Message;  // "no error": saved
};

class RunSaveChecks : public ProjectsRuns, public ::testing::WithParamInterface<TRunSaveCase> {};

TEST_P(RunSaveChecks, RefuseWhatTheInputFileCannotHold)
{
    const TRunSaveCase& c = GetParam();
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    MakeValid(*run, FScheme);
    run->SetCAPTION("checked at save");
    c.Set(*run);
    EXPECT_EQ(ErrorOf([&] { run->Save(); }), c.Message);
    // A refused Save leaves the row isInserted, and a successful one leaves it isBrowse.
    EXPECT_EQ(run->ItemState(), std::string(c.Message) == "no error" ? isBrowse : isInserted);
    runs.CancelChanges();
}

// The cases check at save time that equal start and end dates are refused while an end one hour
// after the start saves. Entry type 1 with model 2, or type 2 with model 3, needs an entry file
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunSaveChecks,
    ::testing::Values(
        TRunSaveCase{"EqualDates", [](TdciRUNS& r) { r.SetENDDATE(r.STARTDATE()); }, "Begin date simulation equals end date simulation"},
        TRunSaveCase{"EndAnHourAfterTheStart", [](TdciRUNS& r) { r.SetENDDATE(r.STARTDATE() + 1.0 / 24); }, "no error"},
        TRunSaveCase{"DrainageWithoutEntryFile",
                     [](TdciRUNS& r) {
                         r.SetLATERALENTRYTYPEID(1);
                         r.SetOPTLATENTRYMODEL(2);
                     },
                     "File name cannot be empty: Model MACRO reads the drainage entries from it (tab Entries)"},
        TRunSaveCase{"RunoffWithABlankEntryFile",
                     [](TdciRUNS& r) {
                         r.SetLATERALENTRYTYPEID(2);
                         r.SetOPTLATENTRYMODEL(3);
                         // A name of spaces counts as empty.
                         r.SetLATENTRYFILE("   ");
                     },
                     "File name cannot be empty: Model PRZM reads the run-off and erosion entries from it (tab Entries)"},
        TRunSaveCase{"DrainageWithItsEntryFile",
                     [](TdciRUNS& r) {
                         r.SetLATERALENTRYTYPEID(1);
                         r.SetOPTLATENTRYMODEL(2);
                         // With the entry file named, the same drainage run saves.
                         r.SetLATENTRYFILE("D1_p.txt");
                     },
                     "no error"},
        // the entries are ignored: a warning, not a refusal
        TRunSaveCase{"DrainageTypeWithDriftOnly", [](TdciRUNS& r) { r.SetLATERALENTRYTYPEID(1); }, "no error"}),
    [](const ::testing::TestParamInfo<TRunSaveCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(ProjectsRuns, ALateralEntryTypeTheModelDoesNotUseIsWarnedAbout)
{
    struct Case {
        int Type, Model;
        const char* Warning;
    };
    // LateralEntryWarning returns text without refusing anything, and an empty text means the pair
    // fits. Types 3, 1 and 2 fit models 4, 2 and 3. Types 1 and 2 under model 4 are ignored, and
    // other mismatches name the entries the model reads.
    const Case cases[] = {
        {3, 4, ""},
        {1, 2, ""},
        {2, 3, ""},
        {1, 4, "Type Drainage: its entries are ignored, Model DriftOnly calculates spray drift entries only (tab Entries)."},
        {2, 4, "Type Runoff: its entries are ignored, Model DriftOnly calculates spray drift entries only (tab Entries)."},
        {3, 2, "Type Spray drift only does not go with Model MACRO: Model MACRO reads drainage entries (tab Entries)."},
        {1, 3, "Type Drainage does not go with Model PRZM: Model PRZM reads run-off entries (tab Entries)."},
    };
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    for (const Case& c : cases) {
        run->SetLATERALENTRYTYPEID(c.Type);
        run->SetOPTLATENTRYMODEL(c.Model);
        EXPECT_EQ(LateralEntryWarning(*run), c.Warning) << c.Type << " " << c.Model;
    }
    runs.CancelChanges();
}

TEST_F(ProjectsRuns, SecondTargetLayerIsTestedOnlyWhenUsed)
{
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    MakeValid(*run, FScheme);
    run->SetCAPTION("layers");
    // A second layer depth of 5 passes while its option is off. Turning
    // OPTTHICKNESSSEDIMENTOUTPUT2 on makes the same 5 fail the [0.00001 .. 1] range.
    run->SetTHICKNESSSEDIMENTOUTPUT2(5);
    EXPECT_TRUE(run->Validate(true));
    run->SetOPTTHICKNESSSEDIMENTOUTPUT2(true);
    EXPECT_EQ(ErrorOf([&] { run->Validate(true); }), "Depth of second layer out of range [0.00001 .. 1]");
    runs.CancelChanges();
}

TEST_F(ProjectsRuns, RunKeyIsNameProjectAndCropNumberWithoutLetterCase)
{
    const qint64 project = NewProject("P");
    NewRun(project, "A");
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    MakeValid(*run, FScheme);
    run->SetPROJECTID(static_cast<int>(project));
    run->SetCAPTION("a");
    // The key is CAPTION, PROJECTID and FOCUSCROPNR compared without letter case, so "a" collides
    // with the stored "A" in project 1. A different crop number makes it unique.
    EXPECT_EQ(ErrorOf([&] { run->Validate(true); }),
              "The Run with CAPTION=\"a\", PROJECTID=\"1\" and FOCUSCROPNR=\"\" cannot be saved because\rsuch a Run is already in the database.");
    run->SetFOCUSCROPNR("2");
    EXPECT_TRUE(run->Save());
}

TEST_F(ProjectsRuns, FirstSaveMakesTheOutputVariableAndStatusRows)
{
    // a lower-case dictionary name still gives its column's default
    FDB->ExecuteDirect("UPDATE RUNPRINTVARIABLESDICTIONARY SET VARIABLENAME='depwat', PRINTDEFAULT='YES' WHERE UPPER(VARIABLENAME)='DEPWAT'");
    FDB->ExecuteDirect("UPDATE RUNPRINTVARIABLESDICTIONARY SET PRINTDEFAULT='NO' WHERE UPPER(VARIABLENAME)='CONLIQWATLAY'");
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    MakeValid(*run, FScheme);
    run->SetCAPTION("fresh");
    // Before the first save, asking for the run's details throws.
    EXPECT_EQ(ErrorOf([&] { run->RUNPRINTVARIABLES(); }), "TdciRUNS.RUNPRINTVARIABLES : Wrong state for getting details");
    // The first save creates one RUNPRINTVARIABLES row and one RUNSTATUS row for the run.
    run->Save();

    TdcRUNPRINTVARIABLES* variables = run->RUNPRINTVARIABLES();
    EXPECT_FALSE(variables->IsOpen());
    variables->Open(omReplace);
    ASSERT_EQ(variables->Count(), 1);
    TdciRUNPRINTVARIABLES* row = variables->Item(0);
    EXPECT_EQ(row->RUNID(), run->RUNID());
    // The variables row's ItemID is its run's key.
    EXPECT_EQ(row->ItemID(), QString::number(run->RUNID()));
    TdcRUNPRINTVARIABLESDICTIONARY dictionary(FDB.get());
    dictionary.Open(omReplace);
    int compared = 0;
    // Each flag, read by its upper-cased dictionary name, must equal that entry's PRINTDEFAULT.
    // The number of dictionary entries must equal the number of flag names.
    for (int i = 0; i < dictionary.Count(); ++i) {
        const QString name = dictionary.Item(i)->VARIABLENAME().toUpper();
        EXPECT_EQ(row->Flag(name), dictionary.Item(i)->PRINTDEFAULT()) << name.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, TdciRUNPRINTVARIABLES::FlagNames().size());
    EXPECT_TRUE(row->DEPWAT());
    EXPECT_FALSE(row->CONLIQWATLAY());
    EXPECT_EQ(Count("RUNSTATUS", QString("RUNID=%1").arg(run->RUNID())), 1);
    EXPECT_EQ(Count("RUNPRINTVARIABLES", QString("RUNID=%1").arg(run->RUNID())), 1);
}

TEST_F(ProjectsRuns, RunThroughAProjectBelongsToIt)
{
    const qint64 project = NewProject("Seven");
    TdcPROJECTS projects(FDB.get());
    projects.Open(omReplace);
    TdcRUNS* runs = projects.Item(projects.LocateByItemID(0, project, true))->RUNS();
    runs->Open(omReplace);
    // A run inserted through a project's RUNS detail takes that project's key.
    EXPECT_EQ(runs->Item(runs->Insert())->PROJECTID(), project);
    runs->CancelChanges();
}

TEST_F(ProjectsRuns, ModificationDateFollowsTheRowState)
{
    NewProject("Dated");
    TdcPROJECTS projects(FDB.get());
    projects.Open(omReplace);
    TdciPROJECTS* p = projects.Item(0);
    const TDateTime stored = p->MODIFICATIONDATE();
    // On an unchanged row AdjustModificationDate keeps the stored date and the row stays isBrowse.
    // After an edit it sets a date no earlier than the stored one.
    p->AdjustModificationDate();
    EXPECT_EQ(p->MODIFICATIONDATE(), stored);
    EXPECT_EQ(p->ItemState(), isBrowse);
    p->SetCOMMENT("changed");
    p->AdjustModificationDate();
    EXPECT_GE(p->MODIFICATIONDATE(), stored);
    EXPECT_EQ(p->ItemState(), isEdited);
}

TEST_F(ProjectsRuns, ProjectCopiesTakeTheirRunsAndDetails)
{
    // The copies from both sources come out unlocked, not FOCUS, not exported and selected. A copy
    // of the FOCUS project gets a fixed description and empties its runs' descriptions, while the
    // other copy keeps both.
    const qint64 focus = NewProject("Focus", true);   // key 1: its run copies lose their descriptions
    NewProject("Two");
    const qint64 third = NewProject("Three");         // key 3: they keep them
    ASSERT_EQ(focus, 1);
    ASSERT_EQ(third, 3);
    const qint64 focusRun = NewRun(focus, "F1", "focus run");
    NewRun(third, "T1", "kept");

    TdcPROJECTS projects(FDB.get());
    projects.Open(omReplace);
    for (qint64 source : {focus, third}) {
        TdciPROJECTS* from = projects.Item(projects.LocateByItemID(0, source, true));
        int index = InvalidIndex;
        TdciPROJECTS* copy = from->CopyItem(&projects, index);
        copy->SetCAPTION(from->CAPTION() + " copy");
        EXPECT_FALSE(copy->LOCKED());
        EXPECT_FALSE(copy->FOCUS());
        EXPECT_FALSE(copy->EXPORTED());
        EXPECT_TRUE(copy->SELECTED());
        EXPECT_EQ(copy->DESCRIPTION(), source == focus ? "non-FOCUS Step 3 project" : "about Three");
        copy->Save();
        // The source is looked up again by key after the copy is saved, instead of reusing the
        // pointer taken before CopyItem added a row.
        from = projects.Item(projects.LocateByItemID(0, source, true));
        // CopyDetails copies the run together with its own details: one row each of INITIALCONCWL,
        // RUNPRINTVARIABLES and RUNSTATUS.
        from->CopyDetails(copy);
        const QString where = QString("PROJECTID=%1").arg(copy->PROJECTID());
        EXPECT_EQ(Count("RUNS", where), 1);
        EXPECT_EQ(Fetch("DESCRIPTION", "RUNS", where).toString(), source == focus ? "" : "kept");
        const qint64 copiedRun = Fetch("RUNID", "RUNS", where).toLongLong();
        EXPECT_EQ(Count("INITIALCONCWL", QString("RUNID=%1").arg(copiedRun)), 1);
        EXPECT_EQ(Count("RUNPRINTVARIABLES", QString("RUNID=%1").arg(copiedRun)), 1);
        EXPECT_EQ(Count("RUNSTATUS", QString("RUNID=%1").arg(copiedRun)), 1);
    }
    EXPECT_EQ(Count("INITIALCONCWL", QString("RUNID=%1").arg(focusRun)), 1) << "the source keeps its details";
}

TEST_F(ProjectsRuns, DeletingAProjectRemovesItsRunsAndTheirDetails)
{
    const qint64 project = NewProject("Doomed");
    const qint64 run = NewRun(project, "R");
    const QString byRun = QString("RUNID=%1").arg(run);
    ASSERT_EQ(Count("INITIALCONCWL", byRun), 1);
    TdcPROJECTS projects(FDB.get());
    projects.Open(omReplace);
    // Deleting the project also removes its runs and their rows in all three detail tables.
    projects.Delete(projects.LocateByItemID(0, project, true), true);
    EXPECT_EQ(Count("RUNS", byRun), 0);
    for (const char* table : {"INITIALCONCWL", "RUNPRINTVARIABLES", "RUNSTATUS"}) EXPECT_EQ(Count(table, byRun), 0) << table;
}

TEST_F(ProjectsRuns, RunCopyIsUnlockedWithNewDatesAndFailsTheKeyUntilRenamed)
{
    const qint64 project = NewProject("P");
    NewRun(project, "Original");
    TdcRUNS runs(FDB.get());
    runs.Open(omReplace);
    TdciRUNS* source = runs.Item(0);
    source->SetLOCKED(true);
    source->Save();
    int index = InvalidIndex;
    // The copy is unlocked and its creation date is no earlier than the source's. It keeps the
    // name, project and crop number, so Save fails the run key until the copy is renamed.
    TdciRUNS* copy = runs.Item(0)->CopyItem(&runs, index);
    EXPECT_FALSE(copy->LOCKED());
    EXPECT_GE(copy->CREATIONDATE(), runs.Item(0)->CREATIONDATE());
    EXPECT_NE(ErrorOf([&] { copy->Save(); }).find("cannot be saved because"), std::string::npos);
    copy->SetCAPTION("Copy");
    EXPECT_TRUE(copy->Save());
}

// A NULL flag reads as false; IsNull tells it from a stored "NO" until it gets a value.
TEST_F(ProjectsRuns, NullFlagIsToldApartFromFalseUntilItIsSet)
{
    const qint64 project = NewProject("Nulls");
    const qint64 run = NewRun(project, "R");
    // Direct SQL stores one flag as NULL and one as "NO". Both read false, and only IsNull tells
    // them apart.
    FDB->ExecuteDirect(QString("UPDATE RUNS SET CONCENTRATIONSTGT=NULL, HYDROLOGY='NO' WHERE RUNID=%1").arg(run));
    FDB->ExecuteDirect(QString("UPDATE PROJECTS SET FOCUS=NULL WHERE PROJECTID=%1").arg(project));
    TdcRUNS runs(FDB.get());
    runs.SetFilter("RUNID=%d", {run});
    runs.Open(omReplace);
    TdciRUNS* r = runs.Item(0);
    EXPECT_FALSE(r->CONCENTRATIONSTGT());
    EXPECT_TRUE(r->CONCENTRATIONSTGTIsNull());
    EXPECT_FALSE(r->HYDROLOGY());
    EXPECT_FALSE(r->HYDROLOGYIsNull());

    // a copy keeps the gap; its lock, cleared by the copy, is a value
    int index = InvalidIndex;
    // The copy keeps the NULL flag through Save. LOCKED, which the copy clears, counts as a value
    // and is not null.
    TdciRUNS* copy = r->CopyItem(&runs, index);
    EXPECT_TRUE(copy->CONCENTRATIONSTGTIsNull());
    EXPECT_FALSE(copy->LOCKEDIsNull());
    copy->SetCAPTION("Copy");
    ASSERT_TRUE(copy->Save());
    EXPECT_TRUE(Fetch("CONCENTRATIONSTGT", "RUNS", QString("RUNID=%1").arg(copy->RUNID())).isNull());

    // setting the value false is a change that reaches the database
    r = runs.Item(runs.LocateByItemID(0, run, true));
    // Setting false on a NULL flag counts as an edit. CancelChanges restores the null and
    // isBrowse, and saving stores "NO".
    r->SetCONCENTRATIONSTGT(false);
    EXPECT_FALSE(r->CONCENTRATIONSTGTIsNull());
    EXPECT_EQ(r->ItemState(), isEdited);
    r->CancelChanges();
    EXPECT_TRUE(r->CONCENTRATIONSTGTIsNull());
    EXPECT_EQ(r->ItemState(), isBrowse);
    r->SetCONCENTRATIONSTGT(false);
    ASSERT_TRUE(r->Save());
    EXPECT_FALSE(r->CONCENTRATIONSTGTIsNull());
    EXPECT_EQ(Fetch("CONCENTRATIONSTGT", "RUNS", QString("RUNID=%1").arg(run)).toString(), "NO");

    // a project copy sets its flags: none of them is left empty
    TdcPROJECTS projects(FDB.get());
    projects.SetFilter("PROJECTID=%d", {project});
    projects.Open(omReplace);
    ASSERT_TRUE(projects.Item(0)->FOCUSIsNull());
    // A project copy gives every flag a value, so the NULL FOCUS is stored as "NO". The index out
    // parameter is reused here.
    TdciPROJECTS* projectCopy = projects.Item(0)->CopyItem(&projects, index);
    EXPECT_FALSE(projectCopy->FOCUSIsNull());
    projectCopy->SetCAPTION("Nulls copy");
    ASSERT_TRUE(projectCopy->Save());
    EXPECT_EQ(Fetch("FOCUS", "PROJECTS", QString("PROJECTID=%1").arg(projectCopy->PROJECTID())).toString(), "NO");
}

TEST_F(ProjectsRuns, RunFilesFindTheProjectFolderThroughTheTables)
{
    const qint64 project = NewProject("Folders");
    const qint64 run = NewRun(project, "R");
    TRunProjectSource source(FDB.get());
    QString path;
    // TRunProjectSource finds the run's project path through the tables and returns false for an
    // unknown run key such as run+1000.
    ASSERT_TRUE(source.FindProjectPath(run, path));
    EXPECT_EQ(path, TTableEnvironment::DefaultProjectsPath());
    EXPECT_FALSE(source.FindProjectPath(run + 1000, path));
    // SetProjectSource returns the source it replaces, which is restored afterwards so other tests
    // keep it.
    const IRunProjectSource* previous = TRunFiles::SetProjectSource(&source);
    EXPECT_TRUE(TRunFiles::RunDir(run).startsWith(TTableEnvironment::DefaultProjectsPath()));
    TRunFiles::SetProjectSource(previous);
}

// Texts are stored as Windows-1252: a character without a code there would
// come back as "?", and a control character would change the structure of the
// model's input file or of a page's file name. Both are refused before saving.
TEST_F(ProjectsRuns, TextsRefuseCharactersTheyCannotCarry)
{
    struct Case {
        const char* Name;
        std::function<void(TdciPROJECTS&)> Set;
        const char* Message;  // empty: accepted
    };
    // Characters with no Windows-1252 code and control characters are refused, while the euro sign
    // and accented letters are accepted. COMMENT accepts CR, LF and tab but still refuses the bell
    // character.
    const Case cases[] = {
        {"snowman in the name", [](TdciPROJECTS& p) { p.SetCAPTION(QStringLiteral("Ditch \u2603")); },
         "CAPTION cannot hold the character \"\u2603\" (U+2603): it has no Windows-1252 code"},
        {"emoji in the description", [](TdciPROJECTS& p) { p.SetDESCRIPTION(QString::fromUtf8("wet \xF0\x9F\x8C\xA7 runs")); },
         "DESCRIPTION cannot hold the character \"\xF0\x9F\x8C\xA7\" (U+1F327): it has no Windows-1252 code"},
        {"line break in the name", [](TdciPROJECTS& p) { p.SetCAPTION(QStringLiteral("A\r\nB")); },
         "CAPTION cannot hold the control character U+000D"},
        {"NUL in the description", [](TdciPROJECTS& p) { p.SetDESCRIPTION(QString(QChar(0)) + "x"); },
         "DESCRIPTION cannot hold the control character U+0000"},
        {"tab in the path", [](TdciPROJECTS& p) { p.SetPATH(QStringLiteral("/data\tx")); }, "PATH cannot hold the control character U+0009"},
        {"bell in the comment", [](TdciPROJECTS& p) { p.SetCOMMENT(QStringLiteral("ring\a")); }, "COMMENT cannot hold the control character U+0007"},
        {"euro sign and accents", [](TdciPROJECTS& p) { p.SetCAPTION(QStringLiteral("Pr\u00e9 \u20ac 3?")); }, ""},
        {"comment of several lines", [](TdciPROJECTS& p) { p.SetCOMMENT(QStringLiteral("first\r\nsecond\tthird")); }, ""},
    };
    const qint64 id = NewProject("Stored");
    // Each case reopens the stored project, so a refused value from the case before does not carry
    // over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TdcPROJECTS projects(FDB.get());
        projects.SetFilter("PROJECTID=%d", {id});
        projects.Open(omReplace);
        TdciPROJECTS& p = *projects.Item(0);
        c.Set(p);
        if (*c.Message) {
            EXPECT_EQ(ErrorOf([&] { p.Save(); }), c.Message);
            projects.CancelChanges();
            // After a refusal and CancelChanges, the stored caption and description are unchanged.
            EXPECT_EQ(Fetch("CAPTION", "PROJECTS", QStringLiteral("PROJECTID=%1").arg(id)).toString(), "Stored");
            EXPECT_EQ(Fetch("DESCRIPTION", "PROJECTS", QStringLiteral("PROJECTID=%1").arg(id)).toString(), "about Stored");
        } else {
            const QString caption = p.CAPTION(), comment = p.COMMENT();
            p.Save();
            EXPECT_EQ(Fetch("CAPTION", "PROJECTS", QStringLiteral("PROJECTID=%1").arg(id)).toString(), caption);
            EXPECT_EQ(Fetch("COMMENT", "PROJECTS", QStringLiteral("PROJECTID=%1").arg(id)).toString(), comment);
        }
    }
    // the run's name follows the same rule
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    MakeValid(*run, FScheme);
    // A line feed in a run's caption is refused with the same message form.
    run->SetCAPTION(QStringLiteral("R1\nR2"));
    EXPECT_EQ(ErrorOf([&] { run->Save(); }), "CAPTION cannot hold the control character U+000A");
    runs.CancelChanges();
}

TEST_F(ProjectsRuns, ANewProjectLiesInTheProjectsFolderSetAtStartUpUntilTheEnvironmentIsReset)
{
    TTableEnvironment::SetDriveRoot("/drive/");
    // While a default projects root is set, a new project's PATH is that root. After
    // ResetDriveRoot and a new drive root, it becomes a folder under the drive root instead.
    SetDefaultProjectsRoot("/home/u/.local/share/kavelo/projects");
    const qint64 installed = NewProject("Installed");
    EXPECT_EQ(Fetch("PATH", "PROJECTS", QString("PROJECTID=%1").arg(installed)).toString(), "/home/u/.local/share/kavelo/projects");
    TTableEnvironment::ResetDriveRoot();
    TTableEnvironment::SetDriveRoot("/drive/");
    const qint64 beside = NewProject("Beside");
    EXPECT_EQ(Fetch("PATH", "PROJECTS", QString("PROJECTID=%1").arg(beside)).toString(), "/drive/PelkaProjects");
    TTableEnvironment::ResetDriveRoot();
}

// Older versions and other programs stored such characters: the row still
// takes other changes, only a new value is held to the rule.
TEST_F(ProjectsRuns, ARowStoredWithAControlCharacterTakesOtherChangesButNoNewOne)
{
    const qint64 id = NewProject("Stored");
    // Direct SQL stores a tab in the caption and a line feed in the description. A change to
    // COMMENT alone still saves, and the stored caption stays as it is.
    FDB->ExecuteDirect(QStringLiteral("UPDATE PROJECTS SET CAPTION = 'Old' || ASCII_CHAR(9) || 'name', "
                                      "DESCRIPTION = 'a' || ASCII_CHAR(10) || 'b' WHERE PROJECTID = %1")
                           .arg(id));
    TdcPROJECTS projects(FDB.get());
    projects.SetFilter("PROJECTID=%d", {id});
    projects.Open(omReplace);
    TdciPROJECTS& p = *projects.Item(0);
    p.SetCOMMENT(QStringLiteral("checked again"));
    p.Save();
    EXPECT_EQ(Fetch("COMMENT", "PROJECTS", QStringLiteral("PROJECTID=%1").arg(id)).toString(), "checked again");
    EXPECT_EQ(Fetch("CAPTION", "PROJECTS", QStringLiteral("PROJECTID=%1").arg(id)).toString(), "Old\tname");
    p.SetCAPTION(QStringLiteral("New\tname"));
    // A new caption with a tab is refused, and after CancelChanges the stored caption keeps its
    // old value.
    EXPECT_EQ(ErrorOf([&] { p.Save(); }), "CAPTION cannot hold the control character U+0009");
    projects.CancelChanges();
    EXPECT_EQ(Fetch("CAPTION", "PROJECTS", QStringLiteral("PROJECTID=%1").arg(id)).toString(), "Old\tname");
}

TEST_F(ProjectsRuns, ASimulationThatEndsBeforeTheWarmUpIsOverIsWarnedAbout)
{
    struct Case {
        int FirstYear, LastYear, WarmUp;
        const char* Warning;
    };
    // The first evaluated year is the first year plus the warm-up years, and a warning appears
    // when it falls after the last year. For example, 1975+6=1981 is after 1980, so it warns, but
    // 1981 fits 1975–1981. 1975+1 is after 1975, and a zero warm-up never warns.
    const Case cases[] = {
        {1975, 1994, 6, ""},
        {1975, 1981, 6, ""},
        {1975, 1980, 6,
         "Warm-up period of 6 years leaves no year to evaluate: the simulation runs from 1975 to 1980 and the evaluation would "
         "begin in 1981 (tab Simulation Control)."},
        {1975, 1975, 1,
         "Warm-up period of 1 years leaves no year to evaluate: the simulation runs from 1975 to 1975 and the evaluation would "
         "begin in 1976 (tab Simulation Control)."},
        {1975, 1975, 0, ""},
    };
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    for (const Case& c : cases) {
        run->SetSTARTDATE(EncodeDate(c.FirstYear, 1, 1));
        run->SetENDDATE(EncodeDate(c.LastYear, 12, 31));
        run->SetINITYEARS(c.WarmUp);
        EXPECT_EQ(WarmUpWarning(*run), c.Warning) << c.FirstYear << "-" << c.LastYear << " warm-up " << c.WarmUp;
    }
    runs.CancelChanges();
}
