/*
 * Turns each operation of the receiving and login services into one remote call: the arguments
 * become named parameters of a wire::Request, the channel sends it with the service and operation
 * names, and the typed value is taken out of the returned wire::Result through requireValue with
 * the kind the operation expects. Results are held in locals and their strings and messages moved
 * out, so a large template body or file is not copied on its way to the caller. Operations without
 * a result still pass through the channel's takeResult, so a server exception surfaces there too.
 */
#include "exchange/ReceiveService.h"

#include "exchange/ServiceNames.h"

namespace ovidat::exchange {
namespace {

using Kind = wire::Value::KindCase;

// Builds a request holding one named parameter, for the operations with a single argument.
wire::Request withParameter(std::string_view name, wire::Value value)
{
    wire::Request request;
    addParameter(*request.mutable_parameters(), name, std::move(value));
    return request;
}

// Reads the parameter named kResultName unless another name is given, and moves its text out,
// leaving the result's copy empty.
std::string takeString(wire::Result& result, std::string_view name = kResultName)
{
    return std::move(*requireValue(*result.mutable_parameters(), name, Kind::kStringValue).mutable_string_value());
}

std::string takeBinary(wire::Result& result, std::string_view name = kResultName)
{
    return std::move(*requireValue(*result.mutable_parameters(), name, Kind::kBinaryValue).mutable_binary_value());
}

// The value travels as a count of milliseconds and is wrapped as that duration.
ContractDateTime takeDateTime(const wire::Result& result, std::string_view name = kResultName)
{
    const auto& value = requireValue(result.parameters(), name, Kind::kDateTimeValue);
    return ContractDateTime(std::chrono::milliseconds(value.date_time_value()));
}

bool takeBoolean(const wire::Result& result)
{
    return requireValue(result.parameters(), kResultName, Kind::kBooleanValue).boolean_value();
}

}  // namespace

wire::Result TAVRO_ReceiveServiceSrv::call(std::string_view operation, wire::Request request)
{
    return channel_->invoke(kReceiveService, operation, std::move(request));
}

bool TAVRO_ReceiveServiceSrv::CheckHaveTicketOnDocument(const std::string& DocumentID)
{
    // The temporary result goes straight to takeBoolean, which only reads it.
    return takeBoolean(call("CheckHaveTicketOnDocument", withParameter("DocumentID", stringValue(DocumentID))));
}

wire::TemplateList TAVRO_ReceiveServiceSrv::GetAllTemplateList()
{
    // The result is kept in a local so the list can be moved out of it instead of copied.
    auto result = call("GetAllTemplateList");
    return std::move(
        *requireValue(*result.mutable_parameters(), kResultName, Kind::kTemplateList).mutable_template_list());
}

wire::BinaryArray TAVRO_ReceiveServiceSrv::GetCertFiles()
{
    auto result = call("GetCertFiles");
    return std::move(
        *requireValue(*result.mutable_parameters(), kResultName, Kind::kBinaryArray).mutable_binary_array());
}

std::string TAVRO_ReceiveServiceSrv::GetCertFilesHash()
{
    auto result = call("GetCertFilesHash");
    return takeString(result);
}

TAVRO_ReceiveServiceSrv::Notification TAVRO_ReceiveServiceSrv::GetNotification()
{
    auto result = call("GetNotification");
    Notification notification;
    // Both fields come from separate parameters, "msg" and "msgDate", rather than kResultName.
    notification.msg = takeString(result, "msg");
    notification.msgDate = takeDateTime(result, "msgDate");
    return notification;
}

std::string TAVRO_ReceiveServiceSrv::GetOVFile()
{
    auto result = call("GetOVFile");
    return takeBinary(result);
}

std::string TAVRO_ReceiveServiceSrv::GetARMHash()
{
    auto result = call("GetARMHash");
    return takeString(result);
}

std::string TAVRO_ReceiveServiceSrv::GetARMLinkListUpdateTime()
{
    auto result = call("GetARMLinkListUpdateTime");
    return takeString(result);
}

std::string TAVRO_ReceiveServiceSrv::GetARMFullInfo()
{
    auto result = call("GetARMFullInfo");
    return takeString(result);
}

void TAVRO_ReceiveServiceSrv::RemoveTicketByDocumentID(const std::string& DocumentID)
{
    // The result is dropped; the call can only fail through the channel.
    call("RemoveTicketByDocumentID", withParameter("DocumentID", stringValue(DocumentID)));
}

std::string TAVRO_ReceiveServiceSrv::GetARMVerInfo()
{
    auto result = call("GetARMVerInfo");
    return takeString(result);
}

ContractDateTime TAVRO_ReceiveServiceSrv::GetOVTimeUpload()
{
    return takeDateTime(call("GetOVTimeUpload"));
}

std::string TAVRO_ReceiveServiceSrv::GetOVVerInfo()
{
    auto result = call("GetOVVerInfo");
    return takeString(result);
}

ContractDateTime TAVRO_ReceiveServiceSrv::GetServerTime()
{
    return takeDateTime(call("GetServerTime"));
}

ContractDateTime TAVRO_ReceiveServiceSrv::GetServerUTCTime()
{
    return takeDateTime(call("GetServerUTCTime"));
}

ContractDateTime TAVRO_ReceiveServiceSrv::GetSOSTimeUpload()
{
    return takeDateTime(call("GetSOSTimeUpload"));
}

ContractDateTime TAVRO_ReceiveServiceSrv::GetSVSTimeUpload()
{
    return takeDateTime(call("GetSVSTimeUpload"));
}

// The template ID is sent as an int64 value under "TemplateID".
std::string TAVRO_ReceiveServiceSrv::GetTemplateBodyByID(std::int64_t TemplateID)
{
    auto result = call("GetTemplateBodyByID", withParameter("TemplateID", int64Value(TemplateID)));
    return takeBinary(result);
}

std::int32_t TAVRO_ReceiveServiceSrv::GetTemplateCount()
{
    // The count arrives as the 32-bit integer kind, unlike GetSessionCount's int64.
    return requireValue(call("GetTemplateCount").parameters(), kResultName, Kind::kIntegerValue).integer_value();
}

wire::TemplateDescription TAVRO_ReceiveServiceSrv::GetTemplateDescriptionByID(std::int64_t TemplateID)
{
    auto result = call("GetTemplateDescriptionByID", withParameter("TemplateID", int64Value(TemplateID)));
    return std::move(*requireValue(*result.mutable_parameters(), kResultName, Kind::kTemplateDescription)
                          .mutable_template_description());
}

TAVRO_ReceiveServiceSrv::TicketAnswer TAVRO_ReceiveServiceSrv::GetTicketByDocumentID(const std::string& DocumentID)
{
    auto result = call("GetTicketByDocumentID", withParameter("DocumentID", stringValue(DocumentID)));
    TicketAnswer answer;
    // Result comes from kResultName and the body from the separate "TicketBody" parameter of the
    // same answer.
    answer.Result = takeBoolean(result);
    answer.TicketBody = takeBinary(result, "TicketBody");
    return answer;
}

std::string TAVRO_ReceiveServiceSrv::PlaceDocumentToQueue(std::string DocumentBody)
{
    // The document body is moved into the binary parameter, so it is held only once while being
    // sent.
    auto result = call("PlaceDocumentToQueue", withParameter("DocumentBody", binaryValue(std::move(DocumentBody))));
    return takeString(result);
}

void TAVRO_ReceiveServiceSrv::UpdateCachedTemplateList()
{
    // Called for its effect on the centre; the result is ignored.
    call("UpdateCachedTemplateList");
}

void TAVRO_ReceiveServiceSrv::UpdateARMInfo()
{
    call("UpdateARMInfo");
}

wire::TemplatePeriodList TAVRO_ReceiveServiceSrv::GetActivePeriods()
{
    auto result = call("GetActivePeriods");
    return std::move(*requireValue(*result.mutable_parameters(), kResultName, Kind::kTemplatePeriodList)
                          .mutable_template_period_list());
}

bool TAVRO_LoginSrv::Login(const std::string& UserID, const std::string& Password, std::string& userInfo)
{
    wire::Request request;
    addParameter(*request.mutable_parameters(), "UserID", stringValue(UserID));
    addParameter(*request.mutable_parameters(), "Password", stringValue(Password));
    // Sent straight through the channel under kLoginService, not through a receiving-service call.
    auto result = channel_->invoke(kLoginService, "Login", std::move(request));
    const bool accepted = takeBoolean(result);
    // UserInfo is optional: without it userInfo becomes empty; a value of another kind also gives
    // an empty string, as protobuf's accessor returns the default for an unset oneof member.
    const wire::Parameter* info = findParameter(result.parameters(), "UserInfo");
    userInfo = info != nullptr ? info->value().string_value() : std::string();
    return accepted;
}

void TAVRO_LoginSrv::Logout()
{
    // After the server ends the session the channel takes a new token, so the next call does not
    // carry the closed one; if invoke throws, the old token stays.
    channel_->invoke(kLoginService, "Logout");
    channel_->newSession();
}

std::int64_t TAVRO_LoginSrv::GetSessionCount()
{
    // Read as the int64 kind.
    return requireValue(channel_->invoke(kLoginService, "GetSessionCount").parameters(), kResultName,
                        wire::Value::KindCase::kInt64Value)
        .int64_value();
}

}  // namespace ovidat::exchange
