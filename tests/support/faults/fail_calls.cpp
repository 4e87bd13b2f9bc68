// Preloaded into a program under test, this fails chosen system calls as a full disk, a pulled stick or a dying
// drive would. HALVORN_FAIL_CALLS holds rules separated by ';', each "kind,nth,errno,path[,count]":
//
//   kind   open, write, shortwrite, fdatasync, fsync, close, rename, truncate, unlink (also unlinkat and remove)
//   nth    the first matching call that fails (1 is the first)
//   errno  ENOSPC, EIO, EDQUOT, EACCES, EROFS, ENOENT or a number
//   path   a part of the path of the file (for a descriptor, the file it is open on; for rename, either name)
//   count  how many matching calls fail from the nth on; 0 is every one (1 unless given)
//
// A short write writes half of what it is given and reports that, as a nearly full disk does. Each failure made
// is written as a line "kind path" to the file HALVORN_FAIL_CALLS_LOG, so that a test can tell that its fault was
// met. close releases the descriptor before it fails, as the kernel does. A path may not hold a comma.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

enum class Kind { Open, Write, ShortWrite, Fdatasync, Fsync, Close, Rename, Truncate, Unlink, Count };

const char* const kKindNames[] = {"open",  "write",  "shortwrite", "fdatasync", "fsync",
                                  "close", "rename", "truncate",   "unlink"};

struct ErrorName {
    const char* name;
    int value;
};
const ErrorName kErrors[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},     {"EDQUOT", EDQUOT},
                             {"EACCES", EACCES}, {"EROFS", EROFS}, {"ENOENT", ENOENT}};

struct Rule {
    Kind kind = Kind::Count;
    long first = 1;
    long count = 1;
    int error = EIO;
    char path[512] = {};
    std::atomic<long> seen{0};
};

constexpr int kMaxRules = 8;
Rule g_rules[kMaxRules];
int g_ruleCount = 0;
std::once_flag g_parsed;
char g_log[1024] = {};

bool ParseKind(const char* text, Kind& kind)
{
    for (int k = 0; k < static_cast<int>(Kind::Count); ++k)
        if (std::strcmp(kKindNames[k], text) == 0) {
            kind = static_cast<Kind>(k);
            return true;
        }
    return false;
}

int ParseError(const char* text)
{
    for (const ErrorName& error : kErrors)
        if (std::strcmp(error.name, text) == 0)
            return error.value;
    const int value = std::atoi(text);
    return value > 0 ? value : EIO;
}

// Reads "kind,nth,errno,path[,count]" in place; a rule that does not read is left out.
void ParseRule(char* text)
{
    char* fields[5] = {};
    int n = 0;
    char* save = nullptr;
    for (char* field = strtok_r(text, ",", &save); field && n < 5; field = strtok_r(nullptr, ",", &save))
        fields[n++] = field;
    if (n < 4 || g_ruleCount == kMaxRules)
        return;
    Rule& rule = g_rules[g_ruleCount];
    if (!ParseKind(fields[0], rule.kind))
        return;
    rule.first = std::atol(fields[1]);
    rule.count = fields[4] ? std::atol(fields[4]) : 1;
    rule.error = ParseError(fields[2]);
    rule.seen = 0;
    std::snprintf(rule.path, sizeof rule.path, "%s", fields[3]);
    ++g_ruleCount;
}

void ParseRules(const char* rules)
{
    g_ruleCount = 0;
    if (!rules)
        return;
    static char copy[4096];
    std::snprintf(copy, sizeof copy, "%s", rules);
    char* save = nullptr;
    for (char* rule = strtok_r(copy, ";", &save); rule; rule = strtok_r(nullptr, ";", &save))
        ParseRule(rule);
}

void ParseEnvironment()
{
    ParseRules(std::getenv("HALVORN_FAIL_CALLS"));
    if (const char* log = std::getenv("HALVORN_FAIL_CALLS_LOG"))
        std::snprintf(g_log, sizeof g_log, "%s", log);
}

