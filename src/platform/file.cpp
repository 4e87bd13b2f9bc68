#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

int OpenFlags(File::Mode mode)
{
    switch (mode) {
    case File::Mode::Read: break;
    case File::Mode::ReadRegular: return O_RDONLY | O_NONBLOCK;
    case File::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case File::Mode::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case File::Mode::Update: return O_RDWR | O_CREAT;
    case File::Mode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

} // namespace

Descriptor::~Descriptor()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

File::File(const fs::path& path, Mode mode) : m_descriptor(open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666))
{
    if (Check(static_cast<bool>(m_descriptor)) && mode == Mode::ReadRegular)
        KeepOnlyRegular();
}

void File::KeepOnlyRegular()
{
    // Opened without waiting for a writer. A regular file never waits, and reads on without the flag.
    struct stat status {};
    if (!Check(fstat(Handle(), &status) == 0)) {
        m_descriptor = Descriptor();
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        m_descriptor = Descriptor();
        m_error.assign(S_ISDIR(status.st_mode) ? EISDIR : ENXIO, std::generic_category());
        return;
    }
    const int flags = fcntl(Handle(), F_GETFL);
    if (!Check(flags >= 0 && fcntl(Handle(), F_SETFL, flags & ~O_NONBLOCK) == 0))
        m_descriptor = Descriptor();
}

bool File::Check(bool succeeded)
{
    if (!succeeded)
        m_error.assign(errno, std::generic_category());
    return succeeded;
}

std::size_t File::Read(std::span<std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = TEMP_FAILURE_RETRY(read(Handle(), bytes.data() + done, bytes.size() - done));
        if (!Check(count >= 0) || count == 0)
            break;
        done += count;
    }
    return done;
}

bool File::Write(ByteSpan bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(Handle(), bytes.data(), bytes.size()));
        if (!Check(count > 0))
            return false;
        bytes = bytes.subspan(count);
    }
    return true;
}

bool File::WriteGathered(std::span<const ByteSpan> parts)
{
    std::vector<iovec> vectors;
    vectors.reserve(parts.size());
    for (const ByteSpan part : parts)
        if (!part.empty())
            vectors.push_back({const_cast<std::uint8_t*>(part.data()), part.size()});
    for (std::span<iovec> left(vectors); !left.empty();) {
        const auto count = static_cast<int>(std::min<std::size_t>(left.size(), IOV_MAX));
        const ssize_t written = TEMP_FAILURE_RETRY(writev(Handle(), left.data(), count));
        if (!Check(written > 0))
            return false;
        // A short write ends within some part: the rest of that part comes first in the next call.
        auto done = static_cast<std::size_t>(written);
        for (; !left.empty() && done >= left.front().iov_len; left = left.subspan(1))
            done -= left.front().iov_len;
        if (done > 0) {
            left.front().iov_base = static_cast<std::uint8_t*>(left.front().iov_base) + done;
            left.front().iov_len -= done;
        }
    }
    return true;
}

bool File::Seek(std::uint64_t position)
{
    return Check(lseek(Handle(), static_cast<off_t>(position), SEEK_SET) >= 0);
}

std::uint64_t File::Position() const
{
    return std::max<off_t>(lseek(Handle(), 0, SEEK_CUR), 0);
}

std::uint64_t File::Size() const
{
    struct stat status {};
    return fstat(Handle(), &status) == 0 ? status.st_size : 0;
}

bool File::Resize(std::uint64_t size)
{
    return Check(ftruncate(Handle(), static_cast<off_t>(size)) == 0);
}

bool File::Sync()
{
    return Check(fdatasync(Handle()) == 0);
}

bool File::StartWriting(std::uint64_t offset, std::uint64_t length)
{
    return Check(
        sync_file_range(Handle(), static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE) == 0);
}

bool File::Close()
{
    return Check(close(m_descriptor.Release()) == 0);
}

