// What happens when the world under the program goes wrong: card data that
// changes between load and build, saves that cannot complete, deck lists
// that are not files or are huge, and names made of awkward bytes. In every
// case the failure is clean and nothing the player had is lost.

#include <algorithm>
#include <as_nobody.h>
#include <card_fixtures.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <scratch_dir.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_save.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

namespace fs = std::filesystem;
using testing::PassingCard;
using testing::ReadFileBytes;
using testing::ScratchDir;
using testing::UseCards;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Loaded final {
    Selection selection;
    DeckLineList cardList;
    HqChoices hq;
};

Loaded Load(const fs::path& deckList, Global& global) {
    InputStream in = OpenDeckListFile(deckList);
    DeckListReader reader(in, deckList.string());
    Loaded loaded;
    CardData cards(global);
    LoadSelection(reader, cards, loaded.selection, loaded.cardList, loaded.hq);
    return loaded;
}

// --- Card data that changes between load and build --------------------------

struct CardDataDamage final {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* expectedText;  // part of the message besides the path
};

class CardDataDamaged : public ::testing::TestWithParam<CardDataDamage> {};

TEST_P(CardDataDamaged, BuildFailsCleanlyAndTheSelectionSurvives) {
    ScratchDir dir;
    Global global;
    // Sorted: Alpha is record 0, Zeta record 3, so a lookup of Zeta must read
    // past record 1.
    UseCards(dir, global,
             {PassingCard("Alpha", 'A'), PassingCard("Beta", 'A'), PassingCard("Gamma", 'B'),
              PassingCard("Zeta", 'E')});
    const fs::path cards = global.CardDataPath();
    const std::string goodBytes = ReadFileBytes(cards);
    WriteBytes(dir / "selection.txt", "2\tAlpha\r\n3\tZeta\r\n");
    const Loaded loaded = Load(dir / "selection.txt", global);
    ASSERT_EQ(loaded.selection.Total(DrawType::Enhancement), 3);

    RefineSettings settings;
    ResetRefineSettings(settings);
    BuildRequest request;
    request.limits = {1, 0, 2, 0, 0};
    request.seed = 7;
    const BuiltDeck before = BuildDeck(loaded.selection, settings, global, request);
    ASSERT_EQ(before.size(), 2u);

    GetParam().damage(cards);

    const Selection kept = loaded.selection;
    try {
        (void)BuildDeck(loaded.selection, settings, global, request);
        FAIL() << "the build went on over damaged card data";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find(cards.string()), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(GetParam().expectedText), std::string::npos)
            << error.what();
    }
    CardData cardData(global);
    EXPECT_THROW((void)CountAvailable(DrawType::Enhancement, loaded.selection, settings, cardData),
                 IoError);
    EXPECT_EQ(loaded.selection.lists, kept.lists);
    EXPECT_EQ(loaded.selection.totals, kept.totals);

    // Once the file is whole again, the same selection builds the same deck.
    fs::remove_all(cards);
    WriteBytes(cards, goodBytes);
    EXPECT_EQ(BuildDeck(loaded.selection, settings, global, request), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CardDataDamaged,
    ::testing::Values(
        CardDataDamage{"Deleted", [](const fs::path& p) { fs::remove(p); }, "No such file"},
        // Cut in place after the load read the longer file: the build reads
        // the file as it is now and meets its partial record.
        CardDataDamage{"TruncatedToAPartialRecord",
                       [](const fs::path& p) { fs::resize_file(p, kRecordSize + 50); }, "record 1"},
        CardDataDamage{"ReplacedByADirectory",
                       [](const fs::path& p) {
                           fs::remove(p);
                           fs::create_directory(p);
                       },
                       "Is a directory"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Saves that cannot complete ---------------------------------------------

BuiltDeck BigDeck(std::size_t lines) {
    BuiltDeck deck;
    for (std::size_t i = 0; i < lines; ++i) {
        deck.push_back({1, "Card " + std::to_string(i) + std::string(35, 'x')});
    }
    return deck;
}

/// A 64 KiB tmpfs mounted for one test and unmounted after it.
class SmallDisk final {
public:
    explicit SmallDisk(const fs::path& at) : m_at(at) {
        fs::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0) {
            m_mounted = true;
        } else {
            m_error = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount(m_at.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }

private:
    fs::path m_at;
    bool m_mounted = false;
    std::string m_error;
};

TEST(SaveFaults, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    ScratchDir dir;
    SmallDisk disk(dir / "disk");
    if (!disk.Mounted()) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.Error()
                     << "); the failing-writer seam covers the same path";
    }
    const fs::path target = dir / "disk" / "deck.txt";
    const BuiltDeck oldDeck = {{3, "Old Card"}, {1, "Other"}};
    SaveDeckFile(target, oldDeck);
    const std::string oldBytes = ReadFileBytes(target);

    const BuiltDeck big = BigDeck(2000);  // about 100 KB, more than the disk holds
    ASSERT_GT(DeckFileBytes(big).size(), 64u * 1024u);
    try {
        SaveDeckFile(target, big);
        FAIL() << "a save larger than the disk reported success";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(ReadFileBytes(target), oldBytes);
    EXPECT_EQ(FolderEntries(dir / "disk"), std::vector<std::string>{"deck.txt"});

    // The space the failed temporary took is free again: a normal save fits.
    const BuiltDeck small = BigDeck(300);
    SaveDeckFile(target, small);
    EXPECT_EQ(ReadFileBytes(target), DeckFileBytes(small));
}

TEST(SaveFaults, AReadOnlyFolderKeepsTheOldFile) {
    // Permission bits stop no root process, so the save runs as nobody.
    ScratchDir dir;
    const fs::path folder = dir / "locked";
    fs::create_directory(folder);
    const fs::path target = folder / "deck.txt";
    SaveDeckFile(target, {{2, "Kept"}});
    fs::permissions(target, fs::perms::all);  // the file alone would be writable
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const std::string oldBytes = ReadFileBytes(target);

    const std::string outcome = testing::AsNobody([&]() -> std::string {
        try {
            SaveDeckFile(target, {{9, "Lost"}});
            return "saved into a folder nobody may write";
        } catch (const IoError&) {
            return "";
        }
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(ReadFileBytes(target), oldBytes);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"deck.txt"});
}

// --- Deck lists that are not plain files, or are huge -------------------------

TEST(DeckListFaults, NonFilesAreRefusedWithoutWaiting) {
    ScratchDir dir;
    const fs::path folder = dir / "folder.txt";
    fs::create_directory(folder);
    const fs::path fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const fs::path missing = dir / "missing.txt";

    for (const fs::path& path : {folder, fifo, missing}) {
        SCOPED_TRACE(path.string());
        try {
            (void)OpenDeckListFile(path);
            FAIL() << "opened a deck list that is not a file";
        } catch (const IoError& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
    }
}

TEST(DeckListFaults, AReadErrorIsAnIoFailureNamingTheFile) {
    // The kernel calls this a regular file, yet reading its first page fails
    // with EIO: a read error in the middle of a load, on demand.
    const fs::path path = "/proc/self/mem";
    InputStream file = OpenDeckListFile(path);
    DeckListReader reader(file, path.string());
    Global global;
    Selection selection;
    DeckLineList cardList;
    HqChoices hq;
    CardData cards(global);
    try {
        LoadSelection(reader, cards, selection, cardList, hq);
        FAIL() << "read a file whose reading fails";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
}

/// Peak resident memory in KiB since the last Reset.
class PeakMemory final {
public:
    PeakMemory() {
        // Writing 5 to clear_refs resets the peak to the current size, so the
        // figure belongs to this test alone, not to the whole test program.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        m_resettable = clear.good();
        m_start = m_resettable ? Field("VmHWM:") : RusagePeak();
    }
    long GrowthKiB() const { return (m_resettable ? Field("VmHWM:") : RusagePeak()) - m_start; }

private:
    static long Field(const std::string& key) {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word) {
            if (word == key) {
                long kib = 0;
                status >> kib;
                return kib;
            }
        }
        return 0;
    }
    static long RusagePeak() {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
    bool m_resettable = false;
    long m_start = 0;
};

struct HugeDeckList final {
    const char* name;
    std::string head;  // written once before the garbage
    bool loads;        // whether the load succeeds (finding nothing)
};

class HugeDeckLists : public ::testing::TestWithParam<HugeDeckList> {};

TEST_P(HugeDeckLists, FailOrLoadInBoundedMemory) {
    ScratchDir dir;
    Global global;
    UseCards(dir, global, {PassingCard("Alpha", 'A')});
    const fs::path path = dir / "huge.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << GetParam().head;
        // 100 MB of bytes from 'A' to 'Z' and beyond, with neither TAB nor
        // CR nor LF, so one field runs through the whole file.
        std::string chunk(1 << 20, '\0');
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            chunk[i] = static_cast<char>('A' + (i * 7919) % 60);
        }
        for (int i = 0; i < 100; ++i)
            out << chunk;
        ASSERT_TRUE(out.good());
    }

    const PeakMemory peak;
    bool loaded = false;
    Loaded result;
    try {
        result = Load(path, global);
        loaded = true;
    } catch (const ConversionError& error) {
        EXPECT_LT(std::string(error.what()).size(), 200u) << "the message holds the whole field";
    }
    const long growthKiB = peak.GrowthKiB();
    EXPECT_EQ(loaded, GetParam().loads);
    if (loaded) {
        EXPECT_TRUE(result.cardList.Empty());
        EXPECT_TRUE(result.selection.List(DrawType::Asset).empty());
    }
    EXPECT_LT(growthKiB, 16 * 1024) << "peak memory grew by " << growthKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Faults, HugeDeckLists,
                         ::testing::Values(HugeDeckList{"CountWithoutTab", "", false},
                                           HugeDeckList{"NameWithoutLineEnd", "1\t", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Hostile names -------------------------------------------------------------

TEST(HostileNames, BuildSaveAndReloadByteForByte) {
    const std::vector<std::string> names = {
        "<b>Bold</b>",
        "Salt & Pepper",
        "\"Double\" and 'single'",
        "Tab\tInside",
        std::string("Ctl\x01\x02\x1b\x7f", 7),
        "\x80\x9f\xa0\xe9\xff",
        " Leading and trailing ",
        std::string(45, '&'),
    };
    const std::string hqName = "<HQ> & \"Co\" \xe9";

    ScratchDir dir;
    Global global;
    std::vector<tools::CardFields> cards;
    for (const std::string& name : names)
        cards.push_back(PassingCard(name, 'A'));
    cards.push_back(PassingCard(hqName, 'H'));
    UseCards(dir, global, cards);

    std::string deckList;
    for (const std::string& name : names)
        deckList += "2\t" + name + "\r\n";
    deckList += "1\t" + hqName + "\r\n";
    WriteBytes(dir / "hostile.txt", deckList);

    const Loaded loaded = Load(dir / "hostile.txt", global);
    ASSERT_EQ(loaded.cardList.Size(), names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(loaded.cardList.Text(i), FormatDeckLine(2, names[i]));
    }
    ASSERT_EQ(loaded.selection.hqList.size(), 2u);
    EXPECT_EQ(loaded.selection.hqList[1].name, hqName);

    RefineSettings settings;
    ResetRefineSettings(settings);
    BuildRequest request;
    request.hqText = hqName;
    request.limits = {static_cast<std::int32_t>(2 * names.size()), 0, 0, 0, 0};
    const BuiltDeck deck = BuildDeck(loaded.selection, settings, global, request);
    ASSERT_EQ(deck.size(), names.size() + 1);

    const fs::path saved = dir / "saved.txt";
    SaveDeckFile(saved, deck);
    const std::string bytes = ReadFileBytes(saved);
    std::size_t expectedSize = 0;
    for (const std::string& name : names) {
        const std::string line = "2\t" + name + "\r\n";
        EXPECT_NE(bytes.find(line), std::string::npos) << "missing: " << name;
        expectedSize += line.size();
    }
    EXPECT_NE(bytes.find("1\t" + hqName + "\r\n"), std::string::npos);
    expectedSize += hqName.size() + 4;
    EXPECT_EQ(bytes.size(), expectedSize);

    const Loaded again = Load(saved, global);
    std::vector<CardEntry> expected;
    for (const std::string& name : names)
        expected.push_back({2, name});
    std::vector<CardEntry> reloaded = again.selection.List(DrawType::Asset);
    const auto byName = [](const CardEntry& a, const CardEntry& b) { return a.name < b.name; };
    std::sort(expected.begin(), expected.end(), byName);
    std::sort(reloaded.begin(), reloaded.end(), byName);
    EXPECT_EQ(reloaded, expected);
    ASSERT_EQ(again.selection.hqList.size(), 2u);
    EXPECT_EQ(again.selection.hqList[1].name, hqName);
}

}  // namespace
}  // namespace mervick
