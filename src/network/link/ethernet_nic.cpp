#include "network/link/ethernet_nic.h"

#include "model/config/board_info.h"
#include "network/link/card_text.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace {

constexpr std::size_t kMinFrameSize = 64;
constexpr std::size_t kMaxFrameSize = 1512;
constexpr std::uint32_t kLengthMark = 0xFFFF;
constexpr unsigned kForeignTypeBit = 0x800; // set in the Ethernet types of IP and ARP
constexpr MacAddress kBroadcast{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr auto kPauseAfterReadError = 500ms;

std::atomic<int> g_cardCount = 0;

std::string LowerCaseAddress(const MacAddress& address)
{
    return fmt::format("{:02x}", fmt::join(address, ":"));
}

} // namespace

CEthernetNic::CEthernetNic(LinkContext& context, UpperLayer& upperLayer)
    : m_context(context), m_upperLayer(upperLayer), m_log(context.log, LogLayer::Ether), m_number(++g_cardCount)
{}

CEthernetNic::~CEthernetNic()
{
    StopReception();
}

bool CEthernetNic::Open(const std::string& name, const CaptureOptions& options, bool filter)
{
    StopReception();
    if (!m_capture && !InitAdapter(name, options, filter)) {
        m_log.Error("*** Open: NIC:%d   Adapter %s:  InitAdapter return <=0\r\n", m_number, name);
        return false;
    }
    try {
        m_receiver = std::jthread([this](std::stop_token stop) { ReceiveFrames(stop); });
    } catch (const std::system_error&) {
        m_log.Error("*** Open: NIC:%d m_hRxEtherWatchThread thread creation failed\r\n", m_number);
        m_capture.reset();
        return false;
    }
    m_running = true;
    return true;
}

void CEthernetNic::StopReception()
{
    m_running = false;
    m_receiver = {};
}

bool CEthernetNic::InitAdapter(const std::string& name, const CaptureOptions& options, bool filter)
{
    if (name.empty())
        return false;
    m_log.Extended("InitAdapter:  NIC Instance:%d    AdapterName: \"%s\"\r\n", m_number, name);
    m_state = m_context.cards.Query(name);
    m_address = m_state.address.value_or(MacAddress{});
    LogAdapterInformation();

    m_capture = m_context.cards.Open(name, options, m_openError);
    if (!m_capture) {
        if (m_openError.kind == CaptureError::Kind::NotEthernet)
            m_log.Error("*** InitAdapter:  NIC Instance:%d   Controller Works on Ethernet Only, Sorry.\r\n", m_number);
        else
            m_log.Error("*** InitAdapter:  NIC Instance:%d   Could Not Open Adapter. %s is not supported by libpcap. "
                        "Error=%s\r\n",
                        m_number, name, m_openError.text);
        return false;
    }
    if (filter)
        SetFilter();
    m_log.Extended("InitAdapter:  NIC:%d  Starting Packet Reception\r\n", m_number);
    return true;
}

// Without the filter the card still works: GetNdisPacket drops the same frames, only later.
void CEthernetNic::SetFilter()
{
    const std::string own = fmt::format("{:02X}", fmt::join(m_address, ":"));
    const auto error =
        m_capture->SetFilter("not ether src " + own + " and ether dst " + own +
                             " and ether[16] = 120 and ether[17] = 86 and ether[18] = 52 and ether[19] = 18 ");
    if (error)
        m_log.Error("*** InitAdapter:  NIC:%d  Could Not %s PCAP filter. Error %s\r\n", m_number,
                    error->kind == CaptureError::Kind::FilterSyntax ? "Compile" : "Set", error->text);
}

void CEthernetNic::LogAdapterInformation() const
{
    constexpr const char* kUnknown = "Error Getting info";
    m_log.Extended("Adapter Information:\r\n");
    m_log.Extended("Description    : %s\r\n", m_state.description.value_or(kUnknown));
    if (m_state.connected)
        m_log.Extended("Connection %s\r\n", *m_state.connected ? "ON" : "OFF");
    else
        m_log.Extended("Connection    : %s\r\n", kUnknown);
    if (m_state.kbitPerSecond)
        m_log.Extended("Link Speed    : %s\r\n", FormatLinkSpeed(m_state.kbitPerSecond));
    else
        m_log.Extended("Link Speed     : %s\r\n", kUnknown);
    m_log.Extended("Adapter Medium : %s\r\n", m_state.medium ? MediumName(*m_state.medium) : kUnknown);

    if (!m_state.address)
        m_log.Error("*** Unknown Adapter Address\r\n");
    else if (m_state.medium == CardMedium::LocalTalk)
        m_log.Extended("Adapter Address: %2.2X\r\n", m_address.back());
    else
        m_log.Extended("Adapter Address: %s\r\n", FormatMacAddress(m_address));
}

void CEthernetNic::ReceiveFrames(std::stop_token stop)
{
    SetUpThread(fmt::sprintf("card %d", m_number), ThreadPriority::AboveNormal);
    const std::stop_callback wake(stop, [this] { m_capture->Wake(); });
    bool failing = false;
    const Capture::FrameHandler onFrame = [&](ByteSpan frame) {
        failing = false;
        const FrameVerdict verdict = GetNdisPacket(frame);
        if (FrameTap* trace = m_context.trace.load(std::memory_order_acquire))
            trace->OnFrame(*this, frame, verdict);
        if (FrameTap* tap = m_context.tap.load(std::memory_order_acquire))
            tap->OnFrame(*this, frame, verdict);
    };

    while (!stop.stop_requested()) {
        if (const auto error = m_capture->Read(onFrame)) {
            // A card that was unplugged fails every read at once.
            if (!std::exchange(failing, true))
                m_log.Always("Error reading the packets:  %s\r\n", error->text);
            Clock::Sleep(kPauseAfterReadError, stop);
        }
    }
}

