// Preloaded into a program under test, this fails chosen system calls as a full disk, a pulled stick or a dying
// drive would. HALVORN_FAIL_CALLS holds rules separated by ';', each "kind,nth,errno,path[,count]":
//
//   kind   open, write, shortwrite, fdatasync, fsync, close, rename, truncate, unlink (also unlinkat and remove),
//          opendir (opening a folder to list it: opendir, fdopendir, openat with O_DIRECTORY), readdir (reading
//          the next entry of a listed folder: the nth such call ends the listing with the error)
//   nth    the first matching call that fails (1 is the first), counted over every thread of the process
//   errno  ENOSPC, EIO, EDQUOT, EACCES, EROFS, ENOENT or a number
//   path   a part of the path of the file (for a descriptor, the file it is open on; for rename, either name)
//   count  how many matching calls fail from the nth on; 0 is every one (1 unless given)
//
// A short write writes half of what it is given and reports that, as a nearly full disk does. Each failure made
// is written as a line "kind path" to the file HALVORN_FAIL_CALLS_LOG, so that a test can tell that its fault was
// met. close releases the descriptor before it fails, as the kernel does. A path may not hold a comma.
//
// Only the C library's entry points named here are wrapped; calls that the library makes inside itself are not seen.
// So the opens of fopen and std::ofstream, and copy_file_range, sendfile, fallocate, posix_fallocate, pwritev and
// the stdio writes and flushes are never failed: a road that takes one of them is not tested by this failer.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace {

enum class Kind { Open, Write, ShortWrite, Fdatasync, Fsync, Close, Rename, Truncate, Unlink, Opendir, Readdir, Count };

const char* const kKindNames[] = {"open",   "write",    "shortwrite", "fdatasync", "fsync",  "close",
                                  "rename", "truncate", "unlink",     "opendir",   "readdir"};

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

// The rules in force and the file that notes the failures, with the calls that are judging by them now.
struct RuleSet {
    Rule rules[kMaxRules];
    int count = 0;
    char log[1024] = {};
    std::atomic<int> judging{0};
};

// Two sets take turns: a change fills the one out of force, once the last call that was judging by it has ended, and
// then puts it in force. So a call in another thread judges by one whole set, the old or the new, however the rules
// change meanwhile, and never waits; only the change may wait, for a call's few instructions. Static storage, as the
// first call may come before the heap is ready.
RuleSet g_sets[2];
std::atomic<RuleSet*> g_inForce{nullptr};
std::once_flag g_parsed;
std::mutex g_changing;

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
void ParseRule(char* text, RuleSet& set)
{
    char* fields[5] = {};
    int n = 0;
    char* save = nullptr;
    for (char* field = strtok_r(text, ",", &save); field && n < 5; field = strtok_r(nullptr, ",", &save))
        fields[n++] = field;
    if (n < 4 || set.count == kMaxRules)
        return;
    Rule& rule = set.rules[set.count];
    if (!ParseKind(fields[0], rule.kind))
        return;
    rule.first = std::atol(fields[1]);
    rule.count = fields[4] ? std::atol(fields[4]) : 1;
    rule.error = ParseError(fields[2]);
    rule.seen = 0;
    std::snprintf(rule.path, sizeof rule.path, "%s", fields[3]);
    ++set.count;
}

void ParseRules(const char* rules, const char* log, RuleSet& set)
{
    set.count = 0;
    std::snprintf(set.log, sizeof set.log, "%s", log ? log : "");
    if (!rules)
        return;
    char copy[4096];
    std::snprintf(copy, sizeof copy, "%s", rules);
    char* save = nullptr;
    for (char* rule = strtok_r(copy, ";", &save); rule; rule = strtok_r(nullptr, ";", &save))
        ParseRule(rule, set);
}

void ParseEnvironment()
{
    ParseRules(std::getenv("HALVORN_FAIL_CALLS"), std::getenv("HALVORN_FAIL_CALLS_LOG"), g_sets[0]);
    g_inForce = &g_sets[0];
}

// The set in force, held for the length of one call's judgement.
class HeldRules {
public:
    HeldRules()
    {
        std::call_once(g_parsed, ParseEnvironment);
        // A set that went out of force between the look and the hold may be refilled: look again.
        for (m_set = g_inForce; ++m_set->judging, g_inForce != m_set; m_set = g_inForce)
            --m_set->judging;
    }
    ~HeldRules() { --m_set->judging; }
    HeldRules(const HeldRules&) = delete;
    HeldRules& operator=(const HeldRules&) = delete;
    RuleSet& Set() const { return *m_set; }

private:
    RuleSet* m_set;
};

