/*
 * Tests the preference store on real files in temporary folders, from typed reads and writes to
 * files that are damaged, locked or left behind by a crash. A typical test prepares a folder,
 * opens a store with a recording log, acts on it, and then checks values, files and the number of
 * log lines. Many close the store and open the folder again, so that the values must come from
 * disk and not from memory. Where the file itself matters, a second plain SQLite connection or a
 * byte copy inspects or alters it. When a connection is closed matters throughout, because closing
 * the last one merges the write-ahead log into the main file and deletes it.
 */
#include "runtime/store/sqlite_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "raw_db.h"
#include "runtime/host/recording_log.h"
#include "support/temp_dir.h"

namespace cb::runtime {
namespace {
using namespace std::string_literals;
using test::RawDb;
using test::TempDir;

std::vector<PrefEntry> sorted(std::vector<PrefEntry> entries) {
    // Keys compare byte by byte, so "" comes first and "Level" stands before "coins", capitals
    // preceding small letters. The result is compared directly with keys(), which therefore has to
    // return that same order.
    std::sort(entries.begin(), entries.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return entries;
}

void write(SqlitePrefs& prefs, const PrefEntry& e) {
    if (const auto* i = std::get_if<std::int32_t>(&e.value))
        prefs.set_int(e.key, *i);
    else
        prefs.set_string(e.key, std::get<std::string>(e.value));
}

const std::vector<PrefEntry>& sample_entries() {
    // "a\0b"s is three bytes long and would shrink to "a" if it passed through a plain C string.
    // The key containing a quote and SQL text comes back whole only if keys are not pasted into
    // statements as they are. The empty key is an ordinary key.
    static const std::vector<PrefEntry> entries{
        {"Level", 3},
        {"level", 7},  // keys are case-sensitive
        {"coins", INT32_MAX},
        {"debt", INT32_MIN},
        {"zero", 0},
        {"name", "Straße 🚌"s},
        {"empty", ""s},
        {"with nul", "a\0b"s},
        {"x'); DROP TABLE prefs; --", "kept"s},
        {"", "empty key"s},
        {"line\nbreak", 12},
    };
    return entries;
}

TEST(SqlitePrefs, WritesAreReadBackAtOnceAndAfterReopening) {
    TempDir dir;
    RecordingLog log;
    {
        auto prefs = SqlitePrefs::open(dir.path(), log);
        ASSERT_NE(prefs, nullptr);
        for (const PrefEntry& e : sample_entries()) write(*prefs, e);
        // The entries were written unsorted, so the order seen here is made by the store.
        EXPECT_EQ(prefs->keys(), sorted(sample_entries()));
    }
    auto reopened = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->keys(), sorted(sample_entries()));
    EXPECT_EQ(reopened->get_int("Level"), 3);
    EXPECT_EQ(reopened->get_int("level"), 7);
    // "Level" and "level" both exist, yet a third spelling finds neither: lookup does not fold
    // case.
    EXPECT_FALSE(reopened->has_key("LEVEL"));
    EXPECT_EQ(reopened->get_string("with nul"), "a\0b"s);
    EXPECT_TRUE(log.lines().empty());
}

// A new file, and the empty one a crash right after its creation leaves, get their first page
// without a rollback journal: they still end up in WAL mode and keep what is written.
TEST(SqlitePrefs, ANewOrEmptyFileBecomesAWriteAheadLoggedStore) {
    for (const bool empty_file : {false, true}) {
        SCOPED_TRACE(empty_file ? "an empty file" : "no file");
        TempDir dir;
        // SQLite accepts a file of zero length as an empty database, so this must not be treated
        // as damage.
        if (empty_file) test::write_file(dir / "prefs.db", "");
        RecordingLog log;
        {
            auto prefs = SqlitePrefs::open(dir.path(), log);
            ASSERT_NE(prefs, nullptr);
            prefs->set_int("coins", 5);
        }
        // WAL mode is recorded in the database file, so a fresh connection that never asked for it
        // still reports it. The temporary connection closes at the end of this statement, before
        // the store is opened again.
        EXPECT_EQ(RawDb(dir / "prefs.db").text("PRAGMA journal_mode"), "wal");
        auto reopened = SqlitePrefs::open(dir.path(), log);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->get_int("coins"), 5);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(SqlitePrefs, IntegersAndStringsAreKeptApart) {
    TempDir dir;
    RecordingLog log;
    auto prefs = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(prefs, nullptr);

    prefs->set_int("coins", 5);
    prefs->set_string("title", "42");
    // There is no conversion between the types: 5 is not turned into "5", nor the text "42" into a
    // number. A key of the other type reads like an absent one.
    EXPECT_EQ(prefs->get_string("coins", "fallback"), "fallback");
    EXPECT_EQ(prefs->get_int("title", -1), -1);

    // A write with the other type replaces the value and its type.
    prefs->set_string("coins", "five");
    prefs->set_int("title", 42);
    // Run on the live store and again on the reopened one, so that what it serves before closing
    // and what it wrote to disk must agree.
    const auto check = [](const SqlitePrefs& p) {
        EXPECT_EQ(p.get_int("coins", -1), -1);
        EXPECT_EQ(p.get_string("coins"), "five");
        EXPECT_EQ(p.get_int("title"), 42);
        EXPECT_EQ(p.get_string("title", "none"), "none");
        EXPECT_EQ(p.keys(), (std::vector<PrefEntry>{{"coins", "five"s}, {"title", 42}}));
    };
    check(*prefs);
    // This resets the pointer and so closes the store. The store's own reset(), called with an
    // arrow, deletes the entries instead.
    prefs.reset();
    auto reopened = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(reopened, nullptr);
    check(*reopened);
}

TEST(SqlitePrefs, AbsentKeysReadAsTheFallback) {
    TempDir dir;
    RecordingLog log;
    auto prefs = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->has_key("missing"));
    EXPECT_EQ(prefs->get_int("missing"), 0);
    EXPECT_EQ(prefs->get_int("missing", 17), 17);
    EXPECT_EQ(prefs->get_string("missing"), "");
    EXPECT_EQ(prefs->get_string("missing", "dflt"), "dflt");
    // The null result lets a caller tell an absent key from a stored 0 or empty string, which
    // get_int and get_string cannot do with their default fallbacks.
    EXPECT_EQ(prefs->find("missing"), nullptr);
}

TEST(SqlitePrefs, ListenerRunsOnceTheWriteIsOnDisk) {
    TempDir dir;
    RecordingLog log;
    auto prefs = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(prefs, nullptr);

    std::vector<std::string> heard;
    prefs->set_write_listener([&](std::string_view key, const PrefValue& value) {
        // Another connection already sees the committed row.
        RawDb other(dir / "prefs.db");
        // The keys used in this test contain no quotes, so they can be put straight into the SQL
        // text.
        const auto stored = other.text("SELECT type || ':' || value FROM prefs WHERE key = '" + std::string(key) + "'");
        // Setting stars to 3 gives "stars=int:3 stored int:3". A listener called before the commit
        // would find no row the first time and report "stored nothing".
        heard.push_back(std::string(key) + "=" + std::string(type_name(value)) + ":" +
                        (std::holds_alternative<std::int32_t>(value) ? std::to_string(std::get<std::int32_t>(value))
                                                                     : std::get<std::string>(value)) +
                        " stored " + stored.value_or("nothing"));
    });
    prefs->set_int("stars", 3);
    prefs->set_string("bus", "red");
    // Overwriting a key shows that the listener waits for the new value: a call made too early
    // would still read int:3 from the file.
    prefs->set_int("stars", 4);
    EXPECT_EQ(heard, (std::vector<std::string>{"stars=int:3 stored int:3", "bus=string:red stored string:red",
                                               "stars=int:4 stored int:4"}));
}

TEST(SqlitePrefs, ResetDeletesEveryEntryDurably) {
    TempDir dir;
    RecordingLog log;
    {
        auto prefs = SqlitePrefs::open(dir.path(), log);
        ASSERT_NE(prefs, nullptr);
        prefs->set_int("a", 1);
        prefs->set_string("b", "two");
        EXPECT_TRUE(prefs->reset());
        EXPECT_TRUE(prefs->keys().empty());
        EXPECT_FALSE(prefs->has_key("a"));
        // The store must stay usable after a reset, and this later entry has to be the only one
        // found on reopening.
        prefs->set_int("c", 3);
    }
    auto reopened = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->keys(), (std::vector<PrefEntry>{{"c", 3}}));
}

TEST(SqlitePrefs, FailedWriteIsOneErrorLineAndChangesNothing) {
    TempDir dir;
    RecordingLog log;
    SqlitePrefs::Options options;
    // The lock below is held by this same thread, so waiting could never see it released. With no
    // timeout the write fails at once.
    options.busy_timeout = std::chrono::milliseconds(0);
    auto prefs = SqlitePrefs::open(dir.path(), log, options);
    ASSERT_NE(prefs, nullptr);
    int heard = 0;
    prefs->set_write_listener([&](std::string_view, const PrefValue&) { ++heard; });
    prefs->set_int("coins", 10);
    EXPECT_TRUE(prefs->saves());

    {
        // Another process holds the file's write lock, so no write can commit.
        RawDb other(dir / "prefs.db");
        // BEGIN IMMEDIATE takes the write lock without changing anything. In WAL mode others can
        // still read, but nobody else can commit.
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_FALSE(prefs->try_set_int("coins", 99));
        // try_set_int reports failure through its result, while set_string returns nothing; for
        // this call the log line and saves() are the signs of failure.
        prefs->set_string("fresh", "value");

        EXPECT_EQ(log.count(LogLevel::error), 2u);
        EXPECT_EQ(log.lines().size(), 2u);
        EXPECT_TRUE(log.contains(LogLevel::error, "\"coins\""));
        EXPECT_TRUE(log.contains(LogLevel::error, "\"fresh\""));
        // The old value is still served, so memory never runs ahead of the file in a store that
        // saves.
        EXPECT_EQ(prefs->get_int("coins"), 10);
        EXPECT_FALSE(prefs->has_key("fresh"));
        // The one call is for the first write of 10; neither failed write reaches the listener.
        EXPECT_EQ(heard, 1);
        EXPECT_FALSE(prefs->saves()) << "the game is told that progress may not be kept";
        other.exec("ROLLBACK");
    }
    // A failure is not final: with the lock gone the same store commits again.
    EXPECT_TRUE(prefs->try_set_int("coins", 11));
    prefs.reset();
    auto reopened = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(reopened, nullptr);
    // "fresh" is absent, so a failed write is dropped and not retried later.
    EXPECT_EQ(reopened->keys(), (std::vector<PrefEntry>{{"coins", 11}}));
}

// Ways a prefs.db can be unusable. Each makes the file in `dir` and returns nothing.
struct Damage {
    const char* name;
    const char* reason;  // what the error line says about it
    // Must leave prefs.db closed and without a write-ahead log beside it, which the test checks
    // before it opens the store.
    std::function<void(const TempDir& dir)> make;
};

std::vector<Damage> damages() {
    return {
        {"garbage bytes", "not a database",
         [](const TempDir& d) { test::write_file(d / "prefs.db", "this is not a database at all\n"s); }},
        {"a database header over garbage", "not a database",
         [](const TempDir& d) { test::write_file(d / "prefs.db", "SQLite format 3\0"s + std::string(600, '\x5a')); }},
        {"a prefs table of the wrong shape", "columns",
         [](const TempDir& d) {
             // Opening creates the file. It is a valid database with a prefs table, but lacks the
             // key, type and value columns.
             RawDb db(d / "prefs.db");
             db.exec("CREATE TABLE prefs (name TEXT, number INTEGER); INSERT INTO prefs VALUES ('a', 1)");
         }},
        {"a row whose value does not match its type", "\"coins\" has type \"int\"",
         [](const TempDir& d) {
             RawDb db(d / "prefs.db");
             // The value column has no declared type, so SQLite keeps the text 'lots' as text and
             // the mismatch with 'int' reaches the store.
             db.exec(
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value);"
                 "INSERT INTO prefs VALUES ('coins', 'int', 'lots')");
         }},
        {"an integer beyond 32 bits", "32-bit",
         [](const TempDir& d) {
             RawDb db(d / "prefs.db");
             // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would silently become 0,
             // so the range has to be checked before narrowing.
             db.exec(
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value);"
                 "INSERT INTO prefs VALUES ('coins', 'int', 4294967296)");
         }},
        {"a schema format no SQLite reads", "unsupported file format",
         [](const TempDir& d) {
             {
                 RecordingLog quiet;
                 // The temporary store closes at the end of this statement, which merges its log,
                 // so the bytes read next are a complete database.
                 SqlitePrefs::open(d.path(), quiet)->set_int("coins", 5);
             }
             std::string bytes = test::read_file(d / "prefs.db");
             // The field is four bytes, high byte first, starting at offset 44. Setting its last
             // byte to 16 puts the number beyond the valid range.
             bytes[47] = '\x10';  // the schema format number, 1 to 4 where valid
             test::write_file(d / "prefs.db", bytes);
         }},
        {"a first page cut short (a crash while a fresh file was being written)", "malformed",
         [](const TempDir& d) {
             {
                 RecordingLog quiet;
                 SqlitePrefs::open(d.path(), quiet)->set_int("coins", 5);
             }
             // A thousand bytes keep the whole 100-byte file header but not the whole first page,
             // so the file is still recognised as a database.
             test::write_file(d / "prefs.db", test::read_file(d / "prefs.db").substr(0, 1000));
         }},
        {"damaged pages", "integrity check failed",
         [](const TempDir& d) {
             {
                 RecordingLog quiet;
                 auto prefs = SqlitePrefs::open(d.path(), quiet);
                 // The values alone take 400 times 40, or 16000 bytes, which is more than the
                 // three 4096-byte pages needed below.
                 for (int i = 0; i < 400; ++i) prefs->set_string("key" + std::to_string(i), std::string(40, 'v'));
             }
             std::string bytes = test::read_file(d / "prefs.db");
             // A failed ASSERT returns from this lambda only; the test calling it would carry on.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Overwrites bytes 4096 to 12287, the second and third pages. The first page, with
             // the header and the schema, stays intact, so the file looks sound until its other
             // pages are examined.
             std::fill(bytes.begin() + 4096, bytes.begin() + 3L * 4096, '\x33');
             test::write_file(d / "prefs.db", bytes);
         }},
    };
}

