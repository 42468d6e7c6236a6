// src/reformat/driver.cpp: one file reformatted: the pass over its tokens,
// the banner, and the closing dialogue that may put the result in place of
// the source, keeping the source under its backup name.
#include <algorithm>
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

constexpr const char* kOutputFile = "kav.txt";
constexpr int kBannerCheckLength = 240;
constexpr int kRuleLength = 61;

void emit_run(int c, int count) {
    for (int i = 0; i < count; ++i) emit_out(c);
}

// What the run learns of the files compared.
struct Results {
    bool would_change = false;
};

Results results;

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
    const int length = static_cast<int>(name.size());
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
    emit_out('\n');
    rf.tok.prev_kind = TOK_PUNCT;
    HeldBanner held = banner_at_head();
    if (!held.lines.empty()) {
        keep_banner(held);
    } else if (!banner_present() && settings.write_banner) {
        write_banner();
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

struct BackupName {
    std::string shown;   // as the user wrote the source's name
    std::string path;    // beside the file actually opened
};

std::size_t last_component(const std::string& name) {
    std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// "prog.c" gives "prog.BAC", "main.cpp" "main.BAC".
BackupName make_backup_name(const std::string& given, const std::string& opened,
                            std::size_t dot) {
    std::string extension = ".BA";
    if (dot + 1 < given.size()) {
        int c = static_cast<unsigned char>(given[dot + 1]);
        if (scan::is_lower(c)) c = scan::to_upper(c);
        extension += static_cast<char>(c);
    }
    std::size_t start = last_component(given);
    BackupName backup;
    backup.shown = given.substr(0, dot) + extension;
    backup.path = opened.substr(0, last_component(opened)) + given.substr(start, dot - start) +
                  extension;
    return backup;
}

void say(const std::string& text) { platform::write_error(text); }

void ask_to_rename(const BackupName& backup, const std::string& given) {
    const std::string rule(kRuleLength, '\xC4');
    say("\n\n" + rule + "\n");
    say("Reformatting has been completed. Do you want me to rename\n");
    say("the original \"" + backup.shown + "\" and name the output as \n");
    say("\"" + given + "\"?\n");
    say(rule + "\n");
    say("( )\r(");
}

int read_answer() {
    int key = platform::read_key_byte_echo();
    // An extended key is one key: its scan code is no answer of its own.
    if (key == 0) platform::read_key_byte();
    say("\n");
    return key;
}

// The source goes to the backup name and the output takes the source's
// place; whatever fails, the source's text stays in one of the two files and
// the message says which.
void put_output_in_place(const BackupName& backup, const std::string& source) {
    if (platform::same_file(backup.path, source)) {
        say("\nSome error occurred. Output is in \"kav.txt\".\n");
        return;
    }
    if (platform::file_exists(backup.path) && platform::remove_file(backup.path)) {
        say("\nAn old copy of \"" + backup.shown + "\" has been deleted.\n");
    }
    if (!platform::rename_file(source, backup.path)) {
        say("\nSome error occurred. Output is in \"kav.txt\".\n");
        return;
    }
    if (!platform::rename_file(kOutputFile, source) && !platform::copy_file(kOutputFile, source)) {
        if (platform::rename_file(backup.path, source)) {
            say("\nSome error occurred. Output is in \"kav.txt\".\n");
        } else {
            say("\nSome error occurred. Output is in \"kav.txt\", the original in \"" +
                backup.shown + "\".\n");
        }
        return;
    }
    platform::copy_permissions(backup.path, source);
}

// Without asking: the result takes the source's place, the source kept
// under its backup name unless no backup is wanted. A file that is laid out
// already is left as it is, and no backup is made of it.
void put_result_in_place(const BackupName& backup, const std::string& source) {
    if (platform::same_contents(kOutputFile, source)) {
        platform::remove_file(kOutputFile);
        return;
    }
    if (settings.keep_backup) {
        if (platform::file_exists(backup.path)) platform::remove_file(backup.path);
        put_output_in_place(backup, source);
        return;
    }
    platform::copy_permissions(source, kOutputFile);
    if (platform::rename_file(kOutputFile, source)) return;
    if (platform::copy_file(kOutputFile, source)) {
        platform::remove_file(kOutputFile);
        return;
    }
    say("\nSome error occurred. Output is in \"kav.txt\".\n");
}

void closing_dialogue() {
    const std::string given = settings.current_file_name;
    const std::string source = scan::input_path();
    // Standard input has no file to put a result in place of; a result put
    // in place without a backup needs no backup name.
    const bool standard_input = scan::reading_standard_input();
    const bool in_place = settings.reformat_mode == options::ReformatMode::InPlace;
    const bool backup_needed = !standard_input && (!in_place || settings.keep_backup);
    std::size_t dot = options::extension_dot(given);
    if (dot == std::string::npos && backup_needed) {
        say("Error-" + given + ", " + given + "\a ()\n");
        platform::end_run(platform::kExitOutputFailed);
    }
    BackupName backup = backup_needed ? make_backup_name(given, source, dot) : BackupName{};
    put_char('\n');
    put_char('\n');
    if (settings.output_target != OutputTarget::File) return;
    if (!output::close_output_file()) {
        say("\nI had trouble closing the files.\n");
        platform::end_run(platform::kExitOutputFailed);
    }
    if (options::printing_requested() || standard_input) return;
    if (in_place) {
        put_result_in_place(backup, source);
        return;
    }
    ask_to_rename(backup, given);
    int key = read_answer();
    if (scan::to_upper(key) != 'Y') {
        say("\nOk. The output is in the file \"kav.txt\".\n");
        return;
    }
    put_output_in_place(backup, source);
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
    results.would_change = true;
    const std::string& name = settings.current_file_name;
    if (settings.reformat_mode == options::ReformatMode::Check) {
        say(name + " would be reformatted\n");
    } else {
        output::emit_text(unified_diff(source, text, name));
    }
}

}  // namespace

void reformat_file(const std::string& format_text) {
    decode_format_style(format_text);
    if (options::reformat_compares()) {
        compare_with_source();
        return;
    }
    reformat_pass();
    closing_dialogue();
}

bool a_file_would_change() { return results.would_change; }

void reset_results() { results = Results{}; }

}  // namespace tarvelon::reformat
