// Preloaded into a program under test, this fails chosen system calls as a full disk, a pulled stick or a dying
// drive would. HALVORN_FAIL_CALLS holds rules separated by ';', each "kind,nth,errno,path[,count]":
//
//   kind   open, write, shortwrite, fdatasync, fsync, close, rename, truncate, unlink (also unlinkat and remove),
//          opendir (opening a folder to list it: opendir, fdopendir, openat with O_DIRECTORY), readdir (reading
//          the next entry of a listed folder: the nth such call ends the listing with the error)
//   nth    the first matching call that fails (1 is the first), counted over every thread of the process
//   errno  ENOSPC, EIO, EDQUOT, EACCES, EROFS, ENOENT or a number; or HOLD, which fails nothing but holds the call
//          until the rules change (halvorn_fail_calls), as a disk that stalls does, and then makes it
//   path   a part of the path of the file (for a descriptor, the file it is open on; for rename, either name)
//   count  how many matching calls fail from the nth on; 0 is every one (1 unless given)
//
// A short write writes half of what it is given and reports that, as a nearly full disk does. Each failure made
// is written as a line "kind path" to the file HALVORN_FAIL_CALLS_LOG, so that a test can tell that its fault was
// met. close releases the descriptor before it fails, as the kernel does. A path may not hold a comma. mkdir (also
// mkdirat) and sync_file_range are kinds too.
//
// Only the C library's entry points named here are wrapped; calls that the library makes inside itself are not seen.
// So the opens of fopen and std::ofstream, and copy_file_range, sendfile, fallocate and posix_fallocate and the stdio
// writes and flushes are never failed: a road that takes one of them is not tested by this failer.
//
// It also records, in order, every call that writes data or makes or names a file or folder under one folder tree,
// so that a test can build what a power cut between any two of them would leave (recorded_calls.h):
// HALVORN_RECORD_CALLS names the file that gets the calls, HALVORN_RECORD_CALLS_UNDER the tree, and
// HALVORN_RECORD_CALLS_PROGRAM the program that records (its children, which inherit the environment, do not). Each
// call is a line of fields separated by tabs, paths absolute and last; a write's line is followed by its bytes:
//
//   open <fd> <flags> <path>      write <fd> <offset> <size>     truncate <fd or -1> <length> [<path>]
//   fsync|fdatasync|sync_file_range|close <fd>       rename|link <from> <to>       unlink|mkdir <path>     sync

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

enum class Kind {
    Open,
    Write,
    ShortWrite,
    Fdatasync,
    Fsync,
    Close,
    Rename,
    Truncate,
    Unlink,
    Opendir,
    Readdir,
    Mkdir,
    SyncFileRange,
    Count
};

const char* const kKindNames[] = {"open",     "write",  "shortwrite", "fdatasync", "fsync", "close",          "rename",
                                  "truncate", "unlink", "opendir",    "readdir",   "mkdir", "sync_file_range"};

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

// The errno of a rule that holds its calls rather than failing them.
constexpr int kHold = -1;

