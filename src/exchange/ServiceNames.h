#pragma once

#include <array>
#include <string_view>

// Names of the centre's services and operations as they travel on the wire.
namespace ovidat::exchange {

inline constexpr std::string_view kReceiveService = "TAVRO_ReceiveServiceSrv";
inline constexpr std::string_view kLoginService = "TAVRO_LoginSrv";

// The operations of the receiving service in declaration order.
inline constexpr std::array<std::string_view, 25> kReceiveOperations = {
    "CheckHaveTicketOnDocument", "GetAllTemplateList",       "GetCertFiles",
    "GetCertFilesHash",          "GetNotification",          "GetOVFile",
    "GetARMHash",                "GetARMLinkListUpdateTime", "GetARMFullInfo",
    "RemoveTicketByDocumentID",  "GetARMVerInfo",            "GetOVTimeUpload",
    "GetOVVerInfo",              "GetServerTime",            "GetServerUTCTime",
    "GetSOSTimeUpload",          "GetSVSTimeUpload",         "GetTemplateBodyByID",
    "GetTemplateCount",          "GetTemplateDescriptionByID", "GetTicketByDocumentID",
    "PlaceDocumentToQueue",      "UpdateCachedTemplateList", "UpdateARMInfo",
    "GetActivePeriods",
};

inline constexpr std::array<std::string_view, 3> kLoginOperations = {"Login", "Logout", "GetSessionCount"};

// The name of the return value among a result's parameters.
inline constexpr std::string_view kResultName = "Result";

// Server exception classes the client reacts to.
inline constexpr std::string_view kSessionNotFoundClass = "SessionNotFoundException";
inline constexpr std::string_view kUnknownMethodClass = "UnknownMethodException";
inline constexpr std::string_view kInvalidMessageClass = "InvalidMessageException";
inline constexpr std::string_view kServiceExceptionClass = "ServiceException";

// The server's answer while its database is under maintenance (without the client's prefix).
inline constexpr std::string_view kMaintenanceServerMessage =
    "Работа с сервисом ПЦ временно не доступна. Обслуживание базы данных. "
    "Попробуйте повторить попытку немного позже.";

// The server's answer for a template it does not have.
inline constexpr std::string_view kTemplateNotFoundMessage = "Не найдено XML описание запрошенного шаблона.";

}  // namespace ovidat::exchange
