#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "crypto/SignatureInfo.h"
#include "reports/ReportStore.h"

namespace ovidat::crypto {
class CryptoService;
}  // namespace ovidat::crypto
namespace ovidat::exchange {
class CentreConnection;
}  // namespace ovidat::exchange

// Tickets of sent report versions: fetched from the receiving centre, stored with the
// version (XML_TICKET) and turning its state to 4 "принят" or 5 "не принят"
// (docs/submission.md).
namespace ovidat::workflow {

// The schema of ticket documents (Schemata/Ticket.xsd) and where a ticket's signature is.
inline constexpr const char* kTicketSchemaName = "Ticket";
inline constexpr const char* kTicketSignInfoPath = "/TicketRoot/SignInfo";

inline constexpr const char* kMsgNoTicketYet =
    "Квитанция по выбранному отчету отсутствует на принимающем центре.\r\nВероятно Ваш отчет еще не обработан "
    "сервисом обработки отчетов.\r\nПовторите попытку через некоторое время.";

// Results of LoadTickets.
inline constexpr std::uint8_t kTicketsNothingStored = 0;
inline constexpr std::uint8_t kTicketsStored = 2;
inline constexpr std::uint8_t kTicketsFailed = 254;
inline constexpr std::uint8_t kTicketsLocked = 255;

class Tickets {
public:
    // Shows a stored ticket (the ticket window); given the ticket bytes and whether the
    // current template has a detailing reference list.
    using TicketViewer = std::function<void(const std::string& ticket, bool visibleDetailing)>;

    Tickets(reports::ReportStore& store, exchange::CentreConnection& centre);

    void setViewer(TicketViewer viewer) { viewer_ = std::move(viewer); }
    // Whether the current template has a detailing reference list.
    void setDetailing(std::function<bool()> detailing) { detailing_ = std::move(detailing); }
    // The session that shows a ticket's signature.
    void setCrypto(crypto::CryptoService* crypto) { crypto_ = crypto; }
    // The version whose ticket the signature link means: the report history's current row
    // while the history is open; unset (or answering nothing), the report list's current.
    void setCurrentVersion(std::function<std::optional<reports::ReportVersionRow>()> current)
    {
        currentVersion_ = std::move(current);
    }
    // Runs before every pass (brings accepted-but-unrecorded submissions into the rows).
    void setBeforePass(std::function<void()> beforePass) { beforePass_ = std::move(beforePass); }

    // Fetches the tickets of the versions waiting for one: with an identifier (TAVRO_GUID)
    // that version only, else every version with a TAVRO_GUID and no ticket. Result: 0
    // nothing stored, 2 a ticket was stored, 255 a version could not be locked, 254 an
    // error (the last that happened). Each stored ticket is committed before the centre is
    // asked to remove it.
    std::uint8_t LoadTickets(const std::string& identifier, bool show);
    // "Квитанция" on a version of the list or the history: right 6, the ticket fetched
    // when the version waits for it, then shown. refresh is called after a ticket was
    // stored and answers the version as re-read.
    void LoadAndViewTicket(const reports::ReportVersionRow& version,
                           const std::function<std::optional<reports::ReportVersionRow>()>& refresh);
    void ShowStoredTicket(const std::optional<std::string>& ticket);
    // "Квитанция подписана ЭЦП ": the signature of the current version's ticket (schema
    // "Ticket", /TicketRoot/SignInfo) in the signature dialog. Errors (no signature, a
    // schema violation, an invalid signature) are shown through the error handler.
    void ShowDlgAboutSignTicket(crypto::OwnerWindow owner);

private:
    struct Waiting {
        std::int64_t ID_RPTI;
        db::DbTimestamp DATE_RPTI;
        std::string TAVRO_GUID;
    };
    std::vector<Waiting> waitingVersions(const std::string& identifier);
    bool fetchOne(const Waiting& version);

    reports::ReportStore& store_;
    exchange::CentreConnection& centre_;
    TicketViewer viewer_;
    std::function<bool()> detailing_;
    crypto::CryptoService* crypto_ = nullptr;
    std::function<std::optional<reports::ReportVersionRow>()> currentVersion_;
    std::function<void()> beforePass_;
};

}  // namespace ovidat::workflow
