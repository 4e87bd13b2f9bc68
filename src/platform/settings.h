#pragma once

#include "platform/bytes.h"
#include "platform/text.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

// A tree of typed values in one text file. A key is a path such as "Layout/QMLine1", the empty key is the root; keys
// and names are matched without regard to case. Any thread may call anything.
//
// A change is on disk when Set or Remove returns, or, inside a Batch, when the outermost one ends.
class Settings {
public:
    using Value = std::variant<std::int32_t, std::string, Bytes>;

    // Makes one write of all the changes during its life.
    class Batch {
    public:
        explicit Batch(Settings& settings);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();

    private:
        Settings& m_settings;
    };

    // Forgets everything and reads the file; a missing one is an empty tree. A file that cannot be read or understood
    // gives false and is never written, so that it can still be mended.
    bool Load(const std::filesystem::path& file);
    bool IsReadable() const;
    // For the operator: why the file could not be read or written. Empty when all is well.
    std::string Problem() const;
    // Called with Problem() when writing begins to fail, on the thread that wrote.
    void OnWriteFailure(std::function<void(const std::string&)> report);

    // Nothing when the value is missing or of another type.
    std::optional<std::int32_t> GetInt(std::string_view key, std::string_view name) const;
    std::optional<std::string> GetText(std::string_view key, std::string_view name) const;
    std::optional<Bytes> GetBytes(std::string_view key, std::string_view name) const;

    // Creates the key if need be. False when the file could not be written; the value holds for this run even so.
    bool Set(std::string_view key, std::string_view name, Value value);
    // For a default that a reader fills in: nothing is lost with it, so it waits for the next write or Flush().
    void SetDefault(std::string_view key, std::string_view name, Value value);
    bool Remove(std::string_view key, std::string_view name);

    bool HasKey(std::string_view key) const;
    // Like a default, an empty key waits for the next write.
    void CreateKey(std::string_view key);
    // With everything below it.
    bool RemoveKey(std::string_view key);
    std::vector<std::string> SubKeys(std::string_view key) const;
    std::vector<std::string> Names(std::string_view key) const;

    bool Flush();
    int FileWrites() const;

private:
    using Values = std::map<std::string, Value, LessNoCase>;

    template <class T>
    std::optional<T> Get(std::string_view key, std::string_view name) const;
    Values& OpenKey(std::string_view key);
    void Store(std::string_view key, std::string_view name, Value value);
    bool Parse(std::string_view text);
    std::string Serialize() const;
    bool Commit(std::unique_lock<std::mutex>& lock);
    bool Write(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::map<std::string, Values, LessNoCase> m_keys; // by whole path; a key's parents are there too
    std::filesystem::path m_file;
    std::string m_problem;
    std::function<void(const std::string&)> m_report;
    bool m_unreadable = false;
    bool m_changed = false;
    int m_batches = 0;
    int m_fileWrites = 0;
};

// The controller's settings, read from SettingsFile() at the first call. Its root is the product's version key.
Settings& TheSettings();
std::filesystem::path SettingsFile();
