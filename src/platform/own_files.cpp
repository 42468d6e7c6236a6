// The files the program writes: private temporaries that become their names
// only when complete, the handles kept on them, and the replacement of a
// source by its new text.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace tarvelon::platform {

// ---- What a signal must clean up --------------------------------------------

namespace {

constexpr int kSlots = 16;
constexpr std::size_t kPathRoom = 4096;

struct PrivateFileSlot {
    volatile sig_atomic_t used = 0;
    char path[kPathRoom] = {};
};

PrivateFileSlot private_files[kSlots];
volatile sig_atomic_t children[kSlots] = {};

}  // namespace

void detail::note_private_file(const std::string& path) {
    if (path.size() >= kPathRoom) return;
    for (PrivateFileSlot& slot : private_files) {
        if (slot.used) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used = 1;
        return;
    }
}

void detail::forget_private_file(const std::string& path) {
    for (PrivateFileSlot& slot : private_files) {
        if (slot.used && path == slot.path) slot.used = 0;
    }
}

void detail::note_child(int pid) {
    for (volatile sig_atomic_t& slot : children) {
        if (slot == 0) {
            slot = pid;
            return;
        }
    }
}

void detail::forget_child(int pid) {
    for (volatile sig_atomic_t& slot : children) {
        if (slot == pid) slot = 0;
    }
}

void detail::remove_private_files_now() {
    for (PrivateFileSlot& slot : private_files) {
        if (slot.used) ::unlink(slot.path);
        slot.used = 0;
    }
}

void detail::end_children_now() {
    bool any = false;
    for (volatile sig_atomic_t& pid : children) {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            any = true;
        }
    }
    if (!any) return;
    // A second to finish, then no choice.
    const timespec tick{0, 10 * 1000 * 1000};
    for (int i = 0; i < 100; ++i) {
        bool running = false;
        for (volatile sig_atomic_t& pid : children) {
            if (pid <= 0) continue;
            if (::waitpid(pid, nullptr, WNOHANG) != 0) {
                pid = 0;
            } else {
                running = true;
            }
        }
        if (!running) return;
        ::nanosleep(&tick, nullptr);
    }
    for (volatile sig_atomic_t& pid : children) {
        if (pid <= 0) continue;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = 0;
    }
}

detail::SignalsHeld::SignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &saved);
}

detail::SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved, nullptr); }

// ---- Identities -------------------------------------------------------------

namespace {

FileIdentity identity_of(const struct stat& st) {
    FileIdentity id;
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified_seconds = st.st_mtim.tv_sec;
    id.modified_nanoseconds = st.st_mtim.tv_nsec;
    id.mode = st.st_mode;
    id.owner = st.st_uid;
    id.group = st.st_gid;
    return id;
}

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file is the one that was read, and nothing has been written to it since.
bool unchanged(const struct stat& st, const FileIdentity& id) {
    return id.known && st.st_dev == id.device && st.st_ino == id.inode && st.st_size == id.size &&
           st.st_mtim.tv_sec == id.modified_seconds && st.st_mtim.tv_nsec == id.modified_nanoseconds;
}

unsigned new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

std::string dir_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// A name no other file has: the final name hidden behind a dot, and a
// suffix that differs from run to run and from call to call.
std::string private_name(const std::string& path) {
    static unsigned counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(::getpid()) * 2654435761ull ^
                             static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(++counter) << 40);
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += digits[mix % 36];
        mix /= 36;
    }
    return join(dir_of(path), "." + base_of(path) + "." + suffix);
}

// Creates a new private file for `path`; its name in `made`. -1 with errno
// set on failure.
int create_private(const std::string& path, std::string& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = private_name(path);
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            made = name;
            detail::note_private_file(made);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void drop_private(const std::string& name) {
    ::unlink(name.c_str());
    detail::forget_private_file(name);
}

// A file system that cannot sync a file (a pipe, some special ones) says
// so; that is no failure of the write.
bool sync_fd(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// Renames are only on the disk once the directory is.
void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool copy_fd(int from, int to) {
    char buffer[1 << 16];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!detail::write_all(to, std::string_view(buffer, static_cast<std::size_t>(n)))) return false;
        offset += n;
    }
}

