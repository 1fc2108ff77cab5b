/*
 * Tests a key/value store kept in a SQLite file, through its calls and through what it leaves on
 * disk. The fixture gives a test an empty folder and records trace events, so a test can check
 * returned values, "store" events for writes and "log" events for problems. Reads on an open store
 * already show uncommitted writes, so persistence is checked by closing one Store and opening
 * another on the same path. Some tests also open the file with plain SQLite, or fork a child to
 * kill it or take away its rights. The device clock, the current store and the file size limit are
 * process-wide, so the fixture or a scope guard puts them back.
 */
#include "platform/store/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <random>

#include "platform/core/datetime.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// A file that is not there reads as an empty string, which lets a missing "-wal" compare equal to
// another missing one.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so the file is flushed and closed before the function returns.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes to regular files beyond `max` bytes fail (EFBIG): a full disk that even root cannot ignore.
class FileSizeLimit {
public:
    // SIGXFSZ would by default kill the process at the first write over the limit; ignored, the
    // write returns an error that the store can report. Only the soft limit is lowered, so the
    // destructor can raise it again without privileges.
    explicit FileSizeLimit(rlim_t max) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Picks the setter by the variant's kind, so one table can mix integers and strings.
void Set(Store& s, const std::string& key, const Store::Value& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v))
        s.SetInt(key, *i);
    else
        s.SetString(key, std::get<std::string>(v));
}

