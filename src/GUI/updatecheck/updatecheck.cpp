/*
 * Checks for an update in three steps: EndpointFrom reads the address, CA file and time limit from
 * the settings, Fetch makes one blocking HTTPS GET with libcurl into a Sink capped at kMaxBody
 * bytes, and Decide turns the FetchResult into the outcome, title and text of a message box
 * without touching the network. IsHttpsUrl gates the fetch, so a bad address never reaches
 * libcurl.
 */
#include "GUI/updatecheck/updatecheck.h"

#include "GUI/appsettings.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace UpdateCheck {

namespace {

// The write target of one transfer; overCap records that WriteCallback refused a chunk, which
// libcurl then reports as a write error rather than as a size error.
struct Sink {
    QByteArray body;
    bool overCap = false;
};

// Keeps at most kMaxBody bytes; more ends the transfer (a version file is a
// few bytes, anything longer is not one).
size_t WriteCallback(void* contents, size_t size, size_t nmemb, void* userp)
{
    auto* sink = static_cast<Sink*>(userp);
    const size_t bytes = size * nmemb;
    // Both sides are widened to long long to compare with kMaxBody; for example, 1000 bytes held
    // plus a 100-byte chunk gives 1100 > 1024, so the chunk is refused whole and nothing of it is
    // kept.
    if (static_cast<long long>(sink->body.size()) + static_cast<long long>(bytes) > kMaxBody) {
        sink->overCap = true;
        return 0;
    }
    sink->body.append(static_cast<const char*>(contents), static_cast<qsizetype>(bytes));
    return bytes;
}

// NetworkError has no fixed text: every shown call for it passes its own, so the empty string here
// is never shown by those calls.
QString Message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoNetwork:
        return QStringLiteral("Failed to initialize network.");
    case Outcome::Invalid:
        return QStringLiteral("Invalid update information received.");
    case Outcome::Latest:
        return QStringLiteral("You are using the latest version.");
    case Outcome::UpdateAvailable:
        return QStringLiteral("A new version is available.\n\nWould you like to download it?");
    case Outcome::NetworkError:
        break;
    }
    return {};
}

// The title differs only for UpdateAvailable; an empty text falls back to the outcome's fixed
// message.
Decision Make(Outcome outcome, const QString& text = {})
{
    Decision d;
    d.outcome = outcome;
    d.title = outcome == Outcome::UpdateAvailable ? QStringLiteral("Update Available") : QStringLiteral("Update Check");
    d.text = text.isEmpty() ? Message(outcome) : text;
    return d;
}

// For example, status 404 gives "Network error: the server answered with HTTP status 404."
Decision HttpStatusError(long status)
{
    return Make(Outcome::NetworkError,
                QStringLiteral("Network error: the server answered with HTTP status %1.").arg(status));
}

}  // namespace

Decision Decide(const FetchResult& result, const QString& currentVersion)
{
    if (!result.initialised)
        return Make(Outcome::NoNetwork);
    // A body longer than a version file is not update information, whatever
    // the transfer made of the refusal to take more; but a long error page is
    // an error, and its status says which.
    if (result.bodyOverCap) {
        if (result.status != 0 && result.status != 200)
            return HttpStatusError(result.status);
        return Make(Outcome::Invalid);
    }
    if (result.curlCode != CURLE_OK)
        return Make(Outcome::NetworkError, QStringLiteral("Network error: ") + result.curlText);
    // Only a 200 answer is compared.
    if (result.status != 200)
        return HttpStatusError(result.status);
    // Trimmed so that a version file ending in a newline still equals the version.
    const QString body = QString::fromUtf8(result.body).trimmed();
    if (body.isEmpty())
        return Make(Outcome::Invalid);
    // An exact string comparison: any other text, older or newer, leads to UpdateAvailable.
    if (body == currentVersion)
        return Make(Outcome::Latest);
    return Make(Outcome::UpdateAvailable);
}

// Values are copied as stored; a non-positive time limit is replaced later, in Fetch.
Endpoint EndpointFrom(const AppSettings& settings)
{
    Endpoint e;
    e.url = settings.updateUrl();
    e.caFile = settings.updateCaFile();
    e.timeLimitMs = settings.updateTimeLimitMs();
    return e;
}

bool IsHttpsUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty();
}

FetchResult Fetch(const Endpoint& endpoint)
{
    FetchResult result;
    // Reported as an unsupported protocol with initialised left true, so Decide shows a
    // NetworkError with libcurl's text.
    if (!IsHttpsUrl(endpoint.url)) {
        result.curlCode = CURLE_UNSUPPORTED_PROTOCOL;
        result.curlText = QString::fromUtf8(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
        return result;
    }
    // The deleter frees the handle on every return path below.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) {
        result.initialised = false;
        return result;
    }
    CURL* h = handle.get();
    Sink sink;
    const QByteArray url = endpoint.url.toUtf8();
    const QByteArray caFile = endpoint.caFile.toLocal8Bit();
    // For example, a stored 0 or -1 becomes 5000 ms.
    const long timeLimit = endpoint.timeLimitMs > 0 ? endpoint.timeLimitMs : kDefaultTimeLimitMs;
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    // Up to five redirects are followed, and each hop is restricted to https like the first
    // request.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeLimit);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The host's main thread must not get signals from the resolver.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Lets libcurl refuse a body whose announced size exceeds the cap before receiving it; that
    // ends with CURLE_FILESIZE_EXCEEDED, which is folded into bodyOverCap below.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    // Stays 0 when no HTTP answer arrived, for example after a connection failure.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    result.curlCode = static_cast<int>(code);
    result.curlText = QString::fromUtf8(curl_easy_strerror(code));
    result.status = status;
    result.body = sink.body;
    result.bodyOverCap = sink.overCap || code == CURLE_FILESIZE_EXCEEDED;
    return result;
}

}  // namespace UpdateCheck
