#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/paths.h"

using namespace arbook;
namespace fs = std::filesystem;

// The data folder holds prefs, pictures, sign-ins and the embedded store: the owner's alone whatever the
// umask, with the folders made above it; one of ours left open by an earlier run is narrowed, with one line.
TEST(Paths, DataFolderIsTheOwnersOnlyWhateverTheUmask) {
    std::string tmpl = (fs::temp_directory_path() / "arbook-paths-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path root = tmpl;
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const fs::path saved = Paths::Data();

    const mode_t old = ::umask(0);
    const fs::path made = root / "home" / "share" / "arbook";
    Paths::SetData(made);
    EXPECT_EQ(Paths::Data(), made);
    for (const fs::path& p : {made, made.parent_path(), made.parent_path().parent_path()}) {
        SCOPED_TRACE(p.string());
        EXPECT_EQ(mode(p), fs::perms::owner_all);
    }
    // Gone while the app runs: made again, as narrowly.
    fs::remove_all(made);
    Paths::Data();
    EXPECT_EQ(mode(made), fs::perms::owner_all);

    const fs::path open = root / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    Log::Clear();
    Paths::SetData(open);
    Paths::Data();
    Paths::Data();
    EXPECT_EQ(mode(open), fs::perms::owner_all);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "The data folder was open to other users", true), 1);
    ::umask(old);

    Paths::SetData(saved);
    fs::remove_all(root);
}