// The name a link leads to, link after link; the last name need not exist.
std::string follow_links_of(const std::string& path) {
    std::string p = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n < 0) return p;
        link.resize(static_cast<std::size_t>(n));
        bool here = p.find('/') == std::string::npos;
        p = !link.empty() && (link[0] == '/' || here) ? link : join(dir_of(p), link);
    }
    return p;
}

// Gives a new file the owner, group and permission bits of another; false,
// with errno set, when the owner cannot be given.
bool take_owner_and_mode(int fd, const struct stat& like, bool& owner_kept) {
    owner_kept = true;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if ((st.st_uid != like.st_uid || st.st_gid != like.st_gid) && ::fchown(fd, like.st_uid, like.st_gid) != 0) {
        owner_kept = false;
        return false;
    }
    // After the owner: a change of owner clears the set-id bits.
    return ::fchmod(fd, like.st_mode & 07777) == 0;
}

}  // namespace

bool is_regular(const FileIdentity& id) { return id.known && S_ISREG(id.mode); }

bool same_inode(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

bool identify_file(const std::string& path, FileIdentity& id) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    id = identity_of(st);
    return true;
}

unsigned output_mode_for(const std::string& source_path) {
    struct stat st;
    if (!source_path.empty() && ::stat(source_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return st.st_mode & 0777;
    }
    return new_file_mode();
}

namespace detail {

void fill_identity(int fd, FileIdentity& id) {
    struct stat st;
    id = ::fstat(fd, &st) == 0 ? identity_of(st) : FileIdentity{};
}

}  // namespace detail

// ---- Private files -------------------------------------------------------------

bool open_private_file(OutputStream& out, const std::string& path, unsigned mode) {
    out = OutputStream{};
    out.path = path;
    std::string made;
    int fd = create_private(path, made);
    if (fd < 0) {
        out.failed = true;
        out.error = errno;
        return false;
    }
    ::fchmod(fd, mode & 0777);
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr) {
        out.failed = true;
        out.error = errno;
        ::close(fd);
        drop_private(made);
        return false;
    }
    out.kind = StreamKind::File;
    out.file = f;
    out.temporary = made;
    return true;
}

bool open_output_file(OutputStream& out, const std::string& path, unsigned mode, bool follow_links) {
    int fd = -1;
    if (path == "-") {
        // What the screen holds goes out first, then the file's bytes.
        flush_all();
        fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    } else {
        const std::string target = follow_links ? follow_links_of(path) : path;
        struct stat st;
        bool special = (follow_links ? ::stat(target.c_str(), &st) : ::lstat(target.c_str(), &st)) == 0 &&
                       !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode);
        if (!special) return open_private_file(out, target, mode);
        fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    out = OutputStream{};
    out.path = path;
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (f == nullptr) {
        out.failed = true;
        out.error = errno;
        if (fd >= 0) ::close(fd);
        return false;
    }
    out.kind = StreamKind::File;
    out.file = f;
    return true;
}

void restrict_permissions(OutputStream& out, unsigned mode) {
    if (out.kind != StreamKind::File || out.file == nullptr || out.temporary.empty()) return;
    struct stat st;
    int fd = ::fileno(out.file);
    if (::fstat(fd, &st) != 0) return;
    unsigned now = st.st_mode & 0777;
    if ((now & ~mode) != 0) ::fchmod(fd, now & mode);
}