// Stores are locals of the test body, so they are closed, and have committed what was pending,
// before TearDown removes the folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes running side by side out of each other's
        // folder; remove_all clears what an earlier run with the same id may have left.
        dir_ = fs::temp_directory_path() / ("redline-store-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Debug::SetEcho(false);
        listener_ = Trace::Subscribe([this](const TraceEvent& e) { events_.push_back(e); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before events_ is destroyed.
        Trace::Unsubscribe(listener_);
        DateTime::SetDeviceClock(std::nullopt);
        Store::SetCurrent(nullptr);
        fs::remove_all(dir_);
    }

    fs::path File() const { return dir_ / "store.db"; }
    // Gives one line per event named `ev`, its fields joined by spaces in their own order:
    // SetInt("a", 1) shows as "key=a int=1".
    std::vector<std::string> Events(std::string_view ev) const {
        std::vector<std::string> out;
        for (const auto& e : events_)
            if (e.ev == ev) {
                std::string line;
                for (const auto& f : e.fields)
                    line += (line.empty() ? "" : " ") + f.key + "=" + TraceValueText(f.value);
                out.push_back(line);
            }
        return out;
    }
    // Searches subfolders too, as some tests keep a store in each. Directory order is unspecified,
    // hence the sort.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    std::vector<TraceEvent> events_;
    int listener_ = 0;
};

TEST_F(StoreTest, ValuesPersistAcrossReopenWithCaseSensitiveKeys) {
    // The explicit lengths keep the bytes after an embedded NUL; without them the string would end
    // at it. The two INT32 limits are the ends of the range an integer entry can hold.
    const std::vector<std::pair<std::string, Store::Value>> entries = {
        {"Coins", 250},
        {"coins", 2},  // keys differ only in case
        {"COINS", std::string("3")},
        {"min", INT32_MIN},
        {"max", INT32_MAX},
        {"Name", std::string("Zoë Ångström")},
        {"empty", std::string()},
        {"nul", std::string("a\0b", 3)},
        {std::string("k\0ey", 4), 7},
        {"IsCarUnlock10", std::string("true")},
    };
    {
        auto store = Store::Open(File());
        for (const auto& [k, v] : entries) Set(*store, k, v);
        EXPECT_EQ(store->GetInt("Coins"), 250);  // visible before any commit
        store->Commit();
    }
    auto store = Store::Open(File());
    // All() is expected in byte order of the keys, capitals first: "COINS", "Coins", ..., "Name",
    // "coins".
    auto sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(store->All(), sorted);
    EXPECT_EQ(store->GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store->GetInt("coins"), 2);
    EXPECT_EQ(store->GetInt("cOins", -1), -1);
    EXPECT_FALSE(store->HasKey("cOins"));
    EXPECT_EQ(store->GetString("missing", "def"), "def");
    EXPECT_EQ(store->GetInt("COINS", 9), 9);  // a string is not read as an integer
    EXPECT_EQ(store->GetString("Coins", "def"), "def");
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(StoreTest, WritingTheOtherKindReplacesTheValue) {
    // Goes integer, string, integer, string, each written by a new store that closes without
    // Commit. The last step is empty on purpose: an empty string is a present value, not a missing
    // key.
    const std::vector<Store::Value> steps = {5, std::string("x"), 6, std::string("")};
    for (const auto& v : steps) {
        {
            auto store = Store::Open(File());
            Set(*store, "k", v);
        }
        auto store = Store::Open(File());
        EXPECT_EQ(store->All(), (std::vector<std::pair<std::string, Store::Value>>{{"k", v}}));
        EXPECT_TRUE(store->HasKey("k"));
    }
}

TEST_F(StoreTest, WritesAreTracedInOrderAndOnlyTheLastPerKeyIsCommitted) {
    auto store = Store::Open(File());
    EXPECT_FALSE(store->HasPending());
    store->SetInt("a", 1);
    store->SetString("b", "x");
    store->SetInt("a", 2);
    store->SetString("a", "y");
    store->SetInt("c", -3);
    // Five calls give five events although "a" was written three times, and they are there before
    // any commit.
    EXPECT_EQ(Events("store"), (std::vector<std::string>{"key=a int=1", "key=b str=x", "key=a int=2",
                                                         "key=a str=y", "key=c int=-3"}));
    EXPECT_TRUE(store->HasPending());
    store->Commit();
    EXPECT_FALSE(store->HasPending());
    store->SetInt("c", 4);
    store.reset();  // closing commits what is pending

    // The string written last to "a" has replaced both integers, and "c" holds the 4 that was only
    // pending at the close.
    auto reopened = Store::Open(File());
    EXPECT_EQ(reopened->All(), (std::vector<std::pair<std::string, Store::Value>>{
                                   {"a", std::string("y")}, {"b", std::string("x")}, {"c", 4}}));
}

// A child commits numbered transactions and reports each number through a pipe once its commit has
// returned. The parent kills it at some point and checks that every reported number is in the
// file; four rounds go on with the same file.
TEST_F(StoreTest, CommittedTransactionsSurviveSigkill) {
    // The fixed seed repeats the same draws, but where in the child's work the kill lands still
    // varies.
    std::mt19937 rng(11);
    int last = 0;
    for (int round = 0; round < 4; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // No Store is open in the parent here, as a SQLite connection must not be carried across a
        // fork.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto store = Store::Open(File());
            // Goes on after the last committed number, so the "k" keys have no gaps across rounds.
            for (int i = store->GetInt("n") + 1;; ++i) {
                store->SetInt("n", i);
                store->SetInt("k" + std::to_string(i), i);
                // Fifty keys are rewritten in turn with 0 to 699 characters, so existing rows grow
                // and shrink besides new ones being added.
                store->SetString("s" + std::to_string(i % 50),
                                 std::string(static_cast<std::size_t>(i % 700), 'x'));
                store->Commit();
                // Sent only after Commit, so a number in the pipe proves that its transaction was
                // finished. So small a pipe write is never split, and the parent reads whole
                // numbers.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
            }
        }
        // While the parent held its own copy of the write end, the reading loop after the kill
        // would never see the end of the pipe.
        close(fds[1]);
        const int target = last + std::uniform_int_distribution<int>(20, 300)(rng);
        // Also ends if the child stops early, since read then returns 0.
        for (int n = 0; last < target && read(fds[0], &n, sizeof n) == sizeof n;) last = n;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Numbers sent between reaching the target and the kill are still in the pipe; they were
        // committed and must count too.
        for (int n = 0; read(fds[0], &n, sizeof n) == sizeof n;) last = n;
        close(fds[0]);

        auto store = Store::Open(File());
        // May be above `last`: the kill can fall after a commit but before its number is sent.
        ASSERT_GE(store->GetInt("n"), last);
        for (int i = 1; i <= last; ++i) ASSERT_EQ(store->GetInt("k" + std::to_string(i)), i);
        last = store->GetInt("n");
    }
    EXPECT_TRUE(AsideFiles().empty());
}

// A real store of a few pages, closed cleanly (no WAL left).
void MakeStore(const fs::path& file) {
    // There is no Commit here: the 400 writes reach the file when the store closes on return.
    auto store = Store::Open(file);
    for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(60, 'a' + i % 26));
}

// A SQLite database that is not a store, with its last transaction still in the WAL.
void MakeForeignDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // SQLite normally copies the WAL into the database and deletes it when the last connection
    // closes. With that off, the result of `sql` stays in the "-wal" file, so a test can see
    // whether that file is moved along.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

