/*
 * Matches given names to what is on the disk, answers questions about files and directories, and
 * supplies input bytes. Both openers first close what the InputFile held, then leave a buffer in
 * which next and end bound the unread bytes. read_byte_from_file drains it and refills it from the
 * open file; standard input is read whole beforehand, so rewind_input can go over it again even
 * when it came from a pipe.
 */
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of a directory whose name equals `component` without regard to
// case, or "" when there is none.
std::string find_case_insensitive(const std::string& dir, const std::string& component) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return "";
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, component.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}



}  // namespace

// Runs of separators and those at either end give no empty words: "/a//b/" split at "/" gives "a"
// and "b".
std::vector<std::string> detail::split_words(std::string_view text, std::string_view separators) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// With its backslashes turned, a name that exists as spelled is used at once; otherwise each part
// is looked up in the directory found so far. With src/Main.c on the disk, SRC\main.C becomes
// SRC/main.C, then SRC matches src and main.C matches Main.c there.
std::string resolve_name(std::string_view name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (path.empty() || exists(path)) return path;
    bool absolute = path[0] == '/';
    std::string resolved = absolute ? "/" : "";
    bool matching = true;
    for (const std::string& part : detail::split_words(path, "/")) {
        std::string next = resolved.empty() || resolved.back() == '/' ? resolved + part
                                                                      : resolved + "/" + part;
        if (matching && !exists(next) && part != "." && part != "..") {
            std::string match = find_case_insensitive(resolved, part);
            if (match.empty()) {
                // Nothing can exist below a missing part, so the remaining parts are appended as
                // given and a new file keeps its spelling.
                matching = false;
            } else {
                next = resolved.empty() || resolved.back() == '/' ? resolved + match
                                                                  : resolved + "/" + match;
            }
        }
        resolved = next;
    }
    // Splitting dropped a slash at the end, so it is put back here.
    if (!path.empty() && path.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const std::string& path) { return exists(path); }

// Climbs from the path to its nearest existing ancestor: for out/new/deep with only out present,
// out is tested. An existing path that is no directory also ends the climb and gives false.
bool directory_writable(const std::string& path) {
    std::string dir = path.empty() ? "." : path;
    // A folder still to be made is made in the nearest one that exists.
    while (!exists(dir)) {
        std::size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos) {
            dir = ".";
            break;
        }
        dir = slash == 0 ? "/" : dir.substr(0, slash);
    }
    return is_directory(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool file_writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool make_directories(const std::string& path) {
    if (path.empty() || is_directory(path)) return !path.empty();
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_directories(path.substr(0, slash))) return false;
    // EEXIST still counts as success when a directory is there: another process may have made it
    // meanwhile, or the path ended in a slash and the recursion made it.
    return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && is_directory(path));
}

