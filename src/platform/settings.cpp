#include "platform/settings.h"

#include "platform/file.h"
#include "platform/home.h"

#include <fmt/format.h>

// The file reads:
//
//     [Layout/QMLine1]
//     Boards=3
//     Card="eth1"
//     Switches=hex:01ff
//
// In keys, names and texts, %XX stands for a byte that is not printable ASCII or would end the field.

namespace {

constexpr std::string_view kHexPrefix = "hex:";

std::string Escape(std::string_view text, std::string_view delimiters = {})
{
    std::string escaped;
    for (const unsigned char c : text) {
        if (c < ' ' || c > '~' || c == '%' || delimiters.find(char(c)) != delimiters.npos)
            escaped += fmt::format("%{:02X}", c);
        else
            escaped += char(c);
    }
    return escaped;
}

std::optional<std::uint8_t> HexByte(std::string_view digits)
{
    std::uint8_t byte = 0;
    if (digits.size() < 2 || std::from_chars(digits.data(), digits.data() + 2, byte, 16).ptr != digits.data() + 2)
        return std::nullopt;
    return byte;
}

std::string Unescape(std::string_view escaped)
{
    std::string text;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const auto byte = escaped[i] == '%' ? HexByte(escaped.substr(i + 1)) : std::nullopt;
        text += byte ? char(*byte) : escaped[i];
        i += byte ? 2 : 0;
    }
    return text;
}

std::optional<Settings::Value> ParseValue(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return Unescape(text.substr(1, text.size() - 2));
    if (!text.starts_with(kHexPrefix))
        return ParseNumber<std::int32_t>(text);

    Bytes bytes;
    for (text.remove_prefix(kHexPrefix.size()); !text.empty(); text.remove_prefix(2)) {
        const auto byte = HexByte(text);
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

std::string FormatValue(const Settings::Value& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return '"' + Escape(*text) + '"';
    if (const auto* bytes = std::get_if<Bytes>(&value))
        return fmt::format("{}{:02x}", kHexPrefix, fmt::join(*bytes, ""));
    return std::to_string(std::get<std::int32_t>(value));
}

// The rest of a path that lies below the key.
std::optional<std::string_view> Below(std::string_view key, std::string_view path)
{
    if (path.size() <= key.size() || !StartsWithNoCase(path, key) || (!key.empty() && path[key.size()] != '/'))
        return std::nullopt;
    return path.substr(key.empty() ? 0 : key.size() + 1);
}

} // namespace

Settings::Batch::Batch(Settings& settings) : m_settings(settings)
{
    const std::lock_guard lock(m_settings.m_mutex);
    ++m_settings.m_batches;
}

Settings::Batch::~Batch()
{
    std::unique_lock lock(m_settings.m_mutex);
    --m_settings.m_batches;
    m_settings.Commit(lock);
}

bool Settings::Load(const std::filesystem::path& file)
{
    const std::lock_guard lock(m_mutex);
    m_file = file;
    m_keys = {{"", {}}};
    m_problem.clear();
    m_fileWrites = 0;

    if (const auto text = ReadTextFile(file))
        Parse(*text);
    else if (std::error_code error; std::filesystem::exists(file, error) || error)
        m_problem = fmt::format("The settings file {} cannot be read.", FromUtf8(file.native()));
    m_changed = false;
    m_unreadable = !m_problem.empty();
    return !m_unreadable;
}

bool Settings::Parse(std::string_view text)
{
    Values* values = &OpenKey("");
    for (int number = 1; std::string_view line : Split(text, '\n')) {
        line = TrimRight(line);
        const std::size_t equals = line.find('=');
        if (line.starts_with('[') && line.ends_with(']')) {
            values = &OpenKey(Unescape(line.substr(1, line.size() - 2)));
        } else if (auto value = equals == line.npos ? std::nullopt : ParseValue(line.substr(equals + 1))) {
            (*values)[Unescape(line.substr(0, equals))] = std::move(*value);
        } else if (!line.empty()) {
            m_problem = fmt::format("The settings file {} is damaged in line {}.", FromUtf8(m_file.native()), number);
            return false;
        }
        ++number;
    }
    return true;
}

std::string Settings::Serialize() const
{
    std::string text;
    for (const auto& [key, values] : m_keys) {
        if (!key.empty())
            text += "\n[" + Escape(key) + "]\n";
        for (const auto& [name, value] : values)
            text += Escape(name, "=[") + '=' + FormatValue(value) + '\n';
    }
    return text;
}

std::string Settings::Problem() const
{
    const std::lock_guard lock(m_mutex);
    return m_problem;
}

void Settings::OnWriteFailure(std::function<void(const std::string&)> report)
{
    const std::lock_guard lock(m_mutex);
    m_report = std::move(report);
}

template <class T>
std::optional<T> Settings::Get(std::string_view key, std::string_view name) const
{
    const std::lock_guard lock(m_mutex);
    const auto values = m_keys.find(key);
    if (values == m_keys.end())
        return std::nullopt;
    const auto value = values->second.find(name);
    if (value == values->second.end() || !std::holds_alternative<T>(value->second))
        return std::nullopt;
    return std::get<T>(value->second);
}

std::optional<std::int32_t> Settings::GetInt(std::string_view key, std::string_view name) const
{
    return Get<std::int32_t>(key, name);
}

std::optional<std::string> Settings::GetText(std::string_view key, std::string_view name) const
{
    return Get<std::string>(key, name);
}

std::optional<Bytes> Settings::GetBytes(std::string_view key, std::string_view name) const
{
    return Get<Bytes>(key, name);
}

Settings::Values& Settings::OpenKey(std::string_view key)
{
    if (const auto found = m_keys.find(key); found != m_keys.end())
        return found->second;
    if (const std::size_t slash = key.rfind('/'); slash != key.npos)
        OpenKey(key.substr(0, slash));
    m_changed = true;
    return m_keys[std::string(key)];
}

void Settings::Store(std::string_view key, std::string_view name, Value value)
{
    const auto [stored, added] = OpenKey(key).try_emplace(std::string(name));
    m_changed |= added || stored->second != value;
    stored->second = std::move(value);
}

bool Settings::Set(std::string_view key, std::string_view name, Value value)
{
    std::unique_lock lock(m_mutex);
    Store(key, name, std::move(value));
    return Commit(lock);
}

void Settings::SetDefault(std::string_view key, std::string_view name, Value value)
{
    const std::lock_guard lock(m_mutex);
    Store(key, name, std::move(value));
}

bool Settings::Remove(std::string_view key, std::string_view name)
{
    std::unique_lock lock(m_mutex);
    if (const auto values = m_keys.find(key); values != m_keys.end())
        m_changed |= values->second.erase(std::string(name)) > 0;
    return Commit(lock);
}

bool Settings::HasKey(std::string_view key) const
{
    const std::lock_guard lock(m_mutex);
    return key.empty() || m_keys.contains(key);
}

void Settings::CreateKey(std::string_view key)
{
    const std::lock_guard lock(m_mutex);
    OpenKey(key);
}

bool Settings::RemoveKey(std::string_view key)
{
    std::unique_lock lock(m_mutex);
    const auto doomed = [&](const auto& entry) { return EqualNoCase(entry.first, key) || Below(key, entry.first); };
    m_changed |= std::erase_if(m_keys, doomed) > 0;
    return Commit(lock);
}

std::vector<std::string> Settings::SubKeys(std::string_view key) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const auto& [path, values] : m_keys)
        if (const auto rest = Below(key, path); rest && rest->find('/') == rest->npos)
            names.emplace_back(*rest);
    return names;
}

