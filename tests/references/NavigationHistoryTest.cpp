// Back and Forward over the places left.
#include <gtest/gtest.h>

#include <string>

#include "references/NavigationHistory.h"

namespace {

TEST(NavigationHistory, BackAndForwardRetraceThePlaces)
{
    TNavigationHistory History;
    EXPECT_FALSE(History.CanGoBack());
    EXPECT_FALSE(History.CanGoForward());
    // Push takes the place being left, not the one being entered.
    History.Push({"a.txt", 10});
    History.Push({"b.txt", 20});
    // Now at c.txt line 30.
    ASSERT_TRUE(History.CanGoBack());
    EXPECT_EQ(History.BackPlace(), (TPlace{"b.txt", 20}));
    // Going back hands over the place being left, which becomes the forward place, and takes b.txt
    // off the back list.
    History.WentBack({"c.txt", 30});
    EXPECT_EQ(History.BackPlace(), (TPlace{"a.txt", 10}));
    ASSERT_TRUE(History.CanGoForward());
    EXPECT_EQ(History.ForwardPlace(), (TPlace{"c.txt", 30}));
    History.WentBack({"b.txt", 21});
    EXPECT_FALSE(History.CanGoBack());
    EXPECT_EQ(History.ForwardPlace(), (TPlace{"b.txt", 21}));
    History.WentForward({"a.txt", 11});
    EXPECT_EQ(History.BackPlace(), (TPlace{"a.txt", 11}));
    EXPECT_EQ(History.ForwardPlace(), (TPlace{"c.txt", 30}));
}

TEST(NavigationHistory, PushDropsThePlacesAhead)
{
    TNavigationHistory History;
    History.Push({"a.txt", 1});
    History.Push({"b.txt", 2});
    History.WentBack({"c.txt", 3});
    // A new jump from a.txt drops c.txt from the places ahead. The back list held one place after
    // WentBack and now holds two.
    History.Push({"a.txt", 4});
    EXPECT_FALSE(History.CanGoForward());
    EXPECT_EQ(History.BackCount(), 2u);
    EXPECT_EQ(History.BackPlace(), (TPlace{"a.txt", 4}));
}

TEST(NavigationHistory, KeepsTheNewestHundredPlaces)
{
    TNavigationHistory History;
    for (size_t I = 0; I < CMaxHistoryPlaces + 5; ++I)
        History.Push({"a.txt", I});
    EXPECT_EQ(History.BackCount(), CMaxHistoryPlaces);
    EXPECT_EQ(History.BackPlace().Line, CMaxHistoryPlaces + 4);
    size_t Oldest = 0;
    // Each WentBack takes one place off the back list, so the loop ends, and adds one ahead, so
    // the forward list ends up at the limit.
    while (History.CanGoBack()) {
        Oldest = History.BackPlace().Line;
        History.WentBack({"b.txt", 0});
    }
    EXPECT_EQ(Oldest, 5u);
    EXPECT_EQ(History.ForwardCount(), CMaxHistoryPlaces);
}

TEST(NavigationHistory, DropForgetsOnePlace)
{
    TNavigationHistory History;
    History.Push({"a.txt", 1});
    History.Push({"gone.txt", 2});
    // Forgets the newest back place without moving it to the forward list, as a step back would.
    History.DropBack();
    EXPECT_EQ(History.BackPlace(), (TPlace{"a.txt", 1}));
    // Uses up the last back place and puts c.txt ahead; dropping that as well leaves both lists
    // empty.
    History.WentBack({"c.txt", 3});
    History.DropForward();
    EXPECT_FALSE(History.CanGoForward());
    EXPECT_FALSE(History.CanGoBack());
}

} // namespace
