// The update check: the decision (transfer result, status and body to the
// message) as a table, then real transfers against a local HTTPS server on
// 127.0.0.1 whose certificate the test makes, and the facade entry with its
// message box.
#include "GUI/appsettings.h"
#include "GUI/autocad_create/AutoCAD_Create.h"
#include "GUI/updatecheck/updatecheck.h"

#include "modalwatch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>

namespace test_updatecheck {

using UpdateCheck::Decision;
using UpdateCheck::FetchResult;
using UpdateCheck::Outcome;

namespace {

// ---------------------------------------------------------------- the decision

struct DecideCase {
    // Used as the generated test name, so it must be unique in the table and hold only identifier
    // characters.
    const char* name;
    // The transfer result handed to Decide as Fetch would have returned it.
    FetchResult result;
    Outcome outcome;
    // The exact message expected, compared in full after UTF-8 conversion.
    const char* text;
};

// A transfer that completed: curlText says no error, and status and body carry the server's
// answer; curlCode stays at the struct's default.
FetchResult Answer(long status, const QByteArray& body)
{
    FetchResult r;
    r.curlText = "No error";
    r.status = status;
    r.body = body;
    return r;
}

// A transfer that failed below HTTP: only the curl code and its text are set, so Decide must word
// the message from that text (e.g. "Network error: Timeout was reached").
FetchResult Failed(int code, const char* text)
{
    FetchResult r;
    r.curlCode = code;
    r.curlText = text;
    return r;
}

// A 200 answer whose body reached the cap: 1024 nines were kept, curl reports a write error and
// bodyOverCap is set, and the table expects Invalid, not a version compare or a network error.
FetchResult OverCap()
{
    FetchResult r = Answer(200, QByteArray(1024, '9'));
    r.curlCode = CURLE_WRITE_ERROR;
    r.curlText = "Failed writing received data to disk/application";
    r.bodyOverCap = true;
    return r;
}

// An error page longer than the cap: the transfer stops at the cap, but the
// status has already said what the answer is.
FetchResult ErrorPageOverCap(long status)
{
    // Only the status differs from OverCap, yet the 404 and 503 rows expect the status message:
    // the status is decided before the cap flag.
    FetchResult r = OverCap();
    r.status = status;
    return r;
}

// initialised false stands for a handle curl could not create; Decide answers NoNetwork with
// "Failed to initialize network.".
FetchResult NoHandle()
{
    FetchResult r;
    r.initialised = false;
    return r;
}

class Decide : public ::testing::TestWithParam<DecideCase> {};

TEST_P(Decide, GivesTheMessageOfTheAnswer)
{
    const DecideCase& c = GetParam();
    // "0.9.6" is the running version: a body equal to it after trimming blanks (e.g. "0.9.6\r\n")
    // gives Latest, while any other non-blank body, older ("0.9.5") or merely different
    // ("v0.9.6"), gives the offer.
    const Decision d = UpdateCheck::Decide(c.result, "0.9.6");
    EXPECT_EQ(d.outcome, c.outcome);
    EXPECT_EQ(d.text, QString::fromUtf8(c.text));
    // The title follows the outcome alone: "Update Available" for the offer, "Update Check" for
    // every other outcome, errors included.
    EXPECT_EQ(d.title, c.outcome == Outcome::UpdateAvailable ? "Update Available" : "Update Check");
}

// Shared by the offer rows here and, by its first sentence, by the transfer rows below.
const char* const kOffer = "A new version is available.\n\nWould you like to download it?";

INSTANTIATE_TEST_SUITE_P(
    Table, Decide,
    ::testing::ValuesIn(std::vector<DecideCase>{
        {"SameVersion", Answer(200, "0.9.6"), Outcome::Latest, "You are using the latest version."},
        {"SameVersionWithLineBreak", Answer(200, "0.9.6\r\n"), Outcome::Latest, "You are using the latest version."},
        {"OlderVersion", Answer(200, "0.9.5"), Outcome::UpdateAvailable, kOffer},
        {"NewerVersion", Answer(200, "0.9.7"), Outcome::UpdateAvailable, kOffer},
        {"LeadingLetter", Answer(200, "v0.9.6"), Outcome::UpdateAvailable, kOffer},
        {"EmptyBody", Answer(200, ""), Outcome::Invalid, "Invalid update information received."},
        {"BlanksOnly", Answer(200, " \n\t\n"), Outcome::Invalid, "Invalid update information received."},
        // An error page is not a version, whatever it says.
        {"NotFoundPage", Answer(404, "<html>0.9.7</html>"), Outcome::NetworkError,
         "Network error: the server answered with HTTP status 404."},
        {"ServerError", Answer(500, "0.9.6"), Outcome::NetworkError,
         "Network error: the server answered with HTTP status 500."},
        {"RedirectNotFollowed", Answer(302, ""), Outcome::NetworkError,
         "Network error: the server answered with HTTP status 302."},
        {"BodyOverTheCap", OverCap(), Outcome::Invalid, "Invalid update information received."},
        {"NotFoundPageOverTheCap", ErrorPageOverCap(404), Outcome::NetworkError,
         "Network error: the server answered with HTTP status 404."},
        {"ServerErrorPageOverTheCap", ErrorPageOverCap(503), Outcome::NetworkError,
         "Network error: the server answered with HTTP status 503."},
        {"TimedOut", Failed(CURLE_OPERATION_TIMEDOUT, "Timeout was reached"), Outcome::NetworkError,
         "Network error: Timeout was reached"},
        {"Refused", Failed(CURLE_COULDNT_CONNECT, "Couldn't connect to server"), Outcome::NetworkError,
         "Network error: Couldn't connect to server"},
        {"NoHandle", NoHandle(), Outcome::NoNetwork, "Failed to initialize network."},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Only an https scheme with a host passes; plain http, file, an empty host and the empty string
// are all refused.
TEST(UpdateAddress, OnlyHttpsWithAHost)
{
    EXPECT_TRUE(UpdateCheck::IsHttpsUrl("https://127.0.0.1:8443/mac_version.txt"));
    EXPECT_FALSE(UpdateCheck::IsHttpsUrl("http://127.0.0.1/mac_version.txt"));
    EXPECT_FALSE(UpdateCheck::IsHttpsUrl("file:///etc/passwd"));
    EXPECT_FALSE(UpdateCheck::IsHttpsUrl("https:///nohost"));
    EXPECT_FALSE(UpdateCheck::IsHttpsUrl(""));
}

// Reading the limit back after storing 250 gives 250, but after 60000 or 0 it gives the 5000
// default, so a stored value never raises the wait above five seconds or removes it.
TEST(UpdateSettings, DefaultsAreHttpsAndTheTimeLimitStaysWithinFiveSeconds)
{
    AppSettings s;
    EXPECT_TRUE(UpdateCheck::IsHttpsUrl(s.updateUrl()));
    EXPECT_TRUE(s.updateUrl().endsWith("/mac_version.txt"));
    EXPECT_TRUE(UpdateCheck::IsHttpsUrl(s.downloadUrl()));
    EXPECT_EQ(s.updateTimeLimitMs(), 5000);
    s.setUpdateTimeLimitMs(250);
    EXPECT_EQ(s.updateTimeLimitMs(), 250);
    s.setUpdateTimeLimitMs(60000);
    EXPECT_EQ(s.updateTimeLimitMs(), 5000);
    s.setUpdateTimeLimitMs(0);
    EXPECT_EQ(s.updateTimeLimitMs(), 5000);
}

// ---------------------------------------------------------------- a local HTTPS server

// Serves fixed answers by path; prints its port once it listens.
const char* const kServer = R"PY(
import http.server, ssl, sys, time
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def send(self, status, body, headers=()):
        self.send_response(status)
        for k, v in headers: self.send_header(k, v)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        p = self.path
        if p == '/latest': self.send(200, b'0.9.6\n')
        elif p == '/newer': self.send(200, b'0.9.7')
        elif p == '/empty': self.send(200, b'')
        elif p == '/big': self.send(200, b'9' * 4096)
        elif p == '/big-missing': self.send(404, b'<html>' + b'x' * 4096 + b'</html>')
        elif p == '/redirect-http': self.send(302, b'', [('Location', 'http://127.0.0.1:%d/latest' % port)])
        elif p == '/redirect-https': self.send(302, b'', [('Location', '/latest')])
        elif p == '/slow':
            time.sleep(3); self.send(200, b'0.9.6')
        else: self.send(404, b'<html>not here</html>')
srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
port = srv.server_address[1]
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[1], sys.argv[2])
srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
print(port, flush=True)
srv.serve_forever()
)PY";

class LocalHttpsServer {
public:
    bool start(QString& problem)
    {
        if (!dir_.isValid()) {
            problem = "no temporary folder";
            return false;
        }
        // openssl is looked up on PATH; its absence is reported through problem so the suite fails
        // with that reason.
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty()) {
            problem = "openssl is not installed";
            return false;
        }
        cert_ = dir_.filePath("cert.pem");
        const QString key = dir_.filePath("key.pem");
        QProcess gen;
        gen.setProcessChannelMode(QProcess::MergedChannels);
        gen.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert_, "-days",
                            "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // Merged channels make readAll return openssl's error text along with its output for the
        // problem message.
        if (!gen.waitForFinished(60000) || gen.exitCode() != 0) {
            problem = "openssl failed: " + QString::fromUtf8(gen.readAll());
            return false;
        }
        QFile script(dir_.filePath("server.py"));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(kServer);
        script.close();
        server_ = std::make_unique<QProcess>();
        // Separate channels keep stderr apart, so the first stdout line is the port alone and
        // Python's errors are kept for the problem text.
        server_->setProcessChannelMode(QProcess::SeparateChannels);
        server_->start("/usr/bin/python3", {script.fileName(), cert_, key});
        // The script prints the port only after the socket is wrapped in TLS, so waiting for
        // output also waits until the server is ready to accept connections.
        if (!server_->waitForStarted(10000) || !server_->waitForReadyRead(20000)) {
            problem = "the server did not start: " + QString::fromUtf8(server_->readAllStandardError());
            return false;
        }
        // Anything but a number parses as 0, and start then returns false.
        port_ = QString::fromUtf8(server_->readLine()).trimmed().toInt();
        return port_ > 0;
    }

    // The server serves forever, so it is killed rather than awaited; the short wait reaps the
    // process before the folder is removed.
    ~LocalHttpsServer()
    {
        if (server_) {
            server_->kill();
            server_->waitForFinished(5000);
        }
    }

    QString url(const QString& path) const { return QString("https://127.0.0.1:%1%2").arg(port_).arg(path); }
    QString caFile() const { return cert_; }

private:
    // Holds the certificate, key and script for the server's lifetime; QTemporaryDir removes it
    // when the object goes.
    QTemporaryDir dir_;
    QString cert_;
    int port_ = 0;
    std::unique_ptr<QProcess> server_;
};

// One server for the whole suite: making a key and starting Python per row
// would cost more than the rows.
class AgainstLocalServer : public ::testing::Test {
protected:
    // On a failed start the server is dropped but problem is kept, so every test of the suite
    // fails in SetUp with the reason.
    static void SetUpTestSuite()
    {
        server = new LocalHttpsServer;
        if (!server->start(problem)) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // scripts/setup.sh installs openssl and Python: a missing server is a fault.
        if (server == nullptr)
            FAIL() << problem.toStdString();
    }
    // Shared by all tests of every fixture derived from this one, and created and deleted once per
    // suite.
    static LocalHttpsServer* server;
    static QString problem;
};
LocalHttpsServer* AgainstLocalServer::server = nullptr;
QString AgainstLocalServer::problem;

struct TransferCase {
    const char* name;
    // Any other path falls to the script's else branch, which answers 404.
    const char* path;  // on the local server; "refused" for a closed port
    long timeLimitMs;
    // False leaves caFile empty, so only the system store is consulted.
    bool trustTheServer;
    Outcome outcome;
    // A prefix, because curl's wording after "Network error: " is not fixed by these tests.
    const char* textStart;
};

class Transfer : public AgainstLocalServer, public ::testing::WithParamInterface<TransferCase> {};

// A port nothing listens on: bound, then closed again.
int ClosedPort()
{
    // Binding port 0 lets the system pick a free port; closing the socket leaves nothing
    // listening, so a connection there is refused.
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c", "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1]); s.close()"});
    py.waitForFinished(10000);
    return QString::fromUtf8(py.readAll()).trimmed().toInt();
}

