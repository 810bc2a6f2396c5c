/*
 * Declares proxies for the receiving and login services, each holding a non-owning pointer to a
 * RemoteChannel that every call goes through; bind points a proxy at another channel, and the
 * channel must outlive any call made through it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "exchange/ContractValues.h"
#include "exchange/RemoteChannel.h"

namespace ovidat::exchange {

// The receiving service "TAVRO_ReceiveServiceSrv" as the workstation calls it:
// one method per operation, in declaration order, over a channel.
class TAVRO_ReceiveServiceSrv {
public:
    // Stores the channel's address only; no ownership is taken.
    explicit TAVRO_ReceiveServiceSrv(RemoteChannel& channel) : channel_(&channel) {}
    // Later calls go through the new channel.
    void bind(RemoteChannel& channel) { channel_ = &channel; }
    RemoteChannel& channel() const { return *channel_; }

    // Filled from the "msg" and "msgDate" parameters of one answer.
    struct Notification {
        std::string msg;
        ContractDateTime msgDate;
    };
    // Result is the answer's boolean result; TicketBody its binary "TicketBody" parameter.
    struct TicketAnswer {
        bool Result = false;
        std::string TicketBody;
    };

    bool CheckHaveTicketOnDocument(const std::string& DocumentID);
    wire::TemplateList GetAllTemplateList();
    wire::BinaryArray GetCertFiles();
    std::string GetCertFilesHash();
    Notification GetNotification();
    std::string GetOVFile();
    std::string GetARMHash();
    std::string GetARMLinkListUpdateTime();
    std::string GetARMFullInfo();
    void RemoveTicketByDocumentID(const std::string& DocumentID);
    std::string GetARMVerInfo();
    ContractDateTime GetOVTimeUpload();
    std::string GetOVVerInfo();
    ContractDateTime GetServerTime();
    ContractDateTime GetServerUTCTime();
    ContractDateTime GetSOSTimeUpload();
    ContractDateTime GetSVSTimeUpload();
    std::string GetTemplateBodyByID(std::int64_t TemplateID);
    std::int32_t GetTemplateCount();
    wire::TemplateDescription GetTemplateDescriptionByID(std::int64_t TemplateID);
    TicketAnswer GetTicketByDocumentID(const std::string& DocumentID);
    // Taken by value so a caller can move a large body in without a copy.
    std::string PlaceDocumentToQueue(std::string DocumentBody);
    void UpdateCachedTemplateList();
    void UpdateARMInfo();
    wire::TemplatePeriodList GetActivePeriods();

private:
    // An empty request by default for operations without arguments; invoke adds the service,
    // operation and session.
    wire::Result call(std::string_view operation, wire::Request request = {});

    RemoteChannel* channel_;
};

// The login service "TAVRO_LoginSrv".
class TAVRO_LoginSrv {
public:
    explicit TAVRO_LoginSrv(RemoteChannel& channel) : channel_(&channel) {}
    void bind(RemoteChannel& channel) { channel_ = &channel; }

    // True when the centre accepted the user; userInfo receives its description of him.
    bool Login(const std::string& UserID, const std::string& Password, std::string& userInfo);
    void Logout();
    std::int64_t GetSessionCount();

private:
    RemoteChannel* channel_;
};

}  // namespace ovidat::exchange