TEST(SqlitePrefs, DamagedFileIsMovedAsideWithOneErrorLineAndAFreshStoreWorks) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        // A new folder for each case, so that every moved copy gets the number 1.
        TempDir dir;
        damage.make(dir);
        // With a log beside it, prefs.db alone would not be the full state, and SQLite could
        // change the file while opening it.
        ASSERT_FALSE(std::filesystem::exists(dir / "prefs.db-wal"));
        // Read before opening, because the open moves this file away and puts a new one in its
        // place.
        const std::string original = test::read_file(dir / "prefs.db");

        RecordingLog log;
        {
            auto prefs = SqlitePrefs::open(dir.path(), log);
            ASSERT_NE(prefs, nullptr);
            // Stops the test here if there is no line, since the checks below index the first one.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].level, LogLevel::error);
            EXPECT_TRUE(log.contains((dir / "prefs.db").string()));
            EXPECT_TRUE(log.contains("prefs.db.corrupt-1"));
            EXPECT_TRUE(log.contains(damage.reason)) << log.lines()[0].text;
            EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);
            EXPECT_EQ(test::read_file(dir / "prefs.db.corrupt-1"), original);

            EXPECT_TRUE(prefs->keys().empty());
            prefs->set_int("after", 1);
        }
        auto reopened = SqlitePrefs::open(dir.path(), log);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->keys(), (std::vector<PrefEntry>{{"after", 1}}));
        // The second opening adds nothing: the damage is reported once, when the file is moved.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(SqlitePrefs, MovedAsideCopiesAreNeverOverwrittenAndTakeTheirJournalAlong) {
    TempDir dir;
    test::write_file(dir / "prefs.db.corrupt-1", "first copy");
    // Number 2 is occupied by a journal alone. Checking only for the main file's name would pick 2
    // and overwrite this journal, so the first number free for both files is 3.
    test::write_file(dir / "prefs.db.corrupt-2-wal", "journal of the second copy");
    // A database header, so that SQLite itself opens the file and its journal before refusing it.
    const std::string damaged = "SQLite format 3\0"s + std::string(300, '\x11');
    test::write_file(dir / "prefs.db", damaged);
    test::write_file(dir / "prefs.db-wal", "stale journal");

    RecordingLog log;
    auto prefs = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(log.count(LogLevel::error), 1u);
    EXPECT_TRUE(log.contains("prefs.db.corrupt-3"));
    EXPECT_EQ(test::read_file(dir / "prefs.db.corrupt-1"), "first copy");
    EXPECT_EQ(test::read_file(dir / "prefs.db.corrupt-2-wal"), "journal of the second copy");
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db.corrupt-2"));
    EXPECT_EQ(test::read_file(dir / "prefs.db.corrupt-3"), damaged);
    // The journal gets the same number as its database, so the pair can still be matched.
    EXPECT_EQ(test::read_file(dir / "prefs.db.corrupt-3-wal"), "stale journal");
    EXPECT_TRUE(prefs->try_set_string("works", "yes"));
}

