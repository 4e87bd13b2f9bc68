#pragma once

// Who reports a problem. The fields live in the settings section "User Info", so every report starts from the last.

#include <array>
#include <string>

struct CUserInfo {
    std::string firstName;
    std::string lastName;
    std::string companyName;
    std::string address;
    std::string city;
    std::string zipCode;
    std::string state;
    std::string country;
    std::string phoneNumber;
    std::string faxNumber;
    std::string email;
    std::string serialNumber;     // of the seismograph, at most kMaxOrderNumber characters
    std::string salesOrderNumber; // likewise

    static constexpr int kMaxOrderNumber = 20;

    // A missing value reads as empty, and is stored so.
    void Load();
    void Save() const;
};

inline constexpr const char* kUserInfoSection = "User Info";

// Each field and the name of its value in the settings, in the order of the settings.
struct UserInfoField {
    std::string CUserInfo::*member;
    const char* valueName;
};
extern const std::array<UserInfoField, 13> kUserInfoFields;