TEST_F(StoreTest, UnreadableFilesAreMovedAsideAndAFreshStoreStarts) {
    std::mt19937 rng(3);
    std::string garbage(10000, '\0');
    for (char& c : garbage) c = static_cast<char>(rng());
    // The cases go from files that are no database, through damaged stores, to sound databases
    // with the wrong tables.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"garbage bytes", [&](const fs::path& f) { WriteBytes(f, garbage); }},
        {"text file", [](const fs::path& f) { WriteBytes(f, "Coins=250\n"); }},
        {"truncated to its header",
         [](const fs::path& f) {
             MakeStore(f);
             // SQLite's header is the first 100 bytes, so the file still presents itself as a
             // database but has no complete page.
             fs::resize_file(f, 100);
         }},
        {"truncated in half",
         [](const fs::path& f) {
             MakeStore(f);
             fs::resize_file(f, fs::file_size(f) / 2);
         }},
        {"damaged page",
         [&](const fs::path& f) {
             MakeStore(f);
             std::string bytes = ReadBytes(f);
             // The start of the file and its size stay as they were, so the damage shows only when
             // the pages further in are read.
             bytes.replace(bytes.size() / 2, 4096, garbage.substr(0, 4096));
             WriteBytes(f, bytes);
         }},
        {"other schema",
         [](const fs::path& f) {
             MakeForeignDatabase(f, "CREATE TABLE scores(x); INSERT INTO scores VALUES(1)");
         }},
        {"entries without a key",
         [](const fs::path& f) { MakeForeignDatabase(f, "CREATE TABLE entries(key, value)"); }},
    };
    // A fixed clock makes the new name predictable: this moment becomes "20261223-190509".
    DateTime::SetDeviceClock(DateTime{2026, 12, 23, 19, 5, 9});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stands still, so in a shared folder the second case would find its aside name
        // taken.
        const fs::path file = dir_ / c.name / "store.db";
        const fs::path aside = file.string() + ".corrupt-20261223-190509";
        fs::create_directories(file.parent_path());
        c.make(file);
        // Read before Open, which moves both files away. The WAL is empty text for the cases that
        // have none.
        const std::string bytes = ReadBytes(file), wal = ReadBytes(file.string() + "-wal");
        // Drops what building the file traced, so the single log expected below comes from Open.
        events_.clear();

        auto store = Store::Open(file);
        EXPECT_TRUE(store->All().empty());
        // Comparing inside EXPECT_TRUE keeps kilobytes of binary out of a failure message.
        EXPECT_TRUE(ReadBytes(aside) == bytes) << "the file moved aside differs";
        EXPECT_TRUE(ReadBytes(aside.string() + "-wal") == wal) << "its WAL moved aside differs";
        auto logs = Events("log");
        ASSERT_EQ(logs.size(), 1u);
        // The aside path begins with the original path, so the closing quote is what proves that
        // the original is named by itself.
        EXPECT_NE(logs[0].find(file.string() + "'"), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(aside.string()), std::string::npos) << logs[0];

        store->SetInt("Coins", 1);
        store.reset();
        EXPECT_EQ(Store::Open(file)->GetInt("Coins"), 1);
    }
    // What was in the WAL moved with the file: the database aside still reads whole.
    sqlite3* db = nullptr;
    // The table was created in the WAL only. SQLite looks for a WAL under the database's own name
    // plus "-wal", so this query works only if both files were renamed alike.
    ASSERT_EQ(sqlite3_open((dir_ / "other schema" / "store.db.corrupt-20261223-190509").c_str(), &db),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT x FROM scores", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A value this build cannot hold costs only its own entry: the rest of the profile loads, the file
// stays where it is, and the foreign rows in it are left as they were.
TEST_F(StoreTest, ForeignValuesAreSkippedAndLeftInTheFile) {
    {
        auto store = Store::Open(File());
        store->SetInt("Coins", 250);
        store->SetString("Name", "Ada");
    }
    const std::string longKey(5000, 'k');
    // The second text is pasted into the SQL as a literal, so SQLite gives the value its type.
    // "Big" is 2^32 and "Small" is one below INT32_MIN.
    const std::vector<std::pair<std::string, std::string>> foreign = {
        {"Real", "2.5"},          {"Null", "NULL"},    {"Big", "4294967296"},
        {"Small", "-2147483649"}, {"Blob", "x'00ff'"}, {longKey, "0.5"},
    };
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        for (const auto& [key, sql] : foreign)
            ASSERT_EQ(sqlite3_exec(db, ("INSERT INTO entries VALUES('" + key + "', " + sql + ")").c_str(),
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string before = ReadBytes(File());
    auto store = Store::Open(File());
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_EQ(store->All(), (std::vector<std::pair<std::string, Store::Value>>{
                                {"Coins", 250}, {"Name", std::string("Ada")}}));
    for (const auto& [key, sql] : foreign) EXPECT_FALSE(store->HasKey(key)) << key.substr(0, 10);
    EXPECT_EQ(store->GetInt("Real", -1), -1) << "read as absent";
    const auto logs = Events("log");
    ASSERT_EQ(logs.size(), foreign.size());
    // In key order, as the file holds them.
    EXPECT_NE(logs[0].find("'Big' holds an integer outside 32 bits"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("'Blob' holds a blob"), std::string::npos) << logs[1];
    EXPECT_NE(logs[2].find("'Null' holds no value"), std::string::npos) << logs[2];
    EXPECT_NE(logs[3].find("'Real' holds a real number, not an integer or a text; it is left in the file"),
              std::string::npos)
        << logs[3];
    // The long key comes last because a lower-case "k" sorts after the capitals of the other five.
    EXPECT_LT(logs[5].size(), 400u) << "a long key is cut in the log";

    store->SetInt("Coins", 300);
    store->Commit();
    store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    // quote() returns a value as an SQL literal, so a changed type would show as well as changed
    // content. "Blob" sorts before "Real".
    ASSERT_EQ(sqlite3_prepare_v2(
                  db, "SELECT quote(value) FROM entries WHERE key = 'Real' OR key = 'Blob' ORDER BY key", -1,
                  &q, nullptr),
              SQLITE_OK);
    std::vector<std::string> kept;
    while (sqlite3_step(q) == SQLITE_ROW)
        kept.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    sqlite3_close(db);
    EXPECT_EQ(kept, (std::vector<std::string>{"X'00FF'", "2.5"})) << "the foreign rows are untouched";
    // Without this the rows could look untouched simply because nothing was written.
    EXPECT_NE(before, ReadBytes(File())) << "the store still writes its own entries";
    EXPECT_EQ(Store::Open(File())->GetInt("Coins"), 300);
}

TEST_F(StoreTest, AsideNamesGetACounterWhenTaken) {
    DateTime::SetDeviceClock(DateTime{2026, 1, 2, 3, 4, 5});
    // Each Open moves the text aside and starts a store at the same path; that temporary store is
    // closed before the next text overwrites its file. The clock gives all three the same time.
    for (const char* text : {"first", "second", "third"}) {
        WriteBytes(File(), text);
        Store::Open(File());
    }
    const std::string base = File().string() + ".corrupt-20260102-030405";
    EXPECT_EQ(AsideFiles(), (std::vector<fs::path>{base, base + "-1", base + "-2"}));
    EXPECT_EQ(ReadBytes(base + "-2"), "third");
}

TEST_F(StoreTest, UnwritableLocationsThrowNamingTheFile) {
    WriteBytes(dir_ / "plain", "a regular file");
    fs::create_directories(dir_ / "folder.db");
    // Nothing can be created below "plain", a regular file, whatever rights the process has.
    // RLIM_INFINITY stands for no limit, so only the last case meets a full disk.
    const struct {
        const char* name;
        fs::path file;
        rlim_t sizeLimit;
    } cases[] = {
        {"folder cannot be created", dir_ / "plain" / "x" / "store.db", RLIM_INFINITY},
        {"path is a folder", dir_ / "folder.db", RLIM_INFINITY},
        {"disk full", File(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one case, so the old limit is back before the next one.
        FileSizeLimit limit(c.sizeLimit);
        try {
            Store::Open(c.file);
            ADD_FAILURE() << "opened";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file.string()), std::string::npos) << e.what();
        }
    }
    // A place that cannot be used is not a damaged file: nothing may be renamed, not even the
    // folder in the store's way.
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.db"));
}

TEST_F(StoreTest, FailedCommitKeepsTheWritesPending) {
    auto store = Store::Open(File());
    store->SetInt("a", 1);
    store->Commit();
    store->SetInt("a", 2);
    store->SetString("b", std::string(20000, 'b'));
    {
        FileSizeLimit full(0);
        try {
            store->Commit();
            ADD_FAILURE() << "committed";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(File().string()), std::string::npos) << e.what();
        }
        EXPECT_TRUE(store->HasPending());
        EXPECT_EQ(store->GetInt("a"), 2);
        // The failed store still answers 2 from its pending write, while a second one on the same
        // file sees the committed 1.
        EXPECT_EQ(Store::Open(File())->GetInt("a"), 1);  // nothing of the failed transaction landed
    }
    // The limit ended with the block, and the same pending writes now go through without being set
    // again.
    store->Commit();
    EXPECT_FALSE(store->HasPending());
    store.reset();
    auto reopened = Store::Open(File());
    EXPECT_EQ(reopened->GetInt("a"), 2);
    EXPECT_EQ(reopened->GetString("b").size(), 20000u);
}

// The caller of the failed commit reports it; closing the store does not retry and report it again.
TEST_F(StoreTest, AFailedCommitIsReportedOnceNotAgainOnClose) {
    auto store = Store::Open(File());
    store->SetString("b", std::string(20000, 'b'));
    // Stays in force through the reset below, so a second try at closing would fail too and show
    // up as a log.
    FileSizeLimit full(0);
    EXPECT_THROW(store->Commit(), StoreError);
    events_.clear();
    store.reset();
    // The streamed part is evaluated only on failure, when there is a log to show; at(0) on an
    // empty list would throw.
    EXPECT_TRUE(Events("log").empty()) << Events("log").at(0);
}

// As root the folder's mode does not stop a write, so the check runs as an unprivileged user.
TEST_F(StoreTest, AFolderThatCannotBeWrittenIsNamedAsTheCause) {
    const fs::path folder = dir_ / "read-only";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The unprivileged user must be able to pass through the test folder to reach the read-only
    // one.
    fs::permissions(dir_, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Rights given up cannot be taken back, so only a child process drops them.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        // The group goes first, because after setuid the process may no longer change it. Without
        // root nothing is dropped, as the folder's mode already applies.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::string what = "opened";
        try {
            Store::Open(folder / "store.db");
        } catch (const StoreError& e) {
            what = e.what();
        }
        (void)!write(pipeFds[1], what.data(), what.size());
        // Leaves at once, so the child neither carries on with the test nor removes the folder the
        // parent is using.
        _exit(0);
    }
    // Otherwise the loop below would wait forever for the end of the pipe.
    close(pipeFds[1]);
    std::string what;
    char buf[512];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        what.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not drop its rights";
    EXPECT_NE(what.find("the folder '" + folder.string() + "' cannot be written (Permission denied)"),
              std::string::npos)
        << what;
    // The store file does not exist either, but that is not the cause, and naming it would
    // mislead.
    EXPECT_EQ(what.find("No such file"), std::string::npos) << what;
}

TEST_F(StoreTest, PlayerPrefsGoToTheCurrentStore) {
    ASSERT_EQ(Store::Current(), nullptr);
    PlayerPrefs::SetInt("Coins", 5);
    // Without a current store the write is dropped with one log, and the reads below return their
    // fallbacks: 7, not 5.
    EXPECT_EQ(Events("log").size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("Name", "none"), "none");
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));

    auto store = Store::Open(File());
    // Takes a plain pointer; `store` remains the owner.
    Store::SetCurrent(store.get());
    PlayerPrefs::SetInt("Coins", 5);
    PlayerPrefs::SetString("Name", "Ada");
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 5);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Ada");
    EXPECT_TRUE(PlayerPrefs::HasKey("Name"));
    PlayerPrefs::Save();
    EXPECT_FALSE(store->HasPending());
    store.reset();
    EXPECT_EQ(Store::Current(), nullptr);  // a closed store is no longer current
}

