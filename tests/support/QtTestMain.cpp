#include <QCoreApplication>

#include <gtest/gtest.h>

// Tests of code that waits in an event loop, or posts to one, need the application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
