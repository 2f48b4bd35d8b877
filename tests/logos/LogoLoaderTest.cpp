#include "logos/LogoLoader.h"

#include "platform/curl/CurlHttpSession.h"
#include "platform/linux/PosixFileStore.h"
#include "support/FaultServer.h"
#include "support/SamplePictures.h"
#include "support/StoppedClock.h"
#include "support/TestCertificate.h"
#include "support/TestMain.h"

#include <QSignalSpy>

#include <atomic>

using namespace orbitledge;
using namespace orbitledge::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Answer = FaultServer::Answer;

Q_DECLARE_METATYPE(orbitledge::testing::FaultServer::Answer)

namespace {

/// Answers at once, before it returns.
class PromptSession final : public HttpSession {
public:
    QCoro::Task<tl::expected<HttpResponse, TransportFailure>> send(HttpRequest request) override
    {
        requests.append(request);
        if (body.isEmpty())
            co_return tl::make_unexpected(TransportFailure{failure});
        co_return HttpResponse{.statusCode = 200, .headers = {}, .body = body};
    }
    QList<HttpRequest> requests;
    QByteArray body;
    TransportFailure::Kind failure = TransportFailure::Kind::Offline;
};

} // namespace

/// Against a server that does as it is told, with real files.
class LogoLoaderTest : public QObject {
    Q_OBJECT

private:
    const TestCertificate m_certificate;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<FaultServer> m_server;
    std::shared_ptr<StoppedClock> m_clock;
    std::unique_ptr<LogoLoader> m_loader;
    std::unique_ptr<QSignalSpy> m_arrived;

    [[nodiscard]] std::filesystem::path folder() const { return m_home->filePath(u"logos"_s).toStdString(); }
    [[nodiscard]] QUrl url(const QString &path = u"/logo"_s) const
    {
        return m_server->url().resolved(QUrl(path));
    }
    void wait(std::chrono::milliseconds duration)
    {
        m_clock->set(
            Instant::fromMillisecondsSinceEpoch(m_clock->now().millisecondsSinceEpoch() + duration.count()));
    }

    [[nodiscard]] std::shared_ptr<HttpSession> session(
        std::chrono::milliseconds patience = LogoLoader::sessionConfiguration().requestTimeout) const
    {
        HttpSessionConfiguration configuration = LogoLoader::sessionConfiguration();
        configuration.requestTimeout = patience;
        configuration.certificateAuthorities = m_certificate.file();
        return std::make_shared<CurlHttpSession>("Agent/1", configuration);
    }
    /// As at the program's next start.
    void start(std::shared_ptr<HttpSession> http, const std::filesystem::path &place)
    {
        m_arrived.reset();
        m_loader = std::make_unique<LogoLoader>(LogoLoader::Parts{
            .http = std::move(http),
            .cache = std::make_shared<LogoCache>(place, std::make_shared<PosixFileStore>()),
            .clock = m_clock,
        });
        m_arrived = std::make_unique<QSignalSpy>(m_loader.get(), &LogoLoader::arrived);
    }
    void start() { start(session(), folder()); }

    bool arrives(const QUrl &address)
    {
        m_arrived->clear();
        const QImage before = m_loader->image(address);
        return before.isNull() && QTest::qWaitFor([this] { return !m_arrived->isEmpty(); })
            && m_arrived->value(0).value(0).toUrl() == address && !m_loader->image(address).isNull();
    }
    /// Whether what was asked for before `address` has been decided, and that is there: jobs are done in
    /// turn.
    [[nodiscard]] qsizetype requestsFor(const QByteArray &path) const
    {
        qsizetype count = 0;
        for (const QByteArray &request : m_server->requests())
            count += request.startsWith("GET " + path + " ") ? 1 : 0;
        return count;
    }
    bool getsOnDisk(const QUrl &address)
    {
        return QTest::qWaitFor([&] {
            return LogoCache(folder(), std::make_shared<PosixFileStore>()).find(address).has_value();
        });
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<FaultServer>(m_certificate.forServer());
        m_clock = std::make_shared<StoppedClock>();
        start();
    }
    void cleanup()
    {
        m_arrived.reset();
        m_loader.reset();
        m_server.reset();
    }