TEST_F(StoreTest, TheOutboxKeepsItsLinesWithTheFrameAndForgetsTheRemovedOnes) {
    auto ids = [](const Store& s) {
        std::vector<std::int64_t> out;
        for (const auto& l : s.Outbox()) out.push_back(l.id);
        return out;
    };
    {
        auto store = Store::Open(File());
        // Ids start at 1 and are given out at the append, before any commit.
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(store->OutboxAppend("line " + std::to_string(i)), i);
        EXPECT_TRUE(store->HasPending());
        store->Commit();
        store->OutboxRemove(1, 2);  // written: deleted at the next commit
        store->OutboxAppend("line 6");
        store->OutboxAppend("line 7");
        store->OutboxRemove(5, 6);    // one written, one not
        store->OutboxRemove(40, 50);  // none of these: nothing happens
        // Pending changes already count, and both ends of a range are removed: 1 to 5 without 1
        // and 2, plus 6 and 7, without 5 and 6, leaves 3, 4 and 7.
        EXPECT_EQ(ids(*store), (std::vector<std::int64_t>{3, 4, 7}));
        store->Commit();
        EXPECT_FALSE(store->HasPending());
    }
    auto store = Store::Open(File());
    EXPECT_EQ(ids(*store), (std::vector<std::int64_t>{3, 4, 7}));
    EXPECT_EQ(store->Outbox().back().body, "line 7");
    EXPECT_EQ(store->OutboxAppend("line 8"), 8) << "ids go on after the highest kept one";
    EXPECT_TRUE(store->All().empty()) << "the outbox is no entry of the store";
}

}  // namespace
}  // namespace rl
