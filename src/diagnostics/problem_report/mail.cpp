#include "diagnostics/problem_report/mail.h"

#include "core/settings/registry.h"
#include "platform/process.h"

#include <QStandardPaths>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

constexpr std::size_t kBase64LineLength = 76;

// A header value: plain when it is printable ASCII, else an encoded word of Windows-1252.
std::string HeaderText(std::string_view text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    return plain ? std::string(text) : "=?windows-1252?B?" + EncodeBase64(text) + "?=";
}

// A file name parameter, with the extended form for anything but plain characters.
std::string FileNameParameter(std::string_view parameter, std::string_view name)
{
    const bool plain = std::all_of(name.begin(), name.end(),
                                   [](char c) { return c > ' ' && c <= '~' && c != '"' && c != '\\' && c != ';'; });
    if (plain)
        return fmt::format("{}=\"{}\"", parameter, name);
    std::string encoded = fmt::format("{}*=windows-1252''", parameter);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '.' || c == '-' || c == '_')
            encoded += c;
        else
            encoded += fmt::format("%{:02X}", byte);
    }
    return encoded;
}

void AppendBase64Lines(std::string& out, std::string_view bytes)
{
    const std::string encoded = EncodeBase64(bytes);
    for (std::size_t at = 0; at < encoded.size(); at += kBase64LineLength)
        out.append(encoded, at, kBase64LineLength).append("\n");
}

} // namespace

MailSettings MailSettings::Load()
{
    return {
        .program = GetRegSectionString(kMailSection, "Program", "/usr/sbin/sendmail -t -i"),
        .supportAddress = GetRegSectionString(kMailSection, "SupportAddress"),
        .alternateAddress = GetRegSectionString(kMailSection, "AlternateAddress"),
        .bypassCode = GetRegSectionString(kMailSection, "BypassCode", "846"),
    };
}

bool IsMailAvailable(const MailSettings& settings)
{
    const std::vector<std::string> words = SplitCommandLine(settings.program);
    if (words.empty() || settings.supportAddress.empty())
        return false;
    const std::filesystem::path program = words.front();
    if (program.has_parent_path())
        return std::filesystem::is_regular_file(program);
    return !QStandardPaths::findExecutable(QString::fromStdString(words.front())).isEmpty();
}

std::string EncodeBase64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < count ? static_cast<unsigned char>(bytes[at + k]) : 0U);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= count ? kDigits[group >> (18 - 6 * k) & 0x3F] : '=';
    }
    return out;
}

std::string ComposeMail(const MailMessage& message)
{
    // No base64 line holds "=_", so no part can contain this boundary.
    std::mt19937 random{std::random_device{}()};
    const std::string boundary = fmt::format("=_QV_{:08x}{:08x}", random(), random());

    std::string out;
    out += "To: " + HeaderText(message.to) + "\n";
    out += "Subject: " + HeaderText(message.subject) + "\n";
    out += "MIME-Version: 1.0\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n";
    out += "--" + boundary + "\n";
    out += "Content-Type: text/plain; charset=windows-1252\n";
    out += "Content-Transfer-Encoding: base64\n\n";
    AppendBase64Lines(out, message.body);
    for (const MailAttachment& attachment : message.attachments) {
        out += "--" + boundary + "\n";
        out += "Content-Type: application/octet-stream; " + FileNameParameter("name", attachment.name) + "\n";
        out += "Content-Disposition: attachment; " + FileNameParameter("filename", attachment.name) + "\n";
        out += "Content-Transfer-Encoding: base64\n\n";
        AppendBase64Lines(out, attachment.bytes);
    }
    out += "--" + boundary + "--\n";
    return out;
}

bool SendMail(const MailSettings& settings, const MailMessage& message, std::chrono::milliseconds limit)
{
    std::vector<std::string> words = SplitCommandLine(settings.program);
    if (words.empty())
        return false;
    const std::string program = words.front();
    words.erase(words.begin());
    return RunProgramWithInput(program, words, ComposeMail(message), limit) == 0;
}
