/*
 * Checks how TVersionInfo shortens a four-part version and refuses malformed input, and that the
 * application texts name the program after the build's version. Each case creates the singleton
 * and destroys it again, and TearDown removes any singleton a test left behind.
 */
#include "AppTestSupport.h"
#include "TApplicationTexts.h"
#include "TVersionInfo.h"

class VersionInfoTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (TVersionInfo::Created()) TVersionInfo::DestroySingleton();
    }
};

TEST_F(VersionInfoTest, MinimalVersionDropsTrailingZeroParts)
{
    const std::tuple<QString, QString, QString> cases[] = {
        {"6.6.4.0", "", "6.6.4"}, {"0.0.0.0", "", ""},         {"6.0.0.1", "", "6.0.0.1"},
        {"6.6.0.0", "", "6.6"},   {"6.6.4.0", "beta2", "6.6.4 beta2"}, {"10.0.1.0", "", "10.0.1"},
    };
    for (const auto& [version, beta, expected] : cases) {
        TVersionInfo::CreateSingleton(version, beta);
        EXPECT_EQ(TVersionInfo::GetSingleton().MinimalVersion(), expected) << version.toStdString();
        TVersionInfo::DestroySingleton();
    }
}

TEST_F(VersionInfoTest, WithoutVersionNumbersCreationFails)
{
    // Three parts, a part that is not a number and plain text all fail with the same message.
    for (const char* text : {"6.6.4", "6.6.x.0", "six"}) {
        try {
            TVersionInfo::CreateSingleton(QString(text));
            ADD_FAILURE() << text;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), "No version information found");
        }
    }
}

TEST_F(VersionInfoTest, TheBuildsVersionNamesTheProgram)
{
    // Without arguments the version comes from the build, so the comparisons check two sources
    // against each other instead of fixed numbers.
    const TVersionInfo& info = TVersionInfo::CreateSingleton();
    EXPECT_EQ(info.MinimalVersion(), TApplicationTexts::Version());
    EXPECT_EQ(info.BuildDateAsDate(), EncodeDate(2020, 4, 21));
    EXPECT_EQ(TApplicationTexts::ApplicationNameVersion(), "FOCUS_KAVELO_" + TApplicationTexts::Version());
    EXPECT_EQ(TApplicationTexts::ApplicationNameFileVersion(),
              TApplicationTexts::ApplicationNameVersion() + " [" + info.MajorVersion() + "." + info.MinorVersion() + "." +
                  info.Release() + "]");
}
