#include "platform/curl/CurlHttpSession.h"
#include "platform/httpprocess/ProcessHttpSession.h"
#include "support/ClosedPort.h"
#include "support/FaultServer.h"
#include "support/Gzip.h"
#include "support/StretchWatch.h"
#include "support/TestCertificate.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>

#include <chrono>

using namespace orbitledge;
using namespace orbitledge::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Answer = FaultServer::Answer;
using Send = FaultServer::Send;
using Kind = TransportFailure::Kind;

Q_DECLARE_METATYPE(orbitledge::testing::FaultServer::Answer)

namespace {

using Outcome = tl::expected<HttpResponse, TransportFailure>;

/// That takes little.
HttpSessionConfiguration modest()
{
    HttpSessionConfiguration configuration;
    configuration.largestBody = 1 << 20;
    return configuration;
}

/// And waits for a time that is short enough for a test: for what ends by that alone.
HttpSessionConfiguration impatient()
{
    HttpSessionConfiguration configuration = modest();
    configuration.requestTimeout = 700ms;
    configuration.resourceTimeout = 1500ms;
    return configuration;
}

HttpRequest get(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest post(const QUrl &url, const QByteArray &body)
{
    HttpRequest request = get(url);
    request.method = "POST";
    request.body = body;
    request.headers = {{"Content-Type", "application/json"}, {"Cookie", "name=value"}};
    return request;
}

QByteArray headersOf(const QByteArray &request)
{
    return request.first(request.indexOf("\r\n\r\n") + 4);
}

class FakeConnectivity final : public Connectivity {
public:
    [[nodiscard]] bool isOffline() const override { return m_isOffline; }
    void setOffline(bool isOffline)
    {
        m_isOffline = isOffline;
        Q_EMIT changed();
    }

private:
    bool m_isOffline = true;
};

/// By libcurl in this process, or in the program that is named here.
constexpr auto programVariable = "ORBITLEDGE_TEST_HTTP_PROGRAM";

class TestedSession final : public HttpSession {
public:
    explicit TestedSession(QByteArray userAgent, HttpSessionConfiguration configuration = {},
        std::shared_ptr<Connectivity> connectivity = nullptr)
        : m_session(make(std::move(userAgent), std::move(configuration), std::move(connectivity)))
    {
    }

    [[nodiscard]] QCoro::Task<Outcome> send(HttpRequest request) override
    {
        return m_session->send(std::move(request));
    }

private:
    static std::unique_ptr<HttpSession> make(QByteArray userAgent, HttpSessionConfiguration configuration,
        std::shared_ptr<Connectivity> connectivity)
    {
        const QByteArray program = qgetenv(programVariable);
        if (!program.isEmpty())
            return std::make_unique<ProcessHttpSession>(
                program.toStdString(), std::move(userAgent), std::move(configuration));
        return std::make_unique<CurlHttpSession>(
            std::move(userAgent), std::move(configuration), std::move(connectivity));
    }

    std::unique_ptr<HttpSession> m_session;
};

} // namespace

/// The real client against a server that does as it is told.
class HttpSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shouldSendExactlyWhatItIsGiven()
    {
        FaultServer server;
        server.answerAll(FaultServer::whole(200, "{}"));
        TestedSession session("Agent/1");
        QVERIFY(
            QCoro::waitFor(session.send(post(server.url().resolved(QUrl(u"/a/b?c=%20d"_s)), "{\"e\":1}"))));
        QCOMPARE(server.requests().value(0),
            "POST /a/b?c=%20d HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
                + "\r\nAccept: */*\r\nAccept-Encoding: gzip\r\nContent-Type: application/json\r\n"
                  "Cookie: name=value\r\nUser-Agent: Agent/1\r\nContent-Length: 7\r\n\r\n{\"e\":1}");
    }

    void shouldReturnStatusHeadersAndBody()
    {
        FaultServer server;
        server.answerAll(FaultServer::whole(418, "short and stout",
            "Set-Cookie: a=1, b=2\r\nSet-Cookie: c=3\r\nX-Long: one\r\n two\r\nX-Empty:\r\n"));
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(outcome);
        QCOMPARE(outcome->statusCode, 418);
        QCOMPARE(outcome->body, "short and stout"_ba);
        const QList<HttpHeader> expected{{"Content-Length", "15"}, {"Set-Cookie", "a=1, b=2"},
            {"Set-Cookie", "c=3"}, {"X-Long", "one two"}, {"X-Empty", ""}};
        QVERIFY(outcome->headers == expected);
        QCOMPARE(headerValue(outcome->headers, "x-long"), "one two"_ba);
        QCOMPARE(headerValue(outcome->headers, "x-missing"), std::nullopt);
    }

