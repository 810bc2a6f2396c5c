#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "reports/ReportStore.h"
#include "reports/TemplateHash.h"

namespace ovidat::crypto {
class CryptoService;
}  // namespace ovidat::crypto
namespace ovidat::exchange {
class CentreConnection;
}  // namespace ovidat::exchange

// Sending the report current in the report list to the receiving centre: the checks
// against the centre, the report's own checks, signing, encryption, the queue, and the
// row that records the centre's document identifier (docs/submission.md).
namespace ovidat::workflow {

class PendingSubmissions;

inline constexpr const char* kMsgSendFailed = "При отправке отчета произошла следующая ошибка:\r\n%s";
inline constexpr const char* kMsgUpdateSoftware = "Для продолжения работы необходимо обновить программное обеспечение.";
inline constexpr const char* kSignInfoPath = "/REPORT_ROOT/SignInfo";

// What a submission asks of the layers around it. An empty member skips its step.
struct SubmissionHooks {
    // An application update already waiting in the database: applies it; true when it was
    // applied (the caller then closes the main window).
    std::function<bool()> applyWaitingUpdate;
    // The centre's object checks (result byte, message): the application version and the
    // certificate store (with import).
    std::function<std::uint8_t(std::string& message)> checkApplication;
    std::function<std::uint8_t(std::string& message)> checkCertificates;
    // The template against the centre's description; false stops the submission. Raises
    // the centre's or the load's error.
    std::function<bool(std::int64_t idFT)> checkTemplate;
    // Setting IgnoreStatusOnReportSend.
    std::function<bool()> ignoreStatusOnSend;
    // The document digest for the template digest (HASH_FT).
    reports::DocumentDigest digest;
    // The folder of the report schema (empty: Schemata of the application folder).
    std::string schemaFolder;
};

// The result of one SendCurrentReport.
enum class SubmissionResult {
    NotSent,            // stopped, with the message of the step that stopped it
    Sent,               // the report is in state 3 with the centre's document identifier
    UpdateApplied,      // a waiting application update was applied: close the main window
    AcceptedNotRecorded // the centre took the document, the row could not be written
};

class ReportSubmission {
public:
    ReportSubmission(reports::ReportStore& store, crypto::CryptoService& crypto, exchange::CentreConnection& centre,
                     PendingSubmissions& pending, SubmissionHooks hooks);

    void setHooks(SubmissionHooks hooks) { hooks_ = std::move(hooks); }
    SubmissionResult SendCurrentReport();
    // The reporting unit of the last report that was signed.
    const std::string& FLastSendCodeESN() const { return FLastSendCodeESN_; }

private:
    bool checkAtCentre(const reports::ReportVersionRow& report);
    SubmissionResult sendLocked(const reports::ReportVersionRow& report);
    bool reportChecks(const reports::ReportVersionRow& report, const std::string& storedXml, common::XmlDocument& out);
    void reuseOrLogoutCrypto(const std::string& codeEsn);
    std::string signAndEncrypt(common::XmlDocument& document, const std::string& codeEsn, std::string& signedBytes);
    bool recordSent(const reports::ReportVersionRow& report, const std::string& documentId,
                    const std::string& signedBytes, const std::string& storedDigest);
    void showSendError();

    reports::ReportStore& store_;
    crypto::CryptoService& crypto_;
    exchange::CentreConnection& centre_;
    PendingSubmissions& pending_;
    SubmissionHooks hooks_;
    std::string FLastSendCodeESN_;
};

}  // namespace ovidat::workflow
