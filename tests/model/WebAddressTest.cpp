#include "model/WebAddress.h"

#include "support/TestMain.h"

using namespace orbitledge;
using namespace Qt::StringLiterals;

class WebAddressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shouldReadAnAbsoluteAddress_data();
    void shouldReadAnAbsoluteAddress();
    void shouldRefuseWhatIsNoAbsoluteAddress_data();
    void shouldRefuseWhatIsNoAbsoluteAddress();
    void shouldResolvePathsAgainstAnAddress();
    void shouldCompareOrigins_data();
    void shouldCompareOrigins();
    void shouldKnowThisMachineByItsName_data();
    void shouldKnowThisMachineByItsName();
};

void WebAddressTest::shouldReadAnAbsoluteAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    const auto row = [](const char *name, const QString &text, const char *encoded) {
        QTest::newRow(name) << text << QByteArray(encoded);
    };
    row("host alone", u"https://example.com"_s, "https://example.com");
    row("path", u"https://example.com/logos/a.png"_s, "https://example.com/logos/a.png");
    row("port", u"http://localhost:8080/x"_s, "http://localhost:8080/x");
    row("query and fragment", u"https://example.com/p?a=b&c=%20#top"_s,
        "https://example.com/p?a=b&c=%20#top");
    row("IPv4 host", u"http://127.0.0.1/"_s, "http://127.0.0.1/");
    row("IPv6 host", u"http://[::1]:8080/"_s, "http://[::1]:8080/");
    row("user", u"https://user:word@example.com/"_s, "https://user:word@example.com/");
    row("upper-case scheme", u"HTTPS://example.com/A"_s, "https://example.com/A");
    row("data", u"data:image/png;base64,AAAA"_s, "data:image/png;base64,AAAA");
    row("blank is encoded", u"https://example.com/a b"_s, "https://example.com/a%20b");
    row("letters beyond ASCII are encoded", u"https://example.com/\u00e9"_s, "https://example.com/%C3%A9");
    row("astral character is encoded", u"https://example.com/\U0001F600"_s,
        "https://example.com/%F0%9F%98%80");
    row("quotes and angles are encoded", u"https://example.com/\"<>"_s, "https://example.com/%22%3C%3E");
    row("a percent sign alone is encoded", u"https://example.com/100%"_s, "https://example.com/100%25");
    row("a second number sign is encoded", u"https://example.com/#a#b"_s, "https://example.com/#a%23b");
    row("an encoded character stays", u"https://example.com/a%2Fb"_s, "https://example.com/a%2Fb");
    row("host beyond ASCII", u"https://b\u00fccher.example/"_s, "https://xn--bcher-kva.example/");
}

void WebAddressTest::shouldReadAnAbsoluteAddress()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    const auto url = absoluteUrlFromText(text);
    QVERIFY(url);
    QCOMPARE(url->toEncoded(), encoded);
    const auto again = absoluteUrlFromText(QString::fromLatin1(encoded));
    QVERIFY(again);
    QCOMPARE(*again, *url);
}

void WebAddressTest::shouldRefuseWhatIsNoAbsoluteAddress_data()
{
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << text; };
    row("empty", QString());
    row("blank", u" "_s);
    row("relative path", u"logos/a.png"_s);
    row("absolute path", u"/logos/a.png"_s);
    row("host without scheme", u"example.com"_s);
    row("host with slashes but without scheme", u"//example.com/a"_s);
    row("fragment alone", u"#top"_s);
    row("query alone", u"?a=b"_s);
    row("empty scheme", u"://example.com"_s);
    row("port that is no number", u"https://example.com:port/"_s);
    row("port beyond 16 bits", u"https://example.com:65536/"_s);
    row("negative port", u"https://example.com:-1/"_s);
    row("bracketed host that is no address", u"https://[example]/"_s);
    row("bracketed host that does not end", u"https://[::1/"_s);
    row("bracketed IPv6 with too many groups", u"https://[1:2:3:4:5:6:7:8:9]/"_s);
    row("blank in the host", u"https://exa mple.com/"_s);
}

void WebAddressTest::shouldRefuseWhatIsNoAbsoluteAddress()
{
    QFETCH(QString, text);
    const auto url = absoluteUrlFromText(text);
    QVERIFY2(!url, url ? url->toEncoded().constData() : "");
}

void WebAddressTest::shouldResolvePathsAgainstAnAddress()
{
    const auto base = absoluteUrlFromText(u"https://host/api/"_s);
    QVERIFY(base);
    QCOMPARE(base->resolved(QUrl(u"/auth/login"_s)).toEncoded(), QByteArray("https://host/auth/login"));
}

void WebAddressTest::shouldCompareOrigins_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("isSame");
    const auto row
        = [](const char *name, const QString &other, bool isSame) { QTest::newRow(name) << other << isSame; };
    // All beside https://api.example.com/v1?a=b
    row("another path", u"https://api.example.com/"_s, true);
    row("the scheme's own port", u"https://api.example.com:443/"_s, true);
    row("letter case", u"HTTPS://API.Example.COM/"_s, true);
    row("a user", u"https://user:word@api.example.com/"_s, true);
    row("an empty port", u"https://api.example.com:/"_s, true);
    row("another port", u"https://api.example.com:444/"_s, false);
    row("the other scheme's port", u"https://api.example.com:80/"_s, false);
    row("another scheme", u"http://api.example.com/"_s, false);
    row("another scheme on the same port", u"http://api.example.com:443/"_s, false);
    row("a dot behind the name", u"https://api.example.com./"_s, false);
    row("a name below", u"https://x.api.example.com/"_s, false);
    row("a name above", u"https://example.com/"_s, false);
    row("a user that looks like it", u"https://api.example.com@example.org/"_s, false);
    row("no host", u"https:/v1"_s, false);
}

void WebAddressTest::shouldCompareOrigins()
{
    QFETCH(QString, other);
    QFETCH(bool, isSame);
    const QUrl own(u"https://api.example.com/v1?a=b"_s);
    QCOMPARE(isSameOrigin(own, QUrl(other)), isSame);
    QCOMPARE(isSameOrigin(QUrl(other), own), isSame);
}

void WebAddressTest::shouldKnowThisMachineByItsName_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("isThis");
    for (const QString &host : {u"localhost"_s, u"LOCALHOST"_s, u"a.localhost"_s, u"127.0.0.1"_s,
             u"127.255.255.254"_s, u"127.1"_s, u"0x7f000001"_s, u"[::1]"_s, u"[0:0::0:1]"_s})
        QTest::addRow("%s", qPrintable(host)) << host << true;
    // What only may be this machine is not: secrets would go there in the clear.
    for (const QString &host : {u"localhost."_s, u"localhost.example"_s, u"alocalhost"_s,
             u"127.0.0.1.example"_s, u"128.0.0.1"_s, u"126.255.255.255"_s, u"0.0.0.0"_s, u"[::]"_s,
             u"[::2]"_s, u"[::ffff:127.0.0.1]"_s, u"127.0.0.1."_s, u"127.0.0.256"_s})
        QTest::addRow("%s", qPrintable(host)) << host << false;
}

void WebAddressTest::shouldKnowThisMachineByItsName()
{
    QFETCH(QString, host);
    QFETCH(bool, isThis);
    QCOMPARE(isLoopback(QUrl(u"http://"_s + host + u":8080/"_s)), isThis);
}

ORBITLEDGE_TEST_MAIN(WebAddressTest)
#include "WebAddressTest.moc"