FrameVerdict CEthernetNic::GetNdisPacket(ByteSpan frame)
{
    ByteReader in(frame);
    MacAddress destination, source;
    in.ReadArray(destination);
    in.ReadArray(source);
    const std::uint32_t lengthWord = in.U32();
    if (m_log.Wants(LogClass::Extended))
        m_log.Extended("GetNdisPacket: NIC:%d  Dest=%s  Src=%s  packet len=%u\r\n", m_number,
                       LowerCaseAddress(destination), LowerCaseAddress(source), frame.size());

    if (!in.Ok()) {
        m_log.Basic("??? GetNdisPacket: NIC:%d  packet data len %u too small\r\n", m_number, frame.size());
        return FrameVerdict::Dropped;
    }
    const char* misaddressed = source == m_address ? "PC sent and received that packet"
                               : destination != m_address && destination != kBroadcast
                                   ? "Packet not for me. Destination is not my Address"
                               : source == destination ? "Sender and receiver are the same"
                                                       : nullptr;
    if (misaddressed) {
        m_log.Error("*** GetNdisPacket: NIC:%d  -%s\r\n", m_number, misaddressed);
        return FrameVerdict::Dropped;
    }
    if (frame.size() > kMaxFrameSize) {
        m_log.Basic("??? GetNdisPacket: NIC:%d  packet data len %u too big\r\n", m_number, frame.size());
        return FrameVerdict::Dropped;
    }

    const std::uint32_t length = (lengthWord & 0xFFFF) == kLengthMark ? lengthWord >> 16 : lengthWord;
    if (length > MAX_ETHER_DATA_SIZE || length > in.Remaining())
        return RefuseLength(length, ByteSwapped(static_cast<std::uint16_t>(lengthWord)), frame.size());

    m_log.Extended("GetNdisPacket: NIC:%d  -Got good Quarvel Ether Data Len=%u \r\n", m_number, length);
    if (!m_upperLayer.Receive(in.Take(length), source)) {
        m_log.Error("*** GetNdisPacket: NIC:%d  -Upper Layer Failed\r\n", m_number);
        return FrameVerdict::Refused;
    }
    m_log.Extended("GetNdisPacket: NIC:%d -Upper Layer Succeed\r\n", m_number);
    return FrameVerdict::Taken;
}

// `standardLength` is the same field as ordinary Ethernet reads it. Where that makes sense, the frame is somebody
// else's and only worth a warning.
FrameVerdict CEthernetNic::RefuseLength(std::uint32_t length, unsigned standardLength, std::size_t captured) const
{
    const bool tooLong = length > MAX_ETHER_DATA_SIZE;
    const bool isType = standardLength > MAX_ETHER_DATA_SIZE;
    if (tooLong && isType && (standardLength & kForeignTypeBit)) {
        m_log.Basic("??? GetNdisPacket: NIC:%d  Ether Type=%x   Quarvel Ether Data Len=%u  >  MAX_ETHER_DATA_SIZE=%u   "
                    " packet data len=%u\r\n",
                    m_number, standardLength, length, MAX_ETHER_DATA_SIZE, captured);
        return FrameVerdict::Dropped;
    }

    const LogClass severity = isType ? LogClass::Error : LogClass::Basic;
    const char* mark = isType ? "***" : "???";
    if (tooLong)
        m_log.Write(severity,
                    "%s GetNdisPacket: NIC:%d  Standard Ether Data Len=%u   Quarvel Ether Data Len=%u  >  "
                    "MAX_ETHER_DATA_SIZE=%u    packet data len=%u\r\n",
                    mark, m_number, standardLength, length, MAX_ETHER_DATA_SIZE, captured);
    else
        m_log.Write(severity,
                    "%s GetNdisPacket: NIC:%d  Standard Ether Data Len=%u  Quarvel Ether Data Len=%u + "
                    "ETHER_DATA_LEN_NDX=%u > packet data len=%u\r\n",
                    mark, m_number, standardLength, length, ETHER_DATA_LEN_NDX, captured);
    return isType ? FrameVerdict::BadLength : FrameVerdict::Dropped;
}

bool CEthernetNic::TxPacket(const MacAddress& destination, std::initializer_list<ByteSpan> pieces)
{
    if (!m_capture) {
        m_log.ErrorOnConsole("*** TxPacket: NIC:%d  Adapter Not Openned\r\n", m_number);
        return false;
    }
    if (!m_running)
        return false;

    std::uint32_t length = 0;
    for (const ByteSpan piece : pieces)
        length += static_cast<std::uint32_t>(piece.size());
    if (length > MAX_ETHER_DATA_SIZE) {
        m_log.ErrorOnConsole("*** TxPacket: NIC:%d  Ethernet data length too long\r\n", m_number);
        return false;
    }

    const std::scoped_lock lock(m_transmitMutex);
    ByteWriter& frame = m_transmitFrame;
    frame.Clear();
    frame.Append(destination).Append(m_address).U32(m_markedLength ? length << 16 | kLengthMark : length);
    for (const ByteSpan piece : pieces)
        frame.Append(piece);
    frame.Seek(std::max(frame.Size(), kMinFrameSize));

    if (m_log.Wants(LogClass::Extended))
        m_log.Extended("TxPacket: NIC:%d  Dest=%s  Src=%s\r\n", m_number, LowerCaseAddress(destination),
                       LowerCaseAddress(m_address));
    if (const auto error = m_capture->Send(frame.Data())) {
        m_log.Error("*** TxPacket: NIC:%d  Send Failed-Error:%s\r\n", m_number, error->text);
        return false;
    }
    return true;
}