std::optional<Bytes> ReadWholeFile(const fs::path& path)
{
    // A FIFO would wait for a writer, and a folder holds no file's bytes.
    File file(path, File::Mode::ReadRegular);
    // The size is only a hint: files under /proc state none, and a log may be growing.
    Bytes bytes;
    for (std::size_t wanted = file.Size() + 4096, done = 0; file; wanted *= 2) {
        bytes.resize(wanted);
        done += file.Read(std::span(bytes).subspan(done));
        if (done < wanted) {
            bytes.resize(done);
            break;
        }
    }
    if (file.Error())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadTextFile(const fs::path& path)
{
    if (const std::optional<Bytes> bytes = ReadWholeFile(path))
        return std::string(AsText(*bytes));
    return std::nullopt;
}

bool WriteWholeFile(const fs::path& path, ByteSpan contents)
{
    File file(path, File::Mode::Create);
    return file && file.Write(contents) && file.Close();
}

File CreateAfresh(const fs::path& path)
{
    unlink(path.c_str());
    return File(path, File::Mode::CreateNew);
}

Replacement ReplaceFile(const fs::path& path, ByteSpan contents, bool ownerOnly)
{
    const fs::path temporary = path.native() + ".new";
    // What an earlier replacement left under the temporary name, or a link that someone put there, is never written
    // through.
    File file = CreateAfresh(temporary);
    std::error_code error;
    // The rights are narrowed before anything is written, so that no one else ever reads the contents.
    if (file && ownerOnly)
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, error);
    if (error)
        file.Close();
    else if (file && file.Write(contents) && file.Sync() && file.Close())
        fs::rename(temporary, path, error);
    else
        error = file.Error();

    if (error) {
        unlink(temporary.c_str());
        return {error, false};
    }
    if (!SyncFolder(path.parent_path()))
        return {std::error_code(errno, std::generic_category()), true};
    return {{}, true};
}

bool SyncFolder(const fs::path& folder)
{
    int error = 0;
    {
        const Descriptor descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!descriptor || fsync(descriptor.Get()) != 0)
            error = errno;
    }
    // The caller reads why from errno, which closing the folder must not change.
    errno = error;
    return error == 0;
}

namespace {

// The folders that a folder was made in and whose flush failed: the new folder may not outlast a power cut until
// they are flushed. Any caller who makes a folder may add to them.
std::mutex g_unflushedLock;
std::vector<fs::path> g_unflushed;

} // namespace

std::error_code MakeFolder(const fs::path& folder)
{
    if (mkdir(folder.c_str(), 0777) != 0) {
        const std::error_code error(errno, std::generic_category());
        std::error_code unknown;
        return error == std::errc::file_exists && fs::is_directory(folder, unknown) ? std::error_code() : error;
    }
    // The parent of a relative name without folder is the current one.
    std::error_code unknown;
    const fs::path parent = fs::absolute(folder.has_parent_path() ? folder.parent_path() : fs::path("."), unknown);
    if (SyncFolder(parent))
        return {};
    const std::error_code error(errno, std::generic_category());
    const std::lock_guard lock(g_unflushedLock);
    if (std::ranges::find(g_unflushed, parent) == g_unflushed.end())
        g_unflushed.push_back(parent);
    return error;
}

std::error_code FlushMadeFolders(const fs::path& savedIn)
{
    std::error_code unknown;
    const fs::path path = fs::absolute(savedIn, unknown).lexically_normal();
    // Whether the path goes through the folder, or is the folder: the name made in it may be on the path.
    const auto onPath = [&path](const fs::path& folder) {
        const fs::path normal = folder.lexically_normal();
        auto end = normal.end();
        if (end != normal.begin() && std::prev(end)->empty())
            --end;
        return std::mismatch(normal.begin(), end, path.begin(), path.end()).first == end;
    };
    const std::lock_guard lock(g_unflushedLock);
    for (auto folder = g_unflushed.begin(); folder != g_unflushed.end();) {
        if (!onPath(*folder)) {
            ++folder;
            continue;
        }
        if (!SyncFolder(*folder) && errno != ENOENT)
            return std::error_code(errno, std::generic_category());
        folder = g_unflushed.erase(folder);
    }
    return {};
}

std::error_code MakeFolders(const fs::path& folder)
{
    std::error_code unknown;
    if (folder.empty() || fs::is_directory(folder, unknown))
        return {};
    if (const fs::path parent = folder.parent_path(); parent != folder && !parent.empty())
        if (const std::error_code error = MakeFolders(parent))
            return error;
    return MakeFolder(folder);
}

FolderListing ListFolder(const fs::path& folder)
{
    FolderListing listing;
    for (fs::directory_iterator entry(folder, listing.error), end; !listing.error && entry != end;
         entry.increment(listing.error))
        listing.entries.push_back(*entry);
    return listing;
}

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:*?\"<>|") == name.npos &&
           std::ranges::none_of(name, [](unsigned char c) { return c < ' '; });
}