std::vector<std::string> Settings::Names(std::string_view key) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    if (const auto values = m_keys.find(key); values != m_keys.end())
        for (const auto& [name, value] : values->second)
            names.push_back(name);
    return names;
}

bool Settings::IsReadable() const
{
    const std::lock_guard lock(m_mutex);
    return !m_unreadable;
}

bool Settings::Flush()
{
    std::unique_lock lock(m_mutex);
    return Write(lock);
}

int Settings::FileWrites() const
{
    const std::lock_guard lock(m_mutex);
    return m_fileWrites;
}

bool Settings::Commit(std::unique_lock<std::mutex>& lock)
{
    return m_batches > 0 ? !m_unreadable : Write(lock);
}

bool Settings::Write(std::unique_lock<std::mutex>& lock)
{
    if (m_unreadable || !m_changed)
        return !m_unreadable;

    // The file holds the service unlock codes: it and its folder are the owner's alone.
    namespace fs = std::filesystem;
    Replacement replaced;
    replaced.error = MakeFolders(m_file.parent_path());
    if (!replaced.error)
        fs::permissions(m_file.parent_path(), fs::perms::owner_all, replaced.error);
    if (!replaced.error)
        replaced = ReplaceFile(m_file, AsBytes(Serialize()), true);
    if (!replaced) {
        m_changed = false;
        m_problem.clear();
        ++m_fileWrites;
        return true;
    }

    // Written but not flushed, the file stays changed, so that the next change writes it again.
    const std::string problem =
        replaced.FolderNotFlushed()
            ? fmt::format("The settings file {} is written but may not be on the disk: its folder could not be "
                          "flushed: {}.",
                          FromUtf8(m_file.native()), replaced.error.message())
            : fmt::format("The settings file {} cannot be written: {}.", FromUtf8(m_file.native()),
                          replaced.error.message());
    const auto report = std::exchange(m_problem, problem).empty() ? m_report : nullptr;
    lock.unlock();
    if (report)
        report(problem);
    return false;
}

std::filesystem::path SettingsFile()
{
    return ConfigFolder() / "QV.conf";
}

Settings& TheSettings()
{
    static Settings settings;
    [[maybe_unused]] static const bool loaded = settings.Load(SettingsFile());
    return settings;
}
