/*
 * Checks that a registry keyed by type returns the very objects it was given, and destroys those
 * it owns in reverse order while leaving an outside one alone.
 */
#include "support/service_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Trace
{
    std::vector<std::string> destroyed;
};

struct First
{
    explicit First(Trace *t) : trace(t) {}
    Trace *trace;
    ~First() { trace->destroyed.push_back("first"); }
};
struct Second
{
    explicit Second(Trace *t) : trace(t) {}
    Trace *trace;
    ~Second() { trace->destroyed.push_back("second"); }
};
struct Outside
{
    int value = 7;
};

TEST(ServiceRegistry, TypedLookupOwnershipAndOrder)
{
    // Must outlive the registry: the destructors of First and Second write here when the inner
    // block ends.
    Trace trace;
    Outside outside;
    {
        ServiceRegistry registry;
        registry.add(std::make_unique<First>(&trace));
        registry.add(std::make_unique<Second>(&trace));
        registry.addExternal(outside);

        EXPECT_EQ(registry.get<Outside>().value, 7);
        EXPECT_EQ(&registry.get<Outside>(), &outside);
        EXPECT_TRUE(registry.has<First>());
        // For a type that was not registered, find gives null where get throws.
        EXPECT_EQ(registry.find<int>(), nullptr);
        EXPECT_THROW(registry.get<int>(), std::logic_error);
        EXPECT_THROW(registry.addExternal(outside), std::logic_error);
        // Still three, so the refused second addExternal left no extra entry.
        ASSERT_EQ(registry.order().size(), 3u);
        EXPECT_EQ(registry.order()[0], std::type_index(typeid(First)));
        EXPECT_EQ(registry.order()[2], std::type_index(typeid(Outside)));
    }
    // Owned services go in reverse order of registration; outside ones stay.
    EXPECT_EQ(trace.destroyed, (std::vector<std::string>{"second", "first"}));
}

} // namespace