// Copies the store's file and its write-ahead log as they are while it is open, as a crash
// would leave them.
void copy_open_store(const TempDir& from, const TempDir& to, bool with_main) {
    // Call this while the source store is open: after a clean close there is no log left to copy.
    if (with_main) test::write_file(to / "prefs.db", test::read_file(from / "prefs.db"));
    // The shared-memory index is left out, as SQLite rebuilds it from the log.
    test::write_file(to / "prefs.db-wal", test::read_file(from / "prefs.db-wal"));
}

TEST(SqlitePrefs, AWriteAheadLogOfAnotherDatabaseIsMovedAsideAndItsOwnIsMerged) {
    TempDir mine;
    {
        RecordingLog quiet;
        // Closed at once, so `mine` holds coins = 100 in its main file and has no log of its own.
        SqlitePrefs::open(mine.path(), quiet)->set_int("coins", 100);
    }
    TempDir other;
    TempDir crashed;
    TempDir raw;
    RecordingLog quiet;
    // Kept open to the end of the test, because the loop below still reads its log.
    auto other_store = SqlitePrefs::open(other.path(), quiet);
    other_store->set_int("coins", 999999);
    other_store->set_int("Level", 40);
    copy_open_store(other, crashed, true);
    {
        RawDb db(raw / "other.db");
        // Automatic checkpoints are turned off so that the changes stay in the log. The copy is
        // taken before the connection closes, since closing would remove the log.
        db.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t (x); INSERT INTO t VALUES (1)");
        test::write_file(raw / "prefs.db-wal", test::read_file(raw / "other.db-wal"));
    }

    // The log left by a crash of its own store is merged: nothing acknowledged is lost.
    {
        RecordingLog log;
        auto prefs = SqlitePrefs::open(crashed.path(), log);
        ASSERT_NE(prefs, nullptr);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
        EXPECT_EQ(prefs->get_int("coins"), 999999);
        EXPECT_EQ(prefs->get_int("Level"), 40);
    }
    // Another store's log, or another database's, is moved aside byte for byte and left out.
    for (const TempDir* source : {&other, &raw}) {
        const std::string foreign = test::read_file(*source / "prefs.db-wal");
        // Places the foreign log where SQLite would look for that of `mine`.
        test::write_file(mine / "prefs.db-wal", foreign);
        RecordingLog log;
        auto prefs = SqlitePrefs::open(mine.path(), log);
        ASSERT_NE(prefs, nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("belongs to another database")) << log.lines()[0].text;
        EXPECT_EQ(test::read_file(mine / "prefs.db-wal.foreign-1"), foreign);
        // Coins is still 100 and there is no "Level", so nothing from the foreign log, such as
        // 999999, was merged in.
        EXPECT_EQ(prefs->keys(), (std::vector<PrefEntry>{{"coins", 100}}));
        prefs->set_int("coins", 101);
        prefs.reset();
        EXPECT_EQ(SqlitePrefs::open(mine.path(), log)->get_int("coins"), 101);
        // The next three statements restore the starting state, so that the second source also
        // gets the number 1 and finds coins at 100. Removing a file that does not exist is not an
        // error.
        std::filesystem::remove(mine / "prefs.db-wal.foreign-1");
        std::filesystem::remove(mine / "prefs.db-shm.foreign-1");
        SqlitePrefs::open(mine.path(), log)->set_int("coins", 100);
    }
}

