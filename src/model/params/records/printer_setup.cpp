#include "model/params/records/printer_setup.h"

#include "platform/bytes.h"

namespace {

constexpr std::size_t kNameWidth = 32;

} // namespace

std::string PrinterSetup::DeviceName() const
{
    return ByteReader(devMode).Text(kNameWidth);
}

void PrinterSetup::SetDeviceName(std::string_view name)
{
    std::fill_n(devMode.begin(), kNameWidth, 0);
    std::ranges::copy(name.substr(0, kNameWidth - 1), devMode.begin());
}
