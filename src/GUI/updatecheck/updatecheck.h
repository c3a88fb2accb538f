#pragma once
// Whether a newer version is published: one HTTPS GET of a plain-text file that
// holds the latest version, compared with the program's own version.
//
// The peer is checked: HTTPS only (redirects too), the certificate chain and
// the host name verified, at most kMaxBody bytes of body, and only an HTTP 200
// answer is compared with the version. The address, the download page, the CA
// file and the time limit come from the settings ("UpdateUrl", "DownloadUrl",
// "UpdateCaFile", "UpdateTimeLimitMs"); the last two exist so tests can stand
// a local server with a certificate of their own in for the real one.
#include <QByteArray>
#include <QString>

class AppSettings;

namespace UpdateCheck {

constexpr long long kMaxBody = 1024;
constexpr long kDefaultTimeLimitMs = 5000;

// What one transfer gave.
struct FetchResult {
    bool initialised = true;  // false: no transfer handle could be made
    int curlCode = 0;         // CURLcode of the transfer
    QString curlText;         // the library's description of curlCode
    long status = 0;          // HTTP status of the last answer, 0 when none
    QByteArray body;          // at most kMaxBody bytes
    bool bodyOverCap = false; // the peer sent more than kMaxBody bytes
};

enum class Outcome { NoNetwork, NetworkError, Invalid, Latest, UpdateAvailable };

// The message box the result leads to.
struct Decision {
    Outcome outcome = Outcome::NetworkError;
    QString title;
    QString text;
};

// The decision alone: transfer result, status and body against the version.
Decision Decide(const FetchResult& result, const QString& currentVersion);

// Where and how to fetch, read from the settings.
struct Endpoint {
    QString url;
    QString caFile;  // empty: the system's CA store
    long timeLimitMs = kDefaultTimeLimitMs;
};
Endpoint EndpointFrom(const AppSettings& settings);

// One synchronous transfer (blocks for at most the time limit).
FetchResult Fetch(const Endpoint& endpoint);

// True for an address the check may open or show: an https URL with a host.
bool IsHttpsUrl(const QString& url);

}  // namespace UpdateCheck
