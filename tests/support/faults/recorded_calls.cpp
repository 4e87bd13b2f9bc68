#include "support/faults/recorded_calls.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

const CutModel kCutModels[4] = {
    {"everything kept", true, true},
    {"unflushed data and names dropped", false, false},
    {"unflushed data kept and names dropped", true, false},
    {"unflushed data dropped and names kept", false, true},
};

std::map<std::string, std::string> RecordingCalls(const std::string& program, const std::filesystem::path& tree,
                                                  const std::filesystem::path& records)
{
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    return {{"LD_PRELOAD", QV_FAIL_CALLS_LIBRARY},
            {"HALVORN_RECORD_CALLS", records.string()},
            {"HALVORN_RECORD_CALLS_UNDER", tree.string()},
            {"HALVORN_RECORD_CALLS_PROGRAM", program},
            {"ASAN_OPTIONS", std::string(asanOptions ? asanOptions : "") + " verify_asan_link_order=0"}};
}

bool RecordCallsHere(const std::filesystem::path& tree, const std::filesystem::path& records)
{
    using Record = void (*)(const char*, const char*);
    const auto record = reinterpret_cast<Record>(dlsym(RTLD_DEFAULT, "halvorn_record_calls"));
    if (!record)
        return false;
    record(tree.empty() ? nullptr : tree.c_str(), records.c_str());
    return true;
}

void MarkFlushed(const std::filesystem::path& records)
{
    std::ofstream(records, std::ios::app | std::ios::binary) << "mark\n";
}

std::string CutState::Describe() const
{
    if (halfWritten)
        return fmt::format("during call {} ({}), half of its bytes written, {}", call, lastCall, model->name);
    return fmt::format("after call {} ({}), {}", call, call == 0 ? "none yet" : lastCall, model->name);
}

bool CutState::IsWholeVersion(const std::string& path, const std::string& contents) const
{
    const auto found = versions->find(path);
    return found != versions->end() && found->second.contains(std::hash<std::string>{}(contents));
}

namespace {

using Contents = std::shared_ptr<const std::string>;

const Contents kEmpty = std::make_shared<const std::string>();

// A file or folder, as the program sees it and as flushed.
struct Node {
    bool folder = false;
    Contents data = kEmpty, flushedData = kEmpty;
    std::map<std::string, int> names, flushedNames;
};

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

class Replay {
public:
    Replay(const std::filesystem::path& base, const std::filesystem::path& tree) : m_tree(tree.lexically_normal())
    {
        m_nodes.push_back({.folder = true});
        if (std::filesystem::exists(base))
            Load(base, 0, "");
    }

    void Apply(const std::vector<std::string>& call, const std::string& bytes)
    {
        const std::string& kind = call.at(0);
        if (kind == "mark" || kind == "sync") {
            m_held.clear();
            for (Node& node : m_nodes) {
                node.flushedData = node.data;
                node.flushedNames = node.names;
            }
        } else if (kind == "open") {
            Open(std::stoi(call.at(1)), std::stoi(call.at(2)), Relative(call.at(3)));
        } else if (kind == "write") {
            Write(std::stoi(call.at(1)), std::stoll(call.at(2)), bytes);
        } else if (kind == "truncate") {
            const int node = call.at(1) == "-1" ? Find(Relative(call.at(3))) : Descriptor(std::stoi(call.at(1)));
            if (node >= 0)
                Resize(node, std::stoull(call.at(2)));
        } else if (kind == "fsync" || kind == "fdatasync") {
            Flush(Descriptor(std::stoi(call.at(1))));
        } else if (kind == "close") {
            Close(std::stoi(call.at(1)));
        } else if (kind == "rename" || kind == "link") {
            Name(Relative(call.at(1)), Relative(call.at(2)), kind == "rename");
        } else if (kind == "unlink") {
            Unname(Relative(call.at(1)));
        } else if (kind == "mkdir") {
            MakeFolder(Relative(call.at(1)));
        }
        // sync_file_range starts a write-back and promises nothing of it.
    }

    // Where a path leads in the names as the program sees them, or as flushed; -1 where nothing.
    int Find(const std::string& path, bool flushed = false) const
    {
        int node = 0;
        for (const auto& part : std::filesystem::path(path)) {
            const auto& names = flushed ? m_nodes[node].flushedNames : m_nodes[node].names;
            const auto found = names.find(part.string());
            if (found == names.end())
                return -1;
            node = found->second;
        }
        return node;
    }

    // The files under `path` as a cut under `model` leaves them; with `told`, as the program has told of them.
    void Collect(const std::string& path, const CutModel& model, TreeFiles& files, bool told = false) const
    {
        const int node = Find(path, !model.keepsNames);
        if (node >= 0)
            Collect(node, path, model, files, told);
    }

