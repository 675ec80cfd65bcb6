#pragma once
// The header names of the server protocol. Answers are matched case-insensitively by the transport.

#include <array>
#include <string_view>

namespace plotwave::server {

struct ApiHeaderNames {
    static constexpr std::string_view AppVersion = "X-appVersion";
    static constexpr std::string_view OsType = "X-osType";
    static constexpr std::string_view VersionCheck = "X-versionCheck";
    static constexpr std::string_view CountryCode = "X-countryCode";
    static constexpr std::string_view DeviceName = "X-deviceName";
    static constexpr std::string_view Status = "X-Status";
    static constexpr std::string_view IgnoreError = "X-ignoreError";
    static constexpr std::string_view Report = "X-report";
    static constexpr std::string_view Referrer = "X-referrer";
    static constexpr std::string_view Adid = "X-adid";
    static constexpr std::string_view Analytics = "X-analytics";
    static constexpr std::string_view PackageName = "X-packagename";
    static constexpr std::string_view AppType = "X-appType";
    static constexpr std::string_view LangId = "X-langId";
    static constexpr std::string_view MaintenanceTill = "X-MaintenanceTill";
    static constexpr std::string_view MaintenanceFb = "X-MaintenanceFb";
    static constexpr std::string_view MaintenanceVk = "X-MaintenanceVk";

    static constexpr std::array<std::string_view, 17> All = {
        AppVersion, OsType, VersionCheck, CountryCode, DeviceName, Status, IgnoreError, Report, Referrer,
        Adid, Analytics, PackageName, AppType, LangId, MaintenanceTill, MaintenanceFb, MaintenanceVk,
    };
};

}  // namespace plotwave::server