void ChangeRules(const char* rules, const char* log)
{
    std::call_once(g_parsed, ParseEnvironment);
    const std::lock_guard lock(g_changing);
    RuleSet* next = g_inForce == &g_sets[0] ? &g_sets[1] : &g_sets[0];
    while (next->judging != 0)
        sched_yield();
    ParseRules(rules, log, *next);
    g_inForce = next;
}

void Note(const RuleSet& set, Kind kind, const char* path)
{
    if (set.log[0] == '\0')
        return;
    static auto* realOpen = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    static auto* realWrite = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    static auto* realClose = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    const int fd = realOpen(set.log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[700];
    const int length = std::snprintf(line, sizeof line, "%s %s\n", kKindNames[static_cast<int>(kind)], path);
    static_cast<void>(realWrite(fd, line, static_cast<size_t>(length)));
    realClose(fd);
}

// The errno to fail this call with, or 0 to let it through.
int Verdict(RuleSet& set, Kind kind, const char* path, const char* otherPath = nullptr)
{
    for (int r = 0; r < set.count; ++r) {
        Rule& rule = set.rules[r];
        if (rule.kind != kind)
            continue;
        const bool matches = (path && std::strstr(path, rule.path)) || (otherPath && std::strstr(otherPath, rule.path));
        if (!matches)
            continue;
        const long n = ++rule.seen;
        if (n >= rule.first && (rule.count == 0 || n < rule.first + rule.count)) {
            Note(set, kind, path ? path : otherPath);
            return rule.error;
        }
    }
    return 0;
}

int Verdict(Kind kind, const char* path, const char* otherPath = nullptr)
{
    const HeldRules rules;
    return Verdict(rules.Set(), kind, path, otherPath);
}

int VerdictOnDescriptor(Kind kind, int fd)
{
    if (fd < 0)
        return 0;
    const HeldRules rules;
    if (rules.Set().count == 0)
        return 0;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[1024];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    return Verdict(rules.Set(), kind, path);
}

// The name of a call, as a template argument.
template <std::size_t N>
struct Symbol {
    constexpr Symbol(const char (&text)[N]) { std::copy_n(text, N, name); }
    char name[N];
};

// Fails the call with `error`, or makes the real one when it is 0. The real one is looked up once, by its own type:
// an open's is variadic. A failed call gives -1, or a null pointer where the call gives a pointer.
template <Symbol Name, typename Function, typename... Args>
auto FailOrCall(int error, Args... args)
{
    static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, Name.name));
    using Result = decltype(real(args...));
    if (error != 0) {
        errno = error;
        if constexpr (std::is_pointer_v<Result>)
            return Result(nullptr);
        else
            return Result(-1);
    }
    return real(args...);
}

bool WritesOnOpen(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0;
}

mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// A folder opened as a descriptor and then listed through fdopendir is one opening of it, not two: the descriptors
// that an open with O_DIRECTORY gave are marked, and fdopendir lets a marked one through.
constexpr int kMarkedDescriptors = 4096;
std::atomic<bool> g_openedAsFolder[kMarkedDescriptors];

void MarkFolderDescriptor(int fd, bool opened)
{
    if (fd >= 0 && fd < kMarkedDescriptors)
        g_openedAsFolder[fd] = opened;
}

bool TakeFolderMark(int fd)
{
    return fd >= 0 && fd < kMarkedDescriptors && g_openedAsFolder[fd].exchange(false);
}

// Only opens that write are failed: the program's reading of its own libraries and settings is not the fault.
int FailOpen(const char* path, int flags)
{
    if (!WritesOnOpen(flags))
        return 0;
    return Verdict(Kind::Open, path);
}

// The C++ library opens a folder that it lists with openat and O_DIRECTORY; a folder opened with open to be flushed
// is not listed.
int FailOpenAt(const char* path, int flags)
{
    if ((flags & O_DIRECTORY) != 0)
        return Verdict(Kind::Opendir, path);
    return FailOpen(path, flags);
}

// Calls the real openat and marks a folder's descriptor.
template <typename Open>
int Opened(int flags, Open open)
{
    const int fd = open();
    if (fd >= 0 && (flags & O_DIRECTORY) != 0)
        MarkFolderDescriptor(fd, true);
    return fd;
}

} // namespace