    void shouldShowEachFormat_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("size");
        QTest::newRow("PNG") << picture("png") << QSize(8, 8);
        QTest::newRow("JPEG") << picture("jpeg") << QSize(8, 8);
        QTest::newRow("WebP") << picture("webp") << QSize(8, 8);
        QTest::newRow("GIF") << animatedGif() << QSize(1, 1);
    }
    void shouldShowEachFormat()
    {
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        // Whatever its server believes it to be.
        m_server->answerAll(FaultServer::whole(200, content, "Content-Type: text/html\r\n"));
        QVERIFY(arrives(url()));
        QCOMPARE(m_loader->image(url()).size(), size);
        QCOMPARE(m_arrived->size(), 1);
    }

    void shouldTellNothingButTheAddress()
    {
        m_server->answerAll(
            FaultServer::whole(200, picture("png"), "Set-Cookie: a=1\r\nCache-Control: no-store\r\n"));
        QVERIFY(arrives(url(u"/a%20b?c=d#e"_s)));
        QVERIFY(arrives(url(u"/second"_s)));
        const QByteArray rest = " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_server->port())
            + "\r\nAccept-Encoding: gzip\r\nAccept: image/webp,image/png,image/jpeg,image/gif\r\n"
              "User-Agent: Agent/1\r\n\r\n";
        QCOMPARE(m_server->requests(), (QList<QByteArray>{"GET /a%20b?c=d" + rest, "GET /second" + rest}));
    }

    void shouldShowInitialsForWhatIsNoLogo_data()
    {
        QTest::addColumn<Answer>("answer");
        const QByteArray good = picture("png");
        QTest::newRow("not found") << FaultServer::whole(404, good);
        QTest::newRow("an error") << FaultServer::whole(500, "");
        QTest::newRow("a part") << FaultServer::whole(206, good);
        QTest::newRow("not modified, without having been asked so") << FaultServer::whole(304, "");
        QTest::newRow("another host")
            << FaultServer::whole(302, "", "Location: https://localhost:1/logo.png\r\n");
        QTest::newRow("no longer encrypted")
            << FaultServer::whole(301, "", "Location: http://127.0.0.1/logo.png\r\n");
        QTest::newRow("a file") << FaultServer::whole(301, "", "Location: file:///etc/hostname\r\n");
        QTest::newRow("nothing") << FaultServer::whole(200, "");
        QTest::newRow("a page") << FaultServer::whole(200, "<html></html>", "Content-Type: image/png\r\n");
        QTest::newRow("a vector picture") << FaultServer::whole(200, vectorPicture());
        QTest::newRow("a vector picture called PNG")
            << FaultServer::whole(200, vectorPicture(), "Content-Type: image/png\r\n");
        QTest::newRow("noise") << FaultServer::whole(200, QByteArray(1000, '\x7f'));
        QTest::newRow("half a picture") << FaultServer::whole(200, good.first(good.size() / 2));
        QTest::newRow("half a transfer")
            << Answer{FaultServer::Send{FaultServer::response(200, good).chopped(20)}, FaultServer::Close{}};
        QTest::newRow("a byte too many")
            << FaultServer::whole(200, good + QByteArray((1 << 20) + 1 - good.size(), '\0'));
        QTest::newRow("without an end")
            << Answer{FaultServer::Send{"HTTP/1.1 200 OK\r\n\r\n"}, FaultServer::SendForever{good}};
        QTest::newRow("a huge claim") << FaultServer::whole(200, pngThatClaims(100'000, 100'000));
    }
    void shouldShowInitialsForWhatIsNoLogo()
    {
        QFETCH(Answer, answer);
        m_server->answerNext(answer);
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        QVERIFY(m_loader->image(url()).isNull());
        // That it was decided shows by what may be tried again later, and not before.
        bool wasShown = false;
        QVERIFY(QTest::qWaitFor([this, &wasShown] {
            wasShown = !m_arrived->isEmpty();
            wait(1h);
            (void)m_loader->image(url());
            return wasShown || requestsFor("/logo") == 2;
        }));
        QVERIFY(!wasShown);
        QTRY_COMPARE(m_arrived->size(), 1);
    }

    void shouldTakeAMebibyte()
    {
        const QByteArray good = picture("png");
        m_server->answerAll(FaultServer::whole(200, good + QByteArray((1 << 20) - good.size(), '\0')));
        QVERIFY(arrives(url()));
    }

    void shouldFollowWithinTheServer()
    {
        m_server->answerNext(FaultServer::whole(302, "", "Location: /there\r\n"));
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        QVERIFY(arrives(url()));
        QCOMPARE(requestsFor("/there"), 1);
    }

    void shouldAskNobodyForAnAddressThatIsNotSafe()
    {
        const QString port = QString::number(m_server->port());
        auto http = std::make_shared<PromptSession>();
        http->body = picture("png");
        start(http, folder());
        for (const QString &address : {u"http://127.0.0.1:"_s + port + u"/a"_s, u"//127.0.0.1/a"_s, u"/a"_s,
                 u""_s, u"file:///etc/hostname"_s, u"data:image/png;base64,AAAA"_s, u"https:///a"_s,
                 u"https://name:secret@127.0.0.1/a"_s, u"https://127.0.0.1/"_s + QString(5000, u'a')})
            QVERIFY2(m_loader->image(QUrl(address)).isNull(), qPrintable(address));
        QVERIFY(arrives(QUrl(u"https://127.0.0.1/a"_s)));
        QCOMPARE(http->requests.size(), 1);
    }

    void shouldNotTrustAServerThatCannotProveWhoItIs()
    {
        start(std::make_shared<CurlHttpSession>("Agent/1", LogoLoader::sessionConfiguration()), folder());
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        QVERIFY(m_loader->image(url()).isNull());
        QTRY_VERIFY(m_server->connectionCount() > 0);
        start(); // ends the other
        QVERIFY(arrives(url()));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void shouldFetchOnceForAllRows()
    {
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        for (int row = 0; row < 10; ++row)
            QVERIFY(m_loader->image(url()).isNull());
        QTRY_COMPARE(m_arrived->size(), 1);
        for (int row = 0; row < 10; ++row)
            QVERIFY(!m_loader->image(url()).isNull());
        QVERIFY(arrives(url(u"/other"_s)));
        QCOMPARE(requestsFor("/logo"), 1);
    }

    void shouldFetchFourAtOnce()
    {
        std::atomic_bool goesOn = false;
        start(session(2s), folder());
        m_server->answerWith([&goesOn](const QByteArray & /*request*/) -> Answer {
            if (!goesOn)
                return {FaultServer::StayMute{}};
            return FaultServer::whole(200, picture("png"));
        });
        for (int i = 0; i < 10; ++i)
            (void)m_loader->image(url(u"/"_s + QString::number(i)));
        QTRY_COMPARE(m_server->requests().size(), 4);
        goesOn = true;
        // Those that are mute end by their time limit; what waited comes in their place.
        QTRY_COMPARE_WITH_TIMEOUT(m_arrived->size(), 6, 30'000);
        QCOMPARE(m_server->requests().size(), 10);
    }

    void shouldTryAgainAfterAnHour()
    {
        auto http = std::make_shared<PromptSession>();
        start(http, folder());
        const QUrl address(u"https://127.0.0.1/a"_s);
        http->body = "no picture";
        (void)m_loader->image(address);
        QTRY_COMPARE(http->requests.size(), 1);
        QTest::qWait(50); // until that is known
        http->body = picture("png");
        for (int i = 0; i < 100; ++i)
            QVERIFY(m_loader->image(address).isNull());
        QVERIFY(arrives(QUrl(u"https://127.0.0.1/b"_s)));
        QCOMPARE(http->requests.size(), 2);
        wait(1h);
        QVERIFY(arrives(address));
        QCOMPARE(http->requests.size(), 3);
    }

    void shouldTryAgainAfterAnHourWhereTheAnswerIsOfNoUse_data()
    {
        QTest::addColumn<TransportFailure::Kind>("kind");
        QTest::newRow("too large") << TransportFailure::Kind::TooLarge;
        QTest::newRow("against the rules") << TransportFailure::Kind::BadAnswer;
        QTest::newRow("redirects") << TransportFailure::Kind::TooManyRedirects;
    }
    void shouldTryAgainAfterAnHourWhereTheAnswerIsOfNoUse()
    {
        QFETCH(const TransportFailure::Kind, kind);
        auto http = std::make_shared<PromptSession>();
        http->failure = kind;
        start(http, folder());
        const QUrl address(u"https://127.0.0.1/a"_s);
        (void)m_loader->image(address);
        QTRY_COMPARE(http->requests.size(), 1);
        http->body = picture("png");
        QVERIFY(arrives(QUrl(u"https://127.0.0.1/b"_s)));
        wait(59min);
        for (int i = 0; i < 100; ++i)
            QVERIFY(m_loader->image(address).isNull());
        wait(1min);
        QVERIFY(arrives(address));
        QCOMPARE(http->requests.size(), 3);
    }

    void shouldTryAgainAfterAMinuteWhereNobodyWasReached()
    {
        auto http = std::make_shared<PromptSession>();
        start(http, folder());
        const QUrl address(u"https://127.0.0.1/a"_s);
        (void)m_loader->image(address);
        QTRY_COMPARE(http->requests.size(), 1);
        http->body = picture("png");
        wait(59s);
        for (int i = 0; i < 100; ++i)
            QVERIFY(m_loader->image(address).isNull());
        QVERIFY(arrives(QUrl(u"https://127.0.0.1/b"_s)));
        QCOMPARE(http->requests.size(), 2);
        wait(1s);
        QVERIFY(arrives(address));
    }

    void shouldAskAnewForWhatCameWhileTheClockWasWrong()
    {
        auto http = std::make_shared<PromptSession>();
        http->body = picture("png");
        start(http, folder());
        const QUrl address(u"https://127.0.0.1/a"_s);
        const Instant now = m_clock->now();
        const auto isAskedFor = [&](qsizetype times) {
            return QTest::qWaitFor([&] {
                (void)m_loader->image(address);
                return http->requests.size() == times;
            });
        };
        const auto isKeptForYears = [&] {
            const auto kept = LogoCache(folder(), std::make_shared<PosixFileStore>()).find(address);
            constexpr qint64 year = 366 * qint64{86'400'000};
            return kept
                && kept->freshUntil.millisecondsSinceEpoch() > now.millisecondsSinceEpoch() + 2 * year;
        };
        wait(14 * 366 * 24h);
        QVERIFY(arrives(address));
        QTRY_VERIFY(isKeptForYears());
        m_clock->set(now);
        QVERIFY(isAskedFor(2));
        QTRY_VERIFY(!isKeptForYears());
        // Also where it is found on disk only.
        wait(14 * 366 * 24h);
        QVERIFY(isAskedFor(3));
        QTRY_VERIFY(isKeptForYears());
        m_clock->set(now);
        start(http, folder());
        QVERIFY(isAskedFor(4));
    }

    void shouldTryAgainAtTheNextStart()
    {
        m_server->answerNext(FaultServer::whole(404, ""));
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        (void)m_loader->image(url());
        QTRY_COMPARE(m_server->requests().size(), 1);
        start();
        QVERIFY(arrives(url()));
    }

    void shouldSurviveFailuresThatComeAtOnce()
    {
        auto http = std::make_shared<PromptSession>();
        start(http, folder());
        for (int i = 0; i < 2000; ++i)
            (void)m_loader->image(QUrl(u"https://127.0.0.1/"_s + QString::number(i)));
        QTRY_COMPARE(http->requests.size(), 2000);
    }

    void shouldNeedNoNetworkForWhatIsOnDisk()
    {
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        QVERIFY(arrives(url()));
        QVERIFY(getsOnDisk(url()));
        auto http = std::make_shared<PromptSession>();
        start(http, folder());
        QVERIFY(arrives(url()));
        QCOMPARE(m_loader->image(url()).pixelColor(1, 1), QColor(Qt::red));
        QVERIFY(http->requests.isEmpty());
    }

    void shouldKeepNothingOnDiskThatMustNotBe()
    {
        m_server->answerAll(FaultServer::whole(200, picture("png"), "Cache-Control: no-store\r\n"));
        QVERIFY(arrives(url()));
        QVERIFY(!m_loader->image(url()).isNull());
        QVERIFY(arrives(url(u"/other"_s)));
        start();
        QVERIFY(arrives(url()));
        QCOMPARE(requestsFor("/logo"), 2);
        QVERIFY(!std::filesystem::exists(folder()));
    }

    void shouldAskWhetherThereIsAnother()
    {
        m_server->answerNext(FaultServer::whole(200, picture("png"),
            "Cache-Control: max-age=60\r\nETag: \"one\"\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 "
            "GMT\r\n"));
        m_server->answerNext(FaultServer::whole(304, "", "Cache-Control: max-age=360000\r\n"));
        QVERIFY(arrives(url()));
        QVERIFY(getsOnDisk(url()));
        wait(2h);
        start();
        QVERIFY(arrives(url())); // before anybody was asked
        QTRY_COMPARE(m_server->requests().size(), 2);
        QVERIFY(m_server->requests()[1].contains("\r\nIf-None-Match: \"one\"\r\n"));
        QVERIFY(m_server->requests()[1].contains("\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"));
        // The answer counts for the disk too.
        QTRY_VERIFY(
            LogoCache(folder(), std::make_shared<PosixFileStore>()).find(url())->freshUntil > m_clock->now());
        start();
        QVERIFY(arrives(url()));
        m_server->answerNext(FaultServer::whole(200, picture("png")));
        QVERIFY(arrives(url(u"/other"_s)));
        QCOMPARE(requestsFor("/logo"), 2);
    }

    void shouldForgetOnDiskWhatMustNotBeKeptAnyLonger()
    {
        m_server->answerNext(
            FaultServer::whole(200, picture("png"), "Cache-Control: max-age=60\r\nETag: \"one\"\r\n"));
        m_server->answerNext(FaultServer::whole(304, "", "Cache-Control: no-store\r\n"));
        QVERIFY(arrives(url()));
        QVERIFY(getsOnDisk(url()));
        wait(2h);
        start();
        QVERIFY(arrives(url()));
        QTRY_VERIFY(!LogoCache(folder(), std::make_shared<PosixFileStore>()).find(url()));
        QVERIFY(!m_loader->image(url()).isNull());
    }

    void shouldShowANewerOne()
    {
        m_server->answerNext(FaultServer::whole(200, picture("png"), "ETag: \"one\"\r\n"));
        m_server->answerNext(FaultServer::whole(200, picture("png", {8, 8}, Qt::blue)));
        QVERIFY(arrives(url()));
        wait(std::chrono::hours(24 * 8));
        m_arrived->clear();
        QCOMPARE(m_loader->image(url()).pixelColor(1, 1), QColor(Qt::red));
        QTRY_COMPARE(m_loader->image(url()).pixelColor(1, 1), QColor(Qt::blue));
        QCOMPARE(m_server->requests().size(), 2);
    }

    void shouldShowTheOldOneWhereThereIsNoNewerOne()
    {
        m_server->answerNext(FaultServer::whole(200, picture("png"), "Cache-Control: no-cache\r\n"));
        m_server->answerAll(FaultServer::whole(500, ""));
        QVERIFY(arrives(url()));
        QVERIFY(getsOnDisk(url()));
        start();
        QVERIFY(arrives(url()));
        QTRY_COMPARE(m_server->requests().size(), 2);
        for (int i = 0; i < 100; ++i)
            QVERIFY(!m_loader->image(url()).isNull());
        QCOMPARE(m_server->requests().size(), 2);
    }

    void shouldForgetAllOfThem()
    {
        m_server->answerNext(FaultServer::whole(200, picture("png")));
        m_server->answerNext(FaultServer::whole(404, ""));
        m_server->answerAll(FaultServer::whole(200, picture("png", {8, 8}, Qt::blue)));
        QVERIFY(arrives(url()));
        QVERIFY(getsOnDisk(url()));
        (void)m_loader->image(url(u"/missing"_s));
        QTRY_COMPARE(requestsFor("/missing"), 1);
        QCoro::waitFor(m_loader->clear());
        QVERIFY(!std::filesystem::exists(folder()));
        // Both are asked for anew, also the one that was not there.
        QVERIFY(arrives(url()));
        QCOMPARE(m_loader->image(url()).pixelColor(1, 1), QColor(Qt::blue));
        QCOMPARE(requestsFor("/logo"), 2);
        QVERIFY(arrives(url(u"/missing"_s)));
        QCOMPARE(requestsFor("/missing"), 2);
    }

    void shouldNotKeepWhatWasUnderWayWhenAllWasForgotten()
    {
        m_server->answerWith([](const QByteArray &request) -> Answer {
            if (request.startsWith("GET /late"))
                return {FaultServer::Wait{100ms},
                    FaultServer::Send{FaultServer::response(200, picture("png"))}, FaultServer::Close{}};
            return FaultServer::whole(200, picture("png"));
        });
        for (int i = 0; i < 8; ++i)
            (void)m_loader->image(url(u"/late"_s + QString::number(i)));
        QTRY_COMPARE(m_server->requests().size(), 4);
        QCoro::waitFor(m_loader->clear());
        QVERIFY(arrives(url())); // in its turn, behind those four
        QCOMPARE(m_arrived->size(), 1);
        QVERIFY(getsOnDisk(url()));
        QCOMPARE(std::ranges::distance(std::filesystem::directory_iterator(folder())), 1);
        QCOMPARE(m_server->requests().size(), 5);
    }

    void shouldFetchAnewWhatIsDamagedOnDisk_data()
    {
        QTest::addColumn<bool>("isWhole");
        QTest::newRow("a damaged file") << false;
        QTest::newRow("a whole file of something that is no picture") << true;
    }
    void shouldFetchAnewWhatIsDamagedOnDisk()
    {
        QFETCH(bool, isWhole);
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        LogoCache cache(folder(), std::make_shared<PosixFileStore>());
        QVERIFY(cache.keep(url(),
            {.content = "no picture",
                .freshUntil = *Instant::fromText("2030-01-01T00:00:00Z"),
                .entityTag = {},
                .lastModified = {}}));
        if (!isWhole) {
            for (const auto &entry : std::filesystem::directory_iterator(folder()))
                std::filesystem::resize_file(entry.path(), 40);
        }
        QVERIFY(arrives(url()));
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(getsOnDisk(url()));
    }

    void shouldDoWithoutADiskThatCannotBeWrittenTo()
    {
        start(session(), "/proc/orbitledge/logos");
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        QVERIFY(arrives(url()));
        QVERIFY(arrives(url(u"/second"_s)));
        QVERIFY(!m_loader->image(url()).isNull());
        QCOMPARE(m_server->requests().size(), 2);
    }

    void shouldHoldTwoHundredInMemory()
    {
        auto http = std::make_shared<PromptSession>();
        http->body = picture("png");
        start(http, "/proc/orbitledge/logos");
        const auto address = [](int i) { return QUrl(u"https://127.0.0.1/"_s + QString::number(i)); };
        for (int i = 0; i < 200; ++i)
            (void)m_loader->image(address(i));
        QTRY_COMPARE(m_arrived->size(), 200);
        QVERIFY(!m_loader->image(address(0)).isNull());
        QVERIFY(arrives(address(200)));
        QVERIFY(!m_loader->image(address(0)).isNull());
        QVERIFY(m_loader->image(address(1)).isNull());
    }

    void shouldGiveUpWhatIsUnderWay_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("isAsked");
        QTest::newRow("before anything is sent") << Answer{FaultServer::StayMute{}} << false;
        QTest::newRow("a mute server") << Answer{FaultServer::StayMute{}} << true;
        QTest::newRow("a slow one") << Answer{FaultServer::Drip{FaultServer::response(200, picture("png"))}}
                                    << true;
        QTest::newRow("a quick one") << FaultServer::whole(200, picture("png", {1000, 1000})) << true;
    }
    void shouldGiveUpWhatIsUnderWay()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, isAsked);
        m_server->answerAll(answer);
        for (int i = 0; i < 10; ++i)
            (void)m_loader->image(url(u"/"_s + QString::number(i)));
        if (isAsked)
            QTRY_VERIFY(!m_server->requests().isEmpty());
        QElapsedTimer timer;
        timer.start();
        m_arrived.reset();
        m_loader.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        // What was given up comes to its end.
        start();
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        QVERIFY(arrives(url(u"/after"_s)));
    }

    void shouldAllowItsEndWhileItTells()
    {
        m_server->answerAll(FaultServer::whole(200, picture("png")));
        bool isOver = false;
        connect(m_loader.get(), &LogoLoader::arrived, this, [this, &isOver] {
            m_loader.reset();
            isOver = true;
        });
        (void)m_loader->image(url());
        (void)m_loader->image(url(u"/second"_s));
        QTRY_VERIFY(isOver);
        start();
        QVERIFY(arrives(url(u"/third"_s)));
    }
};

ORBITLEDGE_TEST_MAIN(LogoLoaderTest)
#include "LogoLoaderTest.moc"
