// src/reformat/driver.cpp: one file reformatted: the pass over its tokens,
// the banner, and the closing dialogue that may put the result in place of
// the source, keeping the source under its backup name.
#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "options/file_list.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "reformat/layout.h"
#include "reformat/reformat.h"
#include "reformat/state.h"
#include "output/channel.h"
#include "scan/classes.h"
#include "scan/reader.h"

namespace tarvelon::reformat {

namespace {

using options::OutputTarget;
using options::settings;

constexpr int kBannerCheckLength = 240;
constexpr int kRuleLength = 61;

void emit_run(int c, int count) {
    for (int i = 0; i < count; ++i) output::emit_char(c);
}

// A banner written by an earlier run ends its first line with "====*/"; it
// stands within the first characters of the file.
bool banner_present() {
    begin_lookahead(kBannerCheckLength);
    std::string head;
    int c = current_char();
    if (c != kEnd) head += static_cast<char>(c);
    while (static_cast<int>(head.size()) < kBannerCheckLength) {
        c = reformat_read_char();
        if (c == kEnd) break;
        head += static_cast<char>(c);
    }
    end_lookahead();
    return head.find("====*/") != std::string::npos;
}

void write_banner() {
    const int width = settings.line_width;
    const std::string& name = settings.current_file_name;
    const int length = rf.measured ? platform::measure_columns(name) : static_cast<int>(name.size());
    const int lead = std::max(0, (width - length) / 2 - 3);
    // The end run always keeps enough "=" for the check to find it again.
    const int tail = std::max(4, width - 7 - lead - length);
    const int inner = std::max(0, width - 7);
    output::emit_text("  /*");
    emit_run('=', lead);
    output::emit_text(name);
    emit_run('=', tail);
    output::emit_text("*/\n");
    output::emit_text(" /*");
    emit_run(' ', inner);
    output::emit_text("*/\n");
    output::emit_text("/*");
    emit_run('=', inner);
    output::emit_text("*/\n");
}

void reformat_pass() {
    rf.tok.statement_indent = 0;
    read_first_char();
    rf.tok.prev_kind = TOK_PUNCT;
    if (!banner_present()) write_banner();
    rf.tok.prev_kind = TOK_PUNCT;
    rf.tok.prev_ends = TokenEnds{};
    read_token(0);
    while (rf.tok.kind != TOK_END) {
        if (token_is("}")) {
            // Unbalanced input: the brace gets a line of its own and the
            // pass goes on.
            put_token(0, true);
            read_token(0);
            continue;
        }
        write_declaration(0, kNewLine, 1);
    }
    put_char('\n');
}

// ---- The closing dialogue ----

// The originals this run has put under backup names: none of them is ever
// deleted to make room for another.
struct DriverState {
    std::vector<platform::FileIdentity> backups_made;
};

DriverState driver;

struct BackupName {
    std::string shown;   // as the user wrote the source's name, or its path
    std::string path;    // beside the file that gets the new text
};

std::size_t last_component(const std::string& name) {
    std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

bool made_this_run(const platform::FileIdentity& id) {
    for (const platform::FileIdentity& made : driver.backups_made) {
        if (platform::same_inode(made, id)) return true;
    }
    return false;
}

// "prog.c" gives "prog.BAC", "main.cpp" "main.BAC". The backup lies beside
// the file that gets the new text: for a link, beside its target. A name
// that holds the original of another file of this run is not taken: the
// first free one after it is.
BackupName make_backup_name(const std::string& given, const std::string& opened, const std::string& target,
                            std::size_t dot) {
    std::string extension = ".BA";
    if (dot + 1 < given.size()) {
        int c = static_cast<unsigned char>(given[dot + 1]);
        if (scan::is_lower(c)) c = scan::to_upper(c);
        extension += static_cast<char>(c);
    }
    std::size_t start = last_component(given);
    const std::string base = given.substr(start, dot - start) + extension;
    const std::string target_dir = target.substr(0, last_component(target));
    BackupName backup;
    backup.path = target_dir + base;
    backup.shown = target_dir == opened.substr(0, last_component(opened)) ? given.substr(0, dot) + extension
                                                                          : backup.path;
    platform::FileIdentity existing;
    if (platform::identify_file(backup.path, existing) && made_this_run(existing)) {
        for (int n = 1;; ++n) {
            std::string free_name = backup.path + "." + std::to_string(n);
            if (!platform::file_exists(free_name)) {
                backup.path = free_name;
                backup.shown += "." + std::to_string(n);
                break;
            }
        }
    }
    return backup;
}

// The program's texts and the names of the user's files go to the error
// stream apart: only the program's own characters are converted.
struct Name {
    std::string_view text;
};
void say_part(std::string_view text) { platform::write_error(text); }
void say_part(Name name) { platform::write_error_name(name.text); }
template <typename... Parts>
void say(const Parts&... parts) {
    (say_part(parts), ...);
}

void ask_to_rename(const BackupName& backup, const std::string& given) {
    const std::string rule(kRuleLength, '\xC4');
    say("\n\n" + rule + "\n");
    say("Reformatting has been completed. Do you want me to rename\n");
    say("the original \"", Name{backup.shown}, "\" and name the output as \n");
    say("\"", Name{given}, "\"?\n");
    say(rule + "\n");
    say("( )\r(");
}

int read_answer() {
    int key = platform::read_answer();
    // An extended key is one key: its scan code is no answer of its own.
    if (key == 0) platform::read_key_byte();
    say("\n");
    return key;
}

// The output is in kav.txt, as the user is told: another run in the same
// directory may have put its own there meanwhile.
void keep_output_in_kav_txt() { platform::restore_kept_name(output::text_file()); }

// The source is left as it is, and the run will end with a failure.
void left_as_it_is(const std::string& given, const std::string& why) {
    keep_output_in_kav_txt();
    say("\n\"", Name{given}, "\" ", why, ": it stays as it is, and the output is in \"kav.txt\".\n");
    output::note_failure(platform::kExitOutputFailed);
}

void closing_dialogue() {
    const std::string given = settings.current_file_name;
    const std::string source = scan::input_path();
    const platform::FileIdentity as_read = scan::input_identity();
    // Standard input has no file for the result to take the place of, and
    // an output file the command line named is where the user wants it:
    // either way the result stays where it was written.
    const bool result_stays = source.empty() || !settings.output_file.empty();
    std::size_t dot = options::extension_dot(given);
    if (dot == std::string::npos && !result_stays) {
        say("Error-", Name{given}, ", ", Name{given}, "\a ()\n");
        platform::end_run(platform::kExitOutputFailed);
    }
    put_char('\n');
    put_char('\n');
    if (settings.output_target != OutputTarget::File) return;
    if (!output::close_output_file()) {
        say("\nI had trouble closing the files.\n");
        platform::end_run(platform::kExitOutputFailed);
    }
    if (options::printing_requested()) return;
    if (result_stays) {
        say("\nOk. The output is in the file \"", Name{options::output_file_name()}, "\".\n");
        return;
    }
    // Only a regular file can be put in place: a pipe or a device would be
    // renamed away and a plain file put in its place.
    if (!platform::is_regular(as_read)) {
        left_as_it_is(given, "is not a regular file");
        return;
    }
    BackupName backup = make_backup_name(given, source, platform::replacement_target(source), dot);
    ask_to_rename(backup, given);
    int key = read_answer();
    if (scan::to_upper(key) != 'Y') {
        keep_output_in_kav_txt();
        say("\nOk. The output is in the file \"kav.txt\".\n");
        return;
    }
    put_result_in_place(source, as_read, given, backup.path, backup.shown);
}

}  // namespace

void reset_driver() { driver = DriverState{}; }

bool put_result_in_place(const std::string& source, const platform::FileIdentity& as_read,
                         const std::string& given, const std::string& backup, const std::string& shown_backup) {
    platform::ReplaceRequest request;
    request.source = source;
    request.as_read = as_read;
    request.text = &output::text_file();
    request.backup = backup;
    request.keep = driver.backups_made;
    platform::ReplaceResult r = platform::replace_file(request);
    switch (r.outcome) {
        case platform::Replacement::Done:
            break;
        case platform::Replacement::NotRegular:
            left_as_it_is(given, "is not a regular file");
            return false;
        case platform::Replacement::Changed:
            left_as_it_is(given, "has changed since it was read");
            return false;
        case platform::Replacement::OwnerNotKept:
            left_as_it_is(given, "would lose its owner");
            return false;
        case platform::Replacement::Failed:
            keep_output_in_kav_txt();
            if (r.failed_path == backup && r.error == EEXIST) {
                say("\nThe backup name \"", Name{shown_backup}, "\" is the name of the file itself.\n");
            } else {
                say("\nI couldn't write \"", Name{r.failed_path}, "\": ", Name{platform::reason_text(r.error)}, ".\n");
            }
            say("\nSome error occurred. Output is in \"kav.txt\".\n");
            output::note_failure(platform::kExitOutputFailed);
            return false;
    }
    if (r.old_backup_removed) say("\nAn old copy of \"", Name{shown_backup}, "\" has been deleted.\n");
    if (!backup.empty() && r.backup != backup) {
        say("\nThe original is kept as \"", Name{r.backup}, "\", since \"", Name{shown_backup},
            "\" holds another original.\n");
    }
    if (!backup.empty()) driver.backups_made.push_back(r.backup_identity);
    // As a rename would have moved kav.txt into the source's place, the
    // name goes when the file itself did.
    if (r.text_moved) output::text_file_moved();
    return true;
}

void reformat_file(const std::string& format_text) {
    decode_format_style(format_text);
    reformat_pass();
    closing_dialogue();
}

}  // namespace tarvelon::reformat