TEST_P(Transfer, EndsInTheMessageOfItsAnswer)
{
    const TransferCase& c = GetParam();
    UpdateCheck::Endpoint endpoint;
    endpoint.url = QString(c.path) == "refused" ? QString("https://127.0.0.1:%1/latest").arg(ClosedPort())
                                                : server->url(c.path);
    // The test certificate is in no system store, so with an empty caFile the TLS handshake must
    // fail.
    endpoint.caFile = c.trustTheServer ? server->caFile() : QString();
    endpoint.timeLimitMs = c.timeLimitMs;
    // The same Fetch-then-Decide path the facade takes, checked end to end against real answers.
    const UpdateCheck::FetchResult fetched = UpdateCheck::Fetch(endpoint);
    const Decision d = UpdateCheck::Decide(fetched, "0.9.6");
    EXPECT_EQ(d.outcome, c.outcome) << d.text.toStdString();
    EXPECT_TRUE(d.text.startsWith(QString::fromUtf8(c.textStart))) << d.text.toStdString();
    // Holds even for /big (4096 bytes) and /big-missing: the body kept never exceeds the cap.
    EXPECT_LE(fetched.body.size(), UpdateCheck::kMaxBody);
}

INSTANTIATE_TEST_SUITE_P(
    Https, Transfer,
    ::testing::ValuesIn(std::vector<TransferCase>{
        {"Latest", "/latest", 5000, true, Outcome::Latest, "You are using the latest version."},
        {"Newer", "/newer", 5000, true, Outcome::UpdateAvailable, "A new version is available."},
        {"EmptyBody", "/empty", 5000, true, Outcome::Invalid, "Invalid update information received."},
        {"NotFound", "/missing", 5000, true, Outcome::NetworkError, "Network error: the server answered with HTTP status 404"},
        {"RedirectToHttps", "/redirect-https", 5000, true, Outcome::Latest, "You are using the latest version."},
        {"RedirectToPlainHttp", "/redirect-http", 5000, true, Outcome::NetworkError, "Network error: "},
        {"BodyOverTheCap", "/big", 5000, true, Outcome::Invalid, "Invalid update information received."},
        {"NotFoundPageOverTheCap", "/big-missing", 5000, true, Outcome::NetworkError,
         "Network error: the server answered with HTTP status 404."},
        {"RefusedPort", "refused", 5000, true, Outcome::NetworkError, "Network error: Couldn't connect"},
        {"TimeOut", "/slow", 300, true, Outcome::NetworkError, "Network error: Timeout"},
        // The test certificate is in no system store: an unchecked peer would pass.
        {"UntrustedCertificate", "/latest", 5000, false, Outcome::NetworkError, "Network error: "},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The scheme is refused by curl itself (unsupported protocol), not by a connection failing, and
// Decide still reports it as a network error.
TEST(UpdateTransfer, APlainHttpAddressIsNeverFetched)
{
    UpdateCheck::Endpoint endpoint;
    endpoint.url = "http://127.0.0.1:9/mac_version.txt";
    const UpdateCheck::FetchResult fetched = UpdateCheck::Fetch(endpoint);
    EXPECT_EQ(fetched.curlCode, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(UpdateCheck::Decide(fetched, "0.9.6").outcome, Outcome::NetworkError);
}

// The facade entry reads the address, CA file and time limit from the settings
// and shows the decision in a box without icon.
TEST_F(AgainstLocalServer, FacadeShowsTheBoxOfTheAnswer)
{
    {
        // The block ends before CheckUpdates, so the facade picks the values up from stored
        // settings, not from this object.
        AppSettings s;
        s.setUpdateUrl(server->url("/latest"));
        s.setUpdateCaFile(server->caFile());
        s.setUpdateTimeLimitMs(3000);
    }
    dolvi::fixtures::ModalWatcher watcher;
    AutoCAD_Create::CheckUpdates();
    // Exactly one box: a latest-version answer asks nothing further.
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].title, "Update Check");
    EXPECT_EQ(watcher.boxes[0].text, "You are using the latest version.");
    EXPECT_EQ(watcher.boxes[0].icon, QMessageBox::NoIcon);

    // The offer's default is Yes, which the watcher takes: a download page that
    // is not HTTPS is refused instead of opened.
    {
        // The CA file and time limit stay as the first block stored them; only the addresses
        // change.
        AppSettings s;
        s.setUpdateUrl(server->url("/newer"));
        s.setDownloadUrl("http://127.0.0.1/download");
    }
    AutoCAD_Create::CheckUpdates();
    // Boxes accumulate: the first check's box, the offer, then the refusal of the plain-http
    // download page.
    ASSERT_EQ(watcher.boxes.size(), 3u);
    EXPECT_EQ(watcher.boxes[1].title, "Update Available");
    EXPECT_EQ(watcher.boxes[1].buttons, int(QMessageBox::Yes | QMessageBox::No));
    EXPECT_TRUE(watcher.boxes[2].text.startsWith("The download page is not an HTTPS address"));
}

// The offer of a newer version: No opens nothing; Yes opens the HTTPS download
// page, once, and says nothing more.
TEST_F(AgainstLocalServer, OfferOpensTheDownloadPageOnlyOnYes)
{
    {
        // An HTTPS download page, so Yes is expected to open it rather than be refused.
        AppSettings s;
        s.setUpdateUrl(server->url("/newer"));
        s.setUpdateCaFile(server->caFile());
        s.setUpdateTimeLimitMs(3000);
        s.setDownloadUrl("https://downloads.example.org/dolvi");
    }
    dolvi::fixtures::OpenedUrls opened;
    dolvi::fixtures::ModalWatcher watcher;
    // No makes the offer close without opening anything, so it is the only box.
    watcher.answerBox(QMessageBox::No);
    AutoCAD_Create::CheckUpdates();
    ASSERT_EQ(watcher.titles(), QStringList{"Update Available"});
    EXPECT_TRUE(opened.urls.isEmpty()) << opened.urls.join(" ").toStdString();

    watcher.answerBox(QMessageBox::Yes);
    AutoCAD_Create::CheckUpdates();
    // Yes also adds no box after the offer; titles keep accumulating across both checks.
    EXPECT_EQ(watcher.titles(), (QStringList{"Update Available", "Update Available"}));
    // The page is opened once, with the address exactly as stored.
    EXPECT_EQ(opened.urls, QStringList{"https://downloads.example.org/dolvi"});
}

}  // namespace

}  // namespace test_updatecheck
