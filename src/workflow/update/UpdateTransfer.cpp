/*
 * Carries out the two libcurl requests of an update download: a body-less request for the file
 * size, and a transfer of the file into a local file, from an offset when resuming. Both build
 * their easy handle through newHandle, which applies the shared timeouts, allowed protocols,
 * certificate checks and proxy login from TransferOptions. fetch ties libcurl to the local file
 * and to the progress callback through one FetchState. After the transfer it turns the outcome
 * into true, into false on cancellation, or into an exception.
 */
#include "workflow/update/UpdateTransfer.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include "common/Errors.h"

namespace ovidat::workflow {
namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Curl = std::unique_ptr<CURL, CurlDeleter>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Shared by writeBody and onProgress during curl_easy_perform and read back by fetch afterwards;
// the flags tell why libcurl stopped.
struct FetchState {
    std::FILE* file = nullptr;
    bool writeFailed = false;
    const TransferOptions* options = nullptr;
    bool cancelled = false;
};

// Returning 0 makes libcurl abort with a write error; writeFailed lets fetch report it as a local
// file problem rather than a network one.
std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* state = static_cast<FetchState*>(user);
    const std::size_t bytes = size * count;
    if (std::fwrite(data, 1, bytes, state->file) != bytes) {
        state->writeFailed = true;
        return 0;
    }
    return bytes;
}

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// now counts the bytes of this transfer only, not the resume offset. A false answer from the
// callback returns 1, which aborts the transfer, and sets cancelled so fetch can tell it from
// other aborts.
int onProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* state = static_cast<FetchState*>(user);
    if (state->options->progress && !state->options->progress(static_cast<std::int64_t>(now))) {
        state->cancelled = true;
        return 1;
    }
    return 0;
}

Curl newHandle(const std::string& url, const TransferOptions& options, char* errors)
{
    Curl handle(curl_easy_init());
    if (!handle) throw TransferError("libcurl: out of memory");
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // libcurl writes its message into the caller's buffer, which must hold CURL_ERROR_SIZE bytes
    // and outlive the transfer.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // An HTTP status of 400 or more becomes an error instead of the error page being saved into
    // the file.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Redirects are followed at most five times and only to the same three protocols.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    // Together with the next option, a transfer under one byte a second for stallSeconds is
    // aborted.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) {
        std::error_code error;
        // A folder is passed as CAPATH and anything else as CAINFO; if the check itself fails, the
        // path counts as a file.
        const bool folder = std::filesystem::is_directory(options.caFile, error);
        curl_easy_setopt(h, folder ? CURLOPT_CAPATH : CURLOPT_CAINFO, options.caFile.c_str());
    }
    if (!options.proxyLogin.empty()) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, options.proxyLogin.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str());
    }
    return handle;
}

[[noreturn]] void raise(CURLcode code, const char* errors)
{
    // Prefers libcurl's detailed buffer text and falls back to the generic text of the code.
    throw TransferError(*errors != '\0' ? std::string(errors) : std::string(curl_easy_strerror(code)));
}

}  // namespace

std::int64_t UpdateTransfer::remoteSize(const std::string& url)
{
    char errors[CURL_ERROR_SIZE] = {};
    Curl handle = newHandle(url, options_, errors);
    // No body is requested, so HTTP sends HEAD and the size comes from the answer's headers.
    curl_easy_setopt(handle.get(), CURLOPT_NOBODY, 1L);
    // FTP answers the size as header lines: nothing of it goes to the standard output.
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, discardBody);
    const CURLcode code = curl_easy_perform(handle.get());
    if (code != CURLE_OK) raise(code, errors);
    curl_off_t length = -1;
    // length stays -1 when the server gives no size.
    curl_easy_getinfo(handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return static_cast<std::int64_t>(length);
}

bool UpdateTransfer::fetch(const std::string& url, std::int64_t offset, const std::filesystem::path& file, bool fresh,
                           long& httpStatus)
{
    httpStatus = 0;
    // The file is emptied only when fresh is set and offset is 0. With fresh and offset 1000 it is
    // appended to, keeping its first 1000 bytes.
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), fresh && offset == 0 ? "wb" : "ab"));
    if (!out) throw FileCreateError("Не удалось открыть файл " + file.string());
    FetchState state;
    state.file = out.get();
    state.options = &options_;
    char errors[CURL_ERROR_SIZE] = {};
    Curl handle = newHandle(url, options_, errors);
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    // libcurl asks the server to start at offset, which must match the bytes already in the file.
    if (offset > 0) curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
    const CURLcode code = curl_easy_perform(h);
    // The status is read even after a failure, so the caller can see, for example, 404 or 416.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &httpStatus);
    // Flushing before any verdict brings buffered write errors to light, and a local file error is
    // reported before the network result.
    const bool flushed = std::fflush(out.get()) == 0;
    if (state.writeFailed || !flushed) throw FileCreateError("Не удалось записать файл " + file.string());
    // Only an abort caused by the progress callback returns false; any other abort raises
    // TransferError.
    if (code == CURLE_ABORTED_BY_CALLBACK && state.cancelled) return false;
    if (code != CURLE_OK) raise(code, errors);
    return true;
}

}  // namespace ovidat::workflow
