// The Linux desktop's services the front end uses: the time zone watched,
// the autostart entry.
#include "qt_fixture.h"

namespace {

using namespace qt_testing;
using platform::ControlKind;

// The zone link replaced as the desktop replaces it (a new link renamed over
// it), or removed, is noticed; another file of the folder is not.
TEST(ZoneWatch, TheZoneLinkReplacedOrRemovedIsNoticedAndNothingElse) {
    char pattern[] = "/tmp/selvantora-zone-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    int changes = 0;
    linuxhost::ZoneWatch watch(folder.string(), "localtime", [&] { ++changes; });
    const auto link = [&](const char* zone) {
        std::filesystem::create_symlink(std::string("/usr/share/zoneinfo/") + zone,
                                        folder / "localtime.new");
        std::filesystem::rename(folder / "localtime.new", folder / "localtime");
    };
    std::ofstream(folder / "hostname") << "elsewhere\n";
    QTest::qWait(200);
    EXPECT_EQ(changes, 0);
    link("Asia/Tokyo");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000)) << changes;
    link("Europe/Berlin");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000)) << changes;
    std::filesystem::remove(folder / "localtime");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes == 3; }, 5000)) << changes;
    std::filesystem::remove_all(folder);
}

TEST(Autostart, ExecArgumentsAreQuotedAsDesktopEntriesAsk) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/selvantora", "/usr/bin/selvantora"},
        {"/opt/My Apps/selvantora", "\"/opt/My Apps/selvantora\""},
        {"/opt/$HOME/`x`", "\"/opt/\\$HOME/\\`x\\`\""},
        {"/opt/a\\b\"c", "\"/opt/a\\\\b\\\"c\""},
        {"/opt/100%/s", "/opt/100%%/s"},
    };
    for (const auto& [argument, quoted] : cases) {
        EXPECT_EQ(linuxhost::QuoteExecArgument(argument), quoted) << argument;
    }
}

TEST(Autostart, TheEntryNamesItsFolderHoweverSpelledAndGoesWhenRemoved) {
    char base[] = "/tmp/selvantora-autostart-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const std::filesystem::path root = base;
    const std::filesystem::path entry = root / "config/autostart/org.selvantora.Selvantora.desktop";
    for (const std::string name : {"bells", " My Bells\\n\\", "tab\there", "line\nbreak"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path folder = root / name, other = root / "other";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(other);
        std::filesystem::remove(root / "link");
        std::filesystem::create_directory_symlink(folder, root / "link");
        EXPECT_FALSE(linuxhost::StartsAtLoginIn(entry, folder));
        ASSERT_TRUE(linuxhost::WriteAutostartEntry(entry, "/usr/bin/selvantora", folder));
        EXPECT_TRUE(linuxhost::StartsAtLoginIn(entry, folder));
        EXPECT_TRUE(linuxhost::StartsAtLoginIn(entry, root / "link"));
        EXPECT_FALSE(linuxhost::StartsAtLoginIn(entry, other));
        EXPECT_FALSE(std::filesystem::exists(entry.string() + ".new"));
        // A desktop that turns an entry off without removing it.
        std::ofstream(entry, std::ios::app) << "Hidden=true\n";
        EXPECT_FALSE(linuxhost::StartsAtLoginIn(entry, folder));
        ASSERT_TRUE(linuxhost::RemoveAutostartEntry(entry));
        EXPECT_FALSE(std::filesystem::exists(entry));
    }
    // A folder whose name is not UTF-8 cannot be named in an entry: it says so.
    const std::filesystem::path latin1 = root / "cloche-\xE9t\xE9";
    std::filesystem::create_directories(latin1);
    EXPECT_FALSE(linuxhost::WriteAutostartEntry(entry, "/usr/bin/selvantora", latin1));
    EXPECT_FALSE(std::filesystem::exists(entry));
    ASSERT_TRUE(linuxhost::WriteAutostartEntry(entry, "/usr/bin/selvantora",
                                               root / "cloche-\xC3\xA9t\xC3\xA9"));
    // A session skips an entry whose program has gone.
    std::ifstream written(entry);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(text.find("\nTryExec=/usr/bin/selvantora\n"), std::string::npos) << text;
    ASSERT_TRUE(linuxhost::RemoveAutostartEntry(entry));
    // Where the entry cannot be written, it says so.
    std::filesystem::permissions(root / "config/autostart", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
    if (::access((root / "config/autostart").c_str(), W_OK) != 0) {  // not as root
        EXPECT_FALSE(linuxhost::WriteAutostartEntry(entry, "/usr/bin/selvantora", root / "bells"));
    }
    std::filesystem::permissions(root / "config/autostart", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root);
}

}  // namespace
