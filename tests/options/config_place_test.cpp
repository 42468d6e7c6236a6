// Where KAV.BAT lives: beside the program when its folder can be written,
// else in the user's own configuration folder, read from there too; when
// neither can be written the run says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "unprivileged.h"

namespace tarvelon::test {
namespace {

const std::string kEsc = "\x1b";
const std::string kEnter = "\r";

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The choices of a first run without KAV.BAT: the screen (the dialog's
// default), the box printout that "B " turns on, the batch parameters for
// the missing file names, and the comment codes of the Default printer kept
// on the leftover line, since a new dialog starts with "Use italics" off.
const std::string kBoxChoices =
    "REM Leftover options: /Pi/Pf/P/*27,52/P*/27,53\n"
    "tarvelon/S/PRINT %1 %2 %3 %4 %5\n";

class ConfigPlace : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!can_run_unprivileged(why)) GTEST_SKIP() << why;
        dir_ = make_unprivileged_dir();
        program_ = install_read_only_copy(dir_, TARVELON_BIN);
    }
    void TearDown() override {
        if (!dir_.empty()) remove_unprivileged_dir(dir_);
    }
    // A folder the unprivileged user may write.
    std::string user_folder(const std::string& name) {
        std::string path = dir_ + "/" + name;
        ::mkdir(path.c_str(), 0755);
        if (::chown(path.c_str(), unprivileged_uid(), unprivileged_gid()) != 0) {
        }
        return path;
    }
    UnprivilegedResult dialog(const std::string& keys, std::vector<std::pair<std::string, std::string>> env,
                              std::vector<std::string> unset = {}) {
        env.emplace_back("LC_ALL", "C");
        return run_unprivileged({.argv = {program_}, .dir = dir_, .env = env, .unset = unset, .stdin_text = keys});
    }
    std::string dir_;
    std::string program_;
};

TEST_F(ConfigPlace, UserFolderWhenTheProgramsFolderIsReadOnly) {
    std::string home = user_folder("home");
    UnprivilegedResult first = dialog("B " + kEsc + kEnter, {{"HOME", home}}, {"XDG_CONFIG_HOME"});
    EXPECT_EQ(first.code, 0) << first.err;
    std::string kav = home + "/.config/tarvelon/KAV.BAT";
    EXPECT_EQ(read_whole_file(kav), kBoxChoices);
    EXPECT_FALSE(exists(dir_ + "/bin/KAV.BAT"));
    EXPECT_FALSE(exists(dir_ + "/bin/KAV.BAT.new"));
    EXPECT_EQ(first.err.find("cannot be saved"), std::string::npos) << first.err;
    // The next dialog starts from the choices kept there: leaving it at once
    // writes them back unchanged.
    UnprivilegedResult second = dialog(kEsc + kEnter, {{"HOME", home}}, {"XDG_CONFIG_HOME"});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(read_whole_file(kav), kBoxChoices);
}

TEST_F(ConfigPlace, XdgConfigHomeNamesTheFolder) {
    std::string home = user_folder("home");
    std::string xdg = user_folder("xdg");
    UnprivilegedResult r = dialog("B " + kEsc + kEnter, {{"HOME", home}, {"XDG_CONFIG_HOME", xdg}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_whole_file(xdg + "/tarvelon/KAV.BAT"), kBoxChoices);
    EXPECT_FALSE(exists(home + "/.config"));
    // A relative XDG_CONFIG_HOME is no base folder: ~/.config is used.
    UnprivilegedResult relative = dialog("B " + kEsc + kEnter, {{"HOME", home}, {"XDG_CONFIG_HOME", "rel"}});
    EXPECT_EQ(relative.code, 0) << relative.err;
    EXPECT_EQ(read_whole_file(home + "/.config/tarvelon/KAV.BAT"), kBoxChoices);
}

TEST_F(ConfigPlace, NeitherPlaceCanBeWritten) {
    // A home the user may not write into, like the program's folder.
    std::string home = dir_ + "/locked";
    ::mkdir(home.c_str(), 0555);
    UnprivilegedResult r = dialog("B " + kEsc + kEnter, {{"HOME", home}}, {"XDG_CONFIG_HOME"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("The choices cannot be saved: KAV.BAT can be written neither beside the program (" + dir_ +
                         "/bin/KAV.BAT) nor in " + home + "/.config/tarvelon/KAV.BAT.\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(exists(home + "/.config"));
    EXPECT_FALSE(exists(dir_ + "/bin/KAV.BAT"));
    // Without a home at all.
    UnprivilegedResult homeless = dialog(kEsc + kEnter, {}, {"HOME", "XDG_CONFIG_HOME"});
    EXPECT_NE(homeless.err.find("nor in a folder of your own (HOME is not set).\n"), std::string::npos)
        << homeless.err;
}

TEST_F(ConfigPlace, AKavBatBesideTheProgramIsRead) {
    // Put there by whoever installed the program: it is read, and the user's
    // folder is not used; it cannot be written back.
    std::string home = user_folder("home");
    ::chmod((dir_ + "/bin").c_str(), 0755);
    write_whole_file(dir_ + "/bin/KAV.BAT", "tarvelon/S/SIDE PROG\n");
    ::chmod((dir_ + "/bin/KAV.BAT").c_str(), 0444);
    ::chmod((dir_ + "/bin").c_str(), 0555);
    write_whole_file(dir_ + "/PROG.C", "int x;\n");
    UnprivilegedResult r = dialog(kEsc + kEnter, {{"HOME", home}}, {"XDG_CONFIG_HOME"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The run is the one it holds: the side-bar printout of PROG.C.
    EXPECT_NE(r.out.find("PROG.C"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("int x;\n"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(home + "/.config"));
    EXPECT_NE(r.err.find("The choices cannot be saved"), std::string::npos) << r.err;
    EXPECT_EQ(read_whole_file(dir_ + "/bin/KAV.BAT"), "tarvelon/S/SIDE PROG\n");
}

}  // namespace
}  // namespace tarvelon::test
