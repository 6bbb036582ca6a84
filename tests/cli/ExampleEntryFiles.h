#pragma once

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

// The synthetic drainage and run-off files of the example's runs 4 and 5 under aRoot (the folder
// of PelkaProjects and of the weather files), as the build writes them.
inline void WriteExampleEntryFiles(const QString& aRoot)
{
    QProcess generator;
    generator.start(QStringLiteral(KAVELO_ENTRYGEN),
                    {"--weather", aRoot, "--project", QDir(aRoot).filePath(QStringLiteral("PelkaProjects/Example")), "--applications",
                     QStringLiteral(KAVELO_EXAMPLE_DIR "/PATAPPLICATIONS.csv"), "--scheme", "2", "--crop", "maize", "--substances",
                     "Parent-A,MetSoil-A4,MetSoil-A5"});
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
}
