// The output-control and initial-condition rows of a run.
#include "TableTest.h"

using RunOutput = TableTest;

// The same distance is refused twice in one run but accepted in another run. Values only 1e-13
// apart count as equal.
TEST_F(RunOutput, OutputDistancesAreUniqueWithinARunOnly)
{
    const qint64 run = NewRun("One"), other = NewRun("Two");
    TdcRUNPRINTOUTPUTDISTANCE list(FDB.get());
    list.Open(omEmpty);
    list.SetRUNID(static_cast<int>(run));
    TdciRUNPRINTOUTPUTDISTANCE* d = list.Item(list.Insert());
    // A new row has no distance, so validation stops at the empty value before any sign check.
    EXPECT_EQ(ErrorOf([&] { d->Validate(true); }), "Enter a value for Distance.");
    d->SetOUTPUTDISTANCE(-0.5);
    EXPECT_EQ(ErrorOf([&] { d->Validate(true); }), "Negative distance is not allowed");
    // Zero is the lowest distance accepted, while -0.5 was refused.
    d->SetOUTPUTDISTANCE(0);
    EXPECT_TRUE(d->Save());
    // Setting the stored value again records no change, so the item stays in browse state.
    d->SetOUTPUTDISTANCE(0.0);
    EXPECT_EQ(d->ItemState(), isBrowse);

    struct Case {
        double Distance;
        qint64 Run;
        const char* Expected;
    };
    // 1e-13 from the saved 0 in the same run counts as the same distance. 1e-11 does not, so the
    // tolerance lies between those two. Distance 0 in the other run passes.
    for (const Case& c : {Case{1e-13, run, "The distance cannot be saved because this value is already in the database"},
                          Case{0, other, "no error"}, Case{1e-11, run, "no error"}}) {
        TdciRUNPRINTOUTPUTDISTANCE* next = list.Item(list.Insert());
        // Each row's own RUNID overrides the one the list was given.
        next->SetRUNID(static_cast<int>(c.Run));
        next->SetOUTPUTDISTANCE(c.Distance);
        EXPECT_EQ(ErrorOf([&] { next->Validate(true); }), c.Expected) << c.Distance;
    }
    // None of these rows is saved. Cancelling drops them.
    list.CancelChanges();
}

// A null factor and exactly 1 both pass, so the upper bound is inclusive. 1.0001 is just past it
// and is refused with the range message.
TEST_F(RunOutput, CorrectionFactorIsAFraction)
{
    TdcCFMETABOLITEUPSTREAMCATCHMENT list(FDB.get());
    list.Open(omEmpty);
    TdciCFMETABOLITEUPSTREAMCATCHMENT* f = list.Item(list.Insert());
    EXPECT_TRUE(f->Validate(true)) << "a new row's null factor passes";
    f->SetCORRECTIONFACTOR(1);
    EXPECT_TRUE(f->Validate(true));
    f->SetCORRECTIONFACTOR(1.0001);
    EXPECT_EQ(ErrorOf([&] { f->Validate(true); }),
              "Fraction metabolite formed in water from spray drift mass in upstream catchment out of range [0 .. 1]");
    list.CancelChanges();
}

// Checks run in order. The water row needs a distance before its concentration is looked at, and
// zero passes for both fields.
TEST_F(RunOutput, InitialConditionsNeedTheirValuesAndAcceptZero)
{
    const qint64 run = NewRun("Profile");
    TdcINITIALCONCWL water(FDB.get());
    water.Open(omEmpty);
    water.SetRUNID(static_cast<int>(run));
    TdciINITIALCONCWL* w = water.Item(water.Insert());
    EXPECT_EQ(ErrorOf([&] { w->Validate(true); }), "Distance cannot be empty");
    w->SetDISTANCE(0);
    EXPECT_EQ(ErrorOf([&] { w->Validate(true); }), "Concentration cannot be empty");
    w->SetCONCENTRATION(-1);
    EXPECT_EQ(ErrorOf([&] { w->Validate(true); }), "Concentration cannot be less than 0");
    w->SetCONCENTRATION(0);
    EXPECT_TRUE(w->Save());

    TdcINITIALCONCSEDIMENT sediment(FDB.get());
    sediment.Open(omEmpty);
    sediment.SetRUNID(static_cast<int>(run));
    TdciINITIALCONCSEDIMENT* s = sediment.Item(sediment.Insert());
    // The sediment row checks depth, including its sign, before concentration. That is why the
    // negative concentration is only reported once the depth is 0.
    EXPECT_EQ(ErrorOf([&] { s->Validate(true); }), "Depth cannot be empty");
    s->SetDEPTH(-0.01);
    EXPECT_EQ(ErrorOf([&] { s->Validate(true); }), "Depth cannot be less than 0");
    s->SetDEPTH(0);
    s->SetCONCENTRATION(-2);
    EXPECT_EQ(ErrorOf([&] { s->Validate(true); }), "Concentration cannot be less than 0");
    s->SetCONCENTRATION(3);
    EXPECT_TRUE(s->Save());
}

TEST_F(RunOutput, ProfilesSortOnTheirRun)
{
    const qint64 first = NewRun("A"), second = NewRun("B");
    TdcINITIALCONCWL water(FDB.get());
    water.Open(omEmpty);
    // The rows go in as second, first, second. After an ascending sort the first run is at index
    // 0; after a descending sort it is at the last index, 2.
    for (qint64 run : {second, first, second}) {
        water.SetRUNID(static_cast<int>(run));
        TdciINITIALCONCWL* w = water.Item(water.Insert());
        w->SetDISTANCE(1);
        w->SetCONCENTRATION(1);
    }
    water.SortOnRUNID(true);
    EXPECT_EQ(water.Item(0)->RUNID(), first);
    water.SortOnRUNID(false);
    EXPECT_EQ(water.Item(2)->RUNID(), first);
    // SaveAll writes all three unsaved rows together, whatever their sorted order.
    EXPECT_TRUE(water.SaveAll());
    EXPECT_EQ(Count("INITIALCONCWL"), 3);
}