    void shouldKeepNoCookies()
    {
        FaultServer server;
        server.answerAll(FaultServer::whole(200, "", "Set-Cookie: a=1; Path=/\r\n"));
        TestedSession session("Agent/1");
        QVERIFY(QCoro::waitFor(session.send(get(server.url()))));
        QVERIFY(QCoro::waitFor(session.send(get(server.url()))));
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(!server.requests()[1].contains("Cookie"));
    }

    void shouldSendNoPasswordOfTheAddress()
    {
        FaultServer server;
        server.answerAll(FaultServer::whole(200, ""));
        TestedSession session("Agent/1");
        QUrl url = server.url();
        url.setUserInfo(u"name:secret"_s);
        QVERIFY(QCoro::waitFor(session.send(get(url))));
        QVERIFY(!server.requests()[0].contains("Authorization"));
    }

    void shouldRefuseAHeaderThatWouldMakeAnother()
    {
        FaultServer server;
        TestedSession session("Agent/1");
        HttpRequest request = get(server.url());
        request.headers = {{"Cookie", "a=1\r\nX-Evil: 1"}};
        const Outcome outcome = QCoro::waitFor(session.send(request));
        QVERIFY(!outcome);
        QCOMPARE(server.connectionCount(), 0);
    }

    void shouldRefuseANameThatIsNone_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("a line break in the method") << "GET / HTTP/1.1\r\nX-Evil: 1"_ba << "X"_ba;
        QTest::newRow("a blank in the method") << "GET /elsewhere"_ba << "X"_ba;
        QTest::newRow("no method") << QByteArray() << "X"_ba;
        QTest::newRow("a line break in a header's name") << "GET"_ba << "X: 1\r\nX-Evil"_ba;
        QTest::newRow("a colon in a header's name") << "GET"_ba << "X:"_ba;
        QTest::newRow("a blank in a header's name") << "GET"_ba << "X Y"_ba;
        QTest::newRow("no name of a header") << "GET"_ba << QByteArray();
    }
    void shouldRefuseANameThatIsNone()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, header);
        FaultServer server;
        server.answerAll(FaultServer::whole(200, "{}"));
        TestedSession session("Agent/1");
        HttpRequest request = get(server.url());
        request.method = method;
        request.headers = {{header, "1"}};
        const Outcome outcome = QCoro::waitFor(session.send(request));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::Other);
        QCOMPARE(server.connectionCount(), 0);
    }

    void shouldKeepAnAddressInOneLine()
    {
        FaultServer server;
        server.answerAll(FaultServer::whole(200, "{}"));
        TestedSession session("Agent/1");
        QUrl url = server.url();
        url.setPath(u"/a\r\nX-Evil: 1\u0000b"_s);
        url.setQuery(u"c=\r\n\r\nGET /d"_s);
        QVERIFY(QCoro::waitFor(session.send(get(url))));
        QVERIFY(server.requests().value(0).startsWith(
            "GET /a%0D%0AX-Evil:%201%00b?c=%0D%0A%0D%0AGET%20/d HTTP/1.1\r\nHost: "));
    }

    void shouldTakeAnAnswerThatComesBeforeTheRequestIsSent()
    {
        FaultServer server;
        server.greetWith(
            {Send{FaultServer::response(413, "{}", "Connection: close\r\n")}, FaultServer::Wait{5s}});
        TestedSession session("Agent/1", modest());
        const Outcome outcome = QCoro::waitFor(session.send(post(server.url(), QByteArray(8 << 20, 'x'))));
        QVERIFY(outcome);
        QCOMPARE(outcome->statusCode, 413);
        QCOMPARE(outcome->body, "{}"_ba);
    }

    void shouldGiveUpOnAServerThatNeverReads()
    {
        FaultServer server;
        server.greetWith({FaultServer::Wait{5s}});
        TestedSession session("Agent/1", impatient());
        const Outcome outcome = QCoro::waitFor(session.send(post(server.url(), QByteArray(8 << 20, 'x'))));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::TimedOut);
    }

    void shouldTakeOffGzip_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("gzip") << "gzip"_ba << gzip("{\"a\":[1,2,3]}");
        QTest::newRow("x-gzip") << "X-Gzip"_ba << gzip("{\"a\":[1,2,3]}");
        QTest::newRow("two members") << "gzip"_ba << gzip("{\"a\":[1") + gzip(",2,3]}");
        QTest::newRow("identity") << "identity"_ba << "{\"a\":[1,2,3]}"_ba;
    }
    void shouldTakeOffGzip()
    {
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, sent);
        FaultServer server;
        server.answerAll(FaultServer::whole(200, sent, "Content-Encoding: " + coding + "\r\n"));
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(outcome);
        QCOMPARE(outcome->body, "{\"a\":[1,2,3]}"_ba);
    }

    void shouldWaitForTheFinalAnswer()
    {
        FaultServer server;
        server.answerAll({Send{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: a\r\n\r\n"},
            Send{FaultServer::response(200, "{}")}});
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(outcome);
        QCOMPARE(outcome->statusCode, 200);
        QVERIFY(!headerValue(outcome->headers, "Link"));
    }

    void shouldTakeChunksAndTheirTrailers()
    {
        FaultServer server;
        server.answerAll({Send{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "2;name=value\r\n{\"\r\n5\r\na\":1}\r\n0\r\nX-Trailer: 1\r\n\r\n"}});
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(outcome);
        QCOMPARE(outcome->body, "{\"a\":1}"_ba);
        QVERIFY(!headerValue(outcome->headers, "X-Trailer"));
    }

    void shouldFail_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<TransportFailure::Kind>("kind");
        const auto row = [](const char *name, Answer answer, Kind kind) {
            QTest::newRow(name) << std::move(answer) << kind;
        };
        const QByteArray packed = gzip(QByteArray(20'000, 'x') + "{\"a\":1}");
        const auto packedAnswer = [](const QByteArray &body) {
            return FaultServer::whole(200, body, "Content-Encoding: gzip\r\n");
        };
        QByteArray corrupted = packed;
        corrupted.replace(packed.size() / 2, 4, "\xff\xff\xff\xff");
        QByteArray wrongSum = packed;
        wrongSum.replace(packed.size() - 8, 4, "\1\2\3\4");
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";

        row("nothing, ever", {FaultServer::StayMute{}}, Kind::TimedOut);
        row("headers, then nothing", {Send{ok + "Content-Length: 2\r\n\r\n"}, FaultServer::StayMute{}},
            Kind::TimedOut);
        row("half a body, then nothing", {Send{ok + "Content-Length: 4\r\n\r\n{}"}, FaultServer::StayMute{}},
            Kind::TimedOut);
        row("a body byte by byte",
            {Send{ok + "Content-Length: 100\r\n\r\n"}, FaultServer::Drip{QByteArray(100, ' '), 50ms}},
            Kind::TimedOut);
        row("headers byte by byte", {FaultServer::Drip{ok + QByteArray(100, 'x'), 50ms}}, Kind::TimedOut);
        row("end before the answer", {FaultServer::Close{}}, Kind::ConnectionLost);
        row("reset before the answer", {FaultServer::Reset{}}, Kind::ConnectionLost);
        row("end within the status line", {Send{"HTTP/1.1 2"}}, Kind::ConnectionLost);
        row("end within the headers", {Send{ok + "Content-Len"}}, Kind::ConnectionLost);
        row("end between header lines", {Send{ok + "Content-Length: 2\r\n"}}, Kind::ConnectionLost);
        row("end after the headers", {Send{ok + "Content-Length: 2\r\n\r\n"}}, Kind::ConnectionLost);
        row("end within the body", {Send{ok + "Content-Length: 3\r\n\r\n{}"}}, Kind::ConnectionLost);
        row("reset within the body",
            {Send{ok + "Content-Length: 3\r\n\r\n{}"}, FaultServer::Wait{50ms}, FaultServer::Reset{}},
            Kind::ConnectionLost);
        row("an interim answer alone", {Send{"HTTP/1.1 102 Processing\r\n\r\n"}}, Kind::ConnectionLost);
        row("a length below zero", {Send{ok + "Content-Length: -1\r\n\r\n{}"}}, Kind::BadAnswer);
        row("a length that is no number", {Send{ok + "Content-Length: two\r\n\r\n{}"}}, Kind::BadAnswer);
        row("a length beyond all numbers",
            {Send{ok + "Content-Length: 99999999999999999999999999\r\n\r\n{}"}}, Kind::TooLarge);
        row("a chunk without a length", {Send{chunked + "zz\r\n{}\r\n0\r\n\r\n"}}, Kind::ConnectionLost);
        row("a bad chunk after a good one", {Send{chunked + "2\r\n{}\r\n-1\r\n"}}, Kind::ConnectionLost);
        row("a chunk without its end", {Send{chunked + "2\r\n{}xx0\r\n\r\n"}}, Kind::ConnectionLost);
        row("no last chunk", {Send{chunked + "2\r\n{}\r\n"}}, Kind::ConnectionLost);
        row("a chunk of astronomic size", {Send{chunked + "ffffffffffffffffff\r\n{}\r\n"}},
            Kind::ConnectionLost);
        row("a header line without a colon", FaultServer::whole(200, "{}", "no header\r\n"), Kind::BadAnswer);
        row("no HTTP at all", {Send{"220 mail.example ESMTP\r\n"}}, Kind::BadAnswer);
        row("binary noise", {Send{QByteArray::fromHex("160301000200ff00") + QByteArray(300, '\3')}},
            Kind::BadAnswer);
        row("a status line of wrong shape", {Send{"HTTP/20 .101 OK\r\n\r\nwords"}}, Kind::BadAnswer);
        row("a status of two digits", {Send{"HTTP/1.1 99 Odd\r\n\r\n"}}, Kind::BadAnswer);
        row("headers without end",
            {Send{ok}, FaultServer::SendForever{"X-A: " + QByteArray(1000, 'a') + "\r\n"}}, Kind::BadAnswer);
        row("one header without end", {Send{ok + "X-A: "}, FaultServer::SendForever{QByteArray(1000, 'a')}},
            Kind::BadAnswer);
        row("a body without end", {Send{ok + "\r\n"}, FaultServer::SendForever{QByteArray(1000, 'a')}},
            Kind::TooLarge);
        row("chunks without end", {Send{chunked}, FaultServer::SendForever{"4\r\naaaa\r\n"}}, Kind::TooLarge);
        row("a length that is too large", {Send{ok + "Content-Length: 1048577\r\n\r\n"}}, Kind::TooLarge);
        row("a small body that becomes too large", packedAnswer(gzip(QByteArray(1048577, 'a'))),
            Kind::TooLarge);
        row("no gzip where it is announced", packedAnswer("{\"a\":1}"), Kind::BadAnswer);
        row("half of a gzip stream", packedAnswer(packed.first(packed.size() / 2)), Kind::BadAnswer);
        row("gzip without its sum", packedAnswer(packed.chopped(8)), Kind::BadAnswer);
        row("gzip with a wrong sum", packedAnswer(wrongSum), Kind::BadAnswer);
        row("corrupted gzip", packedAnswer(corrupted), Kind::BadAnswer);
        row("noise after gzip", packedAnswer(packed + "noise"), Kind::BadAnswer);
        row("an unknown coding", FaultServer::whole(200, "{}", "Content-Encoding: br\r\n"), Kind::BadAnswer);
        row("two codings", FaultServer::whole(200, "{}", "Content-Encoding: gzip, gzip\r\n"),
            Kind::BadAnswer);
        row("two codings in two lines",
            FaultServer::whole(200, gzip(gzip("{}")), "Content-Encoding: gzip\r\nContent-Encoding: gzip\r\n"),
            Kind::BadAnswer);
        row("interim answers without end", {FaultServer::SendForever{"HTTP/1.1 102 Processing\r\n\r\n"}},
            Kind::BadAnswer);
        row("trailers without end",
            {Send{chunked + "2\r\n{}\r\n0\r\n"}, FaultServer::SendForever{"X: 1\r\n"}}, Kind::BadAnswer);
        row("a zero byte in a header",
            FaultServer::whole(200, "{}", "Set-Cookie: a=b" + QByteArray(1, '\0') + "c\r\n"),
            Kind::BadAnswer);
    }
    void shouldFail()
    {
        QFETCH(Answer, answer);
        QFETCH(TransportFailure::Kind, kind);
        FaultServer server;
        server.answerAll(answer);
        const HttpSessionConfiguration configuration = kind == Kind::TimedOut ? impatient() : modest();
        for (const HttpRequest &request : {get(server.url()), post(server.url(), "{}")}) {
            const double stretch = longestStretch([&] {
                const qsizetype before = server.requests().size();
                TestedSession session("Agent/1", configuration);
                QElapsedTimer timer;
                timer.start();
                const Outcome outcome = QCoro::waitFor(session.send(request));
                QVERIFY(!outcome);
                QCOMPARE(outcome.error().kind, kind);
                // Twice the limit in all; a busy machine is late.
                QVERIFY(std::chrono::milliseconds(timer.elapsed()) < 2 * configuration.resourceTimeout);
                // Once, whatever the method: what was asked may have been done.
                QCOMPARE(server.requests().size(), before + 1);
            });
            QVERIFY2(stretch < 50, QByteArray::number(stretch).constData());
        }
    }

    void shouldFailAtEveryByteAtWhichAnAnswerIsCut()
    {
        const QByteArray whole = FaultServer::response(200, "{\"a\":1}", "Set-Cookie: a=b\r\n");
        FaultServer server;
        TestedSession session("Agent/1", modest());
        for (qsizetype length = 0; length < whole.size(); ++length) {
            server.answerNext({Send{whole.first(length)}});
            const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
            QVERIFY2(!outcome, whole.first(length).constData());
            QCOMPARE(outcome.error().kind, Kind::ConnectionLost);
        }
        server.answerNext({Send{whole}});
        QVERIFY(QCoro::waitFor(session.send(get(server.url()))));
    }

    void shouldSurviveABombOfGzip()
    {
        // A thousand times smaller than what it becomes, again and again.
        FaultServer server;
        server.answerAll({Send{"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n"},
            FaultServer::SendForever{gzip(QByteArray(16 << 20, '\0'))}});
        TestedSession session("Agent/1");
        const double stretch = longestStretch([&] {
            const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
            QVERIFY(!outcome);
            QCOMPARE(outcome.error().kind, Kind::TooLarge);
        });
        QVERIFY2(stretch < 50, QByteArray::number(stretch).constData());
    }

    void shouldTakeAnAnswerOfExactlyTheLargestSize()
    {
        FaultServer server;
        server.answerNext(FaultServer::whole(200, QByteArray(1 << 20, 'a')));
        server.answerNext(
            FaultServer::whole(200, gzip(QByteArray(1 << 20, 'a')), "Content-Encoding: gzip\r\n"));
        TestedSession session("Agent/1", modest());
        for (int i = 0; i < 2; ++i) {
            const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
            QVERIFY(outcome);
            QCOMPARE(outcome->body.size(), 1 << 20);
        }
    }

    void shouldGoOnWhileBytesKeepComing()
    {
        // Longer than the idle limit in all, never as long between two bytes.
        FaultServer server;
        server.answerAll(
            {Send{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"}, FaultServer::Drip{"[1,2,3,4 ]", 300ms}});
        HttpSessionConfiguration configuration;
        configuration.requestTimeout = 2s;
        TestedSession session("Agent/1", configuration);
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(outcome);
        QCOMPARE(outcome->body, "[1,2,3,4 ]"_ba);
    }

    void shouldTakeTheShorterOfTwoIdleLimits()
    {
        FaultServer server;
        server.answerAll({FaultServer::StayMute{}});
        TestedSession session("Agent/1");
        HttpRequest request = get(server.url());
        request.idleTimeout = 100ms;
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = QCoro::waitFor(session.send(request));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::TimedOut);
        QVERIFY(timer.elapsed() >= 100 && timer.elapsed() < 3000);
    }

    void shouldFollowARedirectWithinTheOrigin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("nextMethod");
        for (const int status : {301, 302, 303, 307, 308}) {
            const bool keeps = status == 307 || status == 308;
            QTest::addRow("GET, %d", status) << status << "GET"_ba << "GET"_ba;
            QTest::addRow("POST, %d", status) << status << "POST"_ba << (keeps ? "POST"_ba : "GET"_ba);
        }
    }
    void shouldFollowARedirectWithinTheOrigin()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, nextMethod);
        FaultServer server;
        server.answerNext(FaultServer::whole(status, "moved", "Location: ../b?c=d#e\r\n"));
        server.answerNext(FaultServer::whole(200, "there"));
        TestedSession session("Agent/1");
        HttpRequest request = post(server.url().resolved(QUrl(u"/a/x"_s)), "{\"a\":1}");
        request.method = method;
        if (method == "GET")
            request.body.reset();
        const Outcome outcome = QCoro::waitFor(session.send(request));
        QVERIFY(outcome);
        QCOMPARE(outcome->body, "there"_ba);
        const QByteArray second = server.requests().value(1);
        QVERIFY(second.startsWith(nextMethod + " /b?c=d HTTP/1.1\r\n"));
        QVERIFY(second.contains("\r\nCookie: name=value\r\n"));
        QCOMPARE(second.endsWith("{\"a\":1}"), nextMethod == "POST");
        QCOMPARE(headersOf(second).contains("Content-Length"), nextMethod == "POST");
    }

    void shouldFollowARedirectThatWritesTheOriginInAnotherWay()
    {
        FaultServer server;
        const QByteArray port = QByteArray::number(server.port());
        for (const QByteArray &location :
            {"HTTP://LocalHost:" + port + "/there", "http://name:word@localhost:" + port + "/there",
                "//LOCALHOST:" + port + "/there", "http://%6Cocalhost:0" + port + "/there"}) {
            server.answerNext(FaultServer::whole(307, "", "Location: " + location + "\r\n"));
            server.answerNext(FaultServer::whole(200, "there"));
            TestedSession session("Agent/1");
            const Outcome outcome
                = QCoro::waitFor(session.send(post(server.url(u"localhost"_s), "{\"a\":1}")));
            QVERIFY(outcome);
            QVERIFY2(outcome->body == "there", location.constData());
            const QByteArray last = server.requests().last();
            QVERIFY(last.startsWith("POST /there HTTP/1.1\r\nHost: localhost:" + port + "\r\n"));
            QVERIFY(!last.contains("Authorization"));
        }
    }

    void shouldForgetTheBodyOnceAndForAll()
    {
        FaultServer server;
        for (const int status : {307, 302, 307, 308})
            server.answerNext(FaultServer::whole(status, "", "Location: /next\r\n"));
        server.answerNext(FaultServer::whole(200, "there"));
        TestedSession session("Agent/1");
        QVERIFY(QCoro::waitFor(session.send(post(server.url(), "{\"a\":1}"))));
        QByteArrayList methods;
        for (const QByteArray &request : server.requests()) {
            methods.append(request.first(request.indexOf(' ')));
            QCOMPARE(request.endsWith("{\"a\":1}"), methods.last() == "POST");
            QCOMPARE(headersOf(request).contains("Content-"), methods.last() == "POST");
        }
        QCOMPARE(methods.join(' '), "POST POST GET GET GET"_ba);
    }

    void shouldNotFollowARedirectThatLeavesTheOrigin_data()
    {
        QTest::addColumn<QString>("target");
        // %1 is the port of another server, %2 the own one.
        QTest::newRow("another port") << u"http://127.0.0.1:%1/steal"_s;
        QTest::newRow("another name for the same machine") << u"http://localhost:%2/steal"_s;
        QTest::newRow("another scheme") << u"https://127.0.0.1:%2/steal"_s;
        QTest::newRow("without a scheme") << u"//127.0.0.1:%1/steal"_s;
        QTest::newRow("with a name that looks alike") << u"http://127.0.0.1:%2@127.0.0.1:%1/steal"_s;
        QTest::newRow("a file") << u"file:///etc/passwd"_s;
        QTest::newRow("no address") << u"http://[/"_s;
        QTest::newRow("nothing") << u""_s;
    }
    void shouldNotFollowARedirectThatLeavesTheOrigin()
    {
        QFETCH(QString, target);
        FaultServer server;
        FaultServer other;
        other.answerAll(FaultServer::whole(200, "stolen"));
        const QByteArray location = target.replace(u"%1"_s, QString::number(other.port()))
                                        .replace(u"%2"_s, QString::number(server.port()))
                                        .toUtf8();
        server.answerAll(FaultServer::whole(302, "elsewhere", "Location: " + location + "\r\n"));
        TestedSession session("Agent/1");
        for (const HttpRequest &request : {post(server.url(), "{\"secret\":1}"), get(server.url())}) {
            const qsizetype before = server.requests().size();
            const Outcome outcome = QCoro::waitFor(session.send(request));
            QVERIFY(outcome);
            QCOMPARE(outcome->statusCode, 302);
            QCOMPARE(outcome->body, "elsewhere"_ba);
            QCOMPARE(server.requests().size(), before + 1);
        }
        QCOMPARE(other.connectionCount(), 0);
    }

    void shouldEndARedirectInCircles()
    {
        FaultServer server;
        server.answerAll(FaultServer::whole(302, "", "Location: /\r\n"));
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::TooManyRedirects);
        QCOMPARE(server.requests().size(), 21);
    }

    void shouldCountRedirectsIntoTheTotal()
    {
        FaultServer server;
        // Without an end to the total, it would be the redirects that are too many, after more than eight
        // seconds.
        server.answerAll({FaultServer::Wait{400ms}, Send{FaultServer::response(302, "", "Location: /\r\n")}});
        HttpSessionConfiguration configuration;
        configuration.resourceTimeout = 1500ms;
        TestedSession session("Agent/1", configuration);
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::TimedOut);
        QVERIFY(timer.elapsed() >= 1400 && timer.elapsed() < 8000);
    }

    void shouldSpeakTlsToWhomItTrusts()
    {
        const TestCertificate certificate;
        FaultServer server(certificate.forServer());
        server.answerAll(FaultServer::whole(200, "{}"));
        HttpSessionConfiguration configuration;
        configuration.certificateAuthorities = certificate.file();
        TestedSession session("Agent/1", configuration);
        const Outcome outcome = QCoro::waitFor(session.send(get(server.url())));
        QVERIFY(outcome);
        QCOMPARE(outcome->body, "{}"_ba);
    }

    void shouldRefuseABadCertificate()
    {
        const TestCertificate certificate;
        FaultServer selfSigned(certificate.forServer());
        TestedSession distrusting("Agent/1");
        const Outcome unknown = QCoro::waitFor(distrusting.send(post(selfSigned.url(), "{\"secret\":1}")));
        QVERIFY(!unknown);
        QCOMPARE(unknown.error().kind, Kind::TlsFailed);
        QVERIFY(selfSigned.requests().isEmpty());

        const TestCertificate forAnother(u"DNS:another.example"_s);
        FaultServer wrongName(forAnother.forServer());
        HttpSessionConfiguration configuration;
        configuration.certificateAuthorities = forAnother.file();
        TestedSession trusting("Agent/1", configuration);
        const Outcome another = QCoro::waitFor(trusting.send(post(wrongName.url(), "{\"secret\":1}")));
        QVERIFY(!another);
        QCOMPARE(another.error().kind, Kind::TlsFailed);
        QVERIFY(wrongName.requests().isEmpty());
    }

    void shouldFailWhereTheServerSpeaksNoTls()
    {
        FaultServer server;
        server.greetWith({Send{"HTTP/1.1 400 Bad Request\r\n\r\n"}});
        QUrl url = server.url();
        url.setScheme(u"https"_s);
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(url)));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::TlsFailed);
    }

    void shouldFailWhereNobodyListens()
    {
        const ClosedPort closed;
        const QUrl url = closed.url();
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(url)));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::CannotConnect);
    }

    void shouldFailWhereTheNameIsUnknown()
    {
        // RFC 6761, section 6.4: this never is anybody's name.
        TestedSession session("Agent/1");
        const Outcome outcome = QCoro::waitFor(session.send(get(QUrl(u"http://host.invalid/"_s))));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::HostNotFound);
    }

    void shouldWaitForTheNetworkAndThenGoOn()
    {
        if (qEnvironmentVariableIsSet(programVariable))
            QSKIP("That program asks the system itself whether there is a network.");
        // A name that is not found while there is no network.
        auto connectivity = std::make_shared<FakeConnectivity>();
        HttpSessionConfiguration configuration;
        configuration.resourceTimeout = 20s;
        TestedSession session("Agent/1", configuration, connectivity);
        auto task = session.send(get(QUrl(u"http://host.invalid/"_s)));
        QTest::qWait(300);
        QVERIFY(!task.isReady());
        connectivity->setOffline(false);
        const Outcome outcome = QCoro::waitFor(task);
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::HostNotFound);
    }

    void shouldSayThatThereIsNoNetworkWhenItHasWaitedInVain()
    {
        if (qEnvironmentVariableIsSet(programVariable))
            QSKIP("That program asks the system itself whether there is a network.");
        HttpSessionConfiguration configuration;
        configuration.resourceTimeout = 3s; // more than it takes to hear that the name is unknown
        TestedSession session("Agent/1", configuration, std::make_shared<FakeConnectivity>());
        const Outcome outcome = QCoro::waitFor(session.send(get(QUrl(u"http://host.invalid/"_s))));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::Offline);
    }

    void shouldTryAtOnceWhateverTheMachineSays()
    {
        if (qEnvironmentVariableIsSet(programVariable))
            QSKIP("That program asks the system itself whether there is a network.");
        FaultServer server;
        server.answerAll(FaultServer::whole(200, "{}"));
        TestedSession session("Agent/1", {}, std::make_shared<FakeConnectivity>());
        QVERIFY(QCoro::waitFor(session.send(get(server.url()))));
    }

    void shouldNeverWaitForAHostOfThisMachine()
    {
        if (qEnvironmentVariableIsSet(programVariable))
            QSKIP("That program asks the system itself whether there is a network.");
        const ClosedPort closed;
        const QUrl url = closed.url(u"localhost"_s);
        TestedSession session("Agent/1", {}, std::make_shared<FakeConnectivity>());
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = QCoro::waitFor(session.send(get(url)));
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::CannotConnect);
        QVERIFY(timer.elapsed() < 5000);
    }

    void shouldUseAProxyButNotForThisMachine()
    {
        FaultServer proxy;
        proxy.answerAll(FaultServer::whole(200, "by proxy"));
        FaultServer server;
        server.answerAll(FaultServer::whole(200, "directly"));
        qputenv("http_proxy", proxy.url().toEncoded());
        TestedSession session("Agent/1");
        const Outcome remote = QCoro::waitFor(session.send(get(QUrl(u"http://host.invalid/a"_s))));
        const Outcome local = QCoro::waitFor(session.send(get(server.url())));
        qunsetenv("http_proxy");
        QVERIFY(remote && local);
        QCOMPARE(remote->body, "by proxy"_ba);
        QVERIFY(proxy.requests().value(0).startsWith("GET http://host.invalid/a HTTP/1.1\r\n"));
        QCOMPARE(local->body, "directly"_ba);
    }

    void shouldRunRequestsSideBySide()
    {
        FaultServer server;
        server.answerAll({FaultServer::Wait{200ms}, Send{FaultServer::response(200, "{}")}});
        TestedSession session("Agent/1");
        QElapsedTimer timer;
        timer.start();
        std::vector<QCoro::Task<Outcome>> tasks;
        for (int i = 0; i < 20; ++i)
            tasks.push_back(session.send(get(server.url())));
        for (auto &task : tasks)
            QVERIFY(QCoro::waitFor(task));
        QVERIFY(timer.elapsed() < 20 * 200 / 2);
    }

    void shouldEndWhatIsUnderWayWhenItGoes()
    {
        FaultServer server;
        server.answerAll({FaultServer::StayMute{}});
        auto session = std::make_unique<TestedSession>("Agent/1");
        auto task = session->send(get(server.url()));
        QTRY_COMPARE(server.requests().size(), 1);
        QElapsedTimer timer;
        timer.start();
        session.reset();
        const Outcome outcome = QCoro::waitFor(task);
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().kind, Kind::Cancelled);
        QVERIFY(timer.elapsed() < 1000);
    }

    void shouldAnswerEveryoneWhenItGoes()
    {
        FaultServer server;
        server.answerAll(FaultServer::whole(200, QByteArray(50'000, 'a')));
        for (int milliseconds = 0; milliseconds < 10; ++milliseconds) {
            auto session = std::make_unique<TestedSession>("Agent/1");
            std::vector<QCoro::Task<Outcome>> tasks;
            for (int i = 0; i < 50; ++i)
                tasks.push_back(session->send(get(server.url())));
            QTest::qWait(milliseconds);
            session.reset();
            for (auto &task : tasks)
                QTRY_VERIFY(task.isReady());
            for (auto &task : tasks) {
                const Outcome outcome = QCoro::waitFor(task);
                QVERIFY(outcome || outcome.error().kind == Kind::Cancelled);
            }
        }
    }

    void shouldLeaveNothingBehindWhenItGoes()
    {
        const auto count = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::System).size();
        };
        const ClosedPort closed;
        const QUrl nobody = closed.url();
        const auto comeAndGo = [&] {
            // The server too, which has its connections for a moment longer.
            FaultServer server;
            server.answerAll(FaultServer::whole(200, "{}"));
            TestedSession first("Agent/1");
            TestedSession second("Agent/2");
            auto answered = first.send(get(server.url()));
            auto failed = second.send(get(nobody));
            QVERIFY(QCoro::waitFor(answered));
            QVERIFY(!QCoro::waitFor(failed));
            auto abandoned = second.send(get(nobody));
        };
        comeAndGo();
        const qsizetype descriptors = count(u"/proc/self/fd"_s);
        for (int i = 0; i < 50; ++i)
            comeAndGo();
        QTRY_COMPARE(count(u"/proc/self/fd"_s), descriptors);
    }

    void shouldHaveASentenceForEveryFailure()
    {
        QStringList sentences;
        for (const Kind kind : {Kind::TimedOut, Kind::Cancelled, Kind::HostNotFound, Kind::CannotConnect,
                 Kind::ConnectionLost, Kind::Offline, Kind::TlsFailed, Kind::TooManyRedirects, Kind::TooLarge,
                 Kind::BadAnswer, Kind::Other})
            sentences.append(TransportFailure{kind}.errorDescription());
        QCOMPARE(sentences.size(), 11);
        QCOMPARE(QSet<QString>(sentences.begin(), sentences.end()).size(), 11);
        QVERIFY(!sentences.contains(QString()));
        QCOMPARE(sentences.first(), u"The request timed out."_s);
    }
};

ORBITLEDGE_TEST_MAIN(HttpSessionTest)
#include "HttpSessionTest.moc"