    // A write that its file's flush follows at once is told only once flushed: until then the file is told of as
    // it was before it.
    void HoldTold(int fd)
    {
        const int node = Descriptor(fd);
        if (node >= 0)
            m_held.try_emplace(node, m_nodes[node].data);
    }

    void ReleaseTold(int fd) { m_held.erase(Descriptor(fd)); }

    const std::map<std::string, std::set<std::size_t>>& Versions() const { return m_versions; }

    // What the file open on `fd` holds, to be given back after a look at a write half done; -1 where nothing.
    std::pair<int, Contents> DataOf(int fd) const
    {
        const int node = Descriptor(fd);
        return {node, node < 0 ? kEmpty : m_nodes[node].data};
    }

    void GiveBack(const std::pair<int, Contents>& data) { m_nodes[data.first].data = data.second; }

    std::string Relative(const std::string& absolute) const
    {
        const std::filesystem::path relative =
            std::filesystem::path(absolute).lexically_normal().lexically_relative(m_tree);
        std::string text = relative.generic_string();
        if (text == ".")
            return "";
        if (text.starts_with(".."))
            return "../outside";
        while (!text.empty() && text.back() == '/')
            text.pop_back();
        return text;
    }

private:
    void Load(const std::filesystem::path& folder, int node, const std::string& path)
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            const std::string child = path.empty() ? name : path + "/" + name;
            const int made = static_cast<int>(m_nodes.size());
            m_nodes.push_back({.folder = entry.is_directory()});
            m_nodes[node].names[name] = made;
            m_nodes[node].flushedNames[name] = made;
            if (entry.is_directory()) {
                Load(entry.path(), made, child);
            } else if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream contents;
                contents << in.rdbuf();
                m_nodes[made].data = m_nodes[made].flushedData = std::make_shared<const std::string>(contents.str());
                AddVersion(child, *m_nodes[made].data);
            }
        }
    }

    void Collect(int node, const std::string& path, const CutModel& model, TreeFiles& files, bool told) const
    {
        const Node& here = m_nodes[node];
        if (!here.folder) {
            const auto held = m_held.find(node);
            files[path] = told && held != m_held.end() ? held->second : model.keepsData ? here.data : here.flushedData;
            return;
        }
        for (const auto& [name, child] : model.keepsNames ? here.names : here.flushedNames)
            Collect(child, path.empty() ? name : path + "/" + name, model, files, told);
    }

    void AddVersion(const std::string& path, const std::string& contents)
    {
        m_versions[path].insert(std::hash<std::string>{}(contents));
    }

    // The folder that holds `path`, and the name in it.
    std::pair<int, std::string> Parent(const std::string& path) const
    {
        const std::filesystem::path whole(path);
        return {Find(whole.parent_path().generic_string()), whole.filename().string()};
    }

    int Descriptor(int fd) const
    {
        const auto found = m_open.find(fd);
        return found == m_open.end() ? -1 : found->second.node;
    }

    void Open(int fd, int flags, const std::string& path)
    {
        int node = Find(path);
        if (node < 0 && (flags & O_CREAT) != 0) {
            const auto [parent, name] = Parent(path);
            if (parent < 0)
                return;
            node = static_cast<int>(m_nodes.size());
            m_nodes.push_back({});
            m_nodes[parent].names[name] = node;
        }
        if (node < 0)
            return;
        if ((flags & O_TRUNC) != 0 && !m_nodes[node].folder)
            m_nodes[node].data = kEmpty;
        m_open[fd] = {node, path, (flags & O_ACCMODE) != O_RDONLY};
    }

    void Write(int fd, long long offset, const std::string& bytes)
    {
        const int node = Descriptor(fd);
        if (node < 0 || offset < 0)
            return;
        auto data = std::make_shared<std::string>(*m_nodes[node].data);
        const auto end = static_cast<std::size_t>(offset) + bytes.size();
        if (data->size() < end)
            data->resize(end, '\0');
        data->replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
        m_nodes[node].data = std::move(data);
    }

    void Resize(int node, std::size_t length)
    {
        auto data = std::make_shared<std::string>(*m_nodes[node].data);
        data->resize(length, '\0');
        m_nodes[node].data = std::move(data);
    }

    void Flush(int node)
    {
        if (node < 0)
            return;
        if (m_nodes[node].folder)
            m_nodes[node].flushedNames = m_nodes[node].names;
        else
            m_nodes[node].flushedData = m_nodes[node].data;
    }

    void Close(int fd)
    {
        const auto found = m_open.find(fd);
        if (found == m_open.end())
            return;
        const auto [node, path, writing] = found->second;
        if (writing && Find(path) == node && !m_nodes[node].folder)
            AddVersion(path, *m_nodes[node].data);
        m_open.erase(found);
    }

    void Name(const std::string& from, const std::string& to, bool moves)
    {
        const int node = Find(from);
        const auto [parent, name] = Parent(to);
        if (node < 0 || parent < 0)
            return;
        if (moves)
            Unname(from);
        m_nodes[parent].names[name] = node;
        if (!m_nodes[node].folder)
            AddVersion(to, *m_nodes[node].data);
    }

    void Unname(const std::string& path)
    {
        const auto [parent, name] = Parent(path);
        if (parent >= 0)
            m_nodes[parent].names.erase(name);
    }

    void MakeFolder(const std::string& path)
    {
        const auto [parent, name] = Parent(path);
        if (parent < 0 || m_nodes[parent].names.contains(name))
            return;
        m_nodes[parent].names[name] = static_cast<int>(m_nodes.size());
        m_nodes.push_back({.folder = true});
    }

    struct OpenFile {
        int node;
        std::string path;
        bool writing;
    };

    std::filesystem::path m_tree;
    std::vector<Node> m_nodes;
    std::map<int, OpenFile> m_open;
    std::map<int, Contents> m_held;
    std::map<std::string, std::set<std::size_t>> m_versions;
};

