/*
 * Checks four small helpers on their own, without an engine or a Lua state. The two string
 * functions are run over tables of inputs and results. The counter is tested with threads that
 * compete for one value, where a lost update changes the final number. The singleton test creates
 * and deletes instances by hand, because asking for the instance does not create it.
 */
#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Classes/AtomicCounter.h"
#include "Classes/Singleton.h"
#include "Classes/StringSplit.h"

using Tokens = std::vector<std::string>;

// Empty tokens are dropped, and a maxCount of 0 means no limit. With a limit of 2, "a,b,c,d" is
// cut twice and the rest stays whole as "c,d". A leading delimiter uses up a cut too, as the third
// row shows. Empty text gives one empty token, but ",,," gives none.
TEST(SplitTest, CaseTable) {
    struct Case {
        std::string text;
        std::string delimiters;
        unsigned maxCount;
        Tokens expected;
    } cases[] = {
        {"a,b,,c,", ",", 0, {"a", "b", "c"}},
        {"a,b,,c,", ",", 1, {"a", "b,,c,"}},
        {",a,b,,c,", ",", 1, {"a,b,,c,"}},
        {"a b\tc", " \t", 0, {"a", "b", "c"}},
        {"a,b;c", ",;", 2, {"a", "b", "c"}},
        {"a,b,c,d", ",", 2, {"a", "b", "c,d"}},
        {"", ",", 0, {""}},
        {",,,", ",", 0, {}},
        {"abc", ",", 0, {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.text, c.delimiters, c.maxCount), c.expected) << "'" << c.text << "' max " << c.maxCount;
}

TEST(SplitTest, SplitFilename) {
    struct Case {
        std::string path, directory, name;
    } cases[] = {
        {"a/b/c.lua", "a/b/", "c.lua"},
        {"c.lua", "", "c.lua"},
        {"a/b/", "a/b/", ""},
        {"/x", "/", "x"},
    };
    for (const Case& c : cases) {
        // Both outputs start with junk to show that they are overwritten even when the result is
        // empty.
        std::string directory = "junk", name = "junk";
        splitFilename(c.path, directory, name);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST(AtomicCounterTest, ConcurrentIncrementsAndCompareAndSwap) {
    AtomicCounter counter;
    auto work = [&counter] {
        for (int i = 0; i < 1000000; ++i) ++counter;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter.value(), 2000000);

    AtomicCounter c(5);
    EXPECT_TRUE(c.cas(5, 7));
    EXPECT_EQ(c.value(), 7);
    c = 6;
    // The value is 6 and not the expected 5, so the swap fails and leaves it alone.
    EXPECT_FALSE(c.cas(5, 7));
    EXPECT_EQ(c.value(), 6);
    AtomicCounter one(1);
    EXPECT_EQ(--one, 0);
    AtomicCounter copy(c);
    EXPECT_EQ(copy.value(), 6);

    // Racing compare-and-swaps from 0 to a thread's own number: exactly one wins.
    AtomicCounter flag(0);
    std::vector<std::thread> threads;
    std::atomic<int> winners{0};
    for (int t = 1; t <= 8; ++t)
        threads.emplace_back([&flag, &winners, t] {
            // No thread writes 0, so once one swap succeeds the others find a value other than 0
            // and fail.
            if (flag.cas(0, t)) ++winners;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_NE(flag.value(), 0);
}

namespace {
class Service : public Singleton<Service> {};
}  // namespace

TEST(SingletonTest, SecondInstanceFailsTheAssertionAndFirstStays) {
    EXPECT_EQ(Service::getSingletonPtr(), nullptr);
    EXPECT_THROW(Service::getSingleton(), Poco::AssertionViolationException);
    auto* first = new Service;
    EXPECT_EQ(&Service::getSingleton(), first);
    try {
        // The constructor throws, so no destructor runs for this object and the pointer to the
        // first instance is kept.
        Service second;
        FAIL() << "a second instance was made";
    } catch (const Poco::AssertionViolationException& e) {
        std::string text = e.displayText();
        EXPECT_NE(text.find("!ms_Singleton"), std::string::npos) << text;
        EXPECT_NE(text.find("Classes/Singleton.h"), std::string::npos) << text;
        EXPECT_NE(text.find("13"), std::string::npos) << text;
    }
    EXPECT_EQ(Service::getSingletonPtr(), first);
    delete first;
    EXPECT_EQ(Service::getSingletonPtr(), nullptr);
    auto* again = new Service;  // a new instance after the old one is gone
    EXPECT_EQ(Service::getSingletonPtr(), again);
    delete again;
}
