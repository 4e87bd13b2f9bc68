#include "model/config/filter_catalogue.h"

#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"

#include <algorithm>

namespace {

constexpr const char* kMasterFile = "iir_mast.pq_";
constexpr std::size_t kMasterRecordSize = 100;
constexpr std::size_t kMaxFilters = 25;
constexpr std::size_t kFilterNameSize = 40;
constexpr std::size_t kFilterFileSize = 480;

// The first bytes of a file in or below the folder. A name that leads elsewhere is a missing file.
std::optional<Bytes> ReadStart(const std::string& folder, const std::string& name, std::size_t size)
{
    if (!std::ranges::all_of(Tokens(name, "\\/"), IsPlainFileName))
        return std::nullopt;
    File file(ResolvePath(folder + '\\' + name), File::Mode::Read);
    if (!file)
        return std::nullopt;
    Bytes bytes(size);
    bytes.resize(file.Read(bytes));
    return bytes;
}

std::optional<CFilterInfo> ReadFilter(ByteReader in)
{
    CFilterInfo filter;
    filter.m_strName = in.Text(kFilterNameSize);
    for (bool& valid : filter.m_bValid)
        valid = in.I32() != 0;
    for (FilterCoefficients& coefficients : filter.m_fCoefficients)
        in.ReadArray(coefficients);
    return in.Ok() ? std::optional(filter) : std::nullopt;
}

} // namespace

std::vector<CFilterInfo> PassThroughFilters()
{
    CFilterInfo filter{"FILTER OUT"};
    filter.m_bValid.fill(true);
    filter.m_fCoefficients.fill({1.0f});
    return {filter, filter};
}

FilterFiles ReadFilterFiles(const std::string& storedFolder)
{
    const auto master = ReadStart(storedFolder, kMasterFile, kMaxFilters * kMasterRecordSize);
    FilterFiles result{.fileMissing = !master};
    if (!master)
        return result;

    for (ByteReader names(*master); names.Remaining() >= kMasterRecordSize;) {
        const auto bytes = ReadStart(storedFolder, names.Text(kMasterRecordSize), kFilterFileSize);
        result.fileMissing = !bytes;
        const auto filter = bytes ? ReadFilter(ByteReader(*bytes)) : std::nullopt;
        if (!filter)
            break;
        result.filters.push_back(*filter);
    }
    return result;
}
