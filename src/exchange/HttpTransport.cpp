/*
 * Sends HTTP requests with libcurl through one easy handle that a multi handle drives, so
 * cancellation can be checked between short polls. post() sends a binary POST and returns the body
 * of a 200 answer. probe() sends a HEAD request and only reports whether it failed. Each call
 * builds a Transfer on its own stack, and the write and progress callbacks use it to store the
 * body, enforce the size limit and see cancellation. configure resets the handle and sets its
 * options, and run drives the transfer and turns the outcome into exceptions. Both calls use the
 * one easy handle, so calls on one object must not overlap.
 */
#include "exchange/HttpTransport.h"

#include <curl/curl.h>

#include <filesystem>
#include <mutex>

#include "common/Errors.h"

namespace ovidat::exchange {

// The per-call state shared with libcurl's callbacks and error buffer. It must live until run()
// has removed the handle.
struct HttpTransport::Transfer {
    void* easy = nullptr;
    std::string response;
    std::size_t maxResponseBytes = 0;
    // Set once the announced length has been checked, at the first body chunk.
    bool sized = false;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
    const TransferProgressFn* progress = nullptr;
    // libcurl writes a detail text here on failure, and raiseCurlError adds it to the message.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;

    bool cancelled() const { return cancel != nullptr && cancel->load(); }
    ~Transfer() { curl_slist_free_all(headers); }
};

namespace {

CURL* asEasy(void* handle)
{
    return static_cast<CURL*>(handle);
}

CURLM* asMulti(void* handle)
{
    return static_cast<CURLM*>(handle);
}

void initialiseCurlOnce()
{
    static std::once_flag once;
    // Global initialisation happens once per process, on the first construction. Its return value
    // is not checked.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Takes the whole answer's room at once when the server announced its length:
// growing by doubling would hold a large answer up to twice for a moment.
// False when the announced length is over the limit.
bool reserveAnnounced(HttpTransport::Transfer& transfer)
{
    // The flag is set first, so this check runs only once even when no length was announced.
    transfer.sized = true;
    curl_off_t length = -1;
    // An unknown (-1) or zero length reserves nothing. The limit is still enforced for each chunk
    // in writeBody.
    if (curl_easy_getinfo(asEasy(transfer.easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length <= 0)
        return true;
    // For example, a limit of 1048576 bytes and an announced 2097152 bytes refuses the answer
    // before any body byte is stored.
    if (static_cast<std::uint64_t>(length) > transfer.maxResponseBytes) {
        transfer.tooLarge = true;
        return false;
    }
    transfer.response.reserve(static_cast<std::size_t>(length));
    return true;
}

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& transfer = *static_cast<HttpTransport::Transfer*>(context);
    const std::size_t bytes = size * count;
    // Returning a count other than bytes makes libcurl stop with a write error. The cancel and
    // tooLarge flags let run() report the real reason.
    if (transfer.cancelled()) return 0;
    if (!transfer.sized && !reserveAnnounced(transfer)) return 0;
    // For example, with a limit of 100, 90 bytes stored and 20 arriving, 110 > 100, so the
    // transfer stops.
    if (transfer.response.size() + bytes > transfer.maxResponseBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.response.append(data, bytes);
    return bytes;
}

int reportProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<HttpTransport::Transfer*>(context);
    // A nonzero return aborts the transfer. run() then sees the cancel flag and throws UserAbort.
    if (transfer.cancelled()) return 1;
    // The pointer may refer to an empty function. Progress is reported only after bytes have
    // arrived, and downloadTotal is 0 when the length is unknown.
    if (transfer.progress != nullptr && *transfer.progress && downloaded > 0)
        (*transfer.progress)(static_cast<std::int64_t>(downloaded), static_cast<std::int64_t>(downloadTotal));
    return 0;
}

std::string withDetail(std::string text, const char* errorText)
{
    // The detail is appended as " (text)" only when libcurl wrote one.
    if (errorText != nullptr && *errorText != '\0') text += std::string(" (") + errorText + ")";
    return text;
}

[[noreturn]] void raiseCurlError(CURLcode code, const char* errorText)
{
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
            throw RemoteCallError(withDetail(kCertificateRefusedMessage, errorText));
        case CURLE_SSL_CACERT_BADFILE:
            throw RemoteCallError(withDetail(kCaFileUnreadableMessage, errorText));
        case CURLE_SSL_CONNECT_ERROR:
            throw RemoteCallError(withDetail(kSecureConnectionFailedMessage, errorText));
        case CURLE_OPERATION_TIMEDOUT:
            // A timeout is the only case that passes true. AvailabilityProbe treats this message,
            // the connect failure and the resolve failure as an unreachable centre.
            throw RemoteCallError(kTimedOutMessage, true);
        case CURLE_COULDNT_CONNECT:
            throw RemoteCallError(kCannotConnectMessage);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            throw RemoteCallError(kNotResolvedMessage);
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            throw RemoteCallError(kConnectionResetMessage);
        case CURLE_URL_MALFORMAT:
            throw RemoteCallError(kInvalidUrlMessage);
        default:
            break;
    }
    // For codes not mapped above, the message is libcurl's text, followed by ": detail" when there
    // is one.
    std::string message = curl_easy_strerror(code);
    if (errorText != nullptr && *errorText != '\0') message += std::string(": ") + errorText;
    throw RemoteCallError(message);
}

[[noreturn]] void raiseHttpStatus(long status)
{
    if (status == 404) throw RemoteCallError("HTTP 404 Not Found");
    throw RemoteCallError("The server answered with HTTP status " + std::to_string(status));
}

}  // namespace

HttpTransport::HttpTransport()
{
    initialiseCurlOnce();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (easy_ == nullptr || multi_ == nullptr) throw OutOfMemoryError();
}

HttpTransport::~HttpTransport()
{
    // The multi handle is cleaned up first. run() has already removed the easy handle from it.
    curl_multi_cleanup(asMulti(multi_));
    curl_easy_cleanup(asEasy(easy_));
}

void HttpTransport::configure(Transfer& transfer, const std::string& url, const std::string& body,
                              const TransportOptions& options)
{
    CURL* easy = asEasy(easy_);
    // The reset clears the previous call's options, such as NOBODY set by probe(), before the
    // handle is reused.
    curl_easy_reset(easy);
    transfer.headers = curl_slist_append(transfer.headers, "Content-Type: application/octet-stream");
    // An empty "Expect:" header stops libcurl from sending "Expect: 100-continue" and waiting for
    // the server before sending the body.
    transfer.headers = curl_slist_append(transfer.headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy the body it is given this way, so body must stay alive until run()
    // returns.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Ovidat");
    // This limits the whole transfer, in milliseconds, and a breach surfaces as kTimedOutMessage.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeLimit.count()));
    // libcurl uses no signals for timeouts, which is required when transfers run on threads such
    // as the probe's.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate names the host in the URL.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) {
        // A folder of hashed certificate names (as /etc/ssl/certs) or one file of certificates.
        std::error_code error;
        // If the path cannot be examined, is_directory returns false and the path is passed on as
        // a single file.
        const bool folder = std::filesystem::is_directory(options.caFile, error);
        curl_easy_setopt(easy, folder ? CURLOPT_CAPATH : CURLOPT_CAINFO, options.caFile.c_str());
    }
    // The same credentials are offered to both the server and the proxy, using any authentication
    // scheme they ask for.
    if (!options.userName.empty() || !options.password.empty()) {
        // Credentials go out only when the server or the proxy asks for them.
        curl_easy_setopt(easy, CURLOPT_USERNAME, options.userName.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, options.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, options.userName.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, options.password.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
    // The limit is copied into the transfer for writeBody and reserveAnnounced.
    transfer.maxResponseBytes = options.maxResponseBytes;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &reportProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // Progress must be enabled for the progress function to run. That function is also where
    // cancellation is noticed while no data flows.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
}

void HttpTransport::run(Transfer& transfer)
{
    CURLM* multi = asMulti(multi_);
    CURL* easy = asEasy(easy_);
    curl_multi_add_handle(multi, easy);
    int running = 1;
    CURLcode result = CURLE_OK;
    // Each round performs pending work, then waits at most kPollInterval, so cancellation is seen
    // within about one poll interval.
    while (running > 0) {
        if (transfer.cancelled()) break;
        // A multi-handle error leaves running above zero, and that is reported below as a transfer
        // that could not be driven.
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running > 0) curl_multi_poll(multi, nullptr, 0, static_cast<int>(kPollInterval.count()), nullptr);
    }
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &pending))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    // The handle is removed before any exception, so the next call can add it again.
    curl_multi_remove_handle(multi, easy);
    // Cancellation is checked before the size limit, the size limit before the driving failure,
    // and that before libcurl's code. A write stopped by writeBody therefore reports its own
    // reason instead of a generic write error.
    if (transfer.cancelled()) throw UserAbort();
    if (transfer.tooLarge) throw RemoteCallError("The server's answer is larger than allowed");
    if (running > 0) throw RemoteCallError("The transfer could not be driven");
    if (result != CURLE_OK) raiseCurlError(result, transfer.errorText);
}

std::string HttpTransport::post(const std::string& url, const std::string& body, const TransportOptions& options,
                                const std::atomic<bool>* cancel, const TransferProgressFn& progress)
{
    Transfer transfer;
    transfer.easy = easy_;
    transfer.cancel = cancel;
    transfer.progress = &progress;
    configure(transfer, url, body, options);
    run(transfer);
    long status = 0;
    // The status is read only after run() succeeded. It stays 0 if no answer was received.
    curl_easy_getinfo(asEasy(easy_), CURLINFO_RESPONSE_CODE, &status);
    // Any status other than 200 is an error, including 204 and redirects, which are not followed.
    if (status != 200) raiseHttpStatus(status);
    return std::move(transfer.response);
}

void HttpTransport::probe(const std::string& url, const TransportOptions& options, const std::atomic<bool>* cancel)
{
    Transfer transfer;
    transfer.easy = easy_;
    transfer.cancel = cancel;
    static const std::string noBody;
    configure(transfer, url, noBody, options);
    // NOBODY is set after configure, so the request goes out as HEAD with no body downloaded.
    curl_easy_setopt(asEasy(easy_), CURLOPT_NOBODY, 1L);
    // No status is checked. Any HTTP answer counts as reaching the server, and only transport
    // failures throw.
    run(transfer);
}

}  // namespace ovidat::exchange
