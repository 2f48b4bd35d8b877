#include "platform/httpprocess/HttpMessages.h"
#include "support/TestMain.h"

#include <limits>

using namespace orbitledge;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 anything = std::numeric_limits<int>::max();

QByteArray bytesOf(const HttpFrame &frame)
{
    return frame.lengths() + frame.head + frame.body;
}

/// All that comes out where the bytes come in pieces of this size; what follows the first refusal does not.
QList<HttpFrame> readInPieces(const QByteArray &bytes, qsizetype size)
{
    HttpFrameReader reader(anything, anything);
    QList<HttpFrame> frames;
    for (qsizetype at = 0; at < bytes.size(); at += size) {
        QByteArrayView piece = QByteArrayView(bytes).sliced(at, std::min(size, bytes.size() - at));
        while (!piece.isEmpty() && reader.feed(piece)) {
            if (auto frame = reader.take())
                frames.append(*std::move(frame));
        }
    }
    return frames;
}

HttpReport answerWith(HttpResponse response)
{
    HttpReport report;
    report.number = 7;
    report.outcome = std::move(response);
    return report;
}

} // namespace

class HttpFramesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shouldComeOutAsTheyWentIn()
    {
        const QList<HttpFrame> frames{{.head = "a", .body = {}}, {.head = {}, .body = "b"},
            {.head = {}, .body = {}}, {.head = QByteArray(100, 'h'), .body = QByteArray(1000, 'b')}};
        QByteArray bytes;
        for (const HttpFrame &frame : frames)
            bytes += bytesOf(frame);
        for (const qsizetype size : {qsizetype{1}, qsizetype{7}, qsizetype{16}, qsizetype{17}, bytes.size()})
            QVERIFY2(readInPieces(bytes, size) == frames, QByteArray::number(size).constData());
    }

    void shouldRefuseWhatIsLargerThanAgreed()
    {
        const HttpFrame frame{.head = "1234", .body = "12345678"};
        const auto takes = [&](qint64 head, qint64 body) {
            HttpFrameReader reader(head, body);
            const QByteArray bytes = bytesOf(frame);
            QByteArrayView view = bytes;
            return reader.feed(view);
        };
        QVERIFY(takes(4, 8));
        QVERIFY(!takes(3, 8));
        QVERIFY(!takes(4, 7));
        HttpFrameReader reader(anything, anything);
        const QByteArray senseless(16, '\xff');
        QByteArrayView view = senseless;
        QVERIFY(!reader.feed(view));
    }

    void shouldLeaveRoomForParsersBehindABody()
    {
        const QList<HttpFrame> frames
            = readInPieces(bytesOf({.head = {}, .body = QByteArray(1000, 'x')}), 64);
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames[0].body.capacity() >= 1000 + 64);
    }

    void shouldCarryASetup()
    {
        HttpSetup setup;
        setup.userAgent = "Agent/1";
        setup.configuration.requestTimeout = std::chrono::milliseconds(1);
        setup.configuration.resourceTimeout = std::chrono::milliseconds(2);
        setup.configuration.largestBody = qint64{1} << 40;
        setup.configuration.waitsForConnectivity = false;
        setup.configuration.certificateAuthorities = "/some/file";
        const auto found = decodedSetup(encoded(setup));
        QVERIFY(found);
        QCOMPARE(found->userAgent, setup.userAgent);
        QCOMPARE(found->configuration.requestTimeout, setup.configuration.requestTimeout);
        QCOMPARE(found->configuration.resourceTimeout, setup.configuration.resourceTimeout);
        QCOMPARE(found->configuration.largestBody, setup.configuration.largestBody);
        QCOMPARE(found->configuration.waitsForConnectivity, false);
        QCOMPARE(found->configuration.certificateAuthorities, "/some/file"_ba);
    }

    void shouldCarryARequest()
    {
        HttpOrder order;
        order.number = 42;
        order.request.method = "POST";
        order.request.url = QUrl(u"https://user:word@example.com:8443/a%2Fb?q=%20ü#f"_s);
        order.request.headers = {{"Cookie", "a=b"}, {"X-Empty", ""}};
        order.request.idleTimeout = std::chrono::milliseconds(1234);
        for (const std::optional<QByteArray> &body :
            {std::optional<QByteArray>(), std::optional(""_ba), std::optional("{}"_ba)}) {
            order.request.body = body;
            const auto found = decodedOrder(encoded(order));
            QVERIFY(found);
            QCOMPARE(found->number, 42U);
            QCOMPARE(found->request.method, "POST"_ba);
            QCOMPARE(found->request.url, order.request.url);
            QVERIFY(found->request.headers == order.request.headers);
            QCOMPARE(found->request.idleTimeout, order.request.idleTimeout);
            QCOMPARE(found->request.body.has_value(), body.has_value());
            QCOMPARE(found->request.body.value_or("none"), body.value_or("none"));
        }
    }

    void shouldCarryAnAnswer()
    {
        HttpResponse response;
        response.headers = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}};
        response.body = QByteArray("a\0b", 3);
        for (const std::optional<int> status : {std::optional<int>(), std::optional(204)}) {
            response.statusCode = status;
            const auto found = decodedReport(encoded(answerWith(response)));
            QVERIFY(found && found->outcome);
            QCOMPARE(found->number, 7U);
            QCOMPARE(found->outcome->statusCode, status);
            QVERIFY(found->outcome->headers == response.headers);
            QCOMPARE(found->outcome->body, response.body);
        }
    }

    void shouldCarryEachFailure()
    {
        for (int kind = 0; kind <= static_cast<int>(TransportFailure::Kind::Other); ++kind) {
            HttpReport report;
            const TransportFailure failure{static_cast<TransportFailure::Kind>(kind)};
            report.outcome = tl::make_unexpected(failure);
            const auto found = decodedReport(encoded(report));
            QVERIFY(found && !found->outcome);
            QVERIFY(found->outcome.error() == failure);
        }
    }

    void shouldRefuseWhatIsNotAMessage()
    {
        const HttpFrame report = encoded(answerWith({}));
        for (qsizetype length = 0; length < report.head.size(); ++length)
            QVERIFY(!decodedReport({.head = report.head.first(length), .body = {}}));
        QVERIFY(!decodedReport({.head = report.head + 'x', .body = {}}));
        HttpReport failed;
        failed.outcome = tl::make_unexpected(TransportFailure{});
        HttpFrame unknown = encoded(failed);
        unknown.head.back() = '\x7f';
        QVERIFY(!decodedReport(unknown));
        QVERIFY(!decodedOrder({.head = "x", .body = {}}));
        QVERIFY(!decodedSetup({.head = "x", .body = {}}));
    }
};

ORBITLEDGE_TEST_MAIN(HttpFramesTest)
#include "HttpFramesTest.moc"
