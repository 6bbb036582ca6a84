/*
 * Checks the TSingleton contract with two small classes. TSample keeps its constructor and
 * destructor private and makes the base a friend, so only CreateSingleton can build it. TDirect
 * has a public constructor so the test can show that direct construction is refused with a
 * message. The first test walks the life cycle: create, get, a refused second create, a refused
 * Destroy, DestroySingleton, and create again.
 */
#include "ErrorOf.h"
#include "Singleton.h"

#include <gtest/gtest.h>

namespace {
class TSample : public TSingleton<TSample> {
    friend class TSingleton<TSample>;

public:
    // The base uses this name in each of its error messages.
    static constexpr const char* SingletonClassName = "TSample";
    int Value = 0;

private:
    explicit TSample(int aValue) : Value(aValue) {}
    ~TSample() override = default;
};

// Reaches the protected constructor the way a direct "Create" would.
class TDirect : public TSingleton<TDirect> {
public:
    static constexpr const char* SingletonClassName = "TDirect";
    // Constructing it outside CreateSingleton raises the error checked in the second test.
    TDirect() = default;
};

}  // namespace

TEST(Singleton, FollowsTheContractWithItsMessages)
{
    EXPECT_FALSE(TSample::Created());
    EXPECT_EQ(ErrorOf([] { TSample::GetSingleton(); }), "Error: Object not created, use TSample.CreateSingleton.");
    TSample::CreateSingleton(5);
    EXPECT_TRUE(TSample::Created());
    EXPECT_EQ(TSample::GetSingleton().Value, 5);
    // The refused second create leaves the first object, with value 5, in place.
    EXPECT_EQ(ErrorOf([] { TSample::CreateSingleton(6); }), "Error: Object already created, use TSample.GetSingleton.");
    EXPECT_EQ(TSample::GetSingleton().Value, 5);
    // Destroy through the instance is refused, and the object still exists afterwards.
    EXPECT_EQ(ErrorOf([] { TSample::GetSingleton().Destroy(); }),
              "Error: Do not use TSample.Destroy, this would destroy the singleton object, use TSample.DestroySingleton !");
    EXPECT_TRUE(TSample::Created());
    TSample::DestroySingleton();
    EXPECT_FALSE(TSample::Created());
    TSample::CreateSingleton(7);
    EXPECT_EQ(TSample::GetSingleton().Value, 7);
    TSample::DestroySingleton();
}

TEST(Singleton, DirectConstructionIsRefused)
{
    EXPECT_EQ(ErrorOf([] { TDirect d; }), "Error: Do not use TDirect.Create, use TDirect.CreateSingleton.");
    TDirect::CreateSingleton();
    EXPECT_TRUE(TDirect::Created());
    TDirect::DestroySingleton();
}
