#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

#include <mervick/commands/build_history.h>

namespace mervick {
namespace {

using History = BuildHistory<int>;

History Of(std::initializer_list<int> builds) {
    History history;
    for (const int build : builds) {
        history.Add(build);
    }
    return history;
}

/// Every build from the oldest: steps back to it, then forward to the
/// newest, where it leaves the history.
std::vector<int> Walk(History& history) {
    while (history.Back() != nullptr) {
    }
    std::vector<int> builds;
    if (const int* first = history.Shown()) {
        builds.push_back(*first);
    }
    while (const int* next = history.Forward()) {
        builds.push_back(*next);
    }
    return builds;
}

TEST(BuildHistoryTest, StepsBackAndForwardOnlyWhereThereIsABuild) {
    History history;
    EXPECT_EQ(history.Shown(), nullptr);
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.Back(), nullptr);
    EXPECT_EQ(history.Forward(), nullptr);

    history = Of({1, 2, 3});
    ASSERT_NE(history.Shown(), nullptr);
    EXPECT_EQ(*history.Shown(), 3);
    EXPECT_FALSE(history.CanGoForward());
    const std::vector<int> steps{*history.Back(), *history.Back()};
    EXPECT_EQ(steps, (std::vector<int>{2, 1}));
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_EQ(history.Back(), nullptr);
    EXPECT_EQ(*history.Shown(), 1);  // a refused step changes nothing
    EXPECT_TRUE(history.CanGoForward());
    EXPECT_EQ(*history.Forward(), 2);
    EXPECT_EQ(*history.Forward(), 3);
    EXPECT_EQ(history.Forward(), nullptr);
    EXPECT_EQ(*history.Shown(), 3);
}

TEST(BuildHistoryTest, ANewBuildAfterSteppingBackDropsTheBuildsAhead) {
    History history = Of({1, 2, 3});
    history.Back();
    history.Back();
    history.Add(4);
    EXPECT_EQ(*history.Shown(), 4);
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(Walk(history), (std::vector<int>{1, 4}));
    EXPECT_EQ(*history.Shown(), 4);
}

TEST(BuildHistoryTest, KeepsTheLastFiftyBuilds) {
    History history;
    for (int build = 1; build <= 55; ++build) {
        history.Add(build);
    }
    EXPECT_EQ(history.Size(), History::kMaxBuilds);
    const std::vector<int> builds = Walk(history);
    ASSERT_EQ(builds.size(), 50U);
    EXPECT_EQ(builds.front(), 6);  // the five oldest are gone
    EXPECT_EQ(builds.back(), 55);
    // Stepped back to the oldest, a new build still drops from the front
    // only once the ones ahead are gone.
    while (history.Back() != nullptr) {
    }
    history.Add(56);
    EXPECT_EQ(Walk(history), (std::vector<int>{6, 56}));
}

TEST(BuildHistoryTest, AFailedBuildLeavesTheHistoryAndBackShowsTheLastBuildAgain) {
    History history = Of({1, 2});
    history.Leave();
    EXPECT_EQ(history.Shown(), nullptr);
    EXPECT_EQ(history.Size(), 2U);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(*history.Back(), 2);
    EXPECT_EQ(*history.Back(), 1);

    // Left while an older build was shown, Forward goes on from it.
    history.Leave();
    EXPECT_EQ(*history.Forward(), 2);

    // Nothing built yet: leaving gives nowhere to go back to.
    History empty;
    empty.Leave();
    EXPECT_FALSE(empty.CanGoBack());
    EXPECT_EQ(empty.Back(), nullptr);
}

}  // namespace
}  // namespace mervick