bool list_directory(const std::string& path, std::vector<DirectoryEntry>& entries, std::string& reason) {
    entries.clear();
    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    while (dirent* e = ::readdir(d)) {
        DirectoryEntry entry;
        entry.name = e->d_name;
        if (entry.name == "." || entry.name == "..") continue;
        std::string full = path.empty() || path.back() == '/' ? path + entry.name : path + "/" + entry.name;
        struct stat st;
        // lstat looks at a link itself, so a link to a directory does not set is_directory. An
        // entry that vanished since it was listed is left out.
        if (::lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            entry.is_directory = true;
        } else if (S_ISREG(st.st_mode)) {
            entry.is_file = true;
        } else if (S_ISLNK(st.st_mode)) {
            entry.is_file = ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
}

// With no flags a wildcard also matches slashes and a leading dot, so *.c matches dir/a.c and
// .hidden.c.
bool pattern_matches(const std::string& pattern, const std::string& text) {
    return ::fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

InputFile::~InputFile() { close_input(*this); }

bool open_input(InputFile& in, std::string_view name) {
    close_input(in);
    std::string path = resolve_name(name);
    if (path.empty() || is_directory(path)) {
        in.failure = OpenFailure::NotFound;
        return false;
    }
    in.file = std::fopen(path.c_str(), "rb");
    if (in.file == nullptr) {
        bool missing = errno == ENOENT || errno == ENOTDIR;
        in.failure = missing ? OpenFailure::NotFound : OpenFailure::Refused;
        in.failure_reason = missing ? "" : std::strerror(errno);
        return false;
    }
    in.path = path;
    // Taken from the open descriptor rather than the path, so it describes the file being read
    // even if another takes its name.
    detail::fill_identity(::fileno(in.file), in.identity);
    return true;
}

bool open_standard_input(InputFile& in) {
    close_input(in);
    // A keyboard types the text in its usual line mode, echoed, and ends it
    // with Ctrl-D; keys for the run are read raw again afterwards.
    bool was_raw = detail::terminal.raw_mode;
    if (was_raw) detail::leave_raw_mode();
    flush_all();
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    bool failed = false;
    while (true) {
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // Saved now because the calls that return to raw mode may change errno.
    int error = errno;
    if (was_raw) detail::enter_raw_mode();
    // An error after some bytes keeps what was read; only an error with nothing read is a failure.
    if (failed && bytes.empty()) {
        in.failure = OpenFailure::Refused;
        in.failure_reason = std::strerror(error);
        return false;
    }
    in.buffer = std::make_unique_for_overwrite<unsigned char[]>(bytes.size() + kInputBufferSlack);
    if (!bytes.empty()) std::memcpy(in.buffer.get(), bytes.data(), bytes.size());
    std::memset(in.buffer.get() + bytes.size(), 0, kInputBufferSlack);
    in.next = 0;
    in.end = bytes.size();
    in.in_memory = true;
    in.path.clear();
    return true;
}

// Gives 0 when the length cannot be known beforehand, as for a pipe or a device.
std::size_t input_size_hint(const InputFile& in) {
    if (in.in_memory) return in.end;
    struct stat st {};
    if (in.file == nullptr || ::fstat(::fileno(in.file), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::size_t>(st.st_size);
}

// Resets the failure fields too, so the openers call this first and set them afterwards.
void close_input(InputFile& in) {
    if (in.file != nullptr) std::fclose(in.file);
    in.file = nullptr;
    in.identity = FileIdentity{};
    in.next = 0;
    in.end = 0;
    in.at_start = true;
    in.whole_file = false;
    in.crlf_pairs = 0;
    in.failure = OpenFailure::None;
    in.failure_reason.clear();
    // A buffer made for standard input has the size of that text and may be too small for refill,
    // so it goes; a file's buffer is kept for the next file.
    if (in.in_memory) in.buffer.reset();
    in.in_memory = false;
}

void rewind_input(InputFile& in) {
    in.crlf_pairs = 0;
    if (in.in_memory || in.whole_file) {
        in.next = 0;
        return;
    }
    if (in.file == nullptr) return;
    std::rewind(in.file);
    in.next = 0;
    in.end = 0;
    in.at_start = true;
}

namespace {

constexpr std::size_t kInputBufferSize = 1 << 16;

// False at the end of the file; a read error counts as the end.
bool refill(InputFile& in) {
    // Returning before next and end change keeps a whole file in the buffer for rewind_input;
    // input held in memory has no file and ends here as well.
    if (in.file == nullptr || in.whole_file) return false;
    if (!in.buffer) in.buffer = std::make_unique_for_overwrite<unsigned char[]>(kInputBufferSize + kInputBufferSlack);
    in.next = 0;
    in.end = std::fread(in.buffer.get(), 1, kInputBufferSize, in.file);
    // A first read that stops short of the buffer's end got the whole file.
    in.whole_file = in.at_start && in.end < kInputBufferSize && std::feof(in.file) != 0;
    in.at_start = false;
    // The slack after the bytes read holds zeros, never what an earlier read
    // left there: readers copy it, and nothing they copy is indeterminate.
    std::memset(in.buffer.get() + in.end, 0, kInputBufferSlack);
    return in.end > 0;
}

}  // namespace

// Gives the next byte, or -1 at the end. A carriage return and line feed pair is folded into one
// line feed and counted; a lone carriage return comes through unchanged.
int read_byte_from_file(InputFile& in) {
    if (in.next >= in.end && !refill(in)) return -1;
    unsigned char c = in.buffer[in.next++];
    if (c != '\r') return c;
    // The pair may straddle two buffers: with the carriage return at index 65535, the refill
    // brings the line feed to index 0. At the end of the input the carriage return stands alone.
    if (in.next >= in.end && !refill(in)) return c;
    if (in.buffer[in.next] != '\n') return c;
    in.next += 1;
    in.crlf_pairs += 1;
    return '\n';
}

}  // namespace tarvelon::platform