int ParseError(const char* text)
{
    if (std::strcmp(text, "HOLD") == 0)
        return kHold;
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

// The recording: the tree's path and the file that gets the calls, read and changed only under g_recording, since a
// test starts and stops recording while the program's threads make calls; g_records is also read without it, as the
// quick look that tells a call whether to take the lock at all. Beside them, the descriptors open on the tree: each
// mark is set under the lock by the open that gave its descriptor, and taken down by the thread that holds it, before
// the descriptor is let go, as after that its number may be another thread's next open.
char g_tree[1024] = {};
std::size_t g_treeLength = 0;
char g_recordsPath[1024] = {};
std::atomic<int> g_records = -1;
std::mutex g_recording;

constexpr int kMarkedDescriptors = 4096;
std::atomic<bool> g_onTree[kMarkedDescriptors];

void StartRecording(const char* tree, const char* records)
{
    static auto* realOpen = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    static auto* realClose = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    const std::lock_guard lock(g_recording);
    if (g_records >= 0)
        realClose(g_records);
    g_records = -1;
    g_tree[0] = '\0';
    g_treeLength = 0;
    // A descriptor opened under another recording, or none, is not this one's.
    for (std::atomic<bool>& marked : g_onTree)
        marked = false;
    if (!tree || !records || !tree[0] || !records[0])
        return;
    std::snprintf(g_tree, sizeof g_tree, "%s", tree);
    std::snprintf(g_recordsPath, sizeof g_recordsPath, "%s", records);
    g_treeLength = std::strlen(g_tree);
    while (g_treeLength > 1 && g_tree[g_treeLength - 1] == '/')
        g_tree[--g_treeLength] = '\0';
    g_records = realOpen(records, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

void ParseEnvironment()
{
    ParseRules(std::getenv("HALVORN_FAIL_CALLS"), std::getenv("HALVORN_FAIL_CALLS_LOG"), g_sets[0]);
    g_inForce = &g_sets[0];
    const char* program = std::getenv("HALVORN_RECORD_CALLS_PROGRAM");
    if (program && std::strcmp(program, program_invocation_short_name) == 0)
        StartRecording(std::getenv("HALVORN_RECORD_CALLS_UNDER"), std::getenv("HALVORN_RECORD_CALLS"));
}

// Whether calls are being recorded now; a call that is to be recorded looks again under the lock.
bool Recording()
{
    std::call_once(g_parsed, ParseEnvironment);
    return g_records >= 0;
}

// The absolute path of `path` as taken from the folder `dir`; empty when it cannot be told.
void AbsolutePath(int dir, const char* path, char (&absolute)[1024])
{
    absolute[0] = '\0';
    if (!path)
        return;
    if (path[0] == '/') {
        std::snprintf(absolute, sizeof absolute, "%s", path);
        return;
    }
    char folder[512];
    if (dir == AT_FDCWD) {
        if (!getcwd(folder, sizeof folder))
            return;
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
        const ssize_t length = readlink(link, folder, sizeof folder - 1);
        if (length <= 0)
            return;
        folder[length] = '\0';
    }
    if (std::strlen(folder) + std::strlen(path) + 2 <= sizeof absolute)
        std::snprintf(absolute, sizeof absolute, "%s/%s", folder, path);
}

bool OnTree(const char* absolute)
{
    return g_treeLength > 0 && std::strncmp(absolute, g_tree, g_treeLength) == 0 &&
           (absolute[g_treeLength] == '/' || absolute[g_treeLength] == '\0') &&
           std::strcmp(absolute, g_recordsPath) != 0;
}

bool DescriptorOnTree(int fd)
{
    return fd >= 0 && fd < kMarkedDescriptors && g_onTree[fd];
}

// One call's line, and its bytes, in one write, so that the test's own marks between calls stay whole lines.
void Record(const char* line, const struct iovec* data = nullptr, int parts = 0)
{
    static auto* realWritev = reinterpret_cast<ssize_t (*)(int, const struct iovec*, int)>(dlsym(RTLD_NEXT, "writev"));
    constexpr int kMostParts = 64;
    struct iovec all[kMostParts + 1];
    all[0] = {const_cast<char*>(line), std::strlen(line)};
    const int count = std::min(parts, kMostParts);
    for (int part = 0; part < count; ++part)
        all[part + 1] = data[part];
    static_cast<void>(realWritev(g_records, all, count + 1));
}

// Makes the call while no other recorded call runs, and records it when it succeeded and `wanted`, asked under the
// lock that holds the recording still, says so. Any other call is made outside the lock, as it may wait on another
// thread for long.
template <typename Wanted, typename Call, typename Line>
auto Recorded(Wanted wanted, Call call, Line line)
{
    std::unique_lock lock(g_recording, std::defer_lock);
    if (Recording()) {
        lock.lock();
        if (g_records < 0 || !wanted())
            lock.unlock();
    }
    if (!lock.owns_lock())
        return call();
    auto result = call();
    if (result >= 0) {
        const int error = errno;
        line(result);
        errno = error;
    }
    return result;
}

void RecordOpen(int fd, int flags, const char* absolute)
{
    if (fd < kMarkedDescriptors)
        g_onTree[fd] = true;
    char line[1200];
    std::snprintf(line, sizeof line, "open\t%d\t%d\t%s\n", fd, flags, absolute);
    Record(line);
}

// A write's offset: given, or where the descriptor stands after it less what it wrote.
void RecordWrite(int fd, long long offset, const struct iovec* parts, int count, ssize_t written)
{
    if (offset < 0)
        offset = static_cast<long long>(lseek(fd, 0, SEEK_CUR)) - written;
    struct iovec kept[64];
    int keptCount = 0;
    size_t left = static_cast<size_t>(written);
    for (int part = 0; part < count && left > 0 && keptCount < 64; ++part) {
        const size_t size = std::min(left, parts[part].iov_len);
        kept[keptCount++] = {parts[part].iov_base, size};
        left -= size;
    }
    char line[128];
    std::snprintf(line, sizeof line, "write\t%d\t%lld\t%zd\n", fd, offset, written);
    Record(line, kept, keptCount);
}

void RecordOnDescriptor(const char* kind, int fd)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s\t%d\n", kind, fd);
    Record(line);
}

void RecordTruncate(int fd, long long length)
{
    char line[128];
    std::snprintf(line, sizeof line, "truncate\t%d\t%lld\n", fd, length);
    Record(line);
}

void RecordPaths(const char* kind, const char* from, const char* to = nullptr)
{
    char line[2200];
    if (to)
        std::snprintf(line, sizeof line, "%s\t%s\t%s\n", kind, from, to);
    else
        std::snprintf(line, sizeof line, "%s\t%s\n", kind, from);
    Record(line);
}

// Opens on the tree and records the descriptor that it gave.
template <typename Open>
int OpenRecorded(int dir, const char* path, int flags, Open open)
{
    char absolute[1024] = {};
    if (Recording())
        AbsolutePath(dir, path, absolute);
    bool wanted = false;
    const int fd = Recorded([&] { return wanted = OnTree(absolute); }, open,
                            [&](int opened) { RecordOpen(opened, flags, absolute); });
    if (!wanted && fd >= 0 && fd < kMarkedDescriptors)
        g_onTree[fd] = false;
    return fd;
}

template <typename Write>
ssize_t WriteRecorded(int fd, long long offset, const struct iovec* parts, int count, Write write)
{
    return Recorded([&] { return DescriptorOnTree(fd); }, write,
                    [&](ssize_t written) { RecordWrite(fd, offset, parts, count, written); });
}

template <typename Call>
int DescriptorRecorded(const char* kind, int fd, Call call)
{
    return Recorded([&] { return DescriptorOnTree(fd); }, call, [&](int) { RecordOnDescriptor(kind, fd); });
}

// A call on one or two paths, recorded when either is on the tree.
template <typename Call>
int PathsRecorded(const char* kind, int fromDir, const char* from, int toDir, const char* to, Call call)
{
    char fromPath[1024] = {}, toPath[1024] = {};
    if (Recording()) {
        AbsolutePath(fromDir, from, fromPath);
        if (to)
            AbsolutePath(toDir, to, toPath);
    }
    return Recorded([&] { return OnTree(fromPath) || (to && OnTree(toPath)); }, call,
                    [&](int) { RecordPaths(kind, fromPath, to ? toPath : nullptr); });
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
            if (rule.error != kHold)
                return rule.error;
            // The set stays in force until a change has filled the other one; the change does not wait for this set.
            for (const timespec pause{0, 1'000'000}; g_inForce == &set;)
                nanosleep(&pause, nullptr);
            return 0;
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

// A test that runs with the failer preloaded records the calls on `tree` into `records` from now on; no tree stops.
__attribute__((visibility("default"))) void halvorn_record_calls(const char* tree, const char* records)
{
    std::call_once(g_parsed, ParseEnvironment);
    StartRecording(tree, records);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenRecorded(AT_FDCWD, path, flags, [&] {
        return FailOrCall<"open", int (*)(const char*, int, ...)>(FailOpen(path, flags), path, flags, mode);
    });
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenRecorded(AT_FDCWD, path, flags, [&] {
        return FailOrCall<"open64", int (*)(const char*, int, ...)>(FailOpen(path, flags), path, flags, mode);
    });
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const int error = FailOpenAt(path, flags);
    return OpenRecorded(dir, path, flags, [&] {
        return Opened(flags, [&] {
            return FailOrCall<"openat", int (*)(int, const char*, int, ...)>(error, dir, path, flags, mode);
        });
    });
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const int error = FailOpenAt(path, flags);
    return OpenRecorded(dir, path, flags, [&] {
        return Opened(flags, [&] {
            return FailOrCall<"openat64", int (*)(int, const char*, int, ...)>(error, dir, path, flags, mode);
        });
    });
}

// A short write writes half of what it is given.
ssize_t write(int fd, const void* data, size_t size)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    if (!error && size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        size /= 2;
    const struct iovec part = {const_cast<void*>(data), size};
    return WriteRecorded(fd, -1, &part, 1, [&] {
        return FailOrCall<"write", ssize_t (*)(int, const void*, size_t)>(error, fd, data, size);
    });
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    if (!error && size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        size /= 2;
    const struct iovec part = {const_cast<void*>(data), size};
    return WriteRecorded(fd, offset, &part, 1, [&] {
        return FailOrCall<"pwrite", ssize_t (*)(int, const void*, size_t, off_t)>(error, fd, data, size, offset);
    });
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    if (!error && size > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        size /= 2;
    const struct iovec part = {const_cast<void*>(data), size};
    return WriteRecorded(fd, offset, &part, 1, [&] {
        return FailOrCall<"pwrite64", ssize_t (*)(int, const void*, size_t, off64_t)>(error, fd, data, size, offset);
    });
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    // A short gather write stops after the first half of its parts, or half of a single part.
    if (!error && count == 1 && parts[0].iov_len > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd)) {
        const struct iovec half = {parts[0].iov_base, parts[0].iov_len / 2};
        return WriteRecorded(fd, -1, &half, 1, [&] {
            return FailOrCall<"write", ssize_t (*)(int, const void*, size_t)>(0, fd, half.iov_base, half.iov_len);
        });
    }
    if (!error && count > 1 && VerdictOnDescriptor(Kind::ShortWrite, fd))
        count /= 2;
    return WriteRecorded(fd, -1, parts, count, [&] {
        return FailOrCall<"writev", ssize_t (*)(int, const struct iovec*, int)>(error, fd, parts, count);
    });
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset)
{
    const int error = VerdictOnDescriptor(Kind::Write, fd);
    return WriteRecorded(fd, offset, parts, count, [&] {
        return FailOrCall<"pwritev", ssize_t (*)(int, const struct iovec*, int, off_t)>(error, fd, parts, count,
                                                                                        offset);
    });
}

int fdatasync(int fd)
{
    const int error = VerdictOnDescriptor(Kind::Fdatasync, fd);
    return DescriptorRecorded("fdatasync", fd, [&] { return FailOrCall<"fdatasync", int (*)(int)>(error, fd); });
}

int fsync(int fd)
{
    const int error = VerdictOnDescriptor(Kind::Fsync, fd);
    return DescriptorRecorded("fsync", fd, [&] { return FailOrCall<"fsync", int (*)(int)>(error, fd); });
}

int sync_file_range(int fd, off64_t offset, off64_t size, unsigned int flags)
{
    const int error = VerdictOnDescriptor(Kind::SyncFileRange, fd);
    return DescriptorRecorded("sync_file_range", fd, [&] {
        return FailOrCall<"sync_file_range", int (*)(int, off64_t, off64_t, unsigned int)>(error, fd, offset, size,
                                                                                           flags);
    });
}

void sync()
{
    static const auto real = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "sync"));
    Recorded([] { return true; }, [&] { return (real(), 0); }, [](int) { Record("sync\n"); });
}

int syncfs(int fd)
{
    return Recorded([] { return true; }, [&] { return FailOrCall<"syncfs", int (*)(int)>(0, fd); },
                    [](int) { Record("sync\n"); });
}

int close(int fd)
{
    MarkFolderDescriptor(fd, false);
    const int error = VerdictOnDescriptor(Kind::Close, fd);
    // The descriptor's mark comes down while its number is still this thread's.
    const bool onTree = fd >= 0 && fd < kMarkedDescriptors && g_onTree[fd].exchange(false);
    const int result = Recorded([&] { return onTree; }, [&] { return FailOrCall<"close", int (*)(int)>(0, fd); },
                                [&](int) { RecordOnDescriptor("close", fd); });
    if (error) {
        errno = error;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    const int error = Verdict(Kind::Rename, from, to);
    return PathsRecorded("rename", AT_FDCWD, from, AT_FDCWD, to,
                         [&] { return FailOrCall<"rename", int (*)(const char*, const char*)>(error, from, to); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    const int error = Verdict(Kind::Rename, from, to);
    return PathsRecorded("rename", fromDir, from, toDir, to, [&] {
        return FailOrCall<"renameat", int (*)(int, const char*, int, const char*)>(error, fromDir, from, toDir, to);
    });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    const int error = Verdict(Kind::Rename, from, to);
    return PathsRecorded("rename", fromDir, from, toDir, to, [&] {
        return FailOrCall<"renameat2", int (*)(int, const char*, int, const char*, unsigned)>(error, fromDir, from,
                                                                                              toDir, to, flags);
    });
}

int truncate(const char* path, off_t length)
{
    const int error = Verdict(Kind::Truncate, path);
    return PathsRecorded(("truncate\t-1\t" + std::to_string(length)).c_str(), AT_FDCWD, path, AT_FDCWD, nullptr,
                         [&] { return FailOrCall<"truncate", int (*)(const char*, off_t)>(error, path, length); });
}

int truncate64(const char* path, off64_t length)
{
    const int error = Verdict(Kind::Truncate, path);
    return PathsRecorded(("truncate\t-1\t" + std::to_string(length)).c_str(), AT_FDCWD, path, AT_FDCWD, nullptr,
                         [&] { return FailOrCall<"truncate64", int (*)(const char*, off64_t)>(error, path, length); });
}

int ftruncate(int fd, off_t length)
{
    const int error = VerdictOnDescriptor(Kind::Truncate, fd);
    return Recorded([&] { return DescriptorOnTree(fd); },
                    [&] { return FailOrCall<"ftruncate", int (*)(int, off_t)>(error, fd, length); },
                    [&](int) { RecordTruncate(fd, length); });
}

int ftruncate64(int fd, off64_t length)
{
    const int error = VerdictOnDescriptor(Kind::Truncate, fd);
    return Recorded([&] { return DescriptorOnTree(fd); },
                    [&] { return FailOrCall<"ftruncate64", int (*)(int, off64_t)>(error, fd, length); },
                    [&](int) { RecordTruncate(fd, length); });
}

int mkdir(const char* path, mode_t mode)
{
    const int error = Verdict(Kind::Mkdir, path);
    return PathsRecorded("mkdir", AT_FDCWD, path, AT_FDCWD, nullptr,
                         [&] { return FailOrCall<"mkdir", int (*)(const char*, mode_t)>(error, path, mode); });
}

int mkdirat(int dir, const char* path, mode_t mode)
{
    const int error = Verdict(Kind::Mkdir, path);
    return PathsRecorded("mkdir", dir, path, AT_FDCWD, nullptr, [&] {
        return FailOrCall<"mkdirat", int (*)(int, const char*, mode_t)>(error, dir, path, mode);
    });
}

int link(const char* from, const char* to)
{
    return PathsRecorded("link", AT_FDCWD, from, AT_FDCWD, to,
                         [&] { return FailOrCall<"link", int (*)(const char*, const char*)>(0, from, to); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    return PathsRecorded("link", fromDir, from, toDir, to, [&] {
        return FailOrCall<"linkat", int (*)(int, const char*, int, const char*, int)>(0, fromDir, from, toDir, to,
                                                                                      flags);
    });
}

int rmdir(const char* path)
{
    return PathsRecorded("unlink", AT_FDCWD, path, AT_FDCWD, nullptr,
                         [&] { return FailOrCall<"rmdir", int (*)(const char*)>(0, path); });
}

// The C library's remove unlinks through calls of its own, which are not seen here, so it is failed in its own right.
int unlink(const char* path)
{
    const int error = Verdict(Kind::Unlink, path);
    return PathsRecorded("unlink", AT_FDCWD, path, AT_FDCWD, nullptr,
                         [&] { return FailOrCall<"unlink", int (*)(const char*)>(error, path); });
}

int unlinkat(int dir, const char* path, int flags)
{
    const int error = Verdict(Kind::Unlink, path);
    return PathsRecorded("unlink", dir, path, AT_FDCWD, nullptr, [&] {
        return FailOrCall<"unlinkat", int (*)(int, const char*, int)>(error, dir, path, flags);
    });
}

int remove(const char* path)
{
    const int error = Verdict(Kind::Unlink, path);
    return PathsRecorded("unlink", AT_FDCWD, path, AT_FDCWD, nullptr,
                         [&] { return FailOrCall<"remove", int (*)(const char*)>(error, path); });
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
