/*
 * Exercises TIntegerList's editing, search, sorting, text output and cloning, the messages its
 * checks raise, and the SQL IN clauses it writes in groups.
 */
#include "Exceptions.h"
#include "TIntegerList.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(IntegerList, EditsSortsAndFindsValues)
{
    TIntegerList l;
    // Duplicates are kept. The list is 5,3,9,3, and IndexOf answers the first 3, at index 1.
    for (int v : {5, 3, 9, 3}) l.Add(v);
    EXPECT_EQ(l.IndexOf(3), 1);
    EXPECT_EQ(l.IndexOf(4), -1);
    // EnsureContains gives the index of a value already present. Otherwise it appends the value
    // and gives the new index, so 1 lands at 4.
    EXPECT_EQ(l.EnsureContains(9), 2);
    EXPECT_EQ(l.EnsureContains(1), 4);
    // After the replace the list is 7,3,9,3,1, and sorting gives 1,3,3,7,9.
    l.Replace(0, 7);
    l.Sort();
    EXPECT_EQ(l.GetArray(), (std::vector<int>{1, 3, 3, 7, 9}));
    EXPECT_EQ(l.ValuesList().toStdString(), "1,3,3,7,9");
    EXPECT_EQ(l.ValuesList(QStringLiteral("; ")).toStdString(), "1; 3; 3; 7; 9");
    // Text formats each value with the given specifier, so %.3d pads every value to three digits.
    EXPECT_EQ(l.Text(QStringLiteral("|"), QStringLiteral("%.3d")).toStdString(), "001|003|003|007|009");
    l.RemoveLast();
    EXPECT_EQ(l.Count(), 4);

    std::unique_ptr<TIntegerList> target;
    // Cloning without clearing appends to the target, which the first call creates, so two clones
    // of four values give eight. Passing true makes the target equal to the source.
    l.Clone(target, false);
    l.Clone(target, false);
    EXPECT_EQ(target->Count(), 8);
    l.Clone(target, true);
    EXPECT_EQ(target->GetArray(), l.GetArray());
}

TEST(IntegerList, RefusesWithItsMessages)
{
    TIntegerList l;
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message().toStdString();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { l.RemoveLast(); }), "TIntegerList.RemoveLast : Cannot remove anymore.");
    EXPECT_EQ(message([&] { l.Items(0); }), "TIntegerList.GetItem : Internal error.");
    EXPECT_EQ(message([&] { l.Text(",", QString()); }), "TIntegerList.Text : Empty aFormat argument");
    EXPECT_EQ(message([&] { l.SQLIn(QString()); }), "TIntegerList.SQLIn : Empty aField argument");
    EXPECT_THROW(l.ValuesList(QString()), EAssertionFailed);
}

TEST(IntegerList, SQLInWritesGroupsOfAtMost200)
{
    TIntegerList l;
    // An empty list gives an empty string, not an empty IN clause.
    EXPECT_EQ(l.SQLIn(QStringLiteral("ID")).toStdString(), "");
    l.Add(4);
    l.Add(8);
    EXPECT_EQ(l.SQLIn(QStringLiteral("ID")).toStdString(), "(ID IN (4,8))");
    l.Clear();
    // 401 values split into groups of 200, 200 and 1, joined with OR. Each full group has 199
    // commas between its values.
    for (int i = 1; i <= 401; ++i) l.Add(i);
    const QString sql = l.SQLIn(QStringLiteral("RUNID"));
    const QStringList groups = sql.split(QStringLiteral(" OR "));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_TRUE(groups[0].startsWith(QStringLiteral("(RUNID IN (1,2,")));
    EXPECT_TRUE(groups[0].endsWith(QStringLiteral(",200))")));
    EXPECT_EQ(groups[0].count(QLatin1Char(',')), 199);
    EXPECT_EQ(groups[1].count(QLatin1Char(',')), 199);
    EXPECT_EQ(groups[2].toStdString(), "(RUNID IN (401))");
}
