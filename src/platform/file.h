#pragma once

#include "platform/bytes.h"
#include "platform/descriptor.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

// An open file, unbuffered, whose every failure is reported. New files get the user's umask.
class File {
public:
    enum class Mode {
        Read,
        // Reads a regular file only, and refuses anything else at once: a FIFO would wait for a writer, and a folder
        // or a device holds no file's bytes. Folders fail with EISDIR, the rest with ENXIO.
        ReadRegular,
        Create,    // empties a file that exists
        CreateNew, // fails when the file exists
        Update,    // reads and writes from the start; creates a missing file
        Append,    // every write goes to the end; creates a missing file
    };

    File() = default;
    File(const std::filesystem::path& path, Mode mode);

    explicit operator bool() const { return static_cast<bool>(m_descriptor); }
    // Why the last call that failed did so.
    std::error_code Error() const { return m_error; }
    int Handle() const { return m_descriptor.Get(); }

    // The number of bytes read: fewer than asked for only at the end of the file or on an error.
    std::size_t Read(std::span<std::uint8_t> bytes);
    // True when all was written.
    bool Write(ByteSpan bytes);
    bool Write(std::string_view text) { return Write(AsBytes(text)); }
    // The parts one after the other, in as few calls as the system allows.
    bool WriteGathered(std::span<const ByteSpan> parts);

    bool Seek(std::uint64_t position);
    std::uint64_t Position() const;
    std::uint64_t Size() const;
    bool Resize(std::uint64_t size);
    // Returns when the contents are on the disk.
    bool Sync();
    // Has the disk start writing those bytes, and returns at once, so that a later Sync finds less to wait for.
    bool StartWriting(std::uint64_t offset, std::uint64_t length);
    bool Close();

private:
    bool Check(bool succeeded);
    void KeepOnlyRegular();

    Descriptor m_descriptor;
    std::error_code m_error;
};

std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path);
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

// Plainly, for files that nothing depends on after a crash.
bool WriteWholeFile(const std::filesystem::path& path, ByteSpan contents);
// How a replacement ended. Without an error the new contents are on the disk under the name. With one, either nothing
// was written and the old contents stand, or the new contents are in place but their folder could not be flushed:
// they are read back until a power cut, which may bring the old ones back.
struct Replacement {
    std::error_code error;
    bool written = false; // the new contents are under the name, whatever the error

    // True for a failure, as an error code is.
    explicit operator bool() const { return static_cast<bool>(error); }
    operator std::error_code() const { return error; }
    bool FolderNotFlushed() const { return error && written; }
};

// For writing, under a name made afresh: what was there, a link to another file among them, is unlinked first and
// never written through. Fails where the name is a folder.
File CreateAfresh(const std::filesystem::path& path);
// Through a flushed temporary file, the name with ".new" appended, and a rename: whatever happens, the old or the new
// contents are there in full, and a link under the name is replaced rather than written through.
// `ownerOnly` gives the file to its owner alone: no one else may read or write it.
Replacement ReplaceFile(const std::filesystem::path& path, ByteSpan contents, bool ownerOnly = false);
// Makes the names in a folder as durable as Sync() makes a file's contents. False, with errno, when it cannot.
bool SyncFolder(const std::filesystem::path& folder);
// Makes a folder whose parent is there, and flushes the parent so that the new folder, and all that is saved into it,
// outlasts a power cut. No error for a folder that is there already; one that was made but whose parent could not be
// flushed is a failure, for it may vanish.
std::error_code MakeFolder(const std::filesystem::path& folder);
// The same for each missing folder of the path, from the top down.
std::error_code MakeFolders(const std::filesystem::path& folder);
// Flushes again each folder that a folder was made in whose flush failed (MakeFolder), so that the new folders, and
// what is saved into them, outlast a power cut; a saver calls it with the folder that it saves into before it calls a
// record saved. Only the folders on that folder's path are flushed: one that fails elsewhere, as on another drive,
// holds back no save here. The first failure; the folders not yet flushed wait for the next call. A folder that is gone
// took what was made in it.
std::error_code FlushMadeFolders(const std::filesystem::path& savedIn);

// A folder's entries, in the order that the system gives them, and why they may not be all of them.
struct FolderListing {
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error; // the folder could not be opened, or its reading failed after `entries`

    // Why the entries may not be all that the folder holds. None for a folder that is not there: it holds nothing,
    // rather than hiding something.
    std::error_code Unread() const
    {
        return entries.empty() && error == std::errc::no_such_file_or_directory ? std::error_code() : error;
    }
};
FolderListing ListFolder(const std::filesystem::path& folder);

// Whether a name from outside stays in the folder that it is appended to: no separator, drive, wildcard or control
// character, and neither "." nor "..".
bool IsPlainFileName(std::string_view name);