bool publish_file(OutputStream& out, KeptFile* kept) {
    if (out.kind != StreamKind::File || out.file == nullptr) return true;
    if (out.temporary.empty()) {
        // Standard output, a device or a pipe: written as it stands, and
        // not to be read back.
        bool ok = !out.failed && std::fflush(out.file) == 0;
        if (!ok && out.error == 0) out.error = errno;
        if (std::fclose(out.file) != 0 && ok) {
            ok = false;
            out.error = errno;
        }
        out.failed = !ok;
        out.file = nullptr;
        out.kind = StreamKind::None;
        return ok;
    }
    auto fail = [&out](int error) {
        if (!out.failed || out.error == 0) out.error = error;
        out.failed = true;
        std::fclose(out.file);
        drop_private(out.temporary);
        out.file = nullptr;
        out.kind = StreamKind::None;
        out.temporary.clear();
        return false;
    };
    if (std::fflush(out.file) != 0) return fail(errno);
    if (out.failed) return fail(out.error != 0 ? out.error : EIO);
    int fd = ::fileno(out.file);
    if (!sync_fd(fd)) return fail(errno);
    if (::rename(out.temporary.c_str(), out.path.c_str()) != 0) return fail(errno);
    detail::forget_private_file(out.temporary);
    sync_directory(dir_of(out.path));
    if (kept != nullptr) {
        close_kept_file(*kept);
        kept->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        kept->path = out.path;
    }
    std::fclose(out.file);
    out.file = nullptr;
    out.kind = StreamKind::None;
    out.temporary.clear();
    return true;
}

void discard_file(OutputStream& out) {
    if (out.kind != StreamKind::File || out.file == nullptr) return;
    std::fclose(out.file);
    if (!out.temporary.empty()) drop_private(out.temporary);
    out.file = nullptr;
    out.kind = StreamKind::None;
    out.temporary.clear();
}

bool append_kept_file(OutputStream& out, const KeptFile& kept) {
    if (kept.fd < 0) return true;
    if (out.kind == StreamKind::Printer) {
        // To a printer as it stands, every byte (a document for lp).
        char buffer[1 << 16];
        off_t offset = 0;
        for (;;) {
            ssize_t n = ::pread(kept.fd, buffer, sizeof buffer, offset);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n == 0 && !out.failed;
            write_stream(out, std::string_view(buffer, static_cast<std::size_t>(n)), true);
            offset += n;
        }
    }
    if (out.kind != StreamKind::File) return true;
    if (std::fflush(out.file) != 0 || !copy_fd(kept.fd, ::fileno(out.file))) {
        out.failed = true;
        if (out.error == 0) out.error = errno;
        return false;
    }
    return true;
}

void remove_kept_name(const KeptFile& kept) {
    struct stat named;
    struct stat held;
    if (kept.fd < 0 || ::lstat(kept.path.c_str(), &named) != 0 || ::fstat(kept.fd, &held) != 0) return;
    if (same_inode(named, held)) ::unlink(kept.path.c_str());
}

void close_kept_file(KeptFile& kept) {
    if (kept.fd >= 0) ::close(kept.fd);
    kept = KeptFile{};
}

bool is_kept(const KeptFile& kept) { return kept.fd >= 0; }

