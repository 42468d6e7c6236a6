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
#include "reformat/diff.h"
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
    for (int i = 0; i < count; ++i) emit_out(c);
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

// A banner is three lines at the head of the file: the name between runs
// of "=" in a comment that ends in "====*/", an empty comment, and a comment
// of "=". The lines may stand at any column and any width; empty lines may
// come before them.
constexpr int kBannerLookahead = 2048;

bool is_blank(int c) { return c == ' ' || c == '\t'; }

bool is_banner_name_line(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line.compare(at, 2, "/*") != 0) return false;
    std::string_view inner = line.substr(at + 2);
    if (inner.size() < 6 || !inner.ends_with("====*/")) return false;
    inner.remove_suffix(2);
    return inner.find("*/") == std::string_view::npos;
}

bool is_banner_line(std::string_view line, bool rule) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line.size() < at + 4 || line.compare(at, 2, "/*") != 0 ||
        !line.ends_with("*/")) {
        return false;
    }
    std::string_view inner = line.substr(at + 2, line.size() - at - 4);
    if (rule) return !inner.empty() && inner.find_first_not_of('=') == std::string_view::npos;
    return std::all_of(inner.begin(), inner.end(), is_blank);
}

// The banner at the head of the input, its lines as they stand, and the
// characters up to and with its last line end; an empty list when the
// file does not begin with one.
struct HeldBanner {
    std::vector<std::string> lines;
    int length = 0;
};

HeldBanner banner_at_head() {
    HeldBanner banner;
    begin_lookahead(kBannerLookahead);
    std::vector<std::string> lines;
    std::string line;
    int length = 0;
    bool in_head = true;   // only empty lines so far
    for (int c = current_char(); c != kEnd && lines.size() < 3; c = reformat_read_char()) {
        ++length;
        if (c != '\n') {
            line += static_cast<char>(c);
            in_head = false;
            continue;
        }
        if (in_head) continue;
        lines.push_back(line);
        line.clear();
    }
    end_lookahead();
    if (lines.size() == 3 && is_banner_name_line(lines[0]) && is_banner_line(lines[1], false) &&
        is_banner_line(lines[2], true)) {
        banner.lines = std::move(lines);
        banner.length = length;
    }
    return banner;
}

// A banner found at the head of the file is the file's own text: it is
// written as it stands, not laid out as comments, so that reformatting a
// reformatted file leaves it where it is.
void keep_banner(const HeldBanner& banner) {
    for (const std::string& line : banner.lines) {
        emit_text_out(line);
        emit_out('\n');
    }
    skip_input_chars(banner.length);
}

void write_banner() {
    const int width = settings.line_width;
    const std::string& name = settings.current_file_name;
    const int length = rf.measured ? platform::measure_columns(name) : static_cast<int>(name.size());
    const int lead = std::max(0, (width - length) / 2 - 3);
    // The end run always keeps enough "=" for the check to find it again.
    const int tail = std::max(4, width - 7 - lead - length);
    const int inner = std::max(0, width - 7);
    emit_text_out("  /*");
    emit_run('=', lead);
    emit_text_out(name);
    emit_run('=', tail);
    emit_text_out("*/");
    emit_out('\n');
    emit_text_out(" /*");
    emit_run(' ', inner);
    emit_text_out("*/");
    emit_out('\n');
    emit_text_out("/*");
    emit_run('=', inner);
    emit_text_out("*/");
    emit_out('\n');
}

// The text may take the source's place: it goes into kav.txt, or is
// compared with the source, or is the result of a filter on standard input.
// The screen, the printer and the text that a printout reads are not.
bool writes_source_text() {
    if (options::reformat_compares()) return true;
    if (options::printing_requested()) return false;
    return settings.output_target == OutputTarget::File || scan::reading_standard_input();
}

void reformat_pass() {
    rf.tok.statement_indent = 0;
    read_first_char();
    // A text that may take the source's place keeps the source's line ends.
    rf.out.crlf = writes_source_text() && input_lines_end_in_crlf();
    rf.out.first_line_empty = true;
    emit_out('\n');
    rf.tok.prev_kind = TOK_PUNCT;
    HeldBanner held = banner_at_head();
    if (!held.lines.empty()) {
        keep_banner(held);
    } else if (!banner_present() && settings.write_banner) {
        write_banner();
    } else if (current_char() == '\n') {
        // Without a banner, a text this pass wrote begins with the line end
        // that opens the output: it is passed over, so that read again the
        // empty first line is not taken for a blank line of the source.
        skip_input_chars(1);
    }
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
    bool would_change = false;      // a file compared by --check or --diff would change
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
    const bool in_place = settings.reformat_mode == options::ReformatMode::InPlace;
    // A result put in place without a backup needs no backup name.
    const bool backup_named = !result_stays && (!in_place || settings.keep_backup);
    std::size_t dot = options::extension_dot(given);
    if (dot == std::string::npos && backup_named) {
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
        if (!in_place) say("\nOk. The output is in the file \"", Name{options::output_file_name()}, "\".\n");
        return;
    }
    // Only a regular file can be put in place: a pipe or a device would be
    // renamed away and a plain file put in its place.
    if (!platform::is_regular(as_read)) {
        left_as_it_is(given, "is not a regular file");
        return;
    }
    if (in_place) {
        // A file laid out already is left as it is, and no backup is made.
        if (platform::kept_file_matches(output::text_file(), source)) {
            platform::remove_kept_name(output::text_file());
            return;
        }
        BackupName backup;
        if (backup_named) backup = make_backup_name(given, source, platform::replacement_target(source), dot);
        put_result_in_place(source, as_read, given, backup.path, backup.shown);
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

// --check and --diff: the file is laid out in memory and compared with its
// bytes; nothing is written but the name of a file that would change, or
// the difference.
void compare_with_source() {
    std::string text;
    keep_input_bytes(true);
    capture_output(&text);
    reformat_pass();
    put_char('\n');
    put_char('\n');
    capture_output(nullptr);
    const std::string& source = input_bytes();
    if (text == source) return;
    driver.would_change = true;
    const std::string& name = settings.current_file_name;
    if (settings.reformat_mode == options::ReformatMode::Check) {
        say(Name{name}, " would be reformatted\n");
    } else {
        output::emit_text(unified_diff(source, text, name));
    }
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
    if (options::reformat_compares()) {
        compare_with_source();
        return;
    }
    reformat_pass();
    closing_dialogue();
}

bool a_file_would_change() { return driver.would_change; }

}  // namespace tarvelon::reformat
