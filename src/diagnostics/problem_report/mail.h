#pragma once

// Mail to support, handed to a sendmail-compatible program: the message, headers and all, on its standard input.

#include <chrono>
#include <string>
#include <vector>

// Section "Mail" of the settings. The addresses are empty until a crew sets them.
struct MailSettings {
    std::string program;          // "Program": the command line; it takes the recipients from the message's To: line
    std::string supportAddress;   // "SupportAddress"
    std::string alternateAddress; // "AlternateAddress": for reports whose fax field holds the bypass code
    std::string bypassCode;       // "BypassCode"

    static MailSettings Load();
};

inline constexpr const char* kMailSection = "Mail";

// True when the program can be found and there is somebody to send to.
bool IsMailAvailable(const MailSettings& settings);

struct MailAttachment {
    std::string name;  // as the recipient sees it
    std::string bytes; // as the file holds them
};

struct MailMessage {
    std::string to;
    std::string subject;
    std::string body; // Windows-1252
    std::vector<MailAttachment> attachments;
};

// A MIME message: a text part and each attachment in base64. The boundary is chosen so that no part contains it.
std::string ComposeMail(const MailMessage& message);

inline constexpr std::chrono::seconds kMailTimeLimit{60};

// True when the program took the message and reported success.
bool SendMail(const MailSettings& settings, const MailMessage& message,
              std::chrono::milliseconds limit = kMailTimeLimit);

std::string EncodeBase64(std::string_view bytes);