bool open_kept_input(InputFile& in, const KeptFile& kept) {
    close_input(in);
    if (kept.fd < 0) return false;
    int fd = ::fcntl(kept.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return false;
    ::lseek(fd, 0, SEEK_SET);
    in.file = ::fdopen(fd, "rb");
    if (in.file == nullptr) {
        ::close(fd);
        return false;
    }
    in.path = kept.path;
    detail::fill_identity(fd, in.identity);
    return true;
}

bool kept_file_matches(const KeptFile& kept, const std::string& path) {
    if (kept.fd < 0) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool same = true;
    char a[65536];
    char b[65536];
    for (off_t at = 0;;) {
        ssize_t na = ::pread(kept.fd, a, sizeof a, at);
        ssize_t nb = 0;
        // A read may come back short before the end: the other side is read
        // to the same length.
        while (na > 0 && nb < na) {
            ssize_t n = ::pread(fd, b + nb, static_cast<std::size_t>(na - nb), at + nb);
            if (n <= 0) break;
            nb += n;
        }
        if (na < 0 || nb != na || std::memcmp(a, b, static_cast<std::size_t>(na)) != 0) {
            same = false;
            break;
        }
        if (na == 0) {
            // The kept file has ended: so must the other one.
            char extra;
            same = ::pread(fd, &extra, 1, at) == 0;
            break;
        }
        at += na;
    }
    ::close(fd);
    return same;
}

bool save_text_file(const std::string& path, std::string_view text) {
    const std::string target = follow_links_of(path);
    struct stat old;
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    OutputStream out;
    if (!open_private_file(out, target, exists ? 0600 : new_file_mode())) return false;
    if (exists) {
        // Root writing someone's file leaves it theirs; anyone else keeps
        // the file's group where the system lets them.
        bool owner_kept = true;
        int fd = ::fileno(out.file);
        if (!take_owner_and_mode(fd, old, owner_kept) && owner_kept) {
            discard_file(out);
            return false;
        }
        if (!owner_kept) ::fchmod(fd, old.st_mode & 0777);
    }
    write_stream(out, text);
    return publish_file(out, nullptr);
}

std::string replacement_target(const std::string& path) { return follow_links_of(path); }

namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A new name for the kept file beside `path`: the file itself, where /proc
// lets it be linked by its descriptor. Its name in `made`.
bool link_kept_beside(const KeptFile& kept, const std::string& path, std::string& made) {
    std::string proc = "/proc/self/fd/" + std::to_string(kept.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = private_name(path);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            made = name;
            detail::note_private_file(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool copy_to_private(int from, const std::string& target, std::string& name, Descriptor& fd) {
    fd.fd = create_private(target, name);
    if (fd.fd < 0) return false;
    if (!copy_fd(from, fd.fd) || !sync_fd(fd.fd)) {
        int error = errno;
        drop_private(name);
        name.clear();
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

bool restore_kept_name(const KeptFile& kept) {
    struct stat named;
    struct stat held;
    if (kept.fd < 0 || ::fstat(kept.fd, &held) != 0) return false;
    if (::lstat(kept.path.c_str(), &named) == 0 && same_inode(named, held)) return true;
    std::string made;
    Descriptor copy;
    if (!link_kept_beside(kept, kept.path, made)) {
        if (!copy_to_private(kept.fd, kept.path, made, copy)) return false;
        ::fchmod(copy.fd, held.st_mode & 0777);
    }
    if (::rename(made.c_str(), kept.path.c_str()) != 0) {
        drop_private(made);
        return false;
    }
    detail::forget_private_file(made);
    sync_directory(dir_of(kept.path));
    return true;
}

// ---- Replacement -------------------------------------------------------------

namespace {

// The new text as a file beside the target, not yet under its name: the
// kept file itself, linked there, when it lies on the same file system;
// else a copy.
struct NewText {
    std::string name;
    Descriptor copy;     // the copy's descriptor
    bool linked = false;
};

bool link_kept(const KeptFile& text, const std::string& target, NewText& made) {
    made.linked = link_kept_beside(text, target, made.name);
    return made.linked;
}

bool kept_among(const struct stat& st, const std::vector<FileIdentity>& keep) {
    for (const FileIdentity& id : keep) {
        if (id.known && id.device == st.st_dev && id.inode == st.st_ino) return true;
    }
    return false;
}

// For the tests of what a signal inside the replacement does: the run waits
// here, between the backup and the rename, for the milliseconds given.
void pause_for_tests() {
    const char* value = std::getenv("TARVELON_TEST_REPLACE_PAUSE");
    if (value == nullptr) return;
    long ms = std::strtol(value, nullptr, 10);
    if (ms <= 0) return;
    timespec pause{ms / 1000, (ms % 1000) * 1000 * 1000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace

ReplaceResult replace_file(const ReplaceRequest& request) {
    ReplaceResult r;
    detail::SignalsHeld held;
    auto failed = [&r](Replacement outcome, const std::string& path) {
        r.outcome = outcome;
        r.error = errno;
        r.failed_path = path;
        return r;
    };
    const std::string target = replacement_target(request.source);
    Descriptor source;
    source.fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (source.fd < 0) {
        return failed(errno == ENOENT || errno == ELOOP ? Replacement::Changed : Replacement::Failed, target);
    }
    struct stat st;
    if (::fstat(source.fd, &st) != 0) return failed(Replacement::Failed, target);
    if (!S_ISREG(st.st_mode)) return failed(Replacement::NotRegular, target);
    // Another run putting its text in place of the same file waits here;
    // when it has done so, the name no longer holds the file read.
    while (::flock(source.fd, LOCK_EX) != 0) {
        if (errno != EINTR) return failed(Replacement::Failed, target);
    }
    struct stat named;
    if (::fstat(source.fd, &st) != 0) return failed(Replacement::Failed, target);
    if (::lstat(target.c_str(), &named) != 0 || !same_inode(named, st) || !unchanged(st, request.as_read)) {
        return failed(Replacement::Changed, target);
    }
    const std::string dir = dir_of(target);
    if (!request.backup.empty() && base_of(request.backup) == base_of(target) && dir_of(request.backup) == dir) {
        errno = EEXIST;
        return failed(Replacement::Failed, request.backup);
    }

    // The new text beside the target, with the target's owner and mode.
    NewText text;
    struct stat kept_st;
    if (request.text == nullptr || request.text->fd < 0 || ::fstat(request.text->fd, &kept_st) != 0) {
        errno = EBADF;
        return failed(Replacement::Failed, target);
    }
    int text_fd = -1;
    if (kept_st.st_dev == st.st_dev && link_kept(*request.text, target, text)) {
        text_fd = request.text->fd;
    } else if (copy_to_private(request.text->fd, target, text.name, text.copy)) {
        text_fd = text.copy.fd;
    } else {
        return failed(Replacement::Failed, target);
    }
    auto drop_text = [&text] { drop_private(text.name); };
    bool owner_kept = true;
    if (!take_owner_and_mode(text_fd, st, owner_kept)) {
        int error = errno;
        drop_text();
        errno = error;
        return failed(owner_kept ? Replacement::Failed : Replacement::OwnerNotKept, target);
    }
    if (!text.linked && !sync_fd(text_fd)) {
        int error = errno;
        drop_text();
        errno = error;
        return failed(Replacement::Failed, target);
    }

    // The original under its backup name: another name for the same file
    // where the file system allows it, else a copy.
    if (!request.backup.empty()) {
        const std::string& wanted = request.backup;
        struct stat old;
        bool exists = ::lstat(wanted.c_str(), &old) == 0;
        if (exists && same_inode(old, st)) {
            r.backup = wanted;
        } else {
            if (exists && S_ISDIR(old.st_mode)) {
                drop_text();
                errno = EISDIR;
                return failed(Replacement::Failed, wanted);
            }
            std::string made;
            Descriptor copy;
            bool linked = false;
            for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
                std::string name = private_name(wanted);
                if (::link(target.c_str(), name.c_str()) == 0) {
                    made = name;
                    linked = true;
                    detail::note_private_file(made);
                } else if (errno != EEXIST) {
                    break;
                }
            }
            if (!linked) {
                bool owner = true;
                if (!copy_to_private(source.fd, wanted, made, copy) || !take_owner_and_mode(copy.fd, st, owner) ||
                    !sync_fd(copy.fd)) {
                    int error = errno;
                    if (!made.empty()) drop_private(made);
                    drop_text();
                    errno = error;
                    return failed(Replacement::Failed, wanted);
                }
            }
            std::string name = wanted;
            if (exists && kept_among(old, request.keep)) {
                // An original kept earlier in this run stays; this one takes
                // the first free name after it.
                for (int n = 1;; ++n) {
                    name = wanted + "." + std::to_string(n);
                    struct stat other;
                    if (::lstat(name.c_str(), &other) != 0 && errno == ENOENT) break;
                }
                exists = false;
            }
            if (::rename(made.c_str(), name.c_str()) != 0) {
                int error = errno;
                drop_private(made);
                drop_text();
                errno = error;
                return failed(Replacement::Failed, name);
            }
            detail::forget_private_file(made);
            r.backup = name;
            r.old_backup_removed = exists;
        }
        struct stat backup_st;
        if (::lstat(r.backup.c_str(), &backup_st) == 0) r.backup_identity = identity_of(backup_st);
    }

    pause_for_tests();
    if (::rename(text.name.c_str(), target.c_str()) != 0) {
        int error = errno;
        drop_text();
        errno = error;
        return failed(Replacement::Failed, target);
    }
    detail::forget_private_file(text.name);
    // The kept file itself now holds the source's place: its own name goes,
    // as a rename would have taken it, before any signal can end the run.
    if (text.linked) remove_kept_name(*request.text);
    sync_directory(dir);
    r.outcome = Replacement::Done;
    r.text_moved = text.linked;
    return r;
}

}  // namespace tarvelon::platform