// The call as the operator of a test reads it: its kind and paths under the tree.
std::string CallText(const Replay& replay, const std::vector<std::string>& call)
{
    std::string text = call[0];
    for (std::size_t field = 1; field < call.size(); ++field)
        text += " " + (call[field].starts_with("/") ? replay.Relative(call[field]) : call[field]);
    return text;
}

} // namespace

int ForEachCut(const std::filesystem::path& records, const std::filesystem::path& base,
               const std::filesystem::path& tree, const std::vector<std::string>& watched,
               const std::function<void(const CutState&)>& check)
{
    std::ifstream in(records, std::ios::binary);
    if (!in)
        throw std::runtime_error("no recorded calls in " + records.string());
    std::vector<std::pair<std::vector<std::string>, std::string>> calls;
    std::size_t mark = 0;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> call = Fields(line);
        if (call.empty())
            continue;
        std::string bytes;
        if (call[0] == "write") {
            bytes.resize(std::stoull(call.at(3)));
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        if (call[0] == "mark")
            mark = calls.size() + 1;
        calls.emplace_back(std::move(call), std::move(bytes));
    }

    // Whether the next call on a write's descriptor flushes it.
    std::vector<bool> flushedNext(calls.size());
    for (std::size_t index = 0; index < calls.size(); ++index) {
        if (calls[index].first[0] != "write")
            continue;
        const std::string& fd = calls[index].first[1];
        for (std::size_t next = index + 1; next < calls.size(); ++next) {
            const std::vector<std::string>& call = calls[next].first;
            if (call.size() > 1 && call[1] == fd && call[0] != "open" && call[0] != "rename" && call[0] != "link" &&
                call[0] != "unlink" && call[0] != "mkdir") {
                flushedNext[index] = call[0] == "fsync" || call[0] == "fdatasync";
                break;
            }
        }
    }

    Replay replay(base, tree);
    const auto cut = [&](int number, const std::string& last, bool half = false) {
        CutState state{.call = number, .lastCall = last, .halfWritten = half, .versions = &replay.Versions()};
        for (const std::string& path : watched)
            replay.Collect(path, kCutModels[0], state.told, true);
        for (const CutModel& model : kCutModels) {
            // Half a write reaches the disk only where unflushed data does.
            if (half && !model.keepsData)
                continue;
            state.model = &model;
            state.files.clear();
            for (const std::string& path : watched)
                replay.Collect(path, model, state.files);
            check(state);
        }
    };
    for (std::size_t index = 0; index < mark; ++index)
        replay.Apply(calls[index].first, calls[index].second);
    cut(0, {});
    for (std::size_t index = mark; index < calls.size(); ++index) {
        const auto& [call, bytes] = calls[index];
        const int number = static_cast<int>(index - mark + 1);
        if (call[0] == "write" && flushedNext[index])
            replay.HoldTold(std::stoi(call.at(1)));
        // A write is cut in its middle too, as the disk takes it in pages: half of it there, the rest not.
        if (call[0] == "write" && bytes.size() > 1) {
            const auto before = replay.DataOf(std::stoi(call.at(1)));
            if (before.first >= 0) {
                replay.Apply(call, bytes.substr(0, bytes.size() / 2));
                cut(number, CallText(replay, call), true);
                replay.GiveBack(before);
            }
        }
        if (call[0] == "fsync" || call[0] == "fdatasync")
            replay.ReleaseTold(std::stoi(call.at(1)));
        replay.Apply(call, bytes);
        cut(number, CallText(replay, call));
    }
    return static_cast<int>(calls.size() - mark);
}