extern "C" {

// A test that runs with the failer preloaded sets its rules here, in the form of HALVORN_FAIL_CALLS, and the file
// that notes the failures (none if empty). Other threads may be making such calls meanwhile: each is judged by the
// rules before the change or by these, and these count their calls from none.
__attribute__((visibility("default"))) void halvorn_fail_calls(const char* rules, const char* log)
{
    ChangeRules(rules, log);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return FailOrCall<"open", int (*)(const char*, int, ...)>(FailOpen(path, flags), path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return FailOrCall<"open64", int (*)(const char*, int, ...)>(FailOpen(path, flags), path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const int error = FailOpenAt(path, flags);
    return Opened(flags, [&] {
        return FailOrCall<"openat", int (*)(int, const char*, int, ...)>(error, dir, path, flags, mode);
    });
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const int error = FailOpenAt(path, flags);
    return Opened(flags, [&] {
        return FailOrCall<"openat64", int (*)(int, const char*, int, ...)>(error, dir, path, flags, mode);
    });
}

// A short write writes half of what it is given.
ssize_t write(int fd, const void* data, size_t size)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    if (!error && size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        size /= 2;
    return FailOrCall<"write", ssize_t (*)(int, const void*, size_t)>(error, fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    if (!error && size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        size /= 2;
    return FailOrCall<"pwrite", ssize_t (*)(int, const void*, size_t, off_t)>(error, fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    if (!error && size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        size /= 2;
    return FailOrCall<"pwrite64", ssize_t (*)(int, const void*, size_t, off64_t)>(error, fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    // A short gather write stops after the first half of its parts, or half of a single part.
    if (!error && count == 1 && parts[0].iov_len > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        return FailOrCall<"write", ssize_t (*)(int, const void*, size_t)>(0, fd, parts[0].iov_base,
                                                                          parts[0].iov_len / 2);
    if (!error && count > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        count /= 2;
    return FailOrCall<"writev", ssize_t (*)(int, const struct iovec*, int)>(error, fd, parts, count);
}

int fdatasync(int fd)
{
    return FailOrCall<"fdatasync", int (*)(int)>(VerdictOnDescriptor(Kind::Fdatasync, fd), fd);
}

int fsync(int fd)
{
    return FailOrCall<"fsync", int (*)(int)>(VerdictOnDescriptor(Kind::Fsync, fd), fd);
}

int close(int fd)
{
    MarkFolderDescriptor(fd, false);
    const int error = VerdictOnDescriptor(Kind::Close, fd);
    const int result = FailOrCall<"close", int (*)(int)>(0, fd);
    if (error) {
        errno = error;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    return FailOrCall<"rename", int (*)(const char*, const char*)>(Verdict(Kind::Rename, from, to), from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    return FailOrCall<"renameat", int (*)(int, const char*, int, const char*)>(Verdict(Kind::Rename, from, to), fromDir,
                                                                               from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    return FailOrCall<"renameat2", int (*)(int, const char*, int, const char*, unsigned)>(
        Verdict(Kind::Rename, from, to), fromDir, from, toDir, to, flags);
}

int truncate(const char* path, off_t length)
{
    return FailOrCall<"truncate", int (*)(const char*, off_t)>(Verdict(Kind::Truncate, path), path, length);
}

int truncate64(const char* path, off64_t length)
{
    return FailOrCall<"truncate64", int (*)(const char*, off64_t)>(Verdict(Kind::Truncate, path), path, length);
}

int ftruncate(int fd, off_t length)
{
    return FailOrCall<"ftruncate", int (*)(int, off_t)>(VerdictOnDescriptor(Kind::Truncate, fd), fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    return FailOrCall<"ftruncate64", int (*)(int, off64_t)>(VerdictOnDescriptor(Kind::Truncate, fd), fd, length);
}

// The C library's remove unlinks through calls of its own, which are not seen here, so it is failed in its own right.
int unlink(const char* path)
{
    return FailOrCall<"unlink", int (*)(const char*)>(Verdict(Kind::Unlink, path), path);
}

int unlinkat(int dir, const char* path, int flags)
{
    return FailOrCall<"unlinkat", int (*)(int, const char*, int)>(Verdict(Kind::Unlink, path), dir, path, flags);
}

int remove(const char* path)
{
    return FailOrCall<"remove", int (*)(const char*)>(Verdict(Kind::Unlink, path), path);
}

DIR* opendir(const char* path)
{
    return FailOrCall<"opendir", DIR* (*)(const char*)>(Verdict(Kind::Opendir, path), path);
}

DIR* fdopendir(int fd)
{
    const int error = TakeFolderMark(fd) ? 0 : VerdictOnDescriptor(Kind::Opendir, fd);
    return FailOrCall<"fdopendir", DIR* (*)(int)>(error, fd);
}

// The end of a listing is a null entry with errno untouched; a failed read is a null entry with errno set.
struct dirent* readdir(DIR* dir)
{
    return FailOrCall<"readdir", struct dirent* (*)(DIR*)>(VerdictOnDescriptor(Kind::Readdir, dirfd(dir)), dir);
}

struct dirent64* readdir64(DIR* dir)
{
    return FailOrCall<"readdir64", struct dirent64* (*)(DIR*)>(VerdictOnDescriptor(Kind::Readdir, dirfd(dir)), dir);
}

} // extern "C"