void Note(Kind kind, const char* path)
{
    if (g_log[0] == '\0')
        return;
    static auto* realOpen = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    static auto* realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    static auto* realClose = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    const int fd = realOpen(g_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[700];
    const int length = std::snprintf(line, sizeof line, "%s %s\n", kKindNames[static_cast<int>(kind)], path);
    static_cast<void>(realWrite(fd, line, static_cast<size_t>(length)));
    realClose(fd);
}

// The errno to fail this call with, or 0 to let it through.
int Verdict(Kind kind, const char* path, const char* otherPath = nullptr)
{
    std::call_once(g_parsed, ParseEnvironment);
    for (int r = 0; r < g_ruleCount; ++r) {
        Rule& rule = g_rules[r];
        if (rule.kind != kind)
            continue;
        const bool matches = (path && std::strstr(path, rule.path)) || (otherPath && std::strstr(otherPath, rule.path));
        if (!matches)
            continue;
        const long n = ++rule.seen;
        if (n >= rule.first && (rule.count == 0 || n < rule.first + rule.count)) {
            Note(kind, path ? path : otherPath);
            return rule.error;
        }
    }
    return 0;
}

int VerdictOnDescriptor(Kind kind, int fd)
{
    if (fd < 0)
        return 0;
    std::call_once(g_parsed, ParseEnvironment);
    if (g_ruleCount == 0)
        return 0;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[1024];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    return Verdict(kind, path);
}

template <typename Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool WritesOnOpen(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0;
}

mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Only opens that write are failed: the program's reading of its own libraries and settings is not the fault.
int FailOpen(const char* path, int flags)
{
    if (!WritesOnOpen(flags))
        return 0;
    return Verdict(Kind::Open, path);
}

} // namespace

extern "C" {

// A test that runs with the failer preloaded sets its rules here, in the form of HALVORN_FAIL_CALLS, and the file
// that notes the failures (none if empty). Set them while no other thread makes such calls.
__attribute__((visibility("default"))) void halvorn_fail_calls(const char* rules, const char* log)
{
    std::call_once(g_parsed, [] {});
    ParseRules(rules);
    std::snprintf(g_log, sizeof g_log, "%s", log ? log : "");
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (const int error = FailOpen(path, flags)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (const int error = FailOpen(path, flags)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (const int error = FailOpen(path, flags)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (const int error = FailOpen(path, flags)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int, const char*, int, ...)>("openat64");
    return real(dir, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static auto* real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (const int error = VerdictOnDescriptor(Kind::Write, fd)) {
        errno = error;
        return -1;
    }
    if (size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        return real(fd, data, size / 2);
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static auto* real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (const int error = VerdictOnDescriptor(Kind::Write, fd)) {
        errno = error;
        return -1;
    }
    if (size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        return real(fd, data, size / 2, offset);
    return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static auto* real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (const int error = VerdictOnDescriptor(Kind::Write, fd)) {
        errno = error;
        return -1;
    }
    if (size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        return real(fd, data, size / 2, offset);
    return real(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static auto* real = Real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (const int error = VerdictOnDescriptor(Kind::Write, fd)) {
        errno = error;
        return -1;
    }
    // A short gather write stops after the first half of its parts, or half of a single part.
    if (count > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        return real(fd, parts, count / 2);
    if (count == 1 && parts[0].iov_len > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        return static_cast<ssize_t>(
            Real<ssize_t (*)(int, const void*, size_t)>("write")(fd, parts[0].iov_base, parts[0].iov_len / 2));
    return real(fd, parts, count);
}

int fdatasync(int fd)
{
    if (const int error = VerdictOnDescriptor(Kind::Fdatasync, fd)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int)>("fdatasync");
    return real(fd);
}

int fsync(int fd)
{
    if (const int error = VerdictOnDescriptor(Kind::Fsync, fd)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int)>("fsync");
    return real(fd);
}

int close(int fd)
{
    static auto* real = Real<int (*)(int)>("close");
    const int error = VerdictOnDescriptor(Kind::Close, fd);
    const int result = real(fd);
    if (error) {
        errno = error;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    if (const int error = Verdict(Kind::Rename, from, to)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    if (const int error = Verdict(Kind::Rename, from, to)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    if (const int error = Verdict(Kind::Rename, from, to)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

int truncate(const char* path, off_t length)
{
    if (const int error = Verdict(Kind::Truncate, path)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(const char*, off_t)>("truncate");
    return real(path, length);
}

int truncate64(const char* path, off64_t length)
{
    if (const int error = Verdict(Kind::Truncate, path)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(const char*, off64_t)>("truncate64");
    return real(path, length);
}

int ftruncate(int fd, off_t length)
{
    if (const int error = VerdictOnDescriptor(Kind::Truncate, fd)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int, off_t)>("ftruncate");
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    if (const int error = VerdictOnDescriptor(Kind::Truncate, fd)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int, off64_t)>("ftruncate64");
    return real(fd, length);
}

// The C library's remove unlinks through calls of its own, which are not seen here, so it is failed in its own right.
int unlink(const char* path)
{
    if (const int error = Verdict(Kind::Unlink, path)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(const char*)>("unlink");
    return real(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    if (const int error = Verdict(Kind::Unlink, path)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(int, const char*, int)>("unlinkat");
    return real(dir, path, flags);
}

int remove(const char* path)
{
    if (const int error = Verdict(Kind::Unlink, path)) {
        errno = error;
        return -1;
    }
    static auto* real = Real<int (*)(const char*)>("remove");
    return real(path);
}

} // extern "C"
