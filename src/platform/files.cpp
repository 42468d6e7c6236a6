#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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
                matching = false;
            } else {
                next = resolved.empty() || resolved.back() == '/' ? resolved + match
                                                                  : resolved + "/" + match;
            }
        }
        resolved = next;
    }
    if (!path.empty() && path.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const std::string& path) { return exists(path); }

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool copy_file(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (std::fwrite(buffer, 1, n, out) != n) {
            ok = false;
            break;
        }
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    return ok;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void copy_permissions(const std::string& from, const std::string& to) {
    struct stat st;
    if (::stat(from.c_str(), &st) == 0) ::chmod(to.c_str(), st.st_mode & 07777);
}

InputFile::~InputFile() { close_input(*this); }

bool open_input(InputFile& in, std::string_view name) {
    close_input(in);
    std::string path = resolve_name(name);
    if (path.empty() || is_directory(path)) return false;
    in.file = std::fopen(path.c_str(), "rb");
    if (in.file == nullptr) return false;
    in.path = path;
    return true;
}

bool open_standard_input(InputFile& in) {
    close_input(in);
    int fd = ::dup(STDIN_FILENO);
    if (fd < 0) return false;
    in.file = ::fdopen(fd, "rb");
    if (in.file == nullptr) {
        ::close(fd);
        return false;
    }
    in.path.clear();
    return true;
}

bool same_contents(const std::string& a, const std::string& b) {
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    if (fa == nullptr) return false;
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    if (fb == nullptr) {
        std::fclose(fa);
        return false;
    }
    bool same = true;
    char ba[65536];
    char bb[65536];
    for (;;) {
        std::size_t na = std::fread(ba, 1, sizeof ba, fa);
        std::size_t nb = std::fread(bb, 1, sizeof bb, fb);
        if (na != nb || std::memcmp(ba, bb, na) != 0) {
            same = false;
            break;
        }
        if (na == 0) break;
    }
    if (std::ferror(fa) || std::ferror(fb)) same = false;
    std::fclose(fa);
    std::fclose(fb);
    return same;
}

std::size_t input_size_hint(const InputFile& in) {
    struct stat st {};
    if (in.file == nullptr || ::fstat(::fileno(in.file), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::size_t>(st.st_size);
}

void close_input(InputFile& in) {
    if (in.file != nullptr) std::fclose(in.file);
    in.file = nullptr;
    in.next = 0;
    in.end = 0;
    in.crlf_pairs = 0;
}

void rewind_input(InputFile& in) {
    if (in.file == nullptr) return;
    std::rewind(in.file);
    in.next = 0;
    in.end = 0;
    in.crlf_pairs = 0;
}

namespace {

constexpr std::size_t kInputBufferSize = 1 << 16;

// False at the end of the file; a read error counts as the end.
bool refill(InputFile& in) {
    if (in.file == nullptr) return false;
    if (!in.buffer) in.buffer = std::make_unique_for_overwrite<unsigned char[]>(kInputBufferSize + kInputBufferSlack);
    in.next = 0;
    in.end = std::fread(in.buffer.get(), 1, kInputBufferSize, in.file);
    // The slack after the bytes read holds zeros, never what an earlier read
    // left there: readers copy it, and nothing they copy is indeterminate.
    std::memset(in.buffer.get() + in.end, 0, kInputBufferSlack);
    return in.end > 0;
}

}  // namespace

int read_byte_from_file(InputFile& in) {
    if (in.next >= in.end && !refill(in)) return -1;
    unsigned char c = in.buffer[in.next++];
    if (c != '\r') return c;
    if (in.next >= in.end && !refill(in)) return c;
    if (in.buffer[in.next] != '\n') return c;
    in.next += 1;
    in.crlf_pairs += 1;
    return '\n';
}

}  // namespace tarvelon::platform
