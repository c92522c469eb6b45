#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/selection/name_table.h>
#include <mervick/text/byte_order.h>

namespace mervick {
namespace {

/// Names of every length up to well past a block, many sharing their start
/// or their end, and bytes of every kind in the eight-byte words.
std::vector<std::string> SampleNames() {
    std::vector<std::string> names = {"",
                                      "A",
                                      "B",
                                      "Alpha",
                                      "Alpha ",
                                      "Alphabet",
                                      "\xFF",
                                      std::string(1, '\0'),
                                      std::string("a\0b", 3)};
    for (std::size_t length : {7, 8, 9, 15, 16, 17, 45, 46, 1500, 70'000}) {
        for (const char fill : {'x', '\x80'}) {
            std::string name(length, fill);
            names.push_back(name);
            name.back() = 'y';
            names.push_back(name);
            name.front() = 'a';
            names.push_back(name);
        }
    }
    for (int i = 0; i < 300; ++i) {
        names.push_back("Zv-" + std::to_string(100'000 + i * 7) + " Card");
    }
    return names;
}

/// The table against a plain map from name to the number of its first
/// addition: names in a sorted run (appended without a search), then in a
/// seeded random order (searched), then a sorted run again, each name given
/// several times.
TEST(NameTable, NumbersEveryNameByItsFirstAdditionInAnyOrder) {
    std::vector<std::string> names = SampleNames();
    std::vector<std::string> order = names;
    std::sort(order.begin(), order.begin() + 100);
    std::mt19937 random(20261218);
    std::shuffle(order.begin() + 100, order.end(), random);
    std::vector<std::string> more = names;
    std::sort(more.begin(), more.end());
    order.insert(order.end(), more.begin(), more.end());
    order.insert(order.end(), names.rbegin(), names.rend());

    NameTable table;
    std::map<std::string, std::uint32_t> model;
    std::vector<std::string_view> views;
    for (const std::string& name : order) {
        const auto expected = model.try_emplace(name, static_cast<std::uint32_t>(model.size()));
        const std::uint32_t number = table.Add(name);
        ASSERT_EQ(number, expected.first->second) << "name of " << name.size() << " bytes";
        if (expected.second) {
            views.push_back(table[number]);
        }
    }
    ASSERT_EQ(table.Size(), model.size());
    for (const auto& [name, number] : model) {
        EXPECT_EQ(table[number], name);
        // A view taken when the name came stays valid as the table grows.
        EXPECT_EQ(views[number].data(), table[number].data());
    }
}

// A copy has names and an index of its own: what either adds later is
// unknown to the other, and both keep numbering from where they stood.
TEST(NameTable, ACopyGrowsApartFromItsOriginal) {
    NameTable original;
    original.Add("Mu");
    original.Add("Alpha");
    original.Add("Omega");
    NameTable copy(original);
    EXPECT_EQ(copy.Add("Beta"), 3u);
    EXPECT_EQ(original.Add("Zeta"), 3u);
    EXPECT_EQ(original.Add("Beta"), 4u);
    EXPECT_EQ(copy.Add("Zeta"), 4u);
    EXPECT_EQ(copy.Add("Alpha"), 1u);
    EXPECT_EQ(original[3], "Zeta");
    EXPECT_EQ(copy[3], "Beta");
    EXPECT_NE(original[0].data(), copy[0].data());
}

// The inline byte helpers against the standard library's own comparison and
// copy, for lengths around the eight-byte words and bytes on both sides of
// 0x80 at every place.
TEST(ByteOrder, AgreesWithTheStandardComparison) {
    std::vector<std::string> texts = {""};
    for (std::size_t length : {1, 7, 8, 9, 15, 16, 17, 24}) {
        const std::string base(length, 'm');
        texts.push_back(base);
        for (std::size_t at = 0; at < length; ++at) {
            for (const char byte : {'\0', 'l', 'n', '\x7F', '\x80', '\xFF'}) {
                std::string changed = base;
                changed[at] = byte;
                texts.push_back(changed);
            }
        }
    }
    const auto sign = [](int order) { return (order > 0) - (order < 0); };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            ASSERT_EQ(CompareBytes(a, b), sign(std::string_view(a).compare(b)))
                << a.size() << " and " << b.size() << " bytes";
            if (a.size() == b.size()) {
                ASSERT_EQ(SameBytes(a.data(), b.data(), a.size()), a == b);
            }
        }
        std::string copy(a.size(), '?');
        CopyBytes(copy.data(), a.data(), a.size());
        EXPECT_EQ(copy, a);
    }
}

}  // namespace
}  // namespace mervick
