/*
 * Exercises TScriptedDialogs, which answers dialogs from a script built with Expect, and
 * DialogOffers, which tells which results a button set allows. Each Expect names a dialog kind, a
 * text the shown message must contain, and optionally the button or file name to answer with. The
 * dialogs must come in that order. A mismatch, a button the dialog lacks or an expectation never
 * shown is reported as a nonfatal gtest failure.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ScriptedDialogsTest, ExpectedDialogsAreAnsweredInOrder)
{
    TScriptedDialogs d;
    d.Expect("warning", "careful").Expect("question", "Save", QString("No")).Expect("save file", "Export", QString("/tmp/a.png"));
    d.ShowWarning("Be careful.");
    EXPECT_EQ(d.AskYesNoCancel("Save changes?"), TDialogResult::No);
    EXPECT_EQ(d.SaveFileName("Export graph", "PNG files (*.png)|*.png", "/tmp/graph.png"), "/tmp/a.png");
    EXPECT_TRUE(d.AllShown());
    // Log holds one line per dialog shown, in order, so index 1 is the question.
    EXPECT_EQ(d.Log[1], "question: Save changes? (confirmation, default Yes)");
}

TEST(ScriptedDialogsTest, EveryDeviationFromTheScriptFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogs d;
            d.ShowInformation("not announced");
        },
        "unexpected dialog: information: not announced");
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogs d;
            d.Expect("error", "disk");
            d.ShowWarning("disk full");
        },
        "expected error with \"disk\", shown: warning: disk full");
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogs d;
            d.Expect("error", "disk");
            d.ShowError("network down");
        },
        "expected error with \"disk\"");
    // Yes is not a button of an OK/Cancel question, so the scripted answer is refused and
    // AskOKCancel returns false.
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogs d;
            d.Expect("question", "Delete", QString("Yes"));
            EXPECT_FALSE(d.AskOKCancel("Delete it?"));
        },
        "no button \"Yes\" on the question: Delete it?");
    // With no dialog shown, the unmet expectation can only be reported when d is destroyed at the
    // end of the block.
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedDialogs d;
            d.Expect("information", "done");
        },
        "expected dialog not shown: information with \"done\"");
}

TEST(DialogButtonsTest, EachButtonSetOffersItsButtons)
{
    using B = TDialogButtons;
    using R = TDialogResult;
    EXPECT_TRUE(DialogOffers(B::YesNo, R::No));
    EXPECT_FALSE(DialogOffers(B::YesNo, R::Cancel));
    EXPECT_TRUE(DialogOffers(B::YesNoCancel, R::Cancel));
    EXPECT_FALSE(DialogOffers(B::YesNoCancel, R::OK));
    EXPECT_TRUE(DialogOffers(B::OKCancel, R::OK));
    EXPECT_FALSE(DialogOffers(B::OKCancel, R::Yes));
    EXPECT_TRUE(DialogOffers(B::YesCancel, R::Yes));
    EXPECT_FALSE(DialogOffers(B::YesCancel, R::No));
}
