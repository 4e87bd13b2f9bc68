#include "diagnostics/problem_report/user_info.h"

#include "core/settings/registry.h"
#include "platform/settings.h"

const std::array<UserInfoField, 13> kUserInfoFields{{
    {&CUserInfo::firstName, "First Name"},
    {&CUserInfo::lastName, "Last Name"},
    {&CUserInfo::companyName, "Company Name"},
    {&CUserInfo::address, "Address"},
    {&CUserInfo::city, "City"},
    {&CUserInfo::zipCode, "Zip Code"},
    {&CUserInfo::state, "State"},
    {&CUserInfo::country, "Country"},
    {&CUserInfo::phoneNumber, "Phone Number"},
    {&CUserInfo::faxNumber, "Fax Number"},
    {&CUserInfo::email, "User Email"},
    {&CUserInfo::serialNumber, "Brenlo Serial Number"},
    {&CUserInfo::salesOrderNumber, "Sales Order Number"},
}};

void CUserInfo::Load()
{
    for (const auto& [member, valueName] : kUserInfoFields)
        this->*member = GetRegSectionString(kUserInfoSection, valueName);
}

void CUserInfo::Save() const
{
    const Settings::Batch batch(TheSettings());
    for (const auto& [member, valueName] : kUserInfoFields)
        WriteRegSectionString(kUserInfoSection, valueName, this->*member);
}
