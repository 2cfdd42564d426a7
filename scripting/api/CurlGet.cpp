#include "scripting/api/CurlGet.h"

#include <curl/curl.h>

namespace ovra
{
namespace
{
constexpr long receiveBufferBytes = 512 * 1024;
constexpr long maxRedirects = 5;
constexpr int pollIntervalMs = 1000;

/** libcurl's process-wide set-up, once, before the first handle (thread-safe in this libcurl). */
bool curlIsReady()
{
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

/** Called by libcurl at least once a second, also while it waits: a cancel ends the transfer. */
int progressCallback (void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const CurlGet*> (self)->isCancelled() ? 1 : 0;
}
} // namespace

struct CurlGet::Session
{
    ~Session()
    {
        if (multi != nullptr && easy != nullptr && added)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);

        if (requestHeaders != nullptr)
            curl_slist_free_all (requestHeaders);
    }

    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* requestHeaders = nullptr;
    bool added = false, usable = false;
    juce::String address;
};

CurlGet::CurlGet (const juce::URL& url, const juce::String& extraHeaders, int connectionTimeoutMs)
    : session (std::make_unique<Session>())
{
    auto& s = *session;

    if (! curlIsReady())
        return;

    s.easy = curl_easy_init();
    s.multi = curl_multi_init();

    if (s.easy == nullptr || s.multi == nullptr)
        return;

    s.address = url.toString (true);

    for (const auto& line : juce::StringArray::fromLines (extraHeaders))
        if (line.trim().isNotEmpty())
            s.requestHeaders = curl_slist_append (s.requestHeaders, line.trim().toRawUTF8());

    const auto* version = curl_version_info (CURLVERSION_NOW);
    const juce::String userAgent = juce::String ("curl/") + (version != nullptr ? version->version : "");
    const long timeoutSeconds = ((long) connectionTimeoutMs + 999) / 1000;
    auto* easy = s.easy;

    bool ok = curl_easy_setopt (easy, CURLOPT_URL, s.address.toRawUTF8()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_MAXREDIRS, maxRedirects) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, receiveBufferBytes) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, headerCallback) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_HEADERDATA, this) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, writeCallback) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, progressCallback) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_XFERINFODATA, this) == CURLE_OK
              && curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;

    if (ok && s.requestHeaders != nullptr)
        ok = curl_easy_setopt (easy, CURLOPT_HTTPHEADER, s.requestHeaders) == CURLE_OK;

    if (ok && timeoutSeconds > 0)
        ok = curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT, timeoutSeconds) == CURLE_OK
             && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK
             && curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, timeoutSeconds) == CURLE_OK;

    s.usable = ok && curl_multi_add_handle (s.multi, easy) == CURLM_OK;
    s.added = s.usable;
}

CurlGet::~CurlGet() = default;

void CurlGet::cancel() noexcept
{
    cancelled.store (true);

    // Wakes a perform waiting for the socket (curl_multi_wakeup is made to be called from another
    // thread).
    if (session->multi != nullptr)
        curl_multi_wakeup (session->multi);
}

bool CurlGet::perform (Receiver& receiverToUse)
{
    auto& s = *session;

    if (! s.usable || cancelled.load())
        return false;

    receiver = &receiverToUse;
    int stillRunning = 1;

    while (stillRunning > 0 && ! cancelled.load())
    {
        if (curl_multi_perform (s.multi, &stillRunning) != CURLM_OK)
            return false;

        if (stillRunning > 0 && curl_multi_poll (s.multi, nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
            return false;
    }

    if (cancelled.load())
        return false;

    CURLcode result = CURLE_FAILED_INIT;
    int queued = 0;

    while (auto* message = curl_multi_info_read (s.multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == s.easy)
            result = message->data.result;

    // An answer without a body is still one (an empty file, a status without content), and so
    // is one whose headers came whole before the connection failed.
    if (! begun && (result == CURLE_OK || headersComplete) && ! beginAnswer())
        return false;

    return result == CURLE_OK && accepted;
}

bool CurlGet::beginAnswer()
{
    begun = true;
    answered = true;

    long code = 0;
    curl_easy_getinfo (session->easy, CURLINFO_RESPONSE_CODE, &code);
    statusCode = (int) code;

    curl_off_t length = -1;
    curl_easy_getinfo (session->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    totalLength = length >= 0 ? (juce::int64) length : -1;

    accepted = receiver->begin (*this);
    return accepted;
}

size_t CurlGet::headerCallback (char* data, size_t size, size_t count, void* self)
{
    auto& get = *static_cast<CurlGet*> (self);
    const auto bytes = size * count;
    const auto line = juce::String::fromUTF8 (data, (int) bytes).trim();

    // Every answer on the way (a redirect, an interim 100) starts with its status line: only the
    // last one's headers are kept.
    if (line.startsWithIgnoreCase ("HTTP/"))
    {
        get.headers.clear();
        get.headersComplete = false;
    }
    else if (line.isEmpty())
    {
        get.headersComplete = true;
    }
    else if (line.containsChar (':'))
        get.headers.set (line.upToFirstOccurrenceOf (":", false, false).trim(), line.fromFirstOccurrenceOf (":", false, false).trim());

    return get.cancelled.load() ? 0 : bytes;
}

size_t CurlGet::writeCallback (char* data, size_t size, size_t count, void* self)
{
    auto& get = *static_cast<CurlGet*> (self);
    const auto bytes = size * count;

    if (get.cancelled.load())
        return 0;

    if (! get.begun && ! get.beginAnswer())
        return 0;

    return get.receiver->write (data, bytes) ? bytes : 0;
}

} // namespace ovra