TEST(SqlitePrefs, LockedFileIsNotTakenForDamage) {
    TempDir dir;
    RecordingLog log;
    {
        auto prefs = SqlitePrefs::open(dir.path(), log);
        ASSERT_NE(prefs, nullptr);
        prefs->set_int("kept", 1);
    }
    RawDb other(dir / "prefs.db");
    // In WAL mode readers get past a writer's lock. With a rollback journal, BEGIN EXCLUSIVE keeps
    // readers out as well, so the store cannot even read the file. The switch works because the
    // first store is already closed.
    ASSERT_EQ(other.exec("PRAGMA journal_mode=DELETE"), SQLITE_OK);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);

    SqlitePrefs::Options options;
    options.busy_timeout = std::chrono::milliseconds(0);
    EXPECT_EQ(SqlitePrefs::open(dir.path(), log, options), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count(LogLevel::error), 1u);
    // A lock passes, so the file must stay in place. Moving it aside would lose good data over a
    // momentary clash.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db.corrupt-1"));

    other.exec("ROLLBACK");
    auto prefs = SqlitePrefs::open(dir.path(), log);
    ASSERT_NE(prefs, nullptr);
    // The value written before the lock is still there, so the refused opening left the file's
    // contents alone.
    EXPECT_EQ(prefs->get_int("kept"), 1);
}

TEST(SqlitePrefs, AnUnsavedStoreServesWhatTheFileHoldsAndKeepsWritesInMemoryOnly) {
    TempDir dir;
    RecordingLog log;
    SqlitePrefs::open(dir.path(), log)->set_int("coins", 5);
    // Taken after the temporary store has closed, so these bytes are the whole store and can be
    // compared at the end.
    const std::string stored = test::read_file(dir / "prefs.db");

    auto prefs = SqlitePrefs::open_unsaved(dir.path(), log);
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->saves());
    EXPECT_EQ(prefs->get_int("coins"), 5);
    int heard = 0;
    prefs->set_write_listener([&](std::string_view, const PrefValue&) { ++heard; });
    // Returns false although the value does change in memory. This differs from a failed write on
    // a saving store, which leaves the old value in place.
    EXPECT_FALSE(prefs->try_set_int("coins", 9)) << "nothing was committed";
    prefs->set_string("name", "x");
    EXPECT_EQ(prefs->get_int("coins"), 9);
    EXPECT_EQ(prefs->get_string("name"), "x");
    // The listener stands for committed writes, and here there are none.
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(log.lines().empty());
    // Closed before the comparison, so that anything written on closing would show up too.
    prefs.reset();
    EXPECT_EQ(test::read_file(dir / "prefs.db"), stored);

    // Without a file, or with one that cannot be read, it starts empty.
    TempDir other;
    // A missing file is the normal first start and is not logged, unlike the unreadable file
    // below.
    EXPECT_TRUE(SqlitePrefs::open_unsaved(other.path(), log)->keys().empty());
    EXPECT_TRUE(log.lines().empty());
    test::write_file(other / "prefs.db", "not a database");
    EXPECT_TRUE(SqlitePrefs::open_unsaved(other.path(), log)->keys().empty());
    EXPECT_EQ(log.count(LogLevel::error), 1u);
}

TEST(SqlitePrefs, OpenCreatesTheDataDirectoryOrFailsWithOneErrorLine) {
    TempDir dir;
    RecordingLog log;
    // None of the three nested folders exists yet, so open has to create the whole chain.
    auto prefs = SqlitePrefs::open(dir / "deep/er/data", log);
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir / "deep/er/data/prefs.db"));

    test::write_file(dir / "plain-file", "x");
    // A plain file stands where the parent folder should be, so the folder cannot be created. The
    // result is null and the error line names the folder asked for.
    EXPECT_EQ(SqlitePrefs::open(dir / "plain-file/data", log), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(LogLevel::error, (dir / "plain-file/data").string()));
}

}  // namespace
}  // namespace cb::runtime
